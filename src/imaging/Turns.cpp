/*
 * Each geometry command runs one pixel kernel over a picture; the commands differ only in that
 * kernel and in whether width and height change places. Rebuild does the shared work: it checks
 * the new size, fits the scratch box to it, lets the kernel write there and stores the result in
 * the picture box. Turn only maps a kind to its command.
 */
#include "imaging/Turns.h"

#include "imaging/PictureTooLarge.h"
#include "imaging/PixelBuffers.h"
#include "imaging/PixelKernels.h"
#include "pictures/Numbers.h"
#include "surface/DoEvents.h"
#include "surface/PictureBox.h"

namespace mdlBitmap {

namespace kernels = imaging::kernels;
using surface::PictureBox;
using surface::Refusal;
using surface::Result;

namespace {

using Kernel = void (*)(kernels::ConstPixels, kernels::Pixels);
// Has to agree with the kernel: a crosswise one fills a destination row for each source column, so
// 300 x 200 needs a drawing of 200 x 300.
enum class Shape { Same, Crosswise };

Result Rebuild(PictureBox& picture, PictureBox& scratch, Kernel kernel, Shape shape) {
    // The drawing, as Point would read it.
    const QImage source = picture.Image().image;
    // An empty picture counts as done, and the scratch box is not touched.
    if (source.isNull()) return Result::Done();
    const QSize size = shape == Shape::Crosswise ? source.size().transposed() : source.size();
    // Tested before the scratch box is changed, so this refusal has nothing to undo.
    if (!pictures::FitsPictureLimits(size.width(), size.height()))
        return RefusedAsTooLarge(Refusal::TooLarge);

    const float oldWidth = scratch.Width(), oldHeight = scratch.Height();
    scratch.Cls();
    // The border takes room on both sides: with a width of 1, a 300 x 200 result needs a box of
    // 302 x 202.
    const int border = 2 * scratch.BorderWidth();
    scratch.SetHeight(static_cast<float>(size.height() + border));
    scratch.SetWidth(static_cast<float>(size.width() + border));
    QImage& drawing = scratch.DrawingToOverwrite(imaging::NewPixelBuffer);
    if (drawing.isNull()) {
        scratch.SetWidth(oldWidth);
        scratch.SetHeight(oldHeight);
        return RefusedAsTooLarge(Refusal::NoMemory);
    }
    kernel(kernels::View(source), kernels::View(drawing));
    // Handlers that run here still find the old picture in `picture`, as the result is stored only
    // afterwards.
    surface::DoEvents();
    picture.SetPicture(scratch.Image());
    // Let the work box drop its old drawing now, and the scratch box its copy
    // of the result, so that nothing but the new work picture stays.
    (void)picture.Image();
    // Has to follow SetPicture, which takes its image from this drawing.
    scratch.ReleaseDrawing();
    return Result::Done();
}

}  // namespace

Result Turn(TurnKind kind, PictureBox& picture, PictureBox& scratch) {
    switch (kind) {
        case TurnKind::Clockwise90:
            return Turn90(picture, scratch);
        case TurnKind::Clockwise180:
            return Turn180(picture, scratch);
        case TurnKind::Clockwise270:
            return Turn270(picture, scratch);
        case TurnKind::FlipLeftRight:
            return FlipLeftRight(picture, scratch);
        case TurnKind::FlipTopBottom:
            return FlipTopBottom(picture, scratch);
        case TurnKind::SwapXY:
            return SwapXY(picture, scratch);
    }
    // Reached only by a value outside the enumerators, since every case returns.
    return Result::NothingToDo();
}

Result Turn90(PictureBox& picture, PictureBox& scratch) {
    return Rebuild(picture, scratch, kernels::Turn90, Shape::Crosswise);
}
Result Turn180(PictureBox& picture, PictureBox& scratch) {
    return Rebuild(picture, scratch, kernels::Turn180, Shape::Same);
}
Result Turn270(PictureBox& picture, PictureBox& scratch) {
    return Rebuild(picture, scratch, kernels::Turn270, Shape::Crosswise);
}
Result FlipLeftRight(PictureBox& picture, PictureBox& scratch) {
    return Rebuild(picture, scratch, kernels::FlipLeftRight, Shape::Same);
}
Result FlipTopBottom(PictureBox& picture, PictureBox& scratch) {
    return Rebuild(picture, scratch, kernels::FlipTopBottom, Shape::Same);
}
Result SwapXY(PictureBox& picture, PictureBox& scratch) {
    return Rebuild(picture, scratch, kernels::SwapXY, Shape::Crosswise);
}

}  // namespace mdlBitmap
