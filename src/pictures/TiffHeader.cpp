/*
 * Walks the first directory of a TIFF file to learn the picture's size, sample layout and
 * compression. The signature selects a Form, which sets the widths of counts, entries and value
 * fields, and every later number is read through Unsigned in the file's byte order. Offsets and
 * counts are compared with the file size before they are used. A failure on the way returns
 * Damaged, which drops whatever was gathered.
 */
#include "pictures/TiffHeader.h"

#include <algorithm>

#include "pictures/ByteFields.h"
#include "pictures/LoadMessages.h"

namespace pictures {

namespace {

enum Tag : quint16 {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kSamplesPerPixel = 277,
};
enum Type : quint16 { kShort = 3, kLong = 4, kLong8 = 16 };
constexpr quint64 kUncompressed = 1;

TiffHeader Damaged() {
    TiffHeader header;
    header.refusal = Unreadable(QStringLiteral("TIFFﾌｧｲﾙのﾍｯﾀﾞが壊れています"));
    return header;
}

// The layout of one form: classic TIFF has 2-byte entry counts, 12-byte
// entries with 4-byte counts and values; BigTIFF 8-byte counts, 20-byte
// entries with 8-byte counts and values.
struct Form {
    bool bigEndian = false;
    bool big = false;
    int countBytes() const { return big ? 8 : 2; }
    int entryBytes() const { return big ? 20 : 12; }
    int fieldBytes() const { return big ? 8 : 4; }
};

// Sizes other than 2 and 4 are read as 8 bytes.
quint64 Unsigned(QByteArrayView b, qsizetype at, int size, bool bigEndian) {
    switch (size) {
        case 2:
            return bigEndian ? bytes::Be16(b, at) : bytes::Le16(b, at);
        case 4:
            return bigEndian ? bytes::Be32(b, at) : bytes::Le32(b, at);
        default:
            return bigEndian ? bytes::Be64(b, at) : bytes::Le64(b, at);
    }
}

}  // namespace

TiffHeader CheckTiffHeader(QIODevice& file, qint64 fileBytes) {
    const QByteArray head = bytes::ReadAt(file, 0, 16);
    if (head.size() < 8 || !IsTiffSignature(head)) return Damaged();
    Form form;
    form.bigEndian = head.startsWith("MM");
    // The version number's low byte is the third byte in little-endian files and the fourth in
    // big-endian ones; 0x2B marks BigTIFF.
    form.big = bytes::U8(head, form.bigEndian ? 3 : 2) == 0x2B;
    if (form.big && head.size() < 16) return Damaged();
    const quint64 directory =
        form.big ? Unsigned(head, 8, 8, form.bigEndian) : Unsigned(head, 4, 4, form.bigEndian);
    if (directory >= static_cast<quint64>(fileBytes)) return Damaged();

    const QByteArray countField =
        bytes::ReadAt(file, static_cast<qint64>(directory), form.countBytes());
    if (countField.size() < form.countBytes()) return Damaged();
    const quint64 entries = Unsigned(countField, 0, form.countBytes(), form.bigEndian);
    // Only as many entries as the file holds are read.
    const qint64 first = static_cast<qint64>(directory) + form.countBytes();
    // Dividing the room left avoids multiplying an unchecked count. In a classic file of 1000
    // bytes with its directory at 8, entries start at 10 and at most 82 fit.
    if (entries == 0 || entries > static_cast<quint64>((fileBytes - first) / form.entryBytes()))
        return Damaged();
    const QByteArray table =
        bytes::ReadAt(file, first, static_cast<qint64>(entries) * form.entryBytes());

    TiffHeader header;
    // These are the format's defaults, which hold when the directory lacks the tag.
    quint64 bitsPerSample = 1, samplesPerPixel = 1, compression = kUncompressed;
    for (quint64 i = 0; i < entries; ++i) {
        const qsizetype at = static_cast<qsizetype>(i) * form.entryBytes();
        const quint16 tag = static_cast<quint16>(Unsigned(table, at, 2, form.bigEndian));
        const quint16 type = static_cast<quint16>(Unsigned(table, at + 2, 2, form.bigEndian));
        // Entries of other types get size 0 and are skipped; 8-byte integers count only in
        // BigTIFF.
        const int size = type == kShort               ? 2
                         : type == kLong              ? 4
                         : type == kLong8 && form.big ? 8
                                                      : 0;
        if (size == 0) continue;
        // The field's first value: in the entry itself where all its values
        // fit there (BitsPerSample holds one a sample), else where it points.
        const quint64 count = Unsigned(table, at + 4, form.fieldBytes(), form.bigEndian);
        const qsizetype valueAt = at + 4 + form.fieldBytes();
        quint64 value = 0;
        // In a classic file one 2-byte value sits in the entry, while three of them (6 bytes, as
        // for RGB) exceed the 4-byte field, which then holds their offset.
        if (count * size <= static_cast<quint64>(form.fieldBytes())) {
            value = Unsigned(table, valueAt, size, form.bigEndian);
        } else {
            const quint64 offset = Unsigned(table, valueAt, form.fieldBytes(), form.bigEndian);
            if (offset > static_cast<quint64>(fileBytes - size)) return Damaged();
            const QByteArray first = bytes::ReadAt(file, static_cast<qint64>(offset), size);
            if (first.size() < size) return Damaged();
            value = Unsigned(first, 0, size, form.bigEndian);
        }
        switch (tag) {
            case kImageWidth:
                // The cap keeps the value positive as a signed number and the row size below
                // within 64 bits.
                header.width = static_cast<long long>(std::min<quint64>(value, 1ULL << 40));
                break;
            case kImageLength:
                header.height = static_cast<long long>(std::min<quint64>(value, 1ULL << 40));
                break;
            case kBitsPerSample:
                bitsPerSample = value;
                break;
            case kSamplesPerPixel:
                samplesPerPixel = value;
                break;
            case kCompression:
                compression = value;
                break;
            default:
                break;
        }
    }
    // Missing sizes are still 0 here and refused. With at most 64 bits and 16 samples, a row is at
    // most 2^50 bits.
    if (header.width <= 0 || header.height <= 0 || bitsPerSample == 0 || samplesPerPixel == 0 ||
        bitsPerSample > 64 || samplesPerPixel > 16)
        return Damaged();
    header.decodedBytesPerPixel = bitsPerSample <= 8 ? 4 : bitsPerSample <= 16 ? 8 : 16;
    if (compression == kUncompressed) {
        const long long rowBytes =
            (header.width * static_cast<long long>(bitsPerSample * samplesPerPixel) + 7) / 8;
        // Dividing the file size by the height avoids a product that could overflow. Rows of 3000
        // bytes at height 500 do not fit in 1,400,000 bytes, as 3000 exceeds 2800.
        header.largerThanFile = rowBytes > fileBytes / header.height;
    }
    return header;
}

}  // namespace pictures
