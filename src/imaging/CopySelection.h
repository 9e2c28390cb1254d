#pragma once

#include <QImage>
#include <QSize>

#include "imaging/PixelBuffers.h"
#include "surface/Result.h"

namespace surface {
class PictureBox;
class SelectionShape;
}  // namespace surface

namespace mdlBitmap {

// Puts the part of the source's stored picture under the rectangle into the
// work box, pixel for pixel, and stores that copy as the work picture. A
// rectangle of at most 1 x 1 pixel empties the work picture and its box; so
// does one 0 pixels wide or tall, which leaves the box 0 wide or tall.
// Nothing to do, changing nothing, when the source picture is empty. The
// copy's memory is taken from `allocate` before anything changes: refused
// as NoMemory, the work box and its picture as they were, when it cannot
// supply it.
surface::Result CopySelection(surface::PictureBox& source, surface::PictureBox& work,
                              const surface::SelectionShape& rectangle,
                              QImage (*allocate)(QSize) = imaging::NewPixelBuffer);

}  // namespace mdlBitmap
