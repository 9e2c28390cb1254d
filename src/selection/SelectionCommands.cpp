#include "selection/SelectionCommands.h"

#include <algorithm>
#include <cmath>

#include "imaging/CopySelection.h"
#include "surface/PictureBox.h"
#include "surface/SelectionShape.h"

namespace selection {

namespace {

constexpr int kLeftButton = 1;

}  // namespace

void BeginSelection(const Rubberband& band, int button, float x, float y) {
    if (button != kLeftButton) return;
    band.outline.SetWidth(0);
    band.outline.SetHeight(0);
    band.outline.SetVisible(true);
    band.outline.SetLeft(x);
    band.outline.SetTop(y);
    band.StartX = x;
    band.StartY = y;
}

void ExtendSelection(const Rubberband& band, int buttons, float x, float y, bool square) {
    // A second button held along with the left one changes nothing.
    if (buttons != kLeftButton) return;

    // The picture keeps receiving moves outside itself while the button is
    // held; the rectangle stops at its edges (one past the last pixel).
    if (x < 0) x = 0;
    if (x > band.source.ScaleWidth()) x = band.source.ScaleWidth();
    if (y < 0) y = 0;
    if (y > band.source.ScaleHeight()) y = band.source.ScaleHeight();

    if (band.StartX < 0) return;

    float w = std::fabs(band.StartX - x);
    float h = std::fabs(band.StartY - y);
    if (square) {
        if (w > h) w = h;
        else h = w;
    }

    // The anchor stays one corner; the rectangle lies on the pointer's side.
    const float left = band.StartX < x ? band.StartX : band.StartX - w;
    const float top = band.StartY < y ? band.StartY : band.StartY - h;
    band.outline.Move(left, top, w, h);
}

surface::Result FinishSelection(const Rubberband& band, int button, surface::PictureBox& work) {
    surface::Result copied = mdlBitmap::CopySelection(band.source, work, band.outline);
    if (button == kLeftButton) {
        band.StartX = -1;
        band.StartY = -1;
    }
    return copied;
}

bool MoveSelection(const Rubberband& band, float dx, float dy) {
    surface::SelectionShape& shape = band.outline;
    if (band.StartX >= 0 || !shape.Visible() || band.source.Picture().IsEmpty()) return false;
    // A rectangle wider than the picture (kept from a larger one) stays at
    // the left edge.
    const auto moved = [](float at, float by, float side, float room) {
        return std::max(0.0f, std::min(at + by, room - side));
    };
    const float left = moved(shape.Left(), dx, shape.Width(), band.source.ScaleWidth());
    const float top = moved(shape.Top(), dy, shape.Height(), band.source.ScaleHeight());
    if (left == shape.Left() && top == shape.Top()) return false;
    shape.Move(left, top, shape.Width(), shape.Height());
    return true;
}

surface::Result SelectAll(const Rubberband& band, surface::PictureBox& work) {
    band.outline.SetWidth(0);
    band.outline.SetHeight(0);
    band.outline.SetVisible(true);
    band.outline.SetLeft(0);
    band.outline.SetTop(0);
    band.outline.SetWidth(band.source.ScaleWidth());
    band.outline.SetHeight(band.source.ScaleHeight());
    return mdlBitmap::CopySelection(band.source, work, band.outline);
}

}  // namespace selection
