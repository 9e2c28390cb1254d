#pragma once

#include <QScrollBar>

namespace surface {

// A scroll bar created at run time on a window: geometry in the window's
// client pixels, 16-bit range. Change is raised after the value changed: by an
// arrow or trough click, at the end of a thumb drag (tracking is off), or when
// a new Max pulls the value down.
class ScrollBar : public QScrollBar {
    Q_OBJECT

public:
    ScrollBar(Qt::Orientation orientation, QWidget* form);

    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void SetLeft(float left);
    void SetTop(float top);
    void SetWidth(float width);
    void SetHeight(float height);

    bool Visible() const { return !isHidden(); }
    void SetVisible(bool visible) { setVisible(visible); }

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Value() const { return value(); }
    void SetMax(int max) { setMaximum(max); }
    void SetValue(int value) { setValue(value); }
    void SetSmallChange(int step) { setSingleStep(step); }
    void SetLargeChange(int step) { setPageStep(step); }

signals:
    void Change();

private:
    void ApplyGeometry();

    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// The window's `Controls.Add` for scroll bars: a new bar of that kind and
// name on `form`, with default values.
ScrollBar* AddScrollBar(QWidget* form, Qt::Orientation orientation, const QString& name);

}  // namespace surface
