#include "imaging/CopySelection.h"

#include <algorithm>
#include <optional>

#include "imaging/PixelBuffers.h"
#include "imaging/PixelKernels.h"
#include "surface/Numbers.h"
#include "surface/PictureBox.h"
#include "surface/PictureFile.h"
#include "surface/SelectionShape.h"

namespace mdlBitmap {

namespace {

// The width of a box's border on one axis, as a whole pixel count. A border
// is a few pixels; the fallback only guards a value that cannot occur.
float BorderOf(float outer, float client) {
    return static_cast<float>(surface::ToInt16(outer - client).value_or(0));
}

// Whole pixels as the picture box rounds its geometry.
int Pixels(double value) {
    return static_cast<int>(std::clamp<long long>(surface::RoundHalfEven(value), -(1LL << 30), 1LL << 30));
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
                        left + clientWidth <= source.width() && top + clientHeight <= source.height();
    if (!covers) return std::nullopt;
    return QPoint(left, top);
}

// The copy straight into a drawing that is not painted first; false when it
// does not apply or the memory is not there, and the box is painted as usual.
bool CopyCoveringRegion(const QImage& source, surface::PictureBox& box,
                        const surface::SelectionShape& shape) {
    const std::optional<QPoint> origin = CoveringCopyOrigin(source, box, shape);
    if (!origin) return false;
    QImage& drawing = box.DrawingToOverwrite(NewPixelBuffer);
    if (drawing.isNull()) return false;
    kernels::CopyRegion(kernels::View(source), origin->x(), origin->y(), kernels::View(drawing));
    return true;
}

}  // namespace

bool CopySelection(surface::PictureBox& Picture1, surface::PictureBox& Picture2,
                   const surface::SelectionShape& Shape1) {
    const surface::StoredPicture& source = Picture1.Picture();
    if (source.IsEmpty()) return false;

    const float width = Shape1.Width();
    const float height = Shape1.Height();

    // A point or a single pixel is no region worth copying: the work picture
    // empties.
    if (width <= 1 && height <= 1) {
        Picture2.SetPicture(surface::LoadPicture());
        Picture2.SetWidth(0);
        Picture2.SetHeight(0);
        return true;
    }

    // Read the border before resizing: the client area must match the
    // selection exactly.
    const float borderX = BorderOf(Picture2.Width(), Picture2.ScaleWidth());
    const float borderY = BorderOf(Picture2.Height(), Picture2.ScaleHeight());
    Picture2.SetWidth(width + borderX);
    Picture2.SetHeight(height + borderY);

    // Drop the previous work picture before drawing: it would otherwise show
    // through transparent source pixels and wherever the rectangle reaches past
    // the source picture's edge.
    Picture2.SetPicture(surface::LoadPicture());
    Picture2.Cls();

    if (width == 0 || height == 0) {
        // The box is empty in one direction; nothing shows.
        Picture2.PaintPicture(source, 0, 0);
    } else if (!CopyCoveringRegion(source.image, Picture2, Shape1)) {
        Picture2.PaintPicture(source, 0, 0, std::nullopt, std::nullopt, Shape1.Left(),
                              Shape1.Top(), width, height);
    }

    // A drawing 0 pixels wide or tall gives the empty picture, so such a work
    // picture counts as empty everywhere.
    Picture2.SetPicture(Picture2.Image());
    return true;
}

}  // namespace mdlBitmap
