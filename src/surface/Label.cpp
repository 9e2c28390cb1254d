#include "surface/Label.h"

#include <QMouseEvent>

#include "surface/MouseButtons.h"
#include "surface/Numbers.h"
#include "surface/PictureBox.h"

namespace surface {

Label::Label(QWidget* container) : QLabel(container) { ApplyGeometry(); }

void Label::SetLeft(float left) { left_ = left; ApplyGeometry(); }
void Label::SetTop(float top) { top_ = top; ApplyGeometry(); }
void Label::SetWidth(float width) { width_ = width; ApplyGeometry(); }
void Label::SetHeight(float height) { height_ = height; ApplyGeometry(); }

void Label::ApplyGeometry() {
    const int offset = ContainerOffset(parentWidget());
    setGeometry(static_cast<int>(RoundHalfEven(left_)) + offset,
                static_cast<int>(RoundHalfEven(top_)) + offset,
                static_cast<int>(RoundHalfEven(width_ < 0 ? 0 : width_)),
                static_cast<int>(RoundHalfEven(height_ < 0 ? 0 : height_)));
}

void Label::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(MouseButtonBits(event->button()), ShiftBits(event->modifiers()),
                   static_cast<float>(event->position().x()),
                   static_cast<float>(event->position().y()));
}

}  // namespace surface
