/*
 * Places the label at creation and turns mouse presses into a signal with floored coordinates.
 */
#include "surface/Label.h"

#include <QMouseEvent>

#include "surface/MouseButtons.h"

namespace surface {

// Stays 0 by 0 until the setters run.
Label::Label(QWidget* container) : FloatGeometry<QLabel>(container) { Place(); }

void Label::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(MouseButtonBits(event->button()), ShiftBits(event->modifiers()),
                   PixelHolding(event->position().x()), PixelHolding(event->position().y()));
}

}  // namespace surface
