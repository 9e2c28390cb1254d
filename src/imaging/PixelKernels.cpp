#include "imaging/PixelKernels.h"

#include <algorithm>

#include "imaging/RowAndBlockCopies.h"
#include "system/ParallelRows.h"

namespace imaging::kernels {

namespace {

using parts::BlockOrder;
using parts::CopyRow;
using parts::FinishStreaming;
using parts::Pixel;
using parts::ReverseRow;
using parts::Streams;

// rowWork(y) for every y < rows, spread over the threads.
template <class RowWork>
void ForEachRow(int rows, std::int64_t bytesPerRow, bool stream, const RowWork& rowWork) {
    sys::ParallelRows(rows, bytesPerRow, [&](int first, int last) {
        for (int y = first; y < last; ++y) rowWork(y);
        if (stream) FinishStreaming();
    });
}

// Writes the doubled row `row` into destination rows y and 2h - 1 - y:
// the row, then the row reversed.
void EmitDoubledRow(const Pixel* row, int w, int y, int h, const Pixels& d, bool stream) {
    for (const int target : {y, 2 * h - 1 - y}) {
        Pixel* out = d.Row(target);
        CopyRow(out, row, w, stream);
        ReverseRow(out + w, row, w, stream);
    }
}

// The mirror pattern's rows y0 .. y0 + kSide - 1 (fewer at the bottom) and
// their mirror rows. The folded picture is made a square tile at a time, in a
// buffer that stays in the first-level cache, and each tile row goes straight
// to its four places in the result: every result pixel is written once, and
// the tiles above the diagonal read their mirror tile below it as whole lines.
constexpr int kSide = 64;

// Writes the right half of one destination row, the left half mirrored,
// from pieces of the left half given from left to right. Where the right
// half is not aligned to cache lines, each piece would start and end inside
// a line, and the lines shared by two pieces would sit half written in the
// cache between them (rows a power of two apart share few cache sets, so they
// are evicted and fetched again). So the writer holds back the few pixels of
// each piece that begin a line, and writes them with the next piece: every
// line but the two at the ends of the half is written whole, at once.
class MirroredHalfWriter {
public:
    MirroredHalfWriter() = default;
    // `rowEnd`: one past the row's last pixel.
    MirroredHalfWriter(Pixel* rowEnd, bool stream) : rowEnd_(rowEnd), stream_(stream) {}

    // The next n pixels of the left half; `last` when they end it.
    void Add(const Pixel* piece, int n, bool last) {
        const int total = held_ + n;
        Pixel* start = rowEnd_ - written_ - total;  // where the leftmost lands
        const int keep = last ? 0 : std::min(n, parts::WholeLines(start, total).head);
        // From the left: the piece reversed (less what is kept), then the
        // pixels held, which end on a line boundary and share their line with
        // the piece's first pixels.
        const int fromPiece = n - keep;
        const int shared = kPixelsPerLine - held_;
        if (held_ == 0) {
            ReverseRow(start + keep, piece, fromPiece, stream_);
        } else if (fromPiece >= shared) {
            alignas(16) Pixel line[kPixelsPerLine];
            ReverseRow(line, piece, shared, false);
            std::copy(held_pixels_, held_pixels_ + held_, line + shared);
            Pixel* lineStart = rowEnd_ - written_ - kPixelsPerLine;
            CopyRow(lineStart, line, kPixelsPerLine, stream_);
            ReverseRow(start + keep, piece + shared, fromPiece - shared, stream_);
        } else {
            // A short last piece: all that is left fits one line.
            alignas(16) Pixel rest[kPixelsPerLine];
            ReverseRow(rest, piece, fromPiece, false);
            std::copy(held_pixels_, held_pixels_ + held_, rest + fromPiece);
            CopyRow(start + keep, rest, fromPiece + held_, stream_);
        }
        // What is held is kept reversed, as it will be stored.
        ReverseRow(held_pixels_, piece + fromPiece, keep, false);
        written_ += total - keep;
        held_ = keep;
    }

private:
    static constexpr int kPixelsPerLine = int(parts::kCacheLine / sizeof(Pixel));
    Pixel* rowEnd_ = nullptr;
    bool stream_ = false;
    int written_ = 0;  // pixels of the left half mirrored so far
    int held_ = 0;     // pixels held back, reversed, in held_pixels_
    Pixel held_pixels_[kPixelsPerLine];
};

void MirrorBand(const ConstPixels& s, const Pixels& d, int y0, bool stream) {
    const int w = s.width, h = s.height, m = std::min(w, h);
    const int rows = std::min(kSide, h - y0);
    alignas(64) Pixel tile[kSide * kSide];
    // Where every piece of the right halves starts on a cache line, the
    // pieces go straight to their places.
    const bool piecesOnLines = !stream || (parts::RowsStartOnLines(d) && (2 * w) % 16 == 0);
    MirroredHalfWriter rightHalves[2 * kSide];
    if (!piecesOnLines) {
        for (int r = 0; r < rows; ++r) {
            rightHalves[2 * r] = MirroredHalfWriter(d.Row(y0 + r) + 2 * w, stream);
            rightHalves[2 * r + 1] =
                MirroredHalfWriter(d.Row(2 * h - 1 - (y0 + r)) + 2 * w, stream);
        }
    }
    for (int x0 = 0; x0 < w; x0 += kSide) {
        const int columns = std::min(kSide, w - x0);
        // Folded where y < x < m; the tile is all folded, all kept, or mixed.
        const bool anyFolded = x0 < m && std::min(x0 + columns, m) - 1 > y0;
        const bool allFolded = x0 > y0 + rows - 1 && x0 + columns <= m;
        const Pixel* rowsOut[kSide];
        if (!anyFolded) {
            for (int r = 0; r < rows; ++r) rowsOut[r] = s.Row(y0 + r) + x0;
        } else if (allFolded) {
            parts::TransposeBlock(s, BlockOrder{x0, false, y0, false}, tile, kSide, rows, columns);
            for (int r = 0; r < rows; ++r) rowsOut[r] = tile + r * kSide;
        } else {
            for (int r = 0; r < rows; ++r) {
                const int y = y0 + r;
                Pixel* out = tile + r * kSide;
                for (int c = 0; c < columns; ++c) {
                    const int x = x0 + c;
                    out[c] = (y < x && x < m) ? s.Row(x)[y] : s.Row(y)[x];
                }
                rowsOut[r] = out;
            }
        }
        const bool lastColumns = x0 + columns == w;
        for (int r = 0; r < rows; ++r) {
            for (const int k : {0, 1}) {
                Pixel* out = d.Row(k == 0 ? y0 + r : 2 * h - 1 - (y0 + r));
                CopyRow(out + x0, rowsOut[r], columns, stream);
                if (piecesOnLines)
                    ReverseRow(out + 2 * w - x0 - columns, rowsOut[r], columns, stream);
                else rightHalves[2 * r + k].Add(rowsOut[r], columns, lastColumns);
            }
        }
    }
}

}  // namespace

ConstPixels View(const QImage& image) {
    return {reinterpret_cast<const Pixel*>(image.constBits()),
            static_cast<std::ptrdiff_t>(image.bytesPerLine() / 4), image.width(), image.height()};
}

Pixels View(QImage& image) {
    // bits() on an image nobody shares hands out its own memory.
    return {reinterpret_cast<Pixel*>(image.bits()),
            static_cast<std::ptrdiff_t>(image.bytesPerLine() / 4), image.width(), image.height()};
}

void FlipLeftRight(ConstPixels s, Pixels d) {
    const bool stream = Streams(d);
    ForEachRow(s.height, std::int64_t(s.width) * 4, stream,
               [&](int y) { ReverseRow(d.Row(y), s.Row(y), s.width, stream); });
}

void FlipTopBottom(ConstPixels s, Pixels d) {
    const bool stream = Streams(d);
    ForEachRow(s.height, std::int64_t(s.width) * 4, stream,
               [&](int y) { CopyRow(d.Row(y), s.Row(s.height - 1 - y), s.width, stream); });
}

void Turn180(ConstPixels s, Pixels d) {
    const bool stream = Streams(d);
    ForEachRow(s.height, std::int64_t(s.width) * 4, stream,
               [&](int y) { ReverseRow(d.Row(y), s.Row(s.height - 1 - y), s.width, stream); });
}

void TilePattern(ConstPixels s, Pixels d) {
    const bool stream = Streams(d);
    ForEachRow(s.height, std::int64_t(s.width) * 16, stream,
               [&](int y) { EmitDoubledRow(s.Row(y), s.width, y, s.height, d, stream); });
}

void MirrorPattern(ConstPixels s, Pixels d) {
    const bool stream = Streams(d);
    sys::ParallelRows(
        s.height, std::int64_t(s.width) * 16,
        [&](int first, int last) {
            for (int y0 = first; y0 < last; y0 += kSide) MirrorBand(s, d, y0, stream);
            if (stream) FinishStreaming();
        },
        kSide);
}

void CopyRegion(ConstPixels s, int left, int top, Pixels d) {
    const bool stream = Streams(d);
    ForEachRow(d.height, std::int64_t(d.width) * 4, stream,
               [&](int y) { CopyRow(d.Row(y), s.Row(top + y) + left, d.width, stream); });
}

}  // namespace imaging::kernels
