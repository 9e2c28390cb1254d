#pragma once

#include <QImage>
#include <QSize>

namespace imaging {

// A new RGB32 picture of `size` for a command's result, whose pixels the
// command sets itself (the contents are undefined); null when the memory
// cannot be had. Large ones come from the pixel memory of surface/, with
// their pages already brought in by all threads.
QImage NewPixelBuffer(QSize size);

}  // namespace imaging
