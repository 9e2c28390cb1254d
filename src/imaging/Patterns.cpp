#include "imaging/Patterns.h"

#include "imaging/PictureTooLarge.h"
#include "imaging/PixelBuffers.h"
#include "imaging/PixelKernels.h"
#include "pictures/Numbers.h"
#include "surface/DoEvents.h"
#include "surface/PictureBox.h"

namespace mdlBitmap {

namespace kernels = imaging::kernels;
using surface::Refusal;
using surface::Result;

namespace {

bool DoubleFitsPictureLimits(QSize size) {
    return pictures::FitsPictureLimits(2LL * size.width(), 2LL * size.height());
}

// The doubled picture, allocated before anything changes; null when the
// memory is not there.
QImage NewDoubledPicture(QSize size) {
    return imaging::NewPixelBuffer(QSize(2 * size.width(), 2 * size.height()));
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

Result MakeMirrorPattern(surface::PictureBox& picture) {
    // The fold reads the drawing, so whatever was drawn since the picture was
    // stored takes part.
    const QImage source = picture.Image().image;
    if (source.isNull()) return Result::Done();
    if (!DoubleFitsPictureLimits(source.size())) return RefusedAsTooLarge(Refusal::TooLarge);
    QImage result = NewDoubledPicture(source.size());
    if (result.isNull()) return RefusedAsTooLarge(Refusal::NoMemory);
    kernels::MirrorPattern(kernels::View(source), kernels::View(result));
    surface::DoEvents();
    StoreDoubled(picture, std::move(result));
    return Result::Done();
}

Result MakeTilePattern(surface::PictureBox& picture) {
    if (picture.Image().IsEmpty()) return Result::Done();
    const QSize size = picture.Image().image.size();
    if (!DoubleFitsPictureLimits(size)) return RefusedAsTooLarge(Refusal::TooLarge);
    QImage result = NewDoubledPicture(size);
    if (result.isNull()) return RefusedAsTooLarge(Refusal::NoMemory);
    // Widening rebuilds the drawing from the stored picture: what was drawn
    // since it was stored does not take part.
    picture.Cls();
    const QImage source = picture.Image().image;
    kernels::TilePattern(kernels::View(source), kernels::View(result));
    StoreDoubled(picture, std::move(result));
    return Result::Done();
}

}  // namespace mdlBitmap
