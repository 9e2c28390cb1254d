#include "pictures/WebpHeader.h"

#include "pictures/ByteFields.h"
#include "pictures/LoadMessages.h"

namespace pictures {

namespace {

// RIFF header (12 bytes), the chunk's name and size (8), and the first ten
// bytes of its data, which hold the size in each of the three forms.
constexpr qint64 kHeadBytes = 30;
constexpr qsizetype kData = 20;

WebpHeader Damaged() { return {0, 0, Unreadable(QStringLiteral("WebPﾌｧｲﾙのﾍｯﾀﾞが壊れています"))}; }

}  // namespace

WebpHeader CheckWebpHeader(QIODevice& file) {
    const QByteArray head = bytes::ReadAt(file, 0, kHeadBytes);
    if (head.size() < kHeadBytes || !IsWebpSignature(head)) return Damaged();
    const QByteArrayView chunk = QByteArrayView(head).sliced(12, 4);
    WebpHeader header;
    if (chunk == "VP8X") {
        // Extended: the canvas, 24 bits each, less one.
        header.width = 1 + (bytes::Le32(head, kData + 4) & 0xFFFFFF);
        header.height = 1 + (bytes::Le32(head, kData + 6) >> 8);
    } else if (chunk == "VP8L") {
        // Lossless: a signature byte, then 14 bits each, less one.
        if (bytes::U8(head, kData) != 0x2F) return Damaged();
        const quint32 bits = bytes::Le32(head, kData + 1);
        header.width = 1 + (bits & 0x3FFF);
        header.height = 1 + ((bits >> 14) & 0x3FFF);
    } else if (chunk == "VP8 ") {
        // Lossy: a key frame's tag, its start code, then 14 bits each (the
        // two bits above them scale the output, which the decoder ignores).
        const bool keyFrame = (bytes::U8(head, kData) & 1) == 0;
        if (!keyFrame || QByteArrayView(head).sliced(kData + 3, 3) != "\x9d\x01\x2a")
            return Damaged();
        header.width = bytes::Le16(head, kData + 6) & 0x3FFF;
        header.height = bytes::Le16(head, kData + 8) & 0x3FFF;
    } else {
        return Damaged();
    }
    if (header.width == 0 || header.height == 0) return Damaged();
    return header;
}

}  // namespace pictures
