/*
 * Rebuilds a 16-bit icon image as a BMP file in memory, has that decoded, then clears the pixels
 * its mask marks as transparent. One read fetches the header, optional channel masks, colour rows
 * and mask rows, which lie in that order, and the sizes computed first serve as offsets for
 * slicing them apart. A step that fails yields a null image.
 */
#include "pictures/IconHighColour.h"

#include <QBuffer>
#include <QtEndian>

#include "pictures/BlankRead.h"
#include "pictures/ByteFields.h"

namespace pictures {

namespace {

constexpr qint64 kHeaderBytes = 40;

QByteArray Le32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Rows are padded to whole 32-bit words: 17 pixels take 36 bytes at 16 bits and 4 bytes at 1 bit.
qint64 RowBytes(long long width, int bits) { return (width * bits + 31) / 32 * 4; }

// Mask bit 1 lets the background show: the pixel becomes transparent.
void ApplyTransparencyMask(QImage& image, const QByteArray& mask, qint64 maskRowBytes) {
    for (int y = 0; y < image.height(); ++y) {
        const char* bits =
            mask.constData() + (image.height() - 1 - y) * maskRowBytes;  // bottom row first
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The leftmost pixel is the highest bit of its byte: x = 10 tests bit 5 of byte 1.
            // Writing 0 clears colour and alpha together.
            if ((static_cast<uchar>(bits[x >> 3]) >> (7 - (x & 7))) & 1) line[x] = 0;
        }
    }
}

}  // namespace

QImage ReadHighColourIconImage(QIODevice& device, const IconEntry& entry) {
    // With compression 3, three 32-bit channel masks stand between header and colour rows.
    const qint64 masks = entry.compression == 3 ? 12 : 0;
    const qint64 colourBytes = RowBytes(entry.width, 16) * entry.height;
    const qint64 maskRowBytes = RowBytes(entry.width, 1);
    const qint64 maskBytes = maskRowBytes * entry.height;
    const QByteArray image =
        bytes::ReadAt(device, entry.offset, kHeaderBytes + masks + colourBytes + maskBytes);
    if (image.size() < kHeaderBytes + masks + colourBytes + maskBytes) return {};

    // The icon's header counts the mask's rows in its height, and may leave
    // the depth to the directory; the BMP file holds the colour rows only.
    QByteArray header = image.left(kHeaderBytes);
    qToLittleEndian(static_cast<quint32>(kHeaderBytes), header.data());
    qToLittleEndian(static_cast<qint32>(entry.width), header.data() + 4);
    qToLittleEndian(static_cast<qint32>(entry.height), header.data() + 8);
    qToLittleEndian(quint16{1}, header.data() + 12);   // planes
    qToLittleEndian(quint16{16}, header.data() + 14);  // bits a pixel
    qToLittleEndian(quint32{0}, header.data() + 20);   // image size: from the rows
    const qint64 pixelsBegin = 14 + kHeaderBytes + masks;
    QByteArray bmp = "BM" + Le32(static_cast<quint32>(pixelsBegin + colourBytes)) + Le32(0) +
                     Le32(static_cast<quint32>(pixelsBegin));
    // The header keeps its compression field, so the channel masks must follow it here too.
    bmp += header + image.mid(kHeaderBytes, masks + colourBytes);

    QBuffer buffer(&bmp);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    const DecodedPicture colours = ReadIntoBlank(buffer, "bmp", entry.width, entry.height, 4);
    if (colours.image.isNull()) return {};
    // The mask step writes 32-bit pixels in place and needs an alpha channel.
    QImage picture = colours.image.convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull()) return {};
    ApplyTransparencyMask(picture, image.mid(kHeaderBytes + masks + colourBytes), maskRowBytes);
    return picture;
}

}  // namespace pictures
