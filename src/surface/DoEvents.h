#pragma once

#include <QCoreApplication>

namespace surface {

// Lets the window handle the events that are waiting, then returns.
inline void DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace surface
