#pragma once

#include <QLabel>

namespace surface {

// A caption-less label used as a bar: single-precision geometry in its
// container's client pixels.
class Label : public QLabel {
    Q_OBJECT

public:
    explicit Label(QWidget* container);

    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void SetLeft(float left);
    void SetTop(float top);
    void SetWidth(float width);
    void SetHeight(float height);

signals:
    // button: 1 left, 2 right, 4 middle; x, y in the label's own pixels.
    void MouseDown(int button, int shift, float x, float y);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ApplyGeometry();

    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

}  // namespace surface
