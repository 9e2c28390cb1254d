#pragma once

#include <QImage>

#include "surface/PictureFile.h"

namespace surface {

// Whether the system clipboard holds an image: decoded, or encoded in a
// format the program reads.
bool ClipboardHoldsPicture();

// Puts `picture` on the system clipboard as an image; other programs take it
// in the format they ask for (PNG, BMP, ...).
void PutPictureOnClipboard(const QImage& picture);

// The clipboard's image, read as a picture file is (see ReadPicture): of the
// data offered in a format the program reads, PNG first, so that its size is
// checked before it is decoded; an image offered only decoded (as this
// program offers its own) is held to the same limits. Refused with a reason
// for the user when the clipboard holds no picture or it cannot be read.
LoadResult ReadClipboardPicture();

}  // namespace surface
