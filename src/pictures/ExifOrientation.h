#pragma once

#include <QByteArrayView>
#include <QImageIOHandler>

namespace pictures {

// The turn or mirror that shows a photo upright, from the orientation tag of
// an Exif block (the TIFF data after "Exif\0\0"); none when the block holds
// no valid tag.
QImageIOHandler::Transformations OrientationFromExif(QByteArrayView tiff);

}  // namespace pictures
