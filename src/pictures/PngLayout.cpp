/*
 * Decides from a PNG stream's header and chunk list, without inflating anything, whether its
 * pixels may be decoded. CheckPng reads the signature and IHDR in one piece, refuses undefined or
 * oversized pictures, then walks the chunks and adds up the IDAT bytes. The walk also notes where
 * a tRNS chunk lies. Fields already read stay in the layout when a later step sets the refusal.
 */
#include "pictures/PngLayout.h"

#include "pictures/ByteFields.h"
#include "pictures/LoadMessages.h"
#include "pictures/Numbers.h"

namespace pictures {

namespace {

constexpr qint64 kSignatureBytes = 8;
constexpr qint64 kChunkHeadBytes = 8;  // length and type
constexpr qint64 kChunkCrcBytes = 4;
constexpr qint64 kMaxDeflateExpansion = 1032;

// Channels of each colour type, and the bit depths it allows.
int ChannelsOf(int colourType, int bitDepth) {
    // A pair of type and depth that the format does not define gives 0, which CheckPng refuses as
    // a broken header.
    const bool eightOrSixteen = bitDepth == 8 || bitDepth == 16;
    switch (colourType) {
        case 0:
            return (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || eightOrSixteen) ? 1 : 0;
        case 2:
            return eightOrSixteen ? 3 : 0;
        case 3:
            return (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8) ? 1 : 0;
        case 4:
            return eightOrSixteen ? 2 : 0;
        case 6:
            return eightOrSixteen ? 4 : 0;
        default:
            return 0;
    }
}

QString BrokenHeader() { return Unreadable(QStringLiteral("PNG の見出しが正しくありません")); }

}  // namespace

PngCheck CheckPng(QIODevice& device, qint64 begin, qint64 length, qint64 fileBytes) {
    PngCheck check;
    PngLayout& png = check.layout;
    const qint64 end = begin + length;
    const QByteArray head = bytes::ReadAt(device, begin, kSignatureBytes + kChunkHeadBytes + 13);
    if (head.size() < kSignatureBytes + kChunkHeadBytes + 13 || !IsPngSignature(head) ||
        bytes::Be32(head, 8) != 13 || head.mid(12, 4) != "IHDR") {
        check.refusal = BrokenHeader();
        return check;
    }
    png.width = bytes::Be32(head, 16);
    png.height = bytes::Be32(head, 20);
    png.bitDepth = bytes::U8(head, 24);
    png.colourType = bytes::U8(head, 25);
    png.channels = ChannelsOf(png.colourType, png.bitDepth);
    if (png.width == 0 || png.height == 0 || png.channels == 0) {
        check.refusal = BrokenHeader();
        return check;
    }
    // The limits come before the product below, so the pixel count is formed only from sizes they
    // accept.
    if (!FitsPictureLimits(png.width, png.height)) {
        check.refusal = TooLarge(png.width, png.height);
        return check;
    }

    // The pixel bytes the header needs (row filter bytes left out, so this
    // holds for interlaced pictures too), against what the image data
    // chunks can expand to. Counting stops once they are enough.
    const qint64 needed = (png.width * png.height * png.channels * png.bitDepth + 7) / 8;
    qint64 chunk = begin + kSignatureBytes;
    // For 1000 × 1000 pixels of 8-bit RGBA, 4,000,000 bytes are needed, and 3876 compressed bytes
    // end the walk (3876 × 1032 = 4,000,032).
    while (png.compressedBytes * kMaxDeflateExpansion < needed && chunk + kChunkHeadBytes <= end) {
        const QByteArray chunkHead = bytes::ReadAt(device, chunk, kChunkHeadBytes);
        if (chunkHead.size() < kChunkHeadBytes) break;
        const qint64 dataLength = bytes::Be32(chunkHead, 0);
        const QByteArray type = chunkHead.mid(4, 4);
        // The first tRNS of at most 256 data bytes is kept, its place counted from the stream's
        // start and not the device's, which matters for an image inside an icon file.
        if (type == "tRNS" && png.transparencyAt < 0 && dataLength <= 256) {
            png.transparencyAt = chunk - begin;
            png.transparencyBytes = kChunkHeadBytes + dataLength + kChunkCrcBytes;
            png.transparency = bytes::ReadAt(device, chunk + kChunkHeadBytes, dataLength);
        }
        // A chunk length that runs past the stream counts only up to its end, so a false length
        // cannot make the data look sufficient.
        if (type == "IDAT")
            png.compressedBytes += std::min(dataLength, end - (chunk + kChunkHeadBytes));
        if (type == "IEND") break;
        chunk += kChunkHeadBytes + dataLength + kChunkCrcBytes;
    }
    if (png.compressedBytes * kMaxDeflateExpansion < needed)
        check.refusal = LargerThanFile(png.width, png.height, fileBytes);
    return check;
}

}  // namespace pictures
