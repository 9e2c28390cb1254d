#pragma once

#include <QPointF>
#include <Qt>

#include <cmath>

namespace surface {

// Mouse buttons as the handlers receive them: 1 left, 2 right, 4 middle.
inline int MouseButtonBits(Qt::MouseButtons buttons) {
    int bits = 0;
    if (buttons & Qt::LeftButton) bits |= 1;
    if (buttons & Qt::RightButton) bits |= 2;
    if (buttons & Qt::MiddleButton) bits |= 4;
    return bits;
}

// Modifier keys: 1 Shift, 2 Ctrl, 4 Alt.
inline int ShiftBits(Qt::KeyboardModifiers modifiers) {
    int bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= 1;
    if (modifiers & Qt::ControlModifier) bits |= 2;
    if (modifiers & Qt::AltModifier) bits |= 4;
    return bits;
}

// The pixel that holds a pointer position, as the handlers receive it. On a
// screen scaled by the desktop (1.5, 2 ...) the toolkit reports each device
// pixel as a fraction of a pixel; every device pixel inside a pixel belongs
// to it, so the position is floored, never rounded to the next pixel.
inline float PixelHolding(qreal position) { return static_cast<float>(std::floor(position)); }

}  // namespace surface
