#include "imaging/CopySelection.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "imaging/PictureTooLarge.h"
#include "imaging/PixelKernels.h"
#include "pictures/Numbers.h"
#include "pictures/PictureFile.h"
#include "surface/PictureBox.h"
#include "surface/SelectionShape.h"

namespace mdlBitmap {

namespace kernels = imaging::kernels;

namespace {

// The width of a box's border on one axis, as a whole pixel count. A border
// is a few pixels; the fallback only guards a value that cannot occur.
float BorderOf(float outer, float client) {
    return static_cast<float>(pictures::ToInt16(outer - client).value_or(0));
}

// Whole pixels as the picture box rounds its geometry.
int Pixels(double value) {
    return static_cast<int>(
        std::clamp<long long>(pictures::RoundHalfEven(value), -(1LL << 30), 1LL << 30));
}

// The source pixel that lands on the work box's top-left corner, when the
// 1:1 copy of the selection covers the box's whole client area with opaque
// pixels from inside the source: then every pixel of the new drawing comes
// from the source, and nothing needs painting first.
std::optional<QPoint> CoveringCopyOrigin(const QImage& source, const surface::PictureBox& box,
                                         const surface::SelectionShape& shape) {
    if (source.format() != QImage::Format_RGB32) return std::nullopt;
    const int clientWidth = std::max(0, Pixels(box.ScaleWidth()));
    const int clientHeight = std::max(0, Pixels(box.ScaleHeight()));
    const int left = Pixels(shape.Left()), top = Pixels(shape.Top());
    const int columns = Pixels(shape.Width()), rows = Pixels(shape.Height());
    const bool covers = clientWidth > 0 && clientHeight > 0 && left >= 0 && top >= 0 &&
                        columns >= clientWidth && rows >= clientHeight &&
                        left + clientWidth <= source.width() &&
                        top + clientHeight <= source.height();
    if (!covers) return std::nullopt;
    return QPoint(left, top);
}

}  // namespace

surface::Result CopySelection(surface::PictureBox& source, surface::PictureBox& work,
                              const surface::SelectionShape& rectangle, QImage (*allocate)(QSize)) {
    const pictures::StoredPicture& picture = source.Picture();
    if (picture.IsEmpty()) return surface::Result::NothingToDo();

    const float width = rectangle.Width();
    const float height = rectangle.Height();

    // A point or a single pixel is no region worth copying: the work picture
    // empties.
    if (width <= 1 && height <= 1) {
        work.SetPicture(pictures::LoadPicture());
        work.SetWidth(0);
        work.SetHeight(0);
        return surface::Result::Done();
    }

    // Read the border before resizing: the client area must match the
    // selection exactly.
    const float borderX = BorderOf(work.Width(), work.ScaleWidth());
    const float borderY = BorderOf(work.Height(), work.ScaleHeight());

    // The copy's memory comes first: without it the work picture stays as it
    // was. A client area 0 wide or tall needs none.
    const QSize client = work.ClientPixelsFor(width + borderX, height + borderY);
    QImage pixels = client.isEmpty() ? QImage() : allocate(client);
    if (!client.isEmpty() && pixels.isNull()) return RefusedAsTooLarge(surface::Refusal::NoMemory);

    work.SetWidth(width + borderX);
    work.SetHeight(height + borderY);

    // Drop the previous work picture before drawing: it would otherwise show
    // through transparent source pixels and wherever the rectangle reaches past
    // the source picture's edge.
    work.SetPicture(pictures::LoadPicture());
    work.Cls();
    // Where the copy covers every pixel of the new drawing, it goes straight
    // in; otherwise the drawing is painted with the back colour first.
    const std::optional<QPoint> origin = CoveringCopyOrigin(picture.image, work, rectangle);
    if (!client.isEmpty()) {
        QImage& drawing = work.DrawingToOverwrite([&](QSize) { return std::move(pixels); });
        if (origin)
            kernels::CopyRegion(kernels::View(picture.image), origin->x(), origin->y(),
                                kernels::View(drawing));
        else drawing.fill(work.BackColor().rgb());
    }

    if (origin) {
        // Copied above.
    } else if (width == 0 || height == 0) {
        // The box is empty in one direction; nothing shows.
        work.PaintPicture(picture, 0, 0);
    } else {
        work.PaintPicture(picture, 0, 0, std::nullopt, std::nullopt, rectangle.Left(),
                          rectangle.Top(), width, height);
    }

    // A drawing 0 pixels wide or tall gives the empty picture, so such a work
    // picture counts as empty everywhere.
    work.SetPicture(work.Image());
    return surface::Result::Done();
}

}  // namespace mdlBitmap
