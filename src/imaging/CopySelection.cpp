#include "imaging/CopySelection.h"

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
