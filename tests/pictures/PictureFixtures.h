#pragma once

// Picture files made byte by byte, so that each test controls exactly what
// a reader meets: headers that lie, data that ends early, icons with
// several images, JPEG orientation tags.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QString>
#include <QtEndian>

#include <algorithm>

namespace fixtures {

inline QByteArray Le16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray Le32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray Be16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray Be32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline constexpr quint32 kBmpRgb = 0;
inline constexpr quint32 kBmpRle8 = 1;
inline constexpr quint32 kBmpRle4 = 2;
inline constexpr quint32 kBmpBitFields = 3;

// A BMP file (file header, 40-byte info header, palette of BGRX entries,
// pixel data); `height` negative for a top-down file.
inline QByteArray BmpFile(qint32 width, qint32 height, quint16 bits, quint32 compression,
                          const QByteArray& palette, const QByteArray& pixels) {
    const quint32 offset = 14 + 40 + palette.size();
    QByteArray file = "BM" + Le32(offset + pixels.size()) + Le32(0) + Le32(offset);
    file += Le32(40) + Le32(static_cast<quint32>(width)) + Le32(static_cast<quint32>(height));
    file += Le16(1) + Le16(bits) + Le32(compression) + Le32(pixels.size());
    file += Le32(2835) + Le32(2835) + Le32(palette.size() / 4) + Le32(0);
    return file + palette + pixels;
}

// A 32-bit BMP file with a version 4 (108 bytes) or 5 (124 bytes) info
// header, which carries colour masks and an alpha mask; `pixels` are BGRA
// rows, bottom row first.
inline QByteArray BmpV4File(quint32 headerSize, qint32 width, qint32 height, quint32 compression,
                            const QByteArray& pixels) {
    QByteArray info =
        Le32(headerSize) + Le32(static_cast<quint32>(width)) + Le32(static_cast<quint32>(height));
    info += Le16(1) + Le16(32) + Le32(compression) + Le32(pixels.size());
    info += Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
    info += Le32(0x00ff0000) + Le32(0x0000ff00) + Le32(0x000000ff) + Le32(0xff000000);
    info += QByteArray("BGRs", 4);                        // colour space: sRGB
    info += QByteArray(36 + 12, '\0');                    // end points, gammas
    if (headerSize == 124) info += QByteArray(16, '\0');  // intent, profile, reserved
    const quint32 offset = 14 + info.size();
    return "BM" + Le32(offset + pixels.size()) + Le32(0) + Le32(offset) + info + pixels;
}

// `image` as BGRA rows of a 32-bit BMP, bottom row first.
inline QByteArray Bmp32Rows(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray rows;
    for (int y = argb.height() - 1; y >= 0; --y)
        rows.append(reinterpret_cast<const char*>(argb.constScanLine(y)), argb.width() * 4);
    return rows;
}

// Run-length rows that paint every pixel of a `width` × `height` RLE8
// picture with palette index `index`: runs of at most 255, a line ending
// after each row, the end of the picture after the last.
inline QByteArray Rle8Filled(int width, int height, quint8 index) {
    QByteArray row;
    for (int left = width; left > 0; left -= 255) {
        row += char(std::min(left, 255));
        row += char(index);
    }
    row += QByteArray("\x00\x00", 2);
    QByteArray rows = row.repeated(height);
    rows.chop(2);
    return rows + QByteArray("\x00\x01", 2);
}

// Rows of a 24-bit BMP, bottom row first, every pixel `colour`.
inline QByteArray Bmp24Rows(int width, int rows, QRgb colour) {
    QByteArray row;
    for (int x = 0; x < width; ++x) {
        row += char(qBlue(colour));
        row += char(qGreen(colour));
        row += char(qRed(colour));
    }
    while (row.size() % 4) row += '\0';
    return row.repeated(rows);
}

// 256 entries: 0 black, 1 white, every other one a distinct colour that is
// neither, so a stray index shows.
inline QList<QRgb> MarkedPalette() {
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i) colours << qRgb(i, 0x40, 255 - i);
    colours[0] = qRgb(0, 0, 0);
    colours[1] = qRgb(255, 255, 255);
    return colours;
}

inline QByteArray BmpPalette(const QList<QRgb>& colours) {
    QByteArray bytes;
    for (QRgb c : colours) {
        bytes += char(qBlue(c));
        bytes += char(qGreen(c));
        bytes += char(qRed(c));
        bytes += '\0';
    }
    return bytes;
}

// An icon file with one image (and its empty AND mask) per picture, each
// stored with 32 bits a pixel, or 8 where `bits` says so (a palette of the
// image's own colours then, at most 256).
inline QByteArray IconFile(const QList<QImage>& images, const QList<int>& bits = {}) {
    QList<QByteArray> bodies;
    QList<int> depths;
    for (int i = 0; i < images.size(); ++i) {
        const int depth = i < bits.size() ? bits[i] : 32;
        depths << depth;
        const QImage image = images[i].convertToFormat(QImage::Format_ARGB32);
        const int maskStride = ((image.width() + 31) / 32) * 4;
        QList<QRgb> palette;
        QByteArray pixels;
        for (int y = image.height() - 1; y >= 0; --y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            QByteArray row;
            for (int x = 0; x < image.width(); ++x) {
                if (depth == 32) {
                    row += Le32(line[x]);
                } else {
                    const QRgb opaque = line[x] | 0xff000000u;
                    if (!palette.contains(opaque)) palette << opaque;
                    row += char(palette.indexOf(opaque));
                }
            }
            while (row.size() % 4) row += '\0';
            pixels += row;
        }
        QByteArray body = Le32(40) + Le32(image.width()) + Le32(image.height() * 2);
        body += Le16(1) + Le16(depth) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
        body += Le32(depth == 32 ? 0 : 256) + Le32(0);
        if (depth != 32) {
            while (palette.size() < 256) palette << qRgb(0, 0, 0);
            body += BmpPalette(palette);
        }
        body += pixels + QByteArray(maskStride * image.height(), '\0');
        bodies << body;
    }
    QByteArray file = Le16(0) + Le16(1) + Le16(images.size());
    quint32 offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i) {
        file += char(images[i].width() % 256);
        file += char(images[i].height() % 256);
        file += '\0';  // colour count: 0 for 256 or more
        file += '\0';
        file += Le16(1) + Le16(depths[i]) + Le32(bodies[i].size()) + Le32(offset);
        offset += bodies[i].size();
    }
    for (const QByteArray& body : bodies) file += body;
    return file;
}

// An icon (or cursor) file of ready-made images: each entry's directory
// sides (0 for 256 or more), bit count and body, in this order in the file.
struct IconImageBytes {
    int directoryWidth;
    int directoryHeight;
    int bits;
    QByteArray body;
};

inline QByteArray IconFileOf(const QList<IconImageBytes>& images) {
    QByteArray file = Le16(0) + Le16(1) + Le16(images.size());
    quint32 offset = 6 + 16 * images.size();
    for (const IconImageBytes& image : images) {
        file += char(image.directoryWidth);
        file += char(image.directoryHeight);
        file += '\0';
        file += '\0';
        file += Le16(1) + Le16(image.bits) + Le32(image.body.size()) + Le32(offset);
        offset += image.body.size();
    }
    for (const IconImageBytes& image : images) file += image.body;
    return file;
}

// The body of a 16-bit icon image: 5-5-5 colour rows, or 5-6-5 ones with
// their colour masks, then the transparency mask (set where `image` is less
// than half opaque).
inline QByteArray Icon16Body(const QImage& image, bool sixForGreen) {
    QByteArray body = Le32(40) + Le32(image.width()) + Le32(image.height() * 2);
    body += Le16(1) + Le16(16) + Le32(sixForGreen ? 3 : 0) + Le32(0) + Le32(0) + Le32(0) + Le32(0) +
            Le32(0);
    if (sixForGreen) body += Le32(0xf800) + Le32(0x07e0) + Le32(0x001f);
    QByteArray colours, mask;
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row, maskRow((image.width() + 31) / 32 * 4, '\0');
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            const quint16 value =
                sixForGreen ? quint16((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | qBlue(c) >> 3)
                            : quint16((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3);
            row += Le16(value);
            if (qAlpha(c) < 128) maskRow[x / 8] = char(maskRow[x / 8] | (0x80 >> (x % 8)));
        }
        while (row.size() % 4) row += '\0';
        colours += row;
        mask += maskRow;
    }
    return body + colours + mask;
}

// PNG chunks carry a CRC-32 of their type and data.
inline quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
    return Be32(data.size()) + type + data + Be32(Crc32(type + data));
}

// A PNG stream whose header claims `width` × `height` at `bitDepth` bits a
// channel (colour type 6: RGBA), with the zlib stream of `rawBytes` zero
// bytes as its data: the start of a picture far larger than its file.
inline QByteArray PngClaiming(quint32 width, quint32 height, int bitDepth, int rawBytes) {
    QByteArray header = Be32(width) + Be32(height);
    header += char(bitDepth);
    header += char(6);
    header += QByteArray(3, '\0');  // deflate, adaptive filters, no interlace
    const QByteArray zlib =
        qCompress(QByteArray(rawBytes, '\0'), 9).mid(4);  // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", zlib) +
           PngChunk("IEND", {});
}

inline QByteArray Encoded(const QImage& image, const char* format, int quality = -1) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return buffer.data();
}

inline QByteArray JpegSegment(quint8 marker, const QByteArray& payload) {
    return QByteArray(1, '\xFF') + char(marker) + Be16(payload.size() + 2) + payload;
}

// An APP1 segment of Exif data holding only an orientation tag (1 to 8).
inline QByteArray ExifOrientationSegment(quint16 orientation) {
    QByteArray tiff = QByteArray("MM\0*", 4) + QByteArray("\0\0\0\x08", 4);
    tiff += Be16(1);                                               // one entry
    tiff += Be16(0x0112) + Be16(3) + QByteArray("\0\0\0\x01", 4);  // Orientation, SHORT, 1
    tiff += Be16(orientation) + Be16(0);
    tiff += QByteArray(4, '\0');  // no further directory
    return JpegSegment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
}

// An APP1 segment of XMP metadata, as photo editors write it.
inline QByteArray XmpSegment() {
    return JpegSegment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) +
                                 "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>");
}

// `jpeg` with `segments` put right after its start marker.
inline QByteArray JpegWithSegments(const QByteArray& jpeg, const QByteArray& segments) {
    return jpeg.left(2) + segments + jpeg.mid(2);
}

// A JPEG of `image` carrying an EXIF orientation tag (1 to 8).
inline QByteArray JpegWithOrientation(const QImage& image, quint16 orientation) {
    return JpegWithSegments(Encoded(image, "jpeg", 95), ExifOrientationSegment(orientation));
}

// A progressive JPEG of `image` (grayscale unless asked, so that every scan
// covers the whole picture) with its last scan repeated until it has
// `scans` scans. Decoders take the repeats with a warning.
inline QByteArray ProgressiveJpegOfScans(const QImage& image, int scans, bool colour = false) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(colour ? image : image.convertToFormat(QImage::Format_Grayscale8));
    const QByteArray jpeg = buffer.data();
    const qsizetype end = jpeg.size() - 2;  // the end-of-picture marker
    const qsizetype lastScan = jpeg.lastIndexOf("\xFF\xDA");
    const int written = static_cast<int>(jpeg.count("\xFF\xDA"));
    return jpeg.left(end) +
           jpeg.mid(lastScan, end - lastScan).repeated(std::max(0, scans - written)) +
           jpeg.mid(end);
}

// `jpeg` with the sides in its frame header replaced.
inline QByteArray JpegClaiming(QByteArray jpeg, quint16 width, quint16 height) {
    for (qsizetype at = 2; at + 9 < jpeg.size();) {
        const quint8 marker = static_cast<quint8>(jpeg[at + 1]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            qToBigEndian(height, jpeg.data() + at + 5);
            qToBigEndian(width, jpeg.data() + at + 7);
            break;
        }
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    }
    return jpeg;
}

// A short name of `format` for the rows of a data table.
inline const char* FormatName(QImage::Format format) {
    switch (format) {
        case QImage::Format_RGB32:
            return "RGB32";
        case QImage::Format_ARGB32:
            return "ARGB32";
        case QImage::Format_ARGB32_Premultiplied:
            return "ARGB32 premultiplied";
        case QImage::Format_RGB16:
            return "RGB16";
        case QImage::Format_RGB888:
            return "RGB888";
        case QImage::Format_RGBA8888:
            return "RGBA8888";
        case QImage::Format_RGBX8888:
            return "RGBX8888";
        case QImage::Format_A2BGR30_Premultiplied:
            return "A2BGR30 premultiplied";
        case QImage::Format_RGBA64:
            return "RGBA64";
        case QImage::Format_Grayscale16:
            return "Grayscale16";
        case QImage::Format_Indexed8:
            return "Indexed8";
        case QImage::Format_Grayscale8:
            return "Grayscale8";
        default:
            return "other";
    }
}

// Smooth colours with some grain, so that a JPEG of it is no trivial stream.
inline QImage Photo(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 3 + (x * y) % 7) & 0xff, (y * 5) & 0xff, (x ^ y) & 0xff));
    return image;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace fixtures
