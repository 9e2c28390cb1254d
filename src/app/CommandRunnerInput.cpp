#include "app/CommandRunnerInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QWidget>
#include <QWindow>

namespace app {

namespace {

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

// The window a widget belongs to: its own, or for a menu that pops up, the
// window of the menu bar or menu it came from.
const QWidget* OwnerWindow(const QWidget* widget) {
    const QWidget* window = widget->window();
    while (qobject_cast<const QMenu*>(window) && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

}  // namespace

// On the application, so it sees an event before any widget of the window
// (and before the shortcut map, which asks the focus widget first).
InputIgnoredDuringCommand::InputIgnoredDuringCommand(QWidget* window) : window_(window) {
    QCoreApplication::instance()->installEventFilter(this);
}

InputIgnoredDuringCommand::~InputIgnoredDuringCommand() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool InputIgnoredDuringCommand::ForWindow(QObject* receiver) const {
    if (!window_) return false;
    if (receiver->isWidgetType()) return OwnerWindow(static_cast<QWidget*>(receiver)) == window_;
    if (receiver->isWindowType()) return receiver == window_->windowHandle();
    return false;
}

bool InputIgnoredDuringCommand::eventFilter(QObject* watched, QEvent* event) {
    if (!IsInput(event->type()) || !ForWindow(watched)) return false;
    // An accepted override tells the toolkit the key is not a shortcut; a
    // drag that is ignored tells the dragging program the drop is refused.
    if (event->type() == QEvent::ShortcutOverride) event->accept();
    else event->ignore();
    return true;
}

}  // namespace app
