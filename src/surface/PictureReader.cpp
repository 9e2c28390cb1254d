#include "surface/PictureReader.h"

#include <QIODevice>
#include <QImageReader>
#include <QTransform>
#include <QtEndian>

#include <cstdlib>

#include "surface/Numbers.h"

namespace surface {

namespace {

// The reader's own allocation cap (128 MB unless an environment variable
// says otherwise) would refuse ordinary photos; raise it so that every
// picture within the program's limits decodes, in the widest pixel format a
// reader produces (64 bits). The program's own check stays in force, since
// the environment can set any cap.
void AllowEveryPictureWithinLimits() {
    constexpr long long kWidestPixelBytes = 8;
    constexpr int kNeededMegabytes = static_cast<int>((kMaxPicturePixels * kWidestPixelBytes) >> 20);
    const int current = QImageReader::allocationLimit();
    if (current != 0 && current < kNeededMegabytes) QImageReader::setAllocationLimit(kNeededMegabytes);
}

QString Unreadable(const QString& detail) {
    return QStringLiteral("画像として読み込めません\n(%1)").arg(detail);
}

QString TooLarge(long long width, long long height) {
    return QStringLiteral("画像が大きすぎます (%1 × %2 ﾋﾟｸｾﾙ)\n"
                          "読み込める大きさは1辺%3ﾋﾟｸｾﾙ、全体で%4ﾋﾟｸｾﾙまでです")
        .arg(width)
        .arg(height)
        .arg(kMaxPictureSide)
        .arg(kMaxPicturePixels);
}

QString OutOfMemory() { return QStringLiteral("画像を読み込むﾒﾓﾘが足りません"); }

int BitsPerPixel(QImage::Format format) {
    return format == QImage::Format_Invalid ? 0 : QImage::toPixelFormat(format).bitsPerPixel();
}

struct ClaimedSize {
    long long width = 0;
    long long height = 0;
};

// The size the header gives (headers of top-down bitmaps give a negative
// height); 0 × 0 when the reader cannot tell.
ClaimedSize SizeFromHeader(const QImageReader& reader) {
    const QSize size = reader.size();
    if (size.width() < 0 || size == QSize()) return {};
    return {size.width(), std::llabs(size.height())};
}

// The BMP reader turns down a header of more than 16384² pixels without
// telling its size (and forgets its format); the size is read here so the
// refusal can say why.
ClaimedSize SizeFromBmpHeader(QImageReader& reader, const QByteArray& format) {
    QIODevice* device = reader.device();
    if (format != "bmp" || device == nullptr || !device->isOpen() || device->isSequential()) return {};
    const qint64 position = device->pos();
    QByteArray head;
    if (device->seek(0)) head = device->read(26);
    device->seek(position);
    if (head.size() < 26 || !head.startsWith("BM")) return {};
    const char* info = head.constData() + 14;
    if (qFromLittleEndian<quint32>(info) == 12)  // the old OS/2 header: 16-bit sides
        return {qFromLittleEndian<quint16>(info + 4), qFromLittleEndian<quint16>(info + 6)};
    return {std::llabs(qFromLittleEndian<qint32>(info + 4)), std::llabs(qFromLittleEndian<qint32>(info + 8))};
}

// Icon files hold several images; the largest wins, and of equal sizes the
// one with the most colours.
void JumpToLargestImage(QImageReader& reader) {
    const int count = reader.imageCount();
    if (count <= 1) return;
    int best = 0;
    long long bestArea = -1;
    int bestBits = -1;
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i)) continue;
        const QSize size = reader.size();
        const long long area = size.isValid() ? 1LL * size.width() * std::llabs(size.height()) : 0;
        const int bits = BitsPerPixel(reader.imageFormat());
        if (area > bestArea || (area == bestArea && bits > bestBits)) {
            best = i;
            bestArea = area;
            bestBits = bits;
        }
    }
    reader.jumpToImage(best);
}

// The pixel format's background: index 0 of a palette, else black, or
// transparent where the format has alpha.
void FillBlank(QImage& image) {
    if (image.depth() <= 8 && image.format() != QImage::Format_Grayscale8 &&
        image.format() != QImage::Format_Alpha8) {
        image.fill(0u);
    } else {
        image.fill(image.hasAlphaChannel() ? Qt::transparent : Qt::black);
    }
}

// Readers that did not take the pre-filled picture build their own; only
// these are known to write every pixel of it or fail: the icon reader
// (icons and cursors) fails on a short read, the GIF reader clears its
// canvas first.
bool BuildsEveryPixelItself(const QByteArray& format) { return format == "ico" || format == "gif"; }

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

// Every picture the program holds is RGB32, or premultiplied ARGB32 when it
// has alpha; null when the memory for the conversion is not there.
QImage InProgramFormat(const QImage& image) {
    const QImage::Format wanted =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == wanted ? image : image.convertToFormat(wanted);
}

}  // namespace

LoadResult ReadPicture(QImageReader& reader) {
    AllowEveryPictureWithinLimits();
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);

    const QByteArray format = reader.format();
    if (format.isEmpty()) return {{}, Unreadable(reader.errorString())};
    const bool fromIcon = format == "ico";
    if (fromIcon) JumpToLargestImage(reader);

    const auto [width, height] = SizeFromHeader(reader);
    if (!FitsPictureLimits(width, height)) return {{}, TooLarge(width, height)};
    if (width == 0) {
        const ClaimedSize bmp = SizeFromBmpHeader(reader, format);
        if (!FitsPictureLimits(bmp.width, bmp.height)) return {{}, TooLarge(bmp.width, bmp.height)};
    }

    // The BMP reader leaves the pixels of a file that ends early unwritten;
    // it, like most readers, decodes into a picture of the right size and
    // format that it is given, so give it one that is already blank.
    QImage image;
    const uchar* blank = nullptr;
    const QImage::Format pixelFormat = reader.imageFormat();
    if (width > 0 && height > 0 && pixelFormat != QImage::Format_Invalid) {
        image = QImage(static_cast<int>(width), static_cast<int>(height), pixelFormat);
        if (image.isNull()) return {{}, OutOfMemory()};
        FillBlank(image);
        blank = image.constBits();
    }

    const QImageIOHandler::Transformations orientation = reader.transformation();
    if (!reader.read(&image)) return {{}, Unreadable(reader.errorString())};
    const bool intoBlank = blank != nullptr && image.constBits() == blank;
    if (!intoBlank && !BuildsEveryPixelItself(format))
        return {{}, Unreadable(QStringLiteral("画素を確かめられない形式です"))};
    if (!FitsPictureLimits(image.width(), image.height())) return {{}, TooLarge(image.width(), image.height())};

    image = InProgramFormat(image);
    if (!image.isNull()) image = Oriented(image, orientation);
    if (image.isNull()) return {{}, OutOfMemory()};
    return {{image, fromIcon}, {}};
}

LoadResult TakePicture(const QImage& image) {
    if (image.isNull()) return {{}, Unreadable(QStringLiteral("画像がありません"))};
    if (!FitsPictureLimits(image.width(), image.height()))
        return {{}, TooLarge(image.width(), image.height())};
    const QImage converted = InProgramFormat(image);
    if (converted.isNull()) return {{}, OutOfMemory()};
    return {{converted, false}, {}};
}

}  // namespace surface
