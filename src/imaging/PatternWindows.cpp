#include "imaging/PatternWindows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "system/ParallelRows.h"

namespace imaging {

namespace {

using kernels::ConstPixels;
using kernels::Pixels;

// Result column (or row) `at` of the plane, for a motif side n: the doubled
// cell is the motif, then the motif reversed.
int Folded(long long at, int n) {
    const long long period = 2LL * n;
    long long k = at % period;
    if (k < 0) k += period;
    return static_cast<int>(k < n ? k : period - 1 - k);
}

std::vector<int> FoldedRange(int first, int count, int n) {
    std::vector<int> map(static_cast<std::size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) map[static_cast<std::size_t>(i)] = Folded(first + 1LL * i, n);
    return map;
}

// A gathered row costs more than a copied one; the weight makes the thread
// pool share a pane's few rows between more threads.
constexpr std::int64_t kGatherWeight = 4;

template <class RowWork>
void ForEachRow(const Pixels& destination, const RowWork& rowWork) {
    const std::int64_t bytesPerRow =
        kGatherWeight * static_cast<std::int64_t>(destination.width) * 4;
    sys::ParallelRows(destination.height, bytesPerRow, [&](int first, int last) {
        for (int j = first; j < last; ++j) rowWork(j);
    });
}

bool Empty(const ConstPixels& motif, const Pixels& destination) {
    return motif.width <= 0 || motif.height <= 0 || destination.width <= 0 ||
           destination.height <= 0;
}

}  // namespace

QSize DoubledSize(QSize motif) { return {2 * motif.width(), 2 * motif.height()}; }

void RenderTilePatternWindow(ConstPixels motif, QPoint topLeft, Pixels destination) {
    if (Empty(motif, destination)) return;
    const std::vector<int> columns = FoldedRange(topLeft.x(), destination.width, motif.width);
    const std::vector<int> rows = FoldedRange(topLeft.y(), destination.height, motif.height);
    ForEachRow(destination, [&](int j) {
        const std::uint32_t* in = motif.Row(rows[static_cast<std::size_t>(j)]);
        std::uint32_t* out = destination.Row(j);
        for (int i = 0; i < destination.width; ++i)
            out[i] = in[columns[static_cast<std::size_t>(i)]];
    });
}

void RenderMirrorPatternWindow(ConstPixels motif, QPoint topLeft, Pixels destination) {
    if (Empty(motif, destination)) return;
    const int square = std::min(motif.width, motif.height);
    const std::vector<int> columns = FoldedRange(topLeft.x(), destination.width, motif.width);
    const std::vector<int> rows = FoldedRange(topLeft.y(), destination.height, motif.height);
    ForEachRow(destination, [&](int j) {
        const int y = rows[static_cast<std::size_t>(j)];
        const std::uint32_t* row = motif.Row(y);
        // Above the diagonal of the top-left square, (x, y) shows (y, x):
        // column y of the motif, read downwards.
        const std::uint32_t* column = motif.bits + y;
        std::uint32_t* out = destination.Row(j);
        for (int i = 0; i < destination.width; ++i) {
            const int x = columns[static_cast<std::size_t>(i)];
            out[i] = x > y && x < square ? column[motif.stride * x] : row[x];
        }
    });
}

}  // namespace imaging
