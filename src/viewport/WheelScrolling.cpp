#include "viewport/WheelScrolling.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWheelEvent>

#include "surface/PictureBox.h"
#include "surface/ScrollBar.h"
#include "viewport/clsScrWindow.h"

namespace viewport {

namespace {

// Watches the frame and the picture of one pane and hands their wheel turns
// to the pane's bars. It lives as long as the frame.
class WheelToBars : public QObject {
public:
    WheelToBars(QObject* owner, surface::ScrollBar* horizontal, surface::ScrollBar* vertical)
        : QObject(owner), horizontal_(horizontal), vertical_(vertical) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const Qt::KeyboardModifiers modifiers = wheel->modifiers();
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        const QPoint turn = wheel->angleDelta();
        const bool sideways =
            modifiers.testFlag(Qt::ShiftModifier) || qAbs(turn.x()) > qAbs(turn.y());
        surface::ScrollBar* bar = sideways ? horizontal_.data() : vertical_.data();
        if (!bar) return false;
        // Shift only chose the bar: on the bar itself it would mean a page
        // at a time.
        QWheelEvent handed(bar->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                           wheel->pixelDelta(), turn, wheel->buttons(),
                           modifiers & ~Qt::ShiftModifier, wheel->phase(), wheel->inverted(),
                           wheel->source());
        QCoreApplication::sendEvent(bar, &handed);
        return true;
    }

private:
    QPointer<surface::ScrollBar> horizontal_;
    QPointer<surface::ScrollBar> vertical_;
};

}  // namespace

void ScrollWithWheel(clsScrWindow& pane) {
    auto* filter = new WheelToBars(pane.MainWindow(), pane.hscrBar(), pane.vscrBar());
    pane.MainWindow()->installEventFilter(filter);
    pane.ChildWindow()->installEventFilter(filter);
}

}  // namespace viewport
