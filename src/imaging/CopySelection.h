#pragma once

#include <QImage>
#include <QSize>

#include "imaging/PixelBuffers.h"

namespace surface {
class PictureBox;
class SelectionShape;
}  // namespace surface

namespace mdlBitmap {

// Puts the part of Picture1's stored picture under Shape1 into Picture2,
// pixel for pixel, and stores that copy as the work picture. A selection of at
// most 1 x 1 pixel empties the work picture and its box; so does one 0 pixels
// wide or tall, which leaves the box 0 wide or tall. Returns false, changing
// nothing, when the source picture is empty, and also when `allocate` cannot
// supply the copy's memory, which it says in a message.
bool CopySelection(surface::PictureBox& Picture1, surface::PictureBox& Picture2,
                   const surface::SelectionShape& Shape1,
                   QImage (*allocate)(QSize) = NewPixelBuffer);

}  // namespace mdlBitmap
