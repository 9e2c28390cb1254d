/*
 * Allocates command results in one fixed pixel format.
 */
#include "imaging/PixelBuffers.h"

#include "system/PixelMemory.h"

namespace imaging {

// kernels::View relies on four bytes per pixel.
QImage NewPixelBuffer(QSize size) { return sys::NewPixelImage(size, QImage::Format_RGB32); }

}  // namespace imaging
