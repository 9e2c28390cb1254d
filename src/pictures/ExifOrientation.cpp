/*
 * Finds the orientation tag in a block of TIFF data and turns its value into a Qt transformation.
 * The byte order mark picks how all later numbers are read, then the header leads to the first
 * directory, whose entries are searched in turn. Whatever is malformed or cut short ends in no
 * transformation rather than an error.
 */
#include "pictures/ExifOrientation.h"

#include "pictures/ByteFields.h"

namespace pictures {

namespace {

constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kShortType = 3;
constexpr qsizetype kEntryBytes = 12;

QImageIOHandler::Transformations FromTagValue(quint16 value) {
    using T = QImageIOHandler;
    switch (value) {
        case 2:
            return T::TransformationMirror;
        case 3:
            return T::TransformationRotate180;
        case 4:
            return T::TransformationFlip;
        case 5:
            return T::TransformationFlipAndRotate90;
        case 6:
            return T::TransformationRotate90;
        case 7:
            return T::TransformationMirrorAndRotate90;
        case 8:
            return T::TransformationRotate270;
        // 1 means already upright; values outside 1 to 8 are treated alike.
        default:
            return T::TransformationNone;
    }
}

}  // namespace

QImageIOHandler::Transformations OrientationFromExif(QByteArrayView tiff) {
    if (tiff.size() < 8) return QImageIOHandler::TransformationNone;
    const bool little = tiff.startsWith("II");
    if (!little && !tiff.startsWith("MM")) return QImageIOHandler::TransformationNone;
    auto u16 = [&](qsizetype at) { return little ? bytes::Le16(tiff, at) : bytes::Be16(tiff, at); };
    auto u32 = [&](qsizetype at) { return little ? bytes::Le32(tiff, at) : bytes::Be32(tiff, at); };
    if (u16(2) != 42) return QImageIOHandler::TransformationNone;

    // The tag lives in the first directory.
    const qint64 directory = u32(4);
    // The offset comes from the file and is held in 64 bits, so adding 2 cannot wrap around before
    // the comparison.
    if (directory + 2 > tiff.size()) return QImageIOHandler::TransformationNone;
    const int entries = u16(directory);
    for (int i = 0; i < entries; ++i) {
        // Entries follow the 2-byte count: with the directory at 8, the third one starts at 8 + 2
        // + 24 = 34.
        const qint64 entry = directory + 2 + i * kEntryBytes;
        if (entry + kEntryBytes > tiff.size()) break;
        if (u16(entry) != kOrientationTag) continue;
        if (u16(entry + 2) != kShortType || u32(entry + 4) != 1) break;
        // A single short sits in the first two bytes of the 4-byte value field, in either byte
        // order.
        return FromTagValue(u16(entry + 8));
    }
    return QImageIOHandler::TransformationNone;
}

}  // namespace pictures
