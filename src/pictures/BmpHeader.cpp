/*
 * Decides from a file's first bytes whether they are a usable bitmap header, and from the file's
 * length whether the claimed picture can be in it. CheckBmpHeader reads the fields in stages, each
 * length check coming before the reads that rely on it, and returns the header with an empty
 * refusal, or a refusal. BmpHoldsClaim works on the sides and pixel offset of that result, so it
 * is meant for a header that passed.
 */
#include "pictures/BmpHeader.h"

#include <algorithm>
#include <cstdlib>

#include "pictures/ByteFields.h"
#include "pictures/LoadMessages.h"

namespace pictures {

namespace {

using namespace bytes;

constexpr qint64 kFileHeaderBytes = 14;
constexpr quint32 kCoreHeader = 12;  // the old OS/2 header: 16-bit sides, 3-byte palette entries
constexpr quint32 kInfoHeader = 40;

// The header sizes the reader takes; the others (52, 56 and unknown ones)
// it refuses.
bool IsKnownHeaderSize(quint32 size) {
    return size == kCoreHeader || size == kInfoHeader || size == 64 || size == 108 || size == 124;
}

bool IsKnownDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Bit fields need pixels of 16 or 32 bits, and each run-length scheme is tied to one depth.
bool CompressionFitsDepth(quint32 compression, int bits) {
    switch (compression) {
        case BmpHeader::Rgb:
            return true;
        case BmpHeader::Rle8:
            return bits == 8;
        case BmpHeader::Rle4:
            return bits == 4;
        case BmpHeader::BitFields:
            return bits == 16 || bits == 32;
        default:
            return false;
    }
}

QString BrokenHeader() { return Unreadable(QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟの見出しが正しくありません")); }

}  // namespace

qint64 BmpHeader::UncompressedBytes() const {
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    return rowBytes * height;
}

BmpHeaderCheck CheckBmpHeader(QByteArrayView head) {
    BmpHeaderCheck check;
    BmpHeader& h = check.header;
    // 18 bytes reach just past the header size field at offset 14, which is read next.
    if (head.size() < kFileHeaderBytes + 4 || !head.startsWith("BM")) {
        check.refusal = BrokenHeader();
        return check;
    }
    const quint32 headerSize = Le32(head, 14);
    if (!IsKnownHeaderSize(headerSize)) {
        check.refusal = BrokenHeader();
        return check;
    }
    // Larger headers begin with the same 40 bytes, so no more than those are required: 26 bytes of
    // file for the old header, 54 for the others.
    const qsizetype fieldsEnd = kFileHeaderBytes + std::min(headerSize, kInfoHeader);
    if (head.size() < fieldsEnd) {
        check.refusal = Unreadable(QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟの見出しが欠けています"));
        return check;
    }

    int planes = 0;
    quint32 coloursUsed = 0;
    // The old header has no compression or colour count, so these keep their defaults:
    // uncompressed, with a full palette.
    if (headerSize == kCoreHeader) {
        h.width = static_cast<qint16>(Le16(head, 18));
        h.height = static_cast<qint16>(Le16(head, 20));
        planes = Le16(head, 22);
        h.bitsPerPixel = Le16(head, 24);
    } else {
        h.width = LeS32(head, 18);
        h.height = LeS32(head, 22);
        planes = Le16(head, 26);
        h.bitsPerPixel = Le16(head, 28);
        h.compression = Le32(head, 30);
        coloursUsed = Le32(head, 46);
    }
    if (planes != 1 || !IsKnownDepth(h.bitsPerPixel) ||
        !CompressionFitsDepth(h.compression, h.bitsPerPixel) || h.width <= 0 || h.height == 0) {
        check.refusal = BrokenHeader();
        return check;
    }
    // The height is already a 64-bit value here, so even the lowest 32-bit number can be negated.
    h.height = std::llabs(h.height);  // negative: stored top row first

    // Palette (or colour masks) first, then the pixels, unless the file
    // header points further on.
    qint64 colours = 0;
    if (h.bitsPerPixel <= 8) {
        // A count of 0 means the full palette, 256 colours at 8 bits. With a 40-byte header the
        // pixels then start at 14 + 40 + 256 * 4 = 1078.
        colours = coloursUsed != 0 ? coloursUsed : (1u << h.bitsPerPixel);
        if (colours > 256) {
            check.refusal = BrokenHeader();
            return check;
        }
    }
    qint64 pixels = kFileHeaderBytes + headerSize + colours * (headerSize == kCoreHeader ? 3 : 4);
    // Headers before version 4 keep the three colour masks after them.
    if (headerSize < 108 && h.compression == BmpHeader::BitFields) pixels += 12;
    const qint32 declared = LeS32(head, 10);
    // A declared offset that is zero, negative or inside the palette loses to the computed one.
    h.pixelsBegin = std::max<qint64>(pixels, declared);
    return check;
}

QString BmpHoldsClaim(const BmpHeader& header, qint64 fileBytes) {
    const qint64 present = std::max<qint64>(0, fileBytes - header.pixelsBegin);
    if (present == 0) return Unreadable(QStringLiteral("画素のﾃﾞｰﾀがありません"));
    // An uncompressed picture of 100 × 100 at 24 bits takes 30000 bytes, so 15000 present are
    // enough.
    const bool holds = header.IsRunLength() ? header.width * header.height <= present * 255
                                            : header.UncompressedBytes() <= present * 2;
    return holds ? QString() : LargerThanFile(header.width, header.height, fileBytes);
}

}  // namespace pictures
