#include "app/ShortcutGate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

namespace app {

// The toolkit offers every key press as a ShortcutOverride to the widget
// with the focus before it looks the key up among the shortcuts; the filter
// sits on the application because that widget may be any of the window's.
ShortcutGate::ShortcutGate(QWidget* window, std::function<void()> applyMenuStates)
    : QObject(window), window_(window), applyMenuStates_(std::move(applyMenuStates)) {
    QCoreApplication::instance()->installEventFilter(this);
}

ShortcutGate::~ShortcutGate() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool ShortcutGate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_)
        applyMenuStates_();
    return false;
}

}  // namespace app
