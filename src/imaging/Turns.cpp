#include "imaging/Turns.h"

#include "imaging/PixelBuffers.h"
#include "imaging/PixelKernels.h"
#include "surface/DoEvents.h"
#include "surface/Numbers.h"
#include "surface/PictureBox.h"

namespace mdlBitmap {

namespace {

using Kernel = void (*)(kernels::ConstPixels, kernels::Pixels);
enum class Shape { Same, Crosswise };

bool Rebuild(surface::PictureBox& Picture2, surface::PictureBox& pctTmp, Kernel kernel,
             Shape shape) {
    // The drawing, as Point would read it.
    const QImage source = Picture2.Image().image;
    if (source.isNull()) return true;
    const QSize size = shape == Shape::Crosswise ? source.size().transposed() : source.size();
    if (!surface::FitsPictureLimits(size.width(), size.height())) return false;

    const float oldWidth = pctTmp.Width(), oldHeight = pctTmp.Height();
    pctTmp.Cls();
    const int border = 2 * pctTmp.BorderWidth();
    pctTmp.SetHeight(static_cast<float>(size.height() + border));
    pctTmp.SetWidth(static_cast<float>(size.width() + border));
    QImage& drawing = pctTmp.DrawingToOverwrite(NewPixelBuffer);
    if (drawing.isNull()) {
        pctTmp.SetWidth(oldWidth);
        pctTmp.SetHeight(oldHeight);
        return false;
    }
    kernel(kernels::View(source), kernels::View(drawing));
    surface::DoEvents();
    Picture2.SetPicture(pctTmp.Image());
    // Let the work box drop its old drawing now, and the scratch box its copy
    // of the result, so that nothing but the new work picture stays.
    (void)Picture2.Image();
    pctTmp.ReleaseDrawing();
    return true;
}

}  // namespace

bool Turn90(surface::PictureBox& Picture2, surface::PictureBox& pctTmp) {
    return Rebuild(Picture2, pctTmp, kernels::Turn90, Shape::Crosswise);
}
bool Turn180(surface::PictureBox& Picture2, surface::PictureBox& pctTmp) {
    return Rebuild(Picture2, pctTmp, kernels::Turn180, Shape::Same);
}
bool Turn270(surface::PictureBox& Picture2, surface::PictureBox& pctTmp) {
    return Rebuild(Picture2, pctTmp, kernels::Turn270, Shape::Crosswise);
}
bool FlipLeftRight(surface::PictureBox& Picture2, surface::PictureBox& pctTmp) {
    return Rebuild(Picture2, pctTmp, kernels::FlipLeftRight, Shape::Same);
}
bool FlipTopBottom(surface::PictureBox& Picture2, surface::PictureBox& pctTmp) {
    return Rebuild(Picture2, pctTmp, kernels::FlipTopBottom, Shape::Same);
}
bool SwapXY(surface::PictureBox& Picture2, surface::PictureBox& pctTmp) {
    return Rebuild(Picture2, pctTmp, kernels::SwapXY, Shape::Crosswise);
}

}  // namespace mdlBitmap
