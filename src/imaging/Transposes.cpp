#include <algorithm>

#include "imaging/PixelKernels.h"
#include "imaging/RowAndBlockCopies.h"
#include "system/ParallelRows.h"

// The quarter turns and the axis swap: the destination's rows are the
// source's columns.
namespace imaging::kernels {

namespace {

using parts::Pixel;

// A band of the destination's columns (source rows) is swept down the
// destination's rows (along the source rows) a block at a time: each block
// reads one cache line of each of the band's source rows, so the band's rows
// are read front to back as parallel streams, and it writes whole lines of
// the destination's rows. A sweep the other way, down the source's columns,
// reads a few lines from every source row in turn, which the caches and the
// prefetcher serve far worse: rows a power of two apart share cache sets and
// the lines fetched ahead evict each other.
constexpr int kBandColumns = 64;  // destination columns (source rows) per band
constexpr int kBlockRows =
    16;  // destination rows (source columns) per block: one line of each source row

// Destination (i, j) = source (x(j), y(i)) on an h x w destination, where
// x(j) = w - 1 - j when flipX, else j, and y(i) = h - 1 - i when flipY, else i.
void Transpose(ConstPixels s, Pixels d, bool flipX, bool flipY) {
    const int w = s.width, h = s.height;
    const bool stream = parts::Streams(d);
    sys::ParallelRows(
        h, std::int64_t(w) * 4,
        [&](int first, int last) {
            alignas(64) Pixel block[kBlockRows * kBandColumns];
            for (int i0 = first; i0 < last; i0 += kBandColumns) {
                const int columns = std::min(kBandColumns, last - i0);
                // Blocks of source columns x0 .. x1 - 1 from the left, on the
                // source's cache lines, so each row is read front to back a
                // whole line at a time, mirrored or not.
                for (int x0 = 0; x0 < w; x0 += kBlockRows) {
                    const int x1 = std::min(w, x0 + kBlockRows);
                    const int rows = x1 - x0;
                    const int j0 = flipX ? w - x1 : x0;  // the block's first destination row
                    const parts::BlockOrder order{flipY ? h - 1 - i0 : i0, flipY,
                                                  flipX ? x1 - 1 : x0, flipX};
                    if (rows == kBlockRows && columns == kBandColumns) {
                        // Whole blocks with their sizes known when compiled: the
                        // loops unroll.
                        parts::TransposeBlock(s, order, block, kBandColumns, kBlockRows,
                                              kBandColumns);
                        for (int r = 0; r < kBlockRows; ++r)
                            parts::CopyRow(d.Row(j0 + r) + i0, block + r * kBandColumns,
                                           kBandColumns, stream);
                    } else {
                        parts::TransposeBlock(s, order, block, kBandColumns, rows, columns);
                        for (int r = 0; r < rows; ++r)
                            parts::CopyRow(d.Row(j0 + r) + i0, block + r * kBandColumns, columns,
                                           stream);
                    }
                }
            }
            if (stream) parts::FinishStreaming();
        },
        kBandColumns);
}

}  // namespace

void Turn90(ConstPixels s, Pixels d) { Transpose(s, d, false, true); }
void Turn270(ConstPixels s, Pixels d) { Transpose(s, d, true, false); }
void SwapXY(ConstPixels s, Pixels d) { Transpose(s, d, false, false); }

}  // namespace imaging::kernels
