#include "pictures/BmpEncoder.h"

#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "system/ParallelRows.h"

namespace pictures {

namespace {

constexpr qsizetype kHeaderBytes = 14 + 40;  // file header, then the information header

qsizetype RowBytes(int width) { return (qsizetype(width) * 3 + 3) / 4 * 4; }

template <class T>
void Put(char*& at, T value) {
    qToLittleEndian(value, at);
    at += sizeof(T);
}

void WriteHeader(char* at, const QImage& image, qint64 fileSize) {
    const auto imageBytes = static_cast<quint32>(fileSize - kHeaderBytes);
    *at++ = 'B';
    *at++ = 'M';
    Put<quint32>(at, static_cast<quint32>(fileSize));
    Put<quint16>(at, 0);  // reserved
    Put<quint16>(at, 0);
    Put<quint32>(at, static_cast<quint32>(kHeaderBytes));  // where the rows start
    Put<quint32>(at, 40);                                  // size of the information header
    Put<qint32>(at, image.width());
    Put<qint32>(at, image.height());  // positive: the bottom row comes first
    Put<quint16>(at, 1);              // planes
    Put<quint16>(at, 24);             // bits a pixel
    Put<quint32>(at, 0);              // no compression
    Put<quint32>(at, imageBytes);
    Put<qint32>(at, image.dotsPerMeterX());
    Put<qint32>(at, image.dotsPerMeterY());
    Put<quint32>(at, 0);  // colours used: none, no palette
    Put<quint32>(at, 0);  // important colours
}

// Pixels x .. width - 1 of a row of 0xAARRGGBB pixels as blue, green, red
// bytes from `out` on.
void ToBgrBytes(const std::uint32_t* in, int x, int width, char* out) {
    for (; x < width; ++x, out += 3) {
        const std::uint32_t p = in[x];
        out[0] = static_cast<char>(p & 0xff);
        out[1] = static_cast<char>((p >> 8) & 0xff);
        out[2] = static_cast<char>((p >> 16) & 0xff);
    }
}

#if defined(__x86_64__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// Four pixels at a time, their low three bytes gathered by one byte shuffle;
// each 16-byte store reaches 4 bytes past its 12, which the next store or the
// bytes after it overwrite, so it stops 16 bytes before the row's end: no
// store reaches into the next row, which another thread may be writing.
__attribute__((target("ssse3"))) void ToBgrRowShuffled(const std::uint32_t* in, int width,
                                                       char* out, qsizetype rowBytes) {
    const __m128i gather = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    char* o = out;
    for (; x + 4 <= width && (o - out) + 16 <= rowBytes; x += 4, o += 12)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(o),
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), gather));
    ToBgrBytes(in, x, width, o);
}

bool HasByteShuffle() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// One row of 0xAARRGGBB pixels as blue, green, red bytes, then zeros up to
// the row's padded length.
void ToBgrRow(const std::uint32_t* in, int width, char* out, qsizetype rowBytes) {
    const qsizetype pixelBytes = qsizetype(width) * 3;
#if defined(__x86_64__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if (HasByteShuffle()) ToBgrRowShuffled(in, width, out, rowBytes);
    else ToBgrBytes(in, 0, width, out);
#else
    ToBgrBytes(in, 0, width, out);
#endif
    std::memset(out + pixelBytes, 0, static_cast<std::size_t>(rowBytes - pixelBytes));
}

bool IsNativelyWritten(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
}

// Rows first .. last - 1 of the file (counted from the bottom) into `out`.
// Pictures of other formats are converted a few rows at a time, as the
// toolkit's writer converts the whole picture first: to RGB32, or to ARGB32
// (not premultiplied) where there is alpha, whose colour bytes it writes.
void ConvertRows(const QImage& image, int first, int last, char* out) {
    const int width = image.width(), height = image.height();
    const qsizetype rowBytes = RowBytes(width);
    const bool native = IsNativelyWritten(image.format());
    const QImage::Format target =
        image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // File rows first .. last - 1 are picture rows height - first - 1 down to
    // height - last: a run of picture rows starting at `top`.
    const int top = height - last, count = last - first;
    QImage converted;
    if (!native) {
        const QImage rows(image.constScanLine(top), width, count, image.bytesPerLine(),
                          image.format());
        converted = rows.convertToFormat(target);
    }
    for (int k = 0; k < count; ++k) {
        const int y = height - 1 - (first + k);  // picture row of file row first + k
        const uchar* line = native ? image.constScanLine(y) : converted.constScanLine(y - top);
        ToBgrRow(reinterpret_cast<const std::uint32_t*>(line), width, out + k * rowBytes, rowBytes);
    }
}

}  // namespace

bool EncodesAsBmp(QImage::Format format) {
    if (format == QImage::Format_Invalid) return false;
    return QImage::toPixelFormat(format).bitsPerPixel() > 8;
}

qint64 BmpFileSize(QSize size) {
    if (size.isEmpty()) return 0;
    const qint64 bytes = kHeaderBytes + qint64(RowBytes(size.width())) * size.height();
    return bytes <= std::numeric_limits<quint32>::max() ? bytes : 0;
}

qsizetype BmpBlockBytes() { return qsizetype(sys::WorkerThreads()) * (qsizetype(512) << 10); }

BmpEncoding EncodeBmp(const QImage& image, const ByteSink& sink, qsizetype blockBytes) {
    if (image.isNull() || !EncodesAsBmp(image.format())) return BmpEncoding::Unsupported;
    if (blockBytes <= 0) blockBytes = BmpBlockBytes();
    const qint64 fileSize = BmpFileSize(image.size());
    if (fileSize == 0) return BmpEncoding::Unsupported;

    const int height = image.height();
    const qsizetype rowBytes = RowBytes(image.width());
    const int rowsPerBlock =
        static_cast<int>(std::clamp<qsizetype>((blockBytes - kHeaderBytes) / rowBytes, 1, height));
    std::vector<char> block(static_cast<std::size_t>(kHeaderBytes + rowsPerBlock * rowBytes));
    WriteHeader(block.data(), image, fileSize);
    qsizetype offset = kHeaderBytes;  // the first block carries the header
    for (int first = 0; first < height; first += rowsPerBlock) {
        const int rows = std::min(rowsPerBlock, height - first);
        char* out = block.data() + offset;
        sys::ParallelRows(rows, rowBytes, [&](int a, int b) {
            ConvertRows(image, first + a, first + b, out + a * rowBytes);
        });
        if (!sink(block.data(), offset + rows * rowBytes)) return BmpEncoding::Stopped;
        offset = 0;
    }
    return BmpEncoding::Written;
}

}  // namespace pictures
