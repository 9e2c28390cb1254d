#include <algorithm>

#include "imaging/PixelKernels.h"
#include "imaging/RowAndBlockCopies.h"
#include "surface/ParallelRows.h"

// The quarter turns and the axis swap: the destination's rows are the
// source's columns.
namespace mdlBitmap::kernels {

namespace {

using parts::Pixel;

// Destination rows per band (source columns), and destination columns per
// block (source rows). A block is read into a buffer that stays in the
// first-level cache, a few whole source lines at a time, and written out as
// whole destination lines: no line of either picture is visited twice, so
// rows a power of two apart, which share cache sets, cannot evict each other
// half used.
constexpr int kBandRows = 64;
constexpr int kBlockColumns = 64;

// Destination (i, j) = source (x(j), y(i)) on an h x w destination, where
// x(j) = w - 1 - j when flipX, else j, and y(i) = h - 1 - i when flipY, else i.
void Transpose(ConstPixels s, Pixels d, bool flipX, bool flipY) {
    const int w = s.width, h = s.height;
    const bool stream = parts::Streams(d);
    surface::ParallelRows(
        w, std::int64_t(h) * 4,
        [&](int first, int last) {
            alignas(64) Pixel block[kBandRows * kBlockColumns];
            for (int j0 = first; j0 < last; j0 += kBandRows) {
                const int rows = std::min(kBandRows, last - j0);
                for (int i0 = 0; i0 < h; i0 += kBlockColumns) {
                    const int columns = std::min(kBlockColumns, h - i0);
                    const parts::BlockOrder order{flipY ? h - 1 - i0 : i0, flipY,
                                                  flipX ? w - 1 - j0 : j0, flipX};
                    parts::TransposeBlock(s, order, block, kBlockColumns, rows, columns);
                    for (int r = 0; r < rows; ++r)
                        parts::CopyRow(d.Row(j0 + r) + i0, block + r * kBlockColumns, columns, stream);
                }
            }
            if (stream) parts::FinishStreaming();
        },
        kBandRows);
}

}  // namespace

void Turn90(ConstPixels s, Pixels d) { Transpose(s, d, false, true); }
void Turn270(ConstPixels s, Pixels d) { Transpose(s, d, true, false); }
void SwapXY(ConstPixels s, Pixels d) { Transpose(s, d, false, false); }

}  // namespace mdlBitmap::kernels
