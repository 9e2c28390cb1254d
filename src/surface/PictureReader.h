#pragma once

#include "surface/PictureFile.h"

class QImageReader;

namespace surface {

// Decodes the picture that `reader` is set on; of an icon file, its largest
// image. The size in the header is checked against the program's limits
// before any memory is taken, every pixel of the result is defined (also
// for files that end early), JPEG orientation tags are applied, and the
// picture comes back as Format_RGB32, or Format_ARGB32_Premultiplied when it
// has alpha. A refusal carries the reason for the user.
LoadResult ReadPicture(QImageReader& reader);

// A picture that arrives decoded already (from the clipboard), held to the
// same limits and brought to the same pixel formats, with the same reasons
// for a refusal.
LoadResult TakePicture(const QImage& image);

}  // namespace surface
