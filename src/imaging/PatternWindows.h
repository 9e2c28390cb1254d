#pragma once

#include <QPoint>
#include <QSize>

#include "imaging/PixelKernels.h"

// Windows of the two doubling patterns, computed straight from their motif:
// what a pane shows of a result without making the whole result. The plane
// is the result repeated, so a window may lie anywhere: pixel (x, y) of the
// plane is result pixel (x mod 2w, y mod 2h). Rows go over the worker
// threads; the pixels are the same for any thread count. The cost follows
// the window, not the motif.
namespace imaging {

// The result's size for a motif of `motif` pixels: 2w x 2h.
QSize DoubledSize(QSize motif);

// Destination (i, j) = plane pixel (topLeft.x() + i, topLeft.y() + j) of the
// tile pattern of `motif` (see kernels::TilePattern).
void RenderTilePatternWindow(kernels::ConstPixels motif, QPoint topLeft,
                             kernels::Pixels destination);

// The same for the mirror pattern (see kernels::MirrorPattern): the motif
// folded about its main diagonal in its top-left square, then doubled.
void RenderMirrorPatternWindow(kernels::ConstPixels motif, QPoint topLeft,
                               kernels::Pixels destination);

}  // namespace imaging
