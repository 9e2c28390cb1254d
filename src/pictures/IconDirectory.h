#pragma once

#include <QIODevice>
#include <QList>
#include <QString>

namespace pictures {

// One image of an icon (or cursor) file as its directory entry and its own
// header describe it, checked before any pixel is decoded.
struct IconEntry {
    enum class Kind { Bitmap, Png };

    int index = 0;  // in the directory
    Kind kind = Kind::Bitmap;
    qint64 offset = 0;
    qint64 length = 0;  // what the directory gives it, cut at the file's end
    long long width = 0;
    long long height = 0;
    int bitsPerPixel = 0;
    quint32 compression = 0;  // of a bitmap image
    int decodedBytesPerPixel = 4;
    QString refusal;  // empty when the image may be decoded

    long long Area() const { return width * height; }
};

struct IconDirectory {
    QList<IconEntry> entries;  // in the order to try them: largest, then most colours first
    QString refusal;           // set when the file has no directory to speak of
};

// Reads the directory of the icon file on `device` (of `fileBytes`) and
// checks each image: a bitmap image must be wholly in the file (the
// toolkit's reader would take memory for it first), a PNG image its header
// and data as a PNG file's are.
IconDirectory ReadIconDirectory(QIODevice& device, qint64 fileBytes);

}  // namespace pictures
