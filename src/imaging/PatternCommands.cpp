#include "imaging/PatternCommands.h"

#include "imaging/PatternMap.h"
#include "imaging/PictureTooLarge.h"
#include "imaging/PixelBuffers.h"
#include "pictures/Numbers.h"
#include "surface/PictureBox.h"

namespace mdlBitmap {

using surface::Refusal;
using surface::Result;

Result MakePattern(imaging::PatternKind kind, surface::PictureBox& picture, int wedges) {
    if (picture.Image().IsEmpty()) return Result::Done();
    const imaging::PatternMap map(kind, picture.Image().image.size(), wedges);
    const QSize cell = map.CellSize();
    if (!pictures::FitsPictureLimits(cell.width(), cell.height()))
        return RefusedAsTooLarge(Refusal::TooLarge);
    QImage result = imaging::NewPixelBuffer(cell);
    if (result.isNull()) return RefusedAsTooLarge(Refusal::NoMemory);
    // What was drawn since the picture was stored does not take part.
    picture.Cls();
    const QImage source = picture.Image().image;
    map.Render(imaging::kernels::View(source), {0, 0}, imaging::kernels::View(result));
    const float borderX = picture.Width() - picture.ScaleWidth();
    const float borderY = picture.Height() - picture.ScaleHeight();
    picture.SetWidth(float(cell.width()) + borderX);
    picture.SetHeight(float(cell.height()) + borderY);
    picture.SetPicture({std::move(result), false});
    // The old picture's memory goes back now, not at the next paint.
    (void)picture.Image();
    return Result::Done();
}

}  // namespace mdlBitmap
