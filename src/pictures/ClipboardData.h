#pragma once

#include <QMimeData>

#include "pictures/PictureFile.h"

namespace pictures {

// The encoded image types among `offered` that a reader decodes, PNG and
// BMP first (lossless, and what programs commonly offer).
QStringList ReadableImageTypes(const QStringList& offered);

// Whether clipboard data holds an image: decoded, or encoded in a format the
// program reads.
bool HoldsPicture(const QMimeData* data);

// The image in clipboard data, read as a picture file is (see ReadPicture):
// of the data offered in a format the program reads, PNG first, so that its
// size is checked before it is decoded; an image offered only decoded (as
// this program offers its own) is held to the same limits. Refused with a
// reason for the user when the data hold no picture or it cannot be read.
LoadResult ReadPictureFromClipboardData(const QMimeData* data);

}  // namespace pictures
