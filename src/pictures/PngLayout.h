#pragma once

#include <QIODevice>
#include <QString>

namespace pictures {

// What a PNG stream's header chunk claims and whether its compressed data
// can hold it, read without decoding: a deflate stream expands at most
// 1032-fold, so a picture that needs more than that of its data is a
// picture the file cannot hold.
struct PngLayout {
    long long width = 0;
    long long height = 0;
    int bitDepth = 0;  // per channel
    int colourType = -1;
    int channels = 0;
    // The chunk that names a transparent colour (tRNS), where there is one:
    // its place in the stream and its length with head and checksum.
    qint64 transparencyAt = -1;
    qint64 transparencyBytes = 0;
    QByteArray transparency;     // its data
    qint64 compressedBytes = 0;  // of the image data chunks, as far as counted

    // The pixel format the toolkit's reader builds takes 8 bytes a pixel
    // for 16-bit channels, at most 4 otherwise.
    int DecodedBytesPerPixel() const { return bitDepth == 16 ? 8 : 4; }
};

struct PngCheck {
    PngLayout layout;
    QString refusal;  // empty when the stream may be decoded
};

inline bool IsPngSignature(QByteArrayView head) {
    return head.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8));
}

// Checks the PNG stream of `length` bytes at `begin` of `device` (a whole
// file, or an image inside an icon file of `fileBytes`): its header chunk,
// the program's size limits, and its compressed data against what the
// header needs.
PngCheck CheckPng(QIODevice& device, qint64 begin, qint64 length, qint64 fileBytes);

}  // namespace pictures
