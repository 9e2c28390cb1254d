#pragma once

namespace surface {

enum MousePointerValue : int { vbDefault = 0, vbHourglass = 11 };

// A window's MousePointer property: 11 shows the hourglass over the whole
// application until it is set back to 0.
class WindowPointer {
public:
    WindowPointer() = default;
    ~WindowPointer();
    WindowPointer(const WindowPointer&) = delete;
    WindowPointer& operator=(const WindowPointer&) = delete;

    int MousePointer() const { return value_; }
    void SetMousePointer(int value);

private:
    int value_ = vbDefault;
};

// Shows `value` for as long as it lives, then puts back what was shown
// before: the pointer returns on every way out of a scope, an early return
// included, and a command run inside another one's wait leaves that one's
// hourglass standing.
class ScopedPointer {
public:
    ScopedPointer(WindowPointer& pointer, int value)
        : pointer_(pointer), previous_(pointer.MousePointer()) {
        pointer_.SetMousePointer(value);
    }
    ~ScopedPointer() { pointer_.SetMousePointer(previous_); }
    ScopedPointer(const ScopedPointer&) = delete;
    ScopedPointer& operator=(const ScopedPointer&) = delete;

private:
    WindowPointer& pointer_;
    int previous_;
};

// The hourglass of a long command: `surface::BusyPointer busy(pointer);`.
class BusyPointer : public ScopedPointer {
public:
    explicit BusyPointer(WindowPointer& pointer) : ScopedPointer(pointer, vbHourglass) {}
};

// The ordinary pointer while a message waits for the user.
class NormalPointer : public ScopedPointer {
public:
    explicit NormalPointer(WindowPointer& pointer) : ScopedPointer(pointer, vbDefault) {}
};

}  // namespace surface
