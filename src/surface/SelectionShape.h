#pragma once

#include <QWidget>

namespace surface {

// A rectangle outline over a picture box: dash-dot-dot, no fill, never part
// of the picture's pixels, and transparent for the mouse so the picture below
// gets every event.
class SelectionShape : public QWidget {
    Q_OBJECT

public:
    explicit SelectionShape(QWidget* container);

    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void SetLeft(float left);
    void SetTop(float top);
    void SetWidth(float width);
    void SetHeight(float height);
    void Move(float left, float top, float width, float height);

    bool Visible() const { return !isHidden(); }
    void SetVisible(bool visible) { setVisible(visible); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyGeometry();

    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

}  // namespace surface
