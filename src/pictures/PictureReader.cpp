#include "pictures/PictureReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "pictures/AllocationLimit.h"
#include "pictures/BlankRead.h"
#include "pictures/BmpHeader.h"
#include "pictures/ByteFields.h"
#include "pictures/ExifOrientation.h"
#include "pictures/IconDirectory.h"
#include "pictures/IconHighColour.h"
#include "pictures/JpegMarkerScan.h"
#include "pictures/LoadMessages.h"
#include "pictures/Numbers.h"
#include "pictures/PngLayout.h"
#include "pictures/RunLengthGuard.h"
#include "pictures/TgaHeader.h"
#include "pictures/TiffHeader.h"
#include "pictures/WebpHeader.h"

namespace pictures {

namespace {

LoadResult Refused(const QString& reason) { return {{}, reason}; }

QString CannotReadFile(const QIODevice& file) {
    return QStringLiteral("ﾌｧｲﾙを読み込めません\n(%1)").arg(file.errorString());
}

// What QImageReader's auto-transform does, applied here so that the
// pre-filled buffer can be checked before the picture is turned.
QImage Oriented(const QImage& image, QImageIOHandler::Transformations orientation) {
    if (orientation == QImageIOHandler::TransformationNone) return image;
    if (orientation == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    QImage result = image.mirrored(orientation.testFlag(QImageIOHandler::TransformationMirror),
                                   orientation.testFlag(QImageIOHandler::TransformationFlip));
    if (orientation.testFlag(QImageIOHandler::TransformationRotate90))
        result = result.transformed(QTransform().rotate(90));
    return result;
}

// The program's form of a decoded picture.
LoadResult Finish(QImage image, QImageIOHandler::Transformations orientation, bool fromIcon) {
    if (!FitsPictureLimits(image.width(), image.height()))
        return Refused(TooLarge(image.width(), image.height()));
    const QImage::Format wanted =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != wanted) image = std::move(image).convertToFormat(wanted);
    if (!image.isNull()) image = Oriented(image, orientation);
    if (image.isNull()) return Refused(OutOfMemory());
    return {{image, fromIcon}, {}};
}

LoadResult Finish(DecodedPicture decoded, bool fromIcon) {
    if (!decoded.refusal.isEmpty()) return Refused(decoded.refusal);
    return Finish(std::move(decoded.image), decoded.orientation, fromIcon);
}

// No run-length stream needs more than two bytes a pixel (runs of one) and
// a line ending a row; what a longer file holds beyond that is not read.
qint64 UsefulRunLengthBytes(const BmpHeader& header) {
    return header.pixelsBegin + 2 * header.height * (header.width + 2) + 2;
}

LoadResult ReadBmp(QIODevice& file, qint64 fileBytes) {
    const BmpHeaderCheck check = CheckBmpHeader(bytes::ReadAt(file, 0, kBmpHeadBytes));
    if (!check.refusal.isEmpty()) return Refused(check.refusal);
    const BmpHeader& header = check.header;
    if (!FitsPictureLimits(header.width, header.height))
        return Refused(TooLarge(header.width, header.height));
    if (const QString reason = BmpHoldsClaim(header, fileBytes); !reason.isEmpty())
        return Refused(reason);
    if (!header.IsRunLength()) {
        LoadResult read = Finish(ReadIntoBlank(file, "bmp", header.width, header.height, 4), false);
        // The reader leaves the rows past the file's end blank; the user is
        // told, since the picture looks whole otherwise (a file still being
        // written, say).
        // The reader takes a row with its padding to whole 32-bit words, and
        // drops a row it cannot read whole; only rows of 1 and 8 bits a pixel
        // it reads straight into the picture, so their pixels show without
        // the padding after them.
        const qint64 rowBytes = header.UncompressedBytes() / header.height;
        const bool straight = header.bitsPerPixel == 1 || header.bitsPerPixel == 8;
        const qint64 needed = straight ? (header.width * header.bitsPerPixel + 7) / 8 : rowBytes;
        const qint64 rowsInFile =
            (std::max<qint64>(0, fileBytes - header.pixelsBegin) + rowBytes - needed) / rowBytes;
        if (read.ok() && rowsInFile < header.height)
            read.notice = EndedEarly(header.height, rowsInFile);
        return read;
    }

    RunLengthGuardedData guarded;
    switch (guarded.Read(file, std::min(fileBytes, UsefulRunLengthBytes(header)))) {
        case RunLengthGuardedData::Outcome::Read:
            break;
        case RunLengthGuardedData::Outcome::NoMemory:
            return Refused(OutOfMemory());
        case RunLengthGuardedData::Outcome::ReadFailed:
            return Refused(CannotReadFile(file));
    }
    QBuffer buffer;
    buffer.setData(guarded.Bytes());
    if (!buffer.open(QIODevice::ReadOnly)) return Refused(OutOfMemory());
    return Finish(ReadIntoBlank(buffer, "bmp", header.width, header.height, 4), false);
}

LoadResult ReadJpeg(QIODevice& file, qint64 fileBytes) {
    if (!file.seek(0)) return Refused(CannotReadFile(file));
    const JpegLayout layout = ScanJpegMarkers(file);
    if (!FitsPictureLimits(layout.width, layout.height))
        return Refused(TooLarge(layout.width, layout.height));
    if (const QString reason = JpegRefusal(layout, fileBytes); !reason.isEmpty())
        return Refused(reason);
    DecodedPicture decoded = ReadIntoBlank(file, "jpeg", layout.width, layout.height, 4);
    // The toolkit looks for the tag in the first APP1 segment only.
    decoded.orientation = OrientationFromExif(layout.exif);
    return Finish(std::move(decoded), false);
}

// The toolkit's reader takes the pixels of a 16-bit colour picture with a
// transparent colour for another layout than they have: its rows come out
// shifted and a quarter short. Such a stream is read without the chunk that
// names the colour, whole and right, and the colour made transparent here,
// matched at the full 16 bits a channel.
LoadResult ReadDeepColourWithTransparentColour(QIODevice& file, const PngLayout& png) {
    if (!file.seek(0)) return Refused(CannotReadFile(file));
    QByteArray stream = file.readAll();
    if (png.transparency.size() != 6 || stream.size() < png.transparencyAt + png.transparencyBytes)
        return Refused(Unreadable(QStringLiteral("PNG の透明色が正しくありません")));
    stream.remove(png.transparencyAt, png.transparencyBytes);
    QBuffer opaque(&stream);
    if (!opaque.open(QIODevice::ReadOnly)) return Refused(OutOfMemory());
    DecodedPicture decoded =
        ReadIntoBlank(opaque, "png", png.width, png.height, png.DecodedBytesPerPixel());
    if (!decoded.refusal.isEmpty()) return Refused(decoded.refusal);
    QImage image = std::move(decoded.image).convertToFormat(QImage::Format_RGBA64);
    if (image.isNull()) return Refused(OutOfMemory());
    const quint16 red = bytes::Be16(png.transparency, 0), green = bytes::Be16(png.transparency, 2),
                  blue = bytes::Be16(png.transparency, 4);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x].red() == red && row[x].green() == green && row[x].blue() == blue)
                row[x] = QRgba64::fromRgba64(0, 0, 0, 0);
    }
    return Finish(std::move(image), QImageIOHandler::TransformationNone, false);
}

LoadResult ReadPng(QIODevice& file, qint64 fileBytes) {
    const PngCheck check = CheckPng(file, 0, fileBytes, fileBytes);
    if (!check.refusal.isEmpty()) return Refused(check.refusal);
    const PngLayout& png = check.layout;
    if (png.bitDepth == 16 && png.colourType == 2 && png.transparencyAt >= 0)
        return ReadDeepColourWithTransparentColour(file, png);
    return Finish(ReadIntoBlank(file, "png", png.width, png.height, png.DecodedBytesPerPixel()),
                  false);
}

LoadResult ReadIconImage(QIODevice& file, const IconEntry& entry) {
    if (entry.kind == IconEntry::Kind::Png) {
        // Checked with the directory; read like a PNG file, into a blank.
        return Finish(ReadIntoBlank(file, "png", entry.width, entry.height,
                                    entry.decodedBytesPerPixel, entry.offset),
                      true);
    }
    if (entry.bitsPerPixel == 16) {
        QImage image = ReadHighColourIconImage(file, entry);
        if (image.isNull()) return Refused(Unreadable(QStringLiteral("ｱｲｺﾝの画像が壊れています")));
        return Finish(std::move(image), QImageIOHandler::TransformationNone, true);
    }
    const ScopedAllocationLimit limit(
        PictureBytes(entry.width, entry.height, entry.decodedBytesPerPixel));
    if (!file.seek(0)) return Refused(CannotReadFile(file));
    QImageReader reader(&file, "ico");
    QImage image;
    if (!reader.jumpToImage(entry.index) || !reader.read(&image))
        return Refused(ReaderRefusal(reader));
    return Finish(std::move(image), QImageIOHandler::TransformationNone, true);
}

// The largest image that reads; where none does, the reason the largest
// one was refused.
LoadResult ReadIcon(QIODevice& file, qint64 fileBytes) {
    const IconDirectory directory = ReadIconDirectory(file, fileBytes);
    if (!directory.refusal.isEmpty()) return Refused(directory.refusal);
    QString firstReason;
    for (const IconEntry& entry : directory.entries) {
        QString reason = entry.refusal;
        if (reason.isEmpty()) {
            LoadResult result = ReadIconImage(file, entry);
            if (result.ok()) return result;
            reason = result.error;
        }
        if (firstReason.isEmpty()) firstReason = reason;
    }
    return Refused(firstReason);
}

// Formats without checks of their own: the reader's size is taken as the
// claim.
LoadResult ReadOther(QIODevice& file, const QByteArray& format) {
    if (!file.seek(0)) return Refused(CannotReadFile(file));
    long long width = 0, height = 0;
    {
        QImageReader reader(&file, format);
        const QSize size = reader.size();
        if (size.width() > 0 && size.height() != 0) {
            width = size.width();
            height = std::llabs(size.height());
        }
    }
    if (!FitsPictureLimits(width, height)) return Refused(TooLarge(width, height));
    return Finish(ReadIntoBlank(file, format, width, height, 4), false);
}

// Readers that build the picture themselves and write every pixel of it or
// fail (libwebp decodes a whole frame or nothing; the TGA reader sets each
// pixel, black where the data ends), read under the allocation limit of
// the size checked.
LoadResult ReadWhole(QIODevice& file, const QByteArray& format, long long width, long long height) {
    const ScopedAllocationLimit limit(PictureBytes(width, height, 4));
    if (!file.seek(0)) return Refused(CannotReadFile(file));
    QImageReader reader(&file, format);
    reader.setAutoTransform(false);
    QImage image;
    if (!reader.read(&image)) return Refused(ReaderRefusal(reader));
    if (image.size() != QSize(static_cast<int>(width), static_cast<int>(height)))
        return Refused(Unreadable(QStringLiteral("ﾍｯﾀﾞと画像の大きさが違います")));
    return Finish(std::move(image), QImageIOHandler::TransformationNone, false);
}

LoadResult ReadWebp(QIODevice& file) {
    const WebpHeader header = CheckWebpHeader(file);
    if (!header.refusal.isEmpty()) return Refused(header.refusal);
    if (!FitsPictureLimits(header.width, header.height))
        return Refused(TooLarge(header.width, header.height));
    return ReadWhole(file, "webp", header.width, header.height);
}

LoadResult ReadTiff(QIODevice& file, qint64 fileBytes) {
    const TiffHeader header = CheckTiffHeader(file, fileBytes);
    if (!header.refusal.isEmpty()) return Refused(header.refusal);
    if (!FitsPictureLimits(header.width, header.height))
        return Refused(TooLarge(header.width, header.height));
    if (header.largerThanFile)
        return Refused(LargerThanFile(header.width, header.height, fileBytes));
    return Finish(
        ReadIntoBlank(file, "tiff", header.width, header.height, header.decodedBytesPerPixel),
        false);
}

LoadResult ReadTga(QIODevice& file, qint64 fileBytes) {
    const TgaHeader header = CheckTgaHeader(file, fileBytes);
    if (!FitsPictureLimits(header.width, header.height))
        return Refused(TooLarge(header.width, header.height));
    if (header.largerThanFile)
        return Refused(LargerThanFile(header.width, header.height, fileBytes));
    if (!header.refusal.isEmpty()) return Refused(header.refusal);
    return ReadWhole(file, "tga", header.width, header.height);
}

// The readers' allocation limit is one for the whole process and is set for
// each read (see AllocationLimit.h), so pictures are read one at a time, on
// whichever thread.
std::mutex readingOne;

}  // namespace

LoadResult ReadPicture(QIODevice& file) {
    const std::lock_guard oneAtATime(readingOne);
    const qint64 fileBytes = file.size();
    // A TGA header has no signature: the toolkit may take it for none or,
    // with an image count of 0, for an icon directory.
    const QByteArray head = bytes::ReadAt(file, 0, kTgaHeaderBytes);
    const bool tga = LooksLikeTga(head, fileBytes);
    QByteArray format;
    {
        if (!file.seek(0)) return Refused(CannotReadFile(file));
        QImageReader probe(&file);
        probe.setDecideFormatFromContent(true);
        format = probe.format();
        if (format.isEmpty() && !tga) return Refused(ReaderRefusal(probe));
    }
    if (tga &&
        (format.isEmpty() || ((format == "ico" || format == "cur") && bytes::Le16(head, 4) == 0)))
        return ReadTga(file, fileBytes);
    if (format == "webp") return ReadWebp(file);
    if (format == "tiff") return ReadTiff(file, fileBytes);
    if (format == "bmp") return ReadBmp(file, fileBytes);
    if (format == "jpeg") return ReadJpeg(file, fileBytes);
    if (format == "png") return ReadPng(file, fileBytes);
    if (format == "ico") return ReadIcon(file, fileBytes);
    return ReadOther(file, format);
}

LoadResult TakePicture(const QImage& image) {
    if (image.isNull()) return Refused(Unreadable(QStringLiteral("画像がありません")));
    return Finish(image, QImageIOHandler::TransformationNone, false);
}

}  // namespace pictures
