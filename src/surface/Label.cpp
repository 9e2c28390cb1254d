#include "surface/Label.h"

#include <QMouseEvent>

#include "surface/ContainerGeometry.h"
#include "surface/MouseButtons.h"

namespace surface {

Label::Label(QWidget* container) : QLabel(container) { ApplyGeometry(); }

void Label::SetLeft(float left) { left_ = left; ApplyGeometry(); }
void Label::SetTop(float top) { top_ = top; ApplyGeometry(); }
void Label::SetWidth(float width) { width_ = width; ApplyGeometry(); }
void Label::SetHeight(float height) { height_ = height; ApplyGeometry(); }

void Label::ApplyGeometry() { PlaceInContainer(*this, left_, top_, width_, height_); }

void Label::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(MouseButtonBits(event->button()), ShiftBits(event->modifiers()),
                   static_cast<float>(event->position().x()),
                   static_cast<float>(event->position().y()));
}

}  // namespace surface
