#pragma once

#include <QIODevice>
#include <QString>

namespace pictures {

// What the first image of a TIFF file (classic or BigTIFF, either byte
// order) claims in its directory, read without decoding.
struct TiffHeader {
    long long width = 0;
    long long height = 0;
    // The most a pixel takes in the form the toolkit's reader builds: 4
    // bytes for samples of up to 8 bits, 8 for 16-bit, 16 for wider ones.
    int decodedBytesPerPixel = 4;
    // Uncompressed, and its pixels need more bytes than the whole file has.
    bool largerThanFile = false;
    QString refusal;  // empty when the directory could be read
};

inline bool IsTiffSignature(QByteArrayView head) {
    return head.startsWith("II*\0") || head.startsWith("MM\0*") || head.startsWith("II+\0") ||
           head.startsWith("MM\0+");
}

// Reads the first directory of the TIFF file open on `file` (of
// `fileBytes`).
TiffHeader CheckTiffHeader(QIODevice& file, qint64 fileBytes);

}  // namespace pictures
