#include "imaging/CopySelection.h"

#include "imaging/ImageMenuCommands.h"
#include "surface/MsgBox.h"
#include "surface/Numbers.h"
#include "surface/PictureBox.h"
#include "surface/PictureFile.h"
#include "surface/SelectionShape.h"

#include <utility>

namespace mdlBitmap {

namespace {

// The width of a box's border on one axis, as a whole pixel count. A border
// is a few pixels; the fallback only guards a value that cannot occur.
float BorderOf(float outer, float client) {
    return static_cast<float>(surface::ToInt16(outer - client).value_or(0));
}

}  // namespace

bool CopySelection(surface::PictureBox& Picture1, surface::PictureBox& Picture2,
                   const surface::SelectionShape& Shape1, QImage (*allocate)(QSize)) {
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

    // The copy's memory comes first: without it the work picture stays as it
    // was. A client area 0 wide or tall needs none.
    const QSize client = Picture2.ClientPixelsFor(width + borderX, height + borderY);
    QImage pixels = client.isEmpty() ? QImage() : allocate(client);
    if (!client.isEmpty() && pixels.isNull()) {
        surface::MsgBox(QString::fromUtf16(kPictureTooLarge), surface::vbCritical);
        return false;
    }

    Picture2.SetWidth(width + borderX);
    Picture2.SetHeight(height + borderY);

    // Drop the previous work picture before drawing: it would otherwise show
    // through transparent source pixels and wherever the rectangle reaches past
    // the source picture's edge.
    Picture2.SetPicture(surface::LoadPicture());
    Picture2.Cls();
    if (!client.isEmpty()) {
        QImage& drawing = Picture2.DrawingToOverwrite([&](QSize) { return std::move(pixels); });
        drawing.fill(Picture2.BackColor().rgb());
    }

    if (width == 0 || height == 0) {
        // The box is empty in one direction; nothing shows.
        Picture2.PaintPicture(source, 0, 0);
    } else {
        Picture2.PaintPicture(source, 0, 0, std::nullopt, std::nullopt, Shape1.Left(),
                              Shape1.Top(), width, height);
    }

    // A drawing 0 pixels wide or tall gives the empty picture, so such a work
    // picture counts as empty everywhere.
    Picture2.SetPicture(Picture2.Image());
    return true;
}

}  // namespace mdlBitmap
