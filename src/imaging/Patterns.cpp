#include "imaging/Patterns.h"

#include "imaging/PixelBuffers.h"
#include "imaging/PixelKernels.h"
#include "surface/DoEvents.h"
#include "surface/Numbers.h"
#include "surface/PictureBox.h"

namespace mdlBitmap {

namespace {

// The doubled picture, allocated before anything changes; null when it would
// be too large or the memory is not there.
QImage NewDoubledPicture(QSize size) {
    const long long width = 2LL * size.width(), height = 2LL * size.height();
    if (!surface::FitsPictureLimits(width, height)) return {};
    return NewPixelBuffer(QSize(static_cast<int>(width), static_cast<int>(height)));
}

// Widens and heightens the box by its client size and stores the result.
void StoreDoubled(surface::PictureBox& box, QImage result) {
    box.SetWidth(box.Width() + box.ScaleWidth());
    box.SetHeight(box.Height() + box.ScaleHeight());
    box.SetPicture({std::move(result), false});
    // The drawing becomes the new picture now, not at the next paint, so the
    // old picture's memory goes back at once.
    (void)box.Image();
}

}  // namespace

bool MakeMirrorPattern(surface::PictureBox& Picture2) {
    // The fold reads the drawing, so whatever was drawn since the picture was
    // stored takes part.
    const QImage source = Picture2.Image().image;
    if (source.isNull()) return true;
    QImage result = NewDoubledPicture(source.size());
    if (result.isNull()) return false;
    kernels::MirrorPattern(kernels::View(source), kernels::View(result));
    surface::DoEvents();
    StoreDoubled(Picture2, std::move(result));
    return true;
}

bool MakeTilePattern(surface::PictureBox& Picture2) {
    if (Picture2.Image().IsEmpty()) return true;
    QImage result = NewDoubledPicture(Picture2.Image().image.size());
    if (result.isNull()) return false;
    // Widening rebuilds the drawing from the stored picture: what was drawn
    // since it was stored does not take part.
    Picture2.Cls();
    const QImage source = Picture2.Image().image;
    kernels::TilePattern(kernels::View(source), kernels::View(result));
    StoreDoubled(Picture2, std::move(result));
    return true;
}

}  // namespace mdlBitmap
