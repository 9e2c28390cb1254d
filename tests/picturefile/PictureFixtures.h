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

inline constexpr quint32 kBmpRgb = 0;
inline constexpr quint32 kBmpRle8 = 1;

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

inline QByteArray Encoded(const QImage& image, const char* format, int quality = -1) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return buffer.data();
}

// A JPEG of `image` carrying an EXIF orientation tag (1 to 8).
inline QByteArray JpegWithOrientation(const QImage& image, quint16 orientation) {
    const QByteArray jpeg = Encoded(image, "jpeg", 95);
    QByteArray tiff = QByteArray("MM\0*", 4) + QByteArray("\0\0\0\x08", 4);
    tiff += Be16(1);                                          // one entry
    tiff += Be16(0x0112) + Be16(3) + QByteArray("\0\0\0\x01", 4);  // Orientation, SHORT, 1
    tiff += Be16(orientation) + Be16(0);
    tiff += QByteArray(4, '\0');                              // no further directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const QByteArray app1 = QByteArray("\xFF\xE1", 2) + Be16(payload.size() + 2) + payload;
    return jpeg.left(2) + app1 + jpeg.mid(2);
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
