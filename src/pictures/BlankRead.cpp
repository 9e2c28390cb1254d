#include "pictures/BlankRead.h"

#include <QImageReader>

#include "pictures/AllocationLimit.h"
#include "pictures/LoadMessages.h"
#include "system/PixelMemory.h"

namespace pictures {

namespace {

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

// Where a decoder writes every pixel of a picture it returns, or fails the
// read, as the loader's tests show over files of every layout that real
// encoders make: the JPEG decoder hands over every row (it pads a file that
// ends early), the PNG decoder fails on missing or damaged data and writes
// whole rows in the pixel formats of up to 32 bits. Their blank needs no
// fill. In the 64-bit formats of 16-bit channels the PNG decoder leaves the
// last quarter of each row of a picture with a transparent colour (tRNS)
// unwritten; and every other reader may leave pixels of a damaged file as
// it found them (the BMP reader the rows past the file's end, the
// run-length streams what their jumps pass over). Their blank is filled.
bool WritesEveryPixel(const QByteArray& format, QImage::Format pixels) {
    return (format == "jpeg" || format == "png") &&
           QImage::toPixelFormat(pixels).bitsPerPixel() <= 32;
}

// Readers that did not take the pre-filled picture build their own; only
// these are known to write every pixel of it or fail: the icon reader
// (icons and cursors) fails on a short read, the GIF reader clears its
// canvas first.
bool BuildsEveryPixelItself(const QByteArray& format) { return format == "ico" || format == "gif"; }

QImage::Format KnownOrInvalid(QImage::Format format) {
    const int value = static_cast<int>(format);
    return value > QImage::Format_Invalid && value < QImage::NImageFormats ? format
                                                                           : QImage::Format_Invalid;
}

struct Attempt {
    QImage image;
    bool intoBlank = false;
    QString error;
};

Attempt ReadOnce(QIODevice& device, qint64 begin, const QByteArray& format, long long width,
                 long long height, QImage::Format pixelFormat,
                 QImageIOHandler::Transformations* orientation) {
    Attempt attempt;
    if (!device.seek(begin)) {
        attempt.error = device.errorString();
        return attempt;
    }
    QImageReader reader(&device, format);
    reader.setAutoTransform(false);
    // A reader whose header did not read may answer anything for the pixel
    // format (the toolkit's JPEG reader leaves it unset), so it is asked only
    // once the header gave a size, and its answer taken only when it names a
    // format.
    if (pixelFormat == QImage::Format_Invalid && reader.size().isValid())
        pixelFormat = KnownOrInvalid(reader.imageFormat());
    const uchar* blank = nullptr;
    if (width > 0 && height > 0 && pixelFormat != QImage::Format_Invalid) {
        const QSize size(static_cast<int>(width), static_cast<int>(height));
        attempt.image = sys::NewPixelImage(size, pixelFormat);
        if (attempt.image.isNull()) {
            attempt.error = OutOfMemory();
            return attempt;
        }
        if (!WritesEveryPixel(format, pixelFormat)) FillBlank(attempt.image);
        blank = attempt.image.constBits();
    }
    if (orientation != nullptr) *orientation = reader.transformation();
    if (!reader.read(&attempt.image)) {
        attempt.image = QImage();
        attempt.error = ReaderRefusal(reader);
        return attempt;
    }
    attempt.intoBlank = blank != nullptr && attempt.image.constBits() == blank;
    return attempt;
}

}  // namespace

DecodedPicture ReadIntoBlank(QIODevice& device, const QByteArray& format, long long width,
                             long long height, int bytesPerPixel, qint64 begin) {
    DecodedPicture decoded;
    const ScopedAllocationLimit limit(PictureBytes(width, height, bytesPerPixel));
    Attempt attempt = ReadOnce(device, begin, format, width, height, QImage::Format_Invalid,
                               &decoded.orientation);
    if (!attempt.error.isEmpty()) {
        decoded.refusal = attempt.error;
        return decoded;
    }
    if (!attempt.intoBlank && !BuildsEveryPixelItself(format) && !attempt.image.isNull() &&
        attempt.image.size() == QSize(static_cast<int>(width), static_cast<int>(height))) {
        const QImage::Format chosen = attempt.image.format();
        attempt = {};  // the memory of the first try is given back before the second
        attempt = ReadOnce(device, begin, format, width, height, chosen, nullptr);
        if (!attempt.error.isEmpty()) {
            decoded.refusal = attempt.error;
            return decoded;
        }
    }
    if (!attempt.intoBlank && !BuildsEveryPixelItself(format)) {
        decoded.refusal = Unreadable(QStringLiteral("画素を確かめられない形式です"));
        return decoded;
    }
    decoded.image = std::move(attempt.image);
    return decoded;
}

}  // namespace pictures
