#pragma once

#include <QLabel>

#include "surface/FloatGeometry.h"

namespace surface {

// A caption-less label used as a bar: single-precision geometry in its
// container's client pixels.
class Label : public FloatGeometry<QLabel> {
    Q_OBJECT

public:
    explicit Label(QWidget* container);

signals:
    // button: 1 left, 2 right, 4 middle; x, y in the label's own pixels.
    void MouseDown(int button, int shift, float x, float y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace surface
