#include "imaging/PatternWindows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Consecutive window columns showing consecutive motif columns, forwards
// (step 1) or backwards (step -1).
struct Run {
    int first;  // the motif column of the run's first window column
    int count;
    int step;
};

std::vector<Run> RunsOf(int first, int count, int n) {
    std::vector<Run> runs;
    for (int i = 0; i < count;) {
        const long long period = 2LL * n;
        long long k = (first + 1LL * i) % period;
        if (k < 0) k += period;
        // Forwards to the motif's right edge, or backwards to its left one.
        const bool forwards = k < n;
        const int left = static_cast<int>(forwards ? n - k : period - k);
        const int length = std::min(left, count - i);
        runs.push_back(
            {static_cast<int>(forwards ? k : period - 1 - k), length, forwards ? 1 : -1});
        i += length;
    }
    return runs;
}

void CopyRuns(const std::vector<Run>& runs, const std::uint32_t* in, std::uint32_t* out) {
    for (const Run& run : runs) {
        if (run.step > 0) {
            std::memcpy(out, in + run.first, static_cast<std::size_t>(run.count) * 4);
        } else {
            const std::uint32_t* from = in + run.first;
            for (int k = 0; k < run.count; ++k) out[k] = from[-k];
        }
        out += run.count;
    }
}

// Rows of the folded reads, a band at a time, and how many columns ahead
// their lines are asked for: each comes from a row of its own, which no
// prefetcher foresees.
constexpr int kBlock = 32;
constexpr int kAhead = 8;

// A pane's few rows are worth sharing between threads even though they are
// small: the weight tells the pool so.
constexpr std::int64_t kRowWeight = 1;

template <class Band>
void ForEachRow(const Pixels& destination, int step, const Band& band) {
    const std::int64_t bytesPerRow = kRowWeight * static_cast<std::int64_t>(destination.width) * 4;
    sys::ParallelRows(destination.height, bytesPerRow, band, step);
}

bool Empty(const ConstPixels& motif, const Pixels& destination) {
    return motif.width <= 0 || motif.height <= 0 || destination.width <= 0 ||
           destination.height <= 0;
}

}  // namespace

QSize DoubledSize(QSize motif) { return {2 * motif.width(), 2 * motif.height()}; }

// The tile's rows are the motif's rows, forwards then backwards: a window
// row is a few runs of motif columns, each copied as a whole.
void RenderTilePatternWindow(ConstPixels motif, QPoint topLeft, Pixels destination) {
    if (Empty(motif, destination)) return;
    const std::vector<Run> runs = RunsOf(topLeft.x(), destination.width, motif.width);
    const std::vector<int> rows = FoldedRange(topLeft.y(), destination.height, motif.height);
    ForEachRow(destination, 1, [&](int first, int last) {
        for (int j = first; j < last; ++j)
            CopyRuns(runs, motif.Row(rows[static_cast<std::size_t>(j)]), destination.Row(j));
    });
}

// As the tile, but above the diagonal of the motif's top-left square pixel
// (x, y) shows (y, x): motif column y read downwards. Those pixels are
// written a band of rows at a time: for each window column, the band's few
// pixels of motif row x are read at once, so each line of the motif is read
// once (rows of a picture 16384 wide lie a power of two apart, share few
// cache sets and would evict one another if read a column at a time).
void RenderMirrorPatternWindow(ConstPixels motif, QPoint topLeft, Pixels destination) {
    if (Empty(motif, destination)) return;
    const int square = std::min(motif.width, motif.height);
    const std::vector<Run> runs = RunsOf(topLeft.x(), destination.width, motif.width);
    const std::vector<int> columns = FoldedRange(topLeft.x(), destination.width, motif.width);
    const std::vector<int> rows = FoldedRange(topLeft.y(), destination.height, motif.height);
    ForEachRow(destination, kBlock, [&](int bandsFirst, int bandsLast) {
        for (int first = bandsFirst; first < bandsLast; first += kBlock) {
            const int last = std::min(bandsLast, first + kBlock);
            const int count = last - first;
            int ys[kBlock];
            std::uint32_t* outs[kBlock];
            int lowest = square;
            for (int k = 0; k < count; ++k) {
                ys[k] = rows[static_cast<std::size_t>(first + k)];
                outs[k] = destination.Row(first + k);
                lowest = std::min(lowest, ys[k]);
                CopyRuns(runs, motif.Row(ys[k]), outs[k]);
            }
            // Columns at or left of the band's highest row, or right of the
            // square, show no folded pixel.
            if (lowest >= square) continue;
            for (int i = 0; i < destination.width; ++i) {
                if (i + kAhead < destination.width) {
                    const int ahead = columns[static_cast<std::size_t>(i + kAhead)];
                    if (ahead > lowest && ahead < square) {
                        const std::uint32_t* line = motif.Row(ahead) + lowest;
                        __builtin_prefetch(line);
                        __builtin_prefetch(line + kBlock - 1);
                    }
                }
                const int x = columns[static_cast<std::size_t>(i)];
                if (x <= lowest || x >= square) continue;
                const std::uint32_t* row = motif.Row(x);
                for (int k = 0; k < count; ++k)
                    if (x > ys[k]) outs[k][i] = row[ys[k]];
            }
        }
    });
}

}  // namespace imaging
