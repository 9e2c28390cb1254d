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

}  // namespace surface
