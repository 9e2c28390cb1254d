/*
 * Carries the pointer value over to Qt's application-wide cursor stack.
 */
#include "surface/MousePointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace surface {

WindowPointer::~WindowPointer() { SetMousePointer(vbDefault); }

void WindowPointer::SetMousePointer(int value) {
    const bool wasBusy = value_ == vbHourglass;
    const bool busy = value == vbHourglass;
    value_ = value;
    // Qt stacks override cursors, so setting 11 twice must push only once for one restore to undo
    // it.
    if (busy == wasBusy || !qGuiApp) return;
    if (busy) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else QGuiApplication::restoreOverrideCursor();
}

}  // namespace surface
