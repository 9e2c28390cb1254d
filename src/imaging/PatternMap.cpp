#include "imaging/PatternMap.h"

#include <algorithm>
#include <cstring>

#include "imaging/PatternRegions.h"
#include "imaging/PixelBuffers.h"
#include "imaging/RowAndBlockCopies.h"
#include "system/ParallelRows.h"

namespace imaging {

using regions::kFractionBits;
using regions::kOne;

// Cell columns [begin, end) of one cell row lie in region `region`.
struct PatternMap::Run {
    int begin, end;
    int region;
};

namespace {

using Pixel = std::uint32_t;

// d > 0.
std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
    const std::int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t n, std::int64_t d) {
    const std::int64_t q = n / d;
    return (n % d != 0 && n > 0) ? q + 1 : q;
}

int FloorMod(std::int64_t value, int modulus) {
    const std::int64_t r = value % modulus;
    return static_cast<int>(r < 0 ? r + modulus : r);
}

bool Holds(const PatternMap::Side& side, std::int64_t x2, std::int64_t y2) {
    const std::int64_t value = side.a * x2 + side.b * y2 + side.c;
    return side.strict ? value > 0 : value >= 0;
}

int Whole(std::int64_t fixed) { return static_cast<int>(fixed >> kFractionBits); }

// Where a move that fell just outside the motif (a sampled centre on the
// fundamental sector's edge) is held.
int Held(int value, int size) { return std::clamp(value, 0, size - 1); }

}  // namespace

PatternMap::PatternMap(PatternKind kind, QSize motif, int wedges)
    : kind_(kind),
      motif_(motif),
      wedges_(std::clamp(wedges, kFewestWedges, kMostWedges)),
      cell_(0, 0) {
    if (motif.isEmpty()) return;
    regions::Cut cut = InfoOf(kind).exact ? regions::ExactCut(kind, motif)
                                          : regions::SampledCut(kind, motif, wedges_);
    cell_ = cut.cell;
    regions_ = std::move(cut.regions);
}

QPoint PatternMap::SourceOf(int x, int y) const {
    if (cell_.isEmpty()) return {0, 0};
    int cx = FloorMod(x, cell_.width()), cy = FloorMod(y, cell_.height());
    if (HalfShifted() && cy >= cell_.height() / 2) {
        cy -= cell_.height() / 2;
        cx = FloorMod(std::int64_t(cx) - cell_.width() / 2, cell_.width());
    }
    if (MirroredHalf() && cx < cell_.width() / 2) cx = cell_.width() - 1 - cx;
    const std::int64_t x2 = 2 * std::int64_t(cx) + 1, y2 = 2 * std::int64_t(cy) + 1;
    for (const Region& region : regions_) {
        if (cy < region.firstRow || cy >= region.endRow) continue;
        if (!std::all_of(region.sides.begin(), region.sides.end(),
                         [&](const Side& side) { return Holds(side, x2, y2); }))
            continue;
        const Move& m = region.move;
        return {Held(Whole(m.ux * x2 + m.uy * y2 + m.u0), motif_.width()),
                Held(Whole(m.vx * x2 + m.vy * y2 + m.v0), motif_.height())};
    }
    return {0, 0};  // the regions cover the cell: not reached
}

// Each side a * (2x + 1) + b * Y2 + c >= 0 is a bound on x; the region's run
// in the row is where all of them hold.
void PatternMap::RowRuns(int cellRow, std::vector<Run>& runs) const {
    runs.clear();
    const std::int64_t y2 = 2 * std::int64_t(cellRow) + 1, width = cell_.width();
    for (std::size_t r = 0; r < regions_.size(); ++r) {
        const Region& region = regions_[r];
        if (cellRow < region.firstRow || cellRow >= region.endRow) continue;
        std::int64_t begin = 0, end = width;
        for (const Side& side : region.sides) {
            const std::int64_t slope = 2 * side.a, base = side.a + side.b * y2 + side.c;
            if (slope > 0) {
                begin = std::max(begin,
                                 side.strict ? FloorDiv(-base, slope) + 1 : CeilDiv(-base, slope));
            } else if (slope < 0) {
                end =
                    std::min(end, side.strict ? CeilDiv(base, -slope) : FloorDiv(base, -slope) + 1);
            } else if (side.strict ? base <= 0 : base < 0) {
                end = begin;
            }
            if (begin >= end) break;
        }
        if (begin < end) runs.push_back({int(begin), int(end), int(r)});
    }
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.begin < b.begin; });
}

namespace {

namespace parts = kernels::parts;

// Rows of the result made together, cut into columns, so that what a turned
// or sampled run reads of the motif stays in the caches while the band uses
// it.
constexpr int kBand = 32, kColumns = 256;
// A sampled run's slanted reads spread over more motif rows: narrower.
constexpr int kSampledColumns = 64;
// A tile's rows lie this far apart: no power of two, so that they do not all
// fall into the same cache sets.
constexpr int kTileStride = kColumns + 4;

// The move steps along a cell row by one motif pixel along a motif row.
bool AlongRows(const PatternMap::Move& m) {
    return m.vx == 0 && (m.ux == kOne / 2 || m.ux == -kOne / 2);
}

// The move steps along a cell row down or up a motif column, and along a
// cell column along a motif row: a turned or diagonally mirrored copy.
bool Crosswise(const PatternMap::Move& m) {
    return m.ux == 0 && m.vy == 0 && (m.uy == kOne / 2 || m.uy == -kOne / 2) &&
           (m.vx == kOne / 2 || m.vx == -kOne / 2);
}

// count pixels of one region's run, from cell pixel (x, y) on. Streamed
// results are written around the caches: gathered pixels go through
// `scratch` (at least kColumns) first.
void FillRun(const PatternMap::Move& m, int x, int y, const kernels::ConstPixels& motif, Pixel* out,
             int count, bool stream, Pixel* scratch) {
    const std::int64_t x2 = 2 * std::int64_t(x) + 1, y2 = 2 * std::int64_t(y) + 1;
    std::int64_t u = m.ux * x2 + m.uy * y2 + m.u0, v = m.vx * x2 + m.vy * y2 + m.v0;
    const std::int64_t du = 2 * m.ux, dv = 2 * m.vx;
    const int u0 = Whole(u), v0 = Whole(v);
    const int u1 = Whole(u + (count - 1) * du), v1 = Whole(v + (count - 1) * dv);
    const bool inside = std::min(u0, u1) >= 0 && std::max(u0, u1) < motif.width &&
                        std::min(v0, v1) >= 0 && std::max(v0, v1) < motif.height;
    if (inside && dv == 0 && du == kOne) {
        parts::CopyRow(out, motif.Row(v0) + u0, count, stream);
        return;
    }
    if (inside && dv == 0 && du == -kOne) {
        parts::ReverseRow(out, motif.Row(v0) + u1, count, stream);
        return;
    }
    while (count > 0) {
        const int n = stream ? std::min(count, kColumns) : count;
        Pixel* to = stream ? scratch : out;
        if (inside && du == 0 && (dv == kOne || dv == -kOne)) {
            const Pixel* from = motif.Row(Whole(v)) + u0;
            const std::ptrdiff_t step = dv > 0 ? motif.stride : -motif.stride;
            for (int k = 0; k < n; ++k, from += step) to[k] = *from;
            v += n * dv;
        } else if (inside) {
            // A slanted read defeats the hardware's prefetching: the pixel a
            // few steps ahead is asked for now (held to the motif, as the
            // run may end sooner).
            constexpr int kAhead = 24;
            std::int64_t au = u + kAhead * du, av = v + kAhead * dv;
            for (int k = 0; k < n; ++k, u += du, v += dv, au += du, av += dv) {
                __builtin_prefetch(motif.Row(Held(Whole(av), motif.height)) +
                                   Held(Whole(au), motif.width));
                to[k] = motif.Row(Whole(v))[Whole(u)];
            }
        } else {
            for (int k = 0; k < n; ++k, u += du, v += dv)
                to[k] = motif.Row(Held(Whole(v), motif.height))[Held(Whole(u), motif.width)];
        }
        if (stream) parts::CopyRow(out, scratch, n, true);
        out += n;
        count -= n;
    }
}

}  // namespace

const PatternMap::Run* PatternMap::RunAt(const std::vector<Run>& runs, int cellColumn) {
    const auto next = std::upper_bound(runs.begin(), runs.end(), cellColumn,
                                       [](int column, const Run& r) { return column < r.begin; });
    if (next == runs.begin() || std::prev(next)->end <= cellColumn) return nullptr;
    return &*std::prev(next);
}

void PatternMap::FillRow(const std::vector<Run>& runs, int cellRow, int cellColumn,
                         const kernels::ConstPixels& motif, Pixel* out, int count, bool stream,
                         Pixel* scratch) const {
    while (count > 0) {
        int n = 0;
        if (MirroredHalf() && cellColumn < cell_.width() / 2) {
            // The left half is the right half mirrored.
            constexpr int kPiece = 64;
            Pixel mirrored[kPiece];
            n = std::min({count, cell_.width() / 2 - cellColumn, kPiece});
            FillRow(runs, cellRow, cell_.width() - cellColumn - n, motif, mirrored, n, false,
                    scratch);
            std::reverse_copy(mirrored, mirrored + n, out);
        } else if (const Run* run = RunAt(runs, cellColumn)) {
            n = std::min(count, run->end - cellColumn);
            FillRun(regions_[run->region].move, cellColumn, cellRow, motif, out, n, stream,
                    scratch);
        } else {
            // Not reached: the regions cover the cell. Shown as SourceOf
            // shows it.
            const auto next =
                std::upper_bound(runs.begin(), runs.end(), cellColumn,
                                 [](int column, const Run& r) { return column < r.begin; });
            n = std::min(count, (next == runs.end() ? cell_.width() : next->begin) - cellColumn);
            std::fill(out, out + n, motif.Row(0)[0]);
        }
        out += n;
        count -= n;
        cellColumn += n;
        if (cellColumn >= cell_.width()) cellColumn = 0;
    }
}

// Where the band's rows are consecutive cell rows and one turned copy covers
// the whole block, the block is the motif's block transposed: read a few
// motif rows at a time, through a tile.
bool PatternMap::FillCrosswiseBlock(const std::vector<Run>* rows, const int* cellRows, int count,
                                    int cellColumn, int columns, const kernels::ConstPixels& motif,
                                    const kernels::Pixels& destination, int firstRow,
                                    int firstColumn, bool stream, Pixel* tile) const {
    if (cellColumn + columns > cell_.width()) return false;
    const Run* first = RunAt(rows[0], cellColumn);
    if (!first || first->end < cellColumn + columns) return false;
    const Move& m = regions_[first->region].move;
    if (!Crosswise(m)) return false;
    for (int r = 1; r < count; ++r) {
        if (cellRows[r] != cellRows[0] + r) return false;
        const Run* run = RunAt(rows[r], cellColumn);
        if (!run || run->region != first->region || run->end < cellColumn + columns) return false;
    }
    const std::int64_t x2 = 2 * std::int64_t(cellColumn) + 1,
                       y2 = 2 * std::int64_t(cellRows[0]) + 1;
    const int u0 = Whole(m.uy * y2 + m.u0), v0 = Whole(m.vx * x2 + m.v0);
    const bool leftward = m.uy < 0, upward = m.vx < 0;
    const int u1 = u0 + (leftward ? -(count - 1) : count - 1);
    const int v1 = v0 + (upward ? -(columns - 1) : columns - 1);
    if (std::min(u0, u1) < 0 || std::max(u0, u1) >= motif.width || std::min(v0, v1) < 0 ||
        std::max(v0, v1) >= motif.height)
        return false;
    parts::TransposeBlock(motif, parts::BlockOrder{v0, upward, u0, leftward}, tile, kTileStride,
                          count, columns);
    for (int r = 0; r < count; ++r)
        parts::CopyRow(destination.Row(firstRow + r) + firstColumn, tile + r * kTileStride, columns,
                       stream);
    return true;
}

void PatternMap::Render(kernels::ConstPixels motif, QPoint topLeft,
                        kernels::Pixels destination) const {
    if (cell_.isEmpty() || destination.width <= 0 || destination.height <= 0) return;
    // The whole hexagonal cell: its lower half is its upper half shifted by
    // half a row, so it is copied, not sampled again.
    if (HalfShifted() && topLeft == QPoint(0, 0) && destination.width == cell_.width() &&
        destination.height == cell_.height()) {
        const int half = cell_.height() / 2, shift = cell_.width() / 2;
        RenderRows(motif, {0, 0}, {destination.bits, destination.stride, destination.width, half});
        const bool stream = parts::Streams(destination);
        sys::ParallelRows(half, std::int64_t(destination.width) * 4, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                const Pixel* from = destination.Row(y);
                Pixel* to = destination.Row(y + half);
                parts::CopyRow(to, from + shift, destination.width - shift, stream);
                parts::CopyRow(to + destination.width - shift, from, shift, stream);
            }
            if (stream) parts::FinishStreaming();
        });
        return;
    }
    // The whole kaleidoscope: its left half is its right half mirrored.
    if (MirroredHalf() && topLeft == QPoint(0, 0) && destination.width == cell_.width() &&
        destination.height == cell_.height()) {
        const int half = cell_.width() / 2;
        RenderRows(motif, {half, 0},
                   {destination.bits + half, destination.stride, destination.width - half,
                    destination.height});
        const bool stream = parts::Streams(destination);
        sys::ParallelRows(destination.height, std::int64_t(half) * 4, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                Pixel* row = destination.Row(y);
                parts::ReverseRow(row, row + destination.width - half, half, stream);
            }
            if (stream) parts::FinishStreaming();
        });
        return;
    }
    RenderRows(motif, topLeft, destination);
}

void PatternMap::RenderRows(kernels::ConstPixels motif, QPoint topLeft,
                            kernels::Pixels destination) const {
    // A sampled run reads the motif along a slant, a pixel from each of many
    // rows. Rows a multiple of 4 KiB apart share a few cache sets, so such
    // reads would miss the caches nearly every time: for a result larger
    // than the motif, the motif is read from a copy with rows one cache
    // line further apart. Same pixels, fewer misses.
    QImage spread;
    if (!InfoOf(kind_).exact && (motif.stride * sizeof(Pixel)) % 4096 == 0 &&
        std::int64_t(destination.width) * destination.height >=
            std::int64_t(motif.width) * motif.height) {
        // From the pixel memory: its pages are there already, and huge.
        spread = NewPixelBuffer(QSize(motif.width + 16, motif.height));
        if (!spread.isNull()) {
            const kernels::Pixels to = kernels::View(spread);
            sys::ParallelRows(motif.height, std::int64_t(motif.width) * 4,
                              [&](int first, int last) {
                                  for (int y = first; y < last; ++y)
                                      std::memcpy(to.Row(y), motif.Row(y),
                                                  std::size_t(motif.width) * sizeof(Pixel));
                              });
            motif = {to.bits, to.stride, motif.width, motif.height};
        }
    }
    const bool stream = parts::Streams(destination);
    // Copies along motif rows need no columns: each run is one row copy.
    const bool alongRowsOnly = std::all_of(regions_.begin(), regions_.end(),
                                           [](const Region& r) { return AlongRows(r.move); });
    const int columnsAtOnce = alongRowsOnly         ? destination.width
                              : InfoOf(kind_).exact ? kColumns
                                                    : kSampledColumns;
    sys::ParallelRows(
        destination.height, std::int64_t(destination.width) * 4,
        [&](int first, int last) {
            std::vector<Run> rows[kBand];
            // The cell row each row shows, and how far its columns shift
            // (the hexagonal cells' lower half).
            int cellRows[kBand], shifts[kBand];
            alignas(64) Pixel tile[kBand * kTileStride];
            for (int band = first; band < last; band += kBand) {
                const int count = std::min(kBand, last - band);
                for (int r = 0; r < count; ++r) {
                    cellRows[r] = FloorMod(std::int64_t(topLeft.y()) + band + r, cell_.height());
                    shifts[r] = 0;
                    if (HalfShifted() && cellRows[r] >= cell_.height() / 2) {
                        cellRows[r] -= cell_.height() / 2;
                        shifts[r] = cell_.width() - cell_.width() / 2;
                    }
                    RowRuns(cellRows[r], rows[r]);
                }
                for (int c = 0; c < destination.width; c += columnsAtOnce) {
                    const int n = std::min(columnsAtOnce, destination.width - c);
                    const int cellColumn = FloorMod(std::int64_t(topLeft.x()) + c, cell_.width());
                    if (!alongRowsOnly &&
                        FillCrosswiseBlock(rows, cellRows, count, cellColumn, n, motif, destination,
                                           band, c, stream, tile))
                        continue;
                    for (int r = 0; r < count; ++r)
                        FillRow(rows[r], cellRows[r], (cellColumn + shifts[r]) % cell_.width(),
                                motif, destination.Row(band + r) + c, n, stream, tile);
                }
            }
            if (stream) parts::FinishStreaming();
        },
        kBand);
}

kernels::ConstPixels Part(kernels::ConstPixels picture, QRect rect) {
    return {picture.bits + picture.stride * rect.y() + rect.x(), picture.stride, rect.width(),
            rect.height()};
}

}  // namespace imaging
