#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "imaging/PatternKinds.h"
#include "imaging/PixelKernels.h"

// The pattern commands as the live view shows them: for a motif (a rectangle
// of the source picture) the size of the result the command would make of it,
// and any window of that result, computed straight from the source.
namespace imaging {

// Which command a window is of: the mirror pattern ("Prismule"), the tile, or
// a kind of the pattern family (imaging/PatternMap.h) with its wedges.
struct ShownPattern {
    enum class Command { MirrorPattern, TilePattern, Family };
    Command command = Command::MirrorPattern;
    PatternKind kind = PatternKind::P1;  // of the family
    int wedges = kDefaultWedges;         // the kaleidoscope's

    bool operator==(const ShownPattern&) const = default;
};

// The caption the user knows the command by.
QString CaptionOf(const ShownPattern& pattern);

// The size of the result the command makes of a motif of `motif` pixels. It
// may exceed the picture limits; the command then refuses.
QSize ResultSizeOf(const ShownPattern& pattern, QSize motif);

// Destination (i, j) = pixel (topLeft.x() + i, topLeft.y() + j) of the result
// repeated side by side, the result made of the motif `motif` (the pixels of
// that rectangle of the picture `source`, which must lie inside it). The cost
// follows the destination.
void RenderPatternWindow(const ShownPattern& pattern, kernels::ConstPixels source, QRect motif,
                         QPoint topLeft, kernels::Pixels destination);

}  // namespace imaging
