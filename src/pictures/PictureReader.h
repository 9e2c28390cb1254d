#pragma once

#include <QIODevice>

#include "pictures/PictureFile.h"

namespace pictures {

// Decodes the picture file open on `file` (seekable), recognised by its
// content; of an icon file, its largest image that reads. Before a pixel is
// decoded or memory is taken, the headers are checked against the program's
// limits and against what the file can really hold, and the reader may then
// allocate no more than the checked header needs. Every pixel of the result
// is defined (also for files that end early), JPEG orientation tags are
// applied, and the picture comes back as Format_RGB32, or
// Format_ARGB32_Premultiplied when it has alpha. A refusal carries the
// reason for the user. It may be called on any thread; one picture is read
// at a time.
LoadResult ReadPicture(QIODevice& file);

// A picture that arrives decoded already (from the clipboard), held to the
// same limits and brought to the same pixel formats, with the same reasons
// for a refusal.
LoadResult TakePicture(const QImage& image);

}  // namespace pictures
