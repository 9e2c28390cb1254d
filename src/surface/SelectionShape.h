#pragma once

#include <QWidget>

#include "surface/FloatGeometry.h"

namespace surface {

// A rectangle outline over a picture box: the border pixels of its rectangle
// in black dash-dot-dot, no fill, never part of the picture's pixels, and
// transparent for the mouse so the picture below gets every event. A
// rectangle 0 wide or tall has no pixels and shows nothing.
class SelectionShape : public FloatGeometry<QWidget> {
    Q_OBJECT

public:
    explicit SelectionShape(QWidget* container);

    void Move(float left, float top, float width, float height);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace surface
