#pragma once

#include <QWidget>

#include "surface/FloatGeometry.h"

namespace surface {

// A rectangle outline over a picture box: dash-dot-dot, no fill, never part
// of the picture's pixels, and transparent for the mouse so the picture below
// gets every event.
class SelectionShape : public FloatGeometry<QWidget> {
    Q_OBJECT

public:
    explicit SelectionShape(QWidget* container);

    void Move(float left, float top, float width, float height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void Place() override;
};

}  // namespace surface
