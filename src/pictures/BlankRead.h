#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QString>

namespace pictures {

struct DecodedPicture {
    QImage image;  // null when refused
    QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone;
    QString refusal;
};

// Decodes the picture of `format` at `begin` of `device`, whose checked
// header claims `width` × `height` in a pixel format of at most
// `bytesPerPixel`. The reader may allocate no more than that, and it
// decodes into a picture from the program's pixel memory that the reader
// must take. Where a damaged file could leave pixels unwritten, that picture
// is filled first (palette index 0, black, or transparent), so every pixel
// is defined; where the decoder writes every pixel or fails, nothing is
// written twice. Where the reader chooses another pixel format than it
// announced, the file is read again into a blank of the format it chose.
DecodedPicture ReadIntoBlank(QIODevice& device, const QByteArray& format, long long width,
                             long long height, int bytesPerPixel, qint64 begin = 0);

}  // namespace pictures
