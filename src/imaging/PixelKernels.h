#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>

// The pixel work of the image commands on whole RGB32 buffers, row by row,
// without the picture boxes: the commands call them, the benchmarks time
// them. The destination must have the size each one names and must not
// overlap the source. Each spreads its rows or tiles over the worker threads
// (surface/ParallelRows.h); the pixels are the same for any thread count.
namespace imaging::kernels {

struct ConstPixels {
    const std::uint32_t* bits;
    std::ptrdiff_t stride;  // in pixels
    int width, height;
    const std::uint32_t* Row(int y) const { return bits + stride * y; }
};

struct Pixels {
    std::uint32_t* bits;
    std::ptrdiff_t stride;  // in pixels
    int width, height;
    std::uint32_t* Row(int y) const { return bits + stride * y; }
};

ConstPixels View(const QImage& image);
Pixels View(QImage& image);  // `image` must not be shared: no detach here

// w x h -> w x h.
void FlipLeftRight(ConstPixels source, Pixels destination);
void FlipTopBottom(ConstPixels source, Pixels destination);
void Turn180(ConstPixels source, Pixels destination);
// w x h -> h x w.
void Turn90(ConstPixels source, Pixels destination);
void Turn270(ConstPixels source, Pixels destination);
void SwapXY(ConstPixels source, Pixels destination);
// w x h -> 2w x 2h: pixel (x, y) is source (x', y'), x' = x for x < w and
// 2w - 1 - x otherwise, y' alike.
void TilePattern(ConstPixels source, Pixels destination);
// As TilePattern, of the source folded about its main diagonal first: in the
// top-left min(w, h) square, pixel (x, y) with x > y takes pixel (y, x);
// every other pixel keeps its colour.
void MirrorPattern(ConstPixels source, Pixels destination);
// Destination (x, y) = source (left + x, top + y) for the whole destination,
// which must lie inside the source.
void CopyRegion(ConstPixels source, int left, int top, Pixels destination);

}  // namespace imaging::kernels
