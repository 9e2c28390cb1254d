#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace pictures {

// What the headers of a BMP file say, checked field by field the way the
// toolkit's reader will take them, so that nothing else (text that happens
// to start with "BM") is taken for a picture of some absurd size.
struct BmpHeader {
    enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

    long long width = 0;
    long long height = 0;  // rows, whichever way the file stores them
    int bitsPerPixel = 0;
    quint32 compression = Rgb;
    qint64 pixelsBegin = 0;  // where the reader starts on the pixel data

    bool IsRunLength() const { return compression == Rle8 || compression == Rle4; }
    // The bytes of pixel data an uncompressed file of this size holds.
    qint64 UncompressedBytes() const;
};

struct BmpHeaderCheck {
    BmpHeader header;
    QString refusal;  // empty when the header is one the reader takes
};

// `head` is the file's beginning: its first 150 bytes or the whole file.
BmpHeaderCheck CheckBmpHeader(QByteArrayView head);
inline constexpr qsizetype kBmpHeadBytes = 150;

// Empty when a file of `fileBytes` can hold the picture `header` claims,
// else why not. Files cut short still load (blank where they end) as long
// as they hold at least half of the picture; a run-length stream fills at
// most 255 pixels with two bytes, so it must have a byte for every 255.
QString BmpHoldsClaim(const BmpHeader& header, qint64 fileBytes);

}  // namespace pictures
