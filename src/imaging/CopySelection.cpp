#include "imaging/CopySelection.h"

#include <utility>

#include "imaging/PictureTooLarge.h"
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

}  // namespace

surface::Result CopySelection(surface::PictureBox& source, surface::PictureBox& work,
                              const surface::SelectionShape& rectangle, QImage (*allocate)(QSize)) {
    const surface::StoredPicture& picture = source.Picture();
    if (picture.IsEmpty()) return surface::Result::NothingToDo();

    const float width = rectangle.Width();
    const float height = rectangle.Height();

    // A point or a single pixel is no region worth copying: the work picture
    // empties.
    if (width <= 1 && height <= 1) {
        work.SetPicture(surface::LoadPicture());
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
    work.SetPicture(surface::LoadPicture());
    work.Cls();
    if (!client.isEmpty()) {
        QImage& drawing = work.DrawingToOverwrite([&](QSize) { return std::move(pixels); });
        drawing.fill(work.BackColor().rgb());
    }

    if (width == 0 || height == 0) {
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
