#pragma once

#include <QImage>

#include "pictures/PictureFile.h"

namespace surface {

// Whether the system clipboard holds an image: decoded, or encoded in a
// format the program reads.
bool ClipboardHoldsPicture();

// Puts `picture` on the system clipboard as an image; other programs take it
// in the format they ask for (PNG, BMP, ...), PNG from the program's own
// encoder.
void PutPictureOnClipboard(const QImage& picture);

// The system clipboard's image, read as ReadPictureFromClipboardData reads
// clipboard data; refused with a reason for the user when there is none.
pictures::LoadResult ReadClipboardPicture();

}  // namespace surface
