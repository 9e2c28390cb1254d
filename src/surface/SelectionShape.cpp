#include "surface/SelectionShape.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace surface {

namespace {

// On and off lengths in pixels of the toolkit's own dash-dot-dot line, so the
// outline looks like every other such line on the desktop.
std::vector<int> DashDotDotPixels() {
    std::vector<int> lengths;
    for (qreal length : QPen(Qt::DashDotDotLine).dashPattern())
        lengths.push_back(std::max(1, static_cast<int>(std::lround(length))));
    return lengths;
}

// Calls visit(x, y) once for every border pixel of a width x height
// rectangle, clockwise from the top-left corner, so a pattern laid along
// the calls runs on round the corners.
template <class Visit>
void ForEachBorderPixel(int width, int height, Visit visit) {
    if (width <= 0 || height <= 0) return;
    for (int x = 0; x < width; ++x) visit(x, 0);
    for (int y = 1; y < height; ++y) visit(width - 1, y);
    if (height > 1)
        for (int x = width - 2; x >= 0; --x) visit(x, height - 1);
    if (width > 1)
        for (int y = height - 2; y >= 1; --y) visit(0, y);
}

}  // namespace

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

// The widget covers exactly the selected pixels; only its border pixels are
// drawn, the dashes' gaps and the inside show the picture below.
void SelectionShape::paintEvent(QPaintEvent* event) {
    static const std::vector<int> pattern = DashDotDotPixels();
    const QRect exposed = event->rect();
    std::vector<QPoint> dashes;
    size_t part = 0;  // even parts of the pattern are drawn, odd ones skipped
    int leftInPart = pattern[0];
    ForEachBorderPixel(width(), height(), [&](int x, int y) {
        if (part % 2 == 0 && exposed.contains(x, y)) dashes.emplace_back(x, y);
        if (--leftInPart == 0) {
            part = (part + 1) % pattern.size();
            leftInPart = pattern[part];
        }
    });
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 0));  // cosmetic: one pixel per point
    painter.drawPoints(dashes.data(), static_cast<int>(dashes.size()));
}

}  // namespace surface
