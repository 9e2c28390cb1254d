#pragma once

#include <QCoreApplication>

#include <functional>

namespace surface {

// What a test delivers inside every event step (a key, a click, a drop),
// before the step handles the events that wait; none by default.
inline std::function<void()>& InsideEventStep() {
    static std::function<void()> deliver;
    return deliver;
}

// Lets the window handle the events that are waiting, then returns.
inline void DoEvents() {
    if (const std::function<void()>& deliver = InsideEventStep()) deliver();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace surface
