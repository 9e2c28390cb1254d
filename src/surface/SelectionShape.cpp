#include "surface/SelectionShape.h"

#include <QPainter>
#include <QPen>

#include "surface/ContainerGeometry.h"

namespace surface {

SelectionShape::SelectionShape(QWidget* container) : FloatGeometry<QWidget>(container) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    Place();
}

void SelectionShape::Move(float left, float top, float width, float height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Place();
}

void SelectionShape::Place() {
    // One pixel more each way so that a 0 x 0 rectangle still shows its point.
    PlaceInContainer(*this, left_, top_, (width_ < 0 ? 0 : width_) + 1,
                     (height_ < 0 ? 0 : height_) + 1);
    update();
}

void SelectionShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A white line under the dashes keeps the outline visible on any picture.
    const QRect outline = rect().adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    painter.drawRect(outline);
    painter.setPen(QPen(Qt::black, 1, Qt::DashDotDotLine));
    painter.drawRect(outline);
}

}  // namespace surface
