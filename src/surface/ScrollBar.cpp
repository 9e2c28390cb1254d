/*
 * Builds a scroll bar that reports only settled values: Qt's valueChanged is passed on as Change,
 * and the size hint gives the bar its first width and height.
 */
#include "surface/ScrollBar.h"

namespace surface {

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* form)
    : FloatGeometry<QScrollBar>(orientation, form) {
    setTracking(false);
    setRange(0, 0);
    connect(this, &QAbstractSlider::valueChanged, this, [this] { emit Change(); });
    const QSize hint = sizeHint();
    width_ = static_cast<float>(hint.width());
    height_ = static_cast<float>(hint.height());
    Place();
}

ScrollBar* AddScrollBar(QWidget* form, Qt::Orientation orientation, const QString& name) {
    auto* bar = new ScrollBar(orientation, form);
    bar->setObjectName(name);
    // A child made after its window is visible stays hidden until shown.
    bar->show();
    return bar;
}

}  // namespace surface
