#include "imaging/PixelBuffers.h"

#include "surface/PixelMemory.h"

namespace imaging {

QImage NewPixelBuffer(QSize size) { return surface::NewPixelImage(size, QImage::Format_RGB32); }

}  // namespace imaging
