/*
 * Recognises a TGA file by the plausibility of its header, then decides whether the reader can
 * take it. LooksLikeTga works on the header bytes alone, and CheckTgaHeader runs it first, so the
 * later steps rely on nonzero sizes and a file of at least 18 bytes. The size comparison and the
 * refusal are set independently, so a header can carry both.
 */
#include "pictures/TgaHeader.h"

#include "pictures/ByteFields.h"
#include "pictures/LoadMessages.h"

namespace pictures {

namespace {

enum Field : qsizetype {
    kIdLength = 0,
    kColourMapType = 1,
    kImageType = 2,
    kColourMapLength = 5,
    kColourMapDepth = 7,
    kWidth = 12,
    kHeight = 14,
    kPixelDepth = 16,
    kDescriptor = 17,
};
constexpr int kUncompressedTrueColour = 2;
// The TGA 2.0 footer ends with this signature, a dot and a NUL.
constexpr QByteArrayView kFooterSignature("TRUEVISION-XFILE.\0", 18);
// The toolkit's reader takes no larger picture.
constexpr long long kReaderLargestPixels = 8192LL * 8192;

bool Defined(int value, std::initializer_list<int> values) {
    for (int v : values)
        if (v == value) return true;
    return false;
}

// Entry bits round up to whole bytes: 256 entries of 15 bits take 512 bytes.
int ColourMapBytes(QByteArrayView head) {
    if (bytes::U8(head, kColourMapType) == 0) return 0;
    return bytes::Le16(head, kColourMapLength) * ((bytes::U8(head, kColourMapDepth) + 7) / 8);
}

}  // namespace

bool LooksLikeTga(QByteArrayView head, qint64 fileBytes) {
    if (head.size() < kTgaHeaderBytes) return false;
    const int mapType = bytes::U8(head, kColourMapType);
    const int type = bytes::U8(head, kImageType);
    const int depth = bytes::U8(head, kPixelDepth);
    // Types 1 and 9 hold palette indices, so they must come with a colour map; the others may have
    // one or not.
    const bool mapped = type == 1 || type == 9;
    return Defined(type, {1, 2, 3, 9, 10, 11}) && (mapType == 1 || (mapType == 0 && !mapped)) &&
           Defined(depth, {8, 15, 16, 24, 32}) && bytes::Le16(head, kWidth) > 0 &&
           bytes::Le16(head, kHeight) > 0 && (bytes::U8(head, kDescriptor) & 0xC0) == 0 &&
           kTgaHeaderBytes + bytes::U8(head, kIdLength) + ColourMapBytes(head) <= fileBytes;
}

TgaHeader CheckTgaHeader(QIODevice& file, qint64 fileBytes) {
    const QByteArray head = bytes::ReadAt(file, 0, kTgaHeaderBytes);
    TgaHeader header;
    if (!LooksLikeTga(head, fileBytes)) {
        header.refusal = Unreadable(QStringLiteral("TGAﾌｧｲﾙのﾍｯﾀﾞが壊れています"));
        return header;
    }
    header.width = bytes::Le16(head, kWidth);
    header.height = bytes::Le16(head, kHeight);
    const int type = bytes::U8(head, kImageType);
    const int depth = bytes::U8(head, kPixelDepth);
    // Only uncompressed types have a data size that follows from the header; run-length ones may
    // be smaller. At 100 × 100 pixels of 24 bits with no ID or map, the file needs 18 + 30,000
    // bytes.
    if (type == kUncompressedTrueColour || type == 1 || type == 3) {
        const qint64 pixels = kTgaHeaderBytes + bytes::U8(head, kIdLength) + ColourMapBytes(head) +
                              header.width * header.height * ((depth + 7) / 8);
        header.largerThanFile = pixels > fileBytes;
    }
    // The footer is the file's last 18 bytes; the offset cannot be negative, as the header check
    // has already required that many.
    const bool footer = bytes::ReadAt(file, fileBytes - kFooterSignature.size(),
                                      kFooterSignature.size()) == kFooterSignature;
    // The reader takes 16-bit files too but leaves their five-bit channels
    // unscaled (a picture eight times too dark), so they are refused.
    if (type != kUncompressedTrueColour || !Defined(depth, {24, 32}) || !footer ||
        header.width * header.height > kReaderLargestPixels) {
        header.refusal =
            Unreadable(QStringLiteral("読み込めるTGAﾌｧｲﾙは、圧縮していない24・32ﾋﾞｯﾄのﾌﾙｶﾗｰで"
                                      "TGA 2.0形式のもの (8192 × 8192 ﾋﾟｸｾﾙまで) です"));
    }
    return header;
}

}  // namespace pictures
