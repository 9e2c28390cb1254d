#pragma once

#include <QIODevice>
#include <QImage>

#include "pictures/IconDirectory.h"

namespace pictures {

// The picture of a 16-bit bitmap image of an icon file, which the toolkit's
// icon reader refuses: its colour rows are handed to the BMP reader as a
// BMP file of their own, its transparency mask is applied here. Null when
// the image cannot be read. `entry` is a checked 16-bit bitmap entry.
QImage ReadHighColourIconImage(QIODevice& device, const IconEntry& entry);

}  // namespace pictures
