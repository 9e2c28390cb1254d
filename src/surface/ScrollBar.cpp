#include "surface/ScrollBar.h"

#include "surface/ContainerGeometry.h"

namespace surface {

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* form) : QScrollBar(orientation, form) {
    setTracking(false);
    setRange(0, 0);
    connect(this, &QAbstractSlider::valueChanged, this, [this] { emit Change(); });
    const QSize hint = sizeHint();
    width_ = static_cast<float>(hint.width());
    height_ = static_cast<float>(hint.height());
    ApplyGeometry();
}

void ScrollBar::SetLeft(float left) { left_ = left; ApplyGeometry(); }
void ScrollBar::SetTop(float top) { top_ = top; ApplyGeometry(); }
void ScrollBar::SetWidth(float width) { width_ = width < 0 ? 0 : width; ApplyGeometry(); }
void ScrollBar::SetHeight(float height) { height_ = height < 0 ? 0 : height; ApplyGeometry(); }

void ScrollBar::ApplyGeometry() { PlaceInContainer(*this, left_, top_, width_, height_); }

ScrollBar* AddScrollBar(QWidget* form, Qt::Orientation orientation, const QString& name) {
    auto* bar = new ScrollBar(orientation, form);
    bar->setObjectName(name);
    bar->show();
    return bar;
}

}  // namespace surface
