#pragma once

#include "surface/ContainerGeometry.h"

namespace surface {

// A control whose outer rectangle is kept in single precision, in its
// container's client pixels; the widget sits at the rounded rectangle.
// Controls that place themselves differently override Place(); those that
// depend on their size (a picture box's drawing) hear of it in Resized().
template <class Widget>
class FloatGeometry : public Widget {
public:
    using Widget::Widget;

    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void SetLeft(float left) {
        left_ = left;
        Place();
    }
    void SetTop(float top) {
        top_ = top;
        Place();
    }
    void SetWidth(float width) {
        width_ = width;
        Place();
        Resized();
    }
    void SetHeight(float height) {
        height_ = height;
        Place();
        Resized();
    }

    bool Visible() const { return !this->isHidden(); }
    void SetVisible(bool visible) { this->setVisible(visible); }

protected:
    virtual void Place() { PlaceInContainer(*this, left_, top_, width_, height_); }
    virtual void Resized() {}

    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

}  // namespace surface
