#include "pictures/PngEncoder.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

#include "pictures/PngEncoderRows.h"
#include "system/ParallelRows.h"

namespace pictures {

namespace {

constexpr qsizetype kBandBytes = qsizetype(512) << 10;
// Below this many bands a picture is small enough that its speed does not
// matter: it gets the matches without a trial.
constexpr int kBandsForTrial = 8;
constexpr int kTrialBands = 4;
// The runs are taken unless the matches save more than this share.
constexpr double kRunsAllowance = 1.02;
// The usual level of zlib and of the toolkit's writer; for large pictures
// one less, which costs a few percent of size and saves a quarter of the time.
constexpr int kSmallPictureLevel = 6;
constexpr int kLargePictureLevel = 5;
// Bands finished ahead of the one the file waits for, per thread: enough to
// keep every thread busy, few enough to bound the memory they hold.
constexpr int kBandsAheadPerThread = 4;

struct Layout {
    int width = 0, height = 0;
    bool alpha = false;
    int bpp = 3;             // bytes a pixel
    qsizetype rowBytes = 0;  // unfiltered bytes of a row
    int bandRows = 1;
    int bands = 1;

    int FirstRow(int band) const { return band * bandRows; }
    int EndRow(int band) const { return std::min(height, (band + 1) * bandRows); }
};

Layout LayoutOf(const QImage& image, int bandRows) {
    Layout layout;
    layout.width = image.width();
    layout.height = image.height();
    layout.alpha = image.hasAlphaChannel();
    layout.bpp = layout.alpha ? 4 : 3;
    layout.rowBytes = qsizetype(layout.width) * layout.bpp;
    layout.bandRows =
        bandRows > 0 ? bandRows
                     : static_cast<int>(std::max<qsizetype>(1, kBandBytes / (layout.rowBytes + 1)));
    layout.bandRows = std::min(layout.bandRows, layout.height);
    layout.bands = (layout.height + layout.bandRows - 1) / layout.bandRows;
    return layout;
}

struct Method {
    int level = kSmallPictureLevel;
    int strategy = Z_DEFAULT_STRATEGY;
};

constexpr Method kRuns{1, Z_RLE};

void PutBigEndian(std::vector<char>& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.insert(out.end(), bytes, bytes + 4);
}

// A chunk of `type` around data already at out[start + 8 ..]: its length
// and type written into the 8 bytes reserved at `start`, its CRC appended.
void CloseChunk(std::vector<char>& out, std::size_t start, const char type[4]) {
    const auto length = static_cast<quint32>(out.size() - start - 8);
    qToBigEndian(length, out.data() + start);
    std::memcpy(out.data() + start + 4, type, 4);
    const auto* typed = reinterpret_cast<const Bytef*>(out.data() + start + 4);
    PutBigEndian(out, static_cast<quint32>(crc32_z(crc32(0, nullptr, 0), typed, length + 4)));
}

void AppendChunk(std::vector<char>& out, const char type[4], QByteArrayView data) {
    const std::size_t start = out.size();
    out.resize(start + 8);
    out.insert(out.end(), data.begin(), data.end());
    CloseChunk(out, start, type);
}

std::vector<char> Header(const Layout& layout) {
    static const char signature[] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    std::vector<char> out(signature, signature + 8);
    char header[13];
    qToBigEndian(static_cast<quint32>(layout.width), header);
    qToBigEndian(static_cast<quint32>(layout.height), header + 4);
    header[8] = 8;                             // bits a sample
    header[9] = layout.alpha ? 6 : 2;          // truecolour, with alpha or without
    header[10] = header[11] = header[12] = 0;  // deflate, adaptive filters, no interlace
    AppendChunk(out, "IHDR", QByteArrayView(header, 13));
    return out;
}

// The zlib stream's two leading bytes: deflate with a 32 KiB window, and the
// level they were made at, as zlib itself would write them.
void PutZlibHeader(std::vector<char>& out, const Method& method) {
    const int levelFlag = method.level <= 1 ? 0 : method.level <= 5 ? 1 : method.level == 6 ? 2 : 3;
    const int cmf = 0x78;
    int flg = levelFlag << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    out.push_back(static_cast<char>(cmf));
    out.push_back(static_cast<char>(flg));
}

// What a band comes to: its IDAT chunk and what the stream's Adler-32 needs.
struct Band {
    std::vector<char> chunk;
    uLong adler = 1;
    qsizetype filteredBytes = 0;
    bool ready = false;
};

// What one thread reuses from band to band.
class Scratch {
public:
    Scratch(const Layout& layout, Method method) : layout_(layout), method_(method) {
        const auto rowWithMargin = static_cast<std::size_t>(layout.rowBytes + layout.bpp);
        row_.assign(rowWithMargin, 0);
        prior_.assign(rowWithMargin, 0);
        ok_ = deflateInit2(&stream_, method.level, Z_DEFLATED, -MAX_WBITS, 9, method.strategy) ==
              Z_OK;
    }
    ~Scratch() {
        if (ok_) deflateEnd(&stream_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // Filters and compresses one band; false when zlib failed.
    bool Compress(const QImage& image, int band, Band& out);

private:
    uchar* Row() { return row_.data() + layout_.bpp; }
    uchar* Prior() { return prior_.data() + layout_.bpp; }
    const uchar* SourceRows(const QImage& image, int first, int end, qsizetype& bytesPerLine);
    bool Deflate(const uchar* data, qsizetype size, bool last, std::vector<char>& out);

    const Layout& layout_;
    Method method_;
    z_stream stream_{};
    bool ok_ = false;
    std::vector<uchar> row_, prior_, filtered_;
    QImage converted_;
};

bool IsNativelyRead(QImage::Format format, bool alpha) {
    return format == (alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// Rows first .. end - 1 as 0xAARRGGBB pixels, not premultiplied: the
// picture's own rows, or those rows converted (a few at a time, as the
// toolkit's writer converts the whole picture).
const uchar* Scratch::SourceRows(const QImage& image, int first, int end, qsizetype& bytesPerLine) {
    if (IsNativelyRead(image.format(), layout_.alpha)) {
        bytesPerLine = image.bytesPerLine();
        return image.constScanLine(first);
    }
    QImage rows(image.constScanLine(first), layout_.width, end - first, image.bytesPerLine(),
                image.format());
    rows.setColorTable(image.colorTable());
    converted_ = rows.convertToFormat(layout_.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    bytesPerLine = converted_.bytesPerLine();
    return converted_.constBits();
}

bool Scratch::Deflate(const uchar* data, qsizetype size, bool last, std::vector<char>& out) {
    if (!ok_ || deflateReset(&stream_) != Z_OK) return false;
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    // Room for the bound of a finished stream and the flush's empty block;
    // more is made should zlib need it.
    std::size_t at = out.size();
    out.resize(at + deflateBound(&stream_, static_cast<uLong>(size)) + 16);
    for (;;) {
        stream_.next_out = reinterpret_cast<Bytef*>(out.data() + at);
        stream_.avail_out = static_cast<uInt>(out.size() - at);
        const int result = deflate(&stream_, last ? Z_FINISH : Z_FULL_FLUSH);
        at = out.size() - stream_.avail_out;
        if (result == Z_STREAM_ERROR) return false;
        if (last ? result == Z_STREAM_END : stream_.avail_out > 0) break;
        out.resize(out.size() + out.size() / 2 + 64);
    }
    out.resize(at);
    return true;
}

bool Scratch::Compress(const QImage& image, int band, Band& out) {
    const int first = layout_.FirstRow(band), end = layout_.EndRow(band);
    const qsizetype filteredRow = layout_.rowBytes + 1;
    filtered_.resize(static_cast<std::size_t>(filteredRow * (end - first)));
    // The row above the band, which the first row's filter looks at.
    const int from = std::max(0, first - 1);
    qsizetype bytesPerLine = 0;
    const uchar* source = SourceRows(image, from, end, bytesPerLine);
    const auto pixels = [&](int y) {
        return reinterpret_cast<const quint32*>(source + (y - from) * bytesPerLine);
    };
    if (first > 0)
        png_rows::PixelsToBytes(pixels(first - 1), layout_.width, layout_.alpha, Prior());
    else std::fill(prior_.begin(), prior_.end(), uchar(0));
    for (int y = first; y < end; ++y) {
        png_rows::PixelsToBytes(pixels(y), layout_.width, layout_.alpha, Row());
        png_rows::FilterRow(Row(), Prior(), layout_.rowBytes, layout_.bpp,
                            filtered_.data() + (y - first) * filteredRow);
        std::swap(row_, prior_);
    }

    out.filteredBytes = static_cast<qsizetype>(filtered_.size());
    out.adler = adler32_z(adler32(0, nullptr, 0), filtered_.data(), filtered_.size());
    out.chunk.clear();
    out.chunk.resize(8);  // the chunk's length and type, once known
    if (band == 0) PutZlibHeader(out.chunk, method_);
    if (!Deflate(filtered_.data(), out.filteredBytes, band == layout_.bands - 1, out.chunk))
        return false;
    CloseChunk(out.chunk, 0, "IDAT");
    return true;
}

// Compresses a few bands spread over the picture both ways, on all threads.
Method ChooseMethod(const QImage& image, const Layout& layout, PngDeflate wanted) {
    const Method matches{layout.bands < kBandsForTrial ? kSmallPictureLevel : kLargePictureLevel,
                         Z_DEFAULT_STRATEGY};
    if (wanted == PngDeflate::Runs) return kRuns;
    if (wanted == PngDeflate::Matches || layout.bands < kBandsForTrial) return matches;
    std::vector<qsizetype> sizes(2 * kTrialBands, 0);
    sys::ParallelRows(2 * kTrialBands, kBandBytes, [&](int first, int last) {
        for (int k = first; k < last; ++k) {
            const int band = (2 * (k / 2) + 1) * (layout.bands - 1) / (2 * kTrialBands);
            // A failed trial counts as large: the other way is taken.
            sizes[k] = std::numeric_limits<qsizetype>::max() / (2 * kTrialBands);
            try {
                Scratch scratch(layout, k % 2 == 0 ? kRuns : matches);
                Band out;
                if (scratch.Compress(image, band, out))
                    sizes[k] = static_cast<qsizetype>(out.chunk.size());
            } catch (const std::bad_alloc&) {}
        }
    });
    qsizetype runs = 0, matched = 0;
    for (int k = 0; k < 2 * kTrialBands; ++k) (k % 2 == 0 ? runs : matched) += sizes[k];
    return runs <= matched * kRunsAllowance ? kRuns : matches;
}

// Hands the bands to the sink in order as they are finished, whichever
// thread finished them, one call at a time; and keeps threads from running
// too far ahead of the band the file waits for.
class BandOrder {
public:
    BandOrder(const Layout& layout, const PngSink& sink, int threads)
        : layout_(layout),
          sink_(sink),
          bands_(static_cast<std::size_t>(layout.bands)),
          ahead_(kBandsAheadPerThread * threads) {}

    // The next band to compress, or -1 when there is none or the encoding
    // stopped.
    int Claim() {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stopped_ || claimed_ - written_ < ahead_; });
        if (stopped_ || claimed_ >= layout_.bands) return -1;
        // A buffer a written band left, so that its memory is not asked
        // for and cleared again for every band.
        if (!spare_.empty()) {
            Slot(claimed_).chunk = std::move(spare_.back());
            spare_.pop_back();
        }
        return claimed_++;
    }

    Band& Slot(int band) { return bands_[static_cast<std::size_t>(band)]; }

    void Finished(int band) {
        std::unique_lock lock(mutex_);
        bands_[static_cast<std::size_t>(band)].ready = true;
        if (writing_) return;  // the thread that writes will take it
        writing_ = true;
        while (!stopped_ && written_ < layout_.bands && Slot(written_).ready) {
            Band& next = Slot(written_);
            std::vector<char> chunk = std::move(next.chunk);
            const int rowsDone = layout_.EndRow(written_);
            lock.unlock();
            const bool ok = sink_(QByteArrayView(chunk.data(), qsizetype(chunk.size())), rowsDone);
            lock.lock();
            adler_ = written_ == 0 ? next.adler
                                   : adler32_combine(adler_, next.adler, next.filteredBytes);
            spare_.push_back(std::move(chunk));
            ++written_;
            if (!ok) stopped_ = true;
            room_.notify_all();
        }
        writing_ = false;
    }

    void Fail() {
        std::lock_guard lock(mutex_);
        stopped_ = failed_ = true;
        room_.notify_all();
    }

    bool Stopped() const { return stopped_; }
    bool Failed() const { return failed_; }
    uLong Adler() const { return adler_; }

private:
    const Layout& layout_;
    const PngSink& sink_;
    std::vector<Band> bands_;
    std::vector<std::vector<char>> spare_;
    const int ahead_;
    std::mutex mutex_;
    std::condition_variable room_;
    int claimed_ = 0, written_ = 0;
    bool writing_ = false, stopped_ = false, failed_ = false;
    uLong adler_ = 1;
};

}  // namespace

PngEncoding EncodePng(const QImage& image, const PngSink& sink, const PngOptions& options) {
    if (image.isNull()) return PngEncoding::Unsupported;
    const Layout layout = LayoutOf(image, options.bandRows);
    const std::vector<char> header = Header(layout);
    if (!sink(QByteArrayView(header.data(), qsizetype(header.size())), 0))
        return PngEncoding::Stopped;
    const Method method = ChooseMethod(image, layout, options.deflate);

    const int threads = std::min(sys::WorkerThreads(), layout.bands);
    BandOrder order(layout, sink, threads);
    // One item a thread, each compressing bands until none is left; the
    // pool hands the items out, so fewer threads than items also get
    // through all bands.
    const std::int64_t bytesPerThread = std::int64_t(layout.rowBytes + 1) * layout.height / threads;
    sys::ParallelRows(threads, bytesPerThread, [&](int first, int last) {
        for (int k = first; k < last; ++k) {
            try {
                Scratch scratch(layout, method);
                for (int band = order.Claim(); band >= 0; band = order.Claim()) {
                    if (!scratch.Compress(image, band, order.Slot(band))) {
                        order.Fail();
                        return;
                    }
                    order.Finished(band);
                }
            } catch (const std::bad_alloc&) {
                // No memory on this thread (a pool thread must not throw):
                // the encoding stops as a whole.
                order.Fail();
                return;
            }
        }
    });
    if (order.Failed()) return PngEncoding::NoMemory;
    if (order.Stopped()) return PngEncoding::Stopped;

    std::vector<char> end;
    char adler[4];
    qToBigEndian(static_cast<quint32>(order.Adler()), adler);
    AppendChunk(end, "IDAT", QByteArrayView(adler, 4));
    AppendChunk(end, "IEND", QByteArrayView());
    return sink(QByteArrayView(end.data(), qsizetype(end.size())), layout.height)
               ? PngEncoding::Written
               : PngEncoding::Stopped;
}

QByteArray EncodePngBytes(const QImage& image, const PngOptions& options) {
    QByteArray bytes;
    const PngEncoding result = EncodePng(
        image,
        [&bytes](QByteArrayView block, int) {
            bytes.append(block);
            return true;
        },
        options);
    return result == PngEncoding::Written ? bytes : QByteArray();
}

}  // namespace pictures
