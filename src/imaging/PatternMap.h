#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

#include "imaging/PatternKinds.h"
#include "imaging/PixelKernels.h"

namespace imaging {

// A pattern kind for one motif size, as a map: its repeat cell, and for every
// pixel of the cell the motif pixel it shows. The plane is cut into a few
// convex regions; in each, the motif pixel follows from the cell pixel's
// centre by one affine move, computed in whole numbers (32 fraction bits) so
// that every way of rendering gives the same pixels:
//
//   - the exact kinds move by whole-pixel turns, mirrors, glides and shifts;
//   - the sampled kinds (hexagonal, kaleidoscope) take the motif pixel whose
//     square holds the image of the cell pixel's centre (floor of each
//     coordinate, so a centre on an edge goes to the pixel right of or below
//     it), held to the motif's edge. Their geometry is computed for the cell
//     as it is in whole pixels, so the cell repeats without a seam.
//
// The result laid side by side is the cell repeated: pixel (x, y) of the
// plane is cell pixel (x mod W, y mod H), for any whole x and y.
class PatternMap {
public:
    // One side of a region: a * X2 + b * Y2 + c >= 0 (> 0 when strict), where
    // (X2, Y2) = (2x + 1, 2y + 1) is the pixel's centre in half pixels.
    struct Side {
        std::int64_t a, b, c;
        bool strict;
    };
    // Motif pixel (U >> 32, V >> 32) with U = ux * X2 + uy * Y2 + u0, V alike.
    struct Move {
        std::int64_t ux, uy, u0, vx, vy, v0;
    };
    struct Region {
        std::vector<Side> sides;
        Move move;
        int firstRow, endRow;  // cell rows that may hold it
    };

    // The map of `kind` for a motif of `motif` pixels. `wedges` is the
    // kaleidoscope's n, held to kFewestWedges .. kMostWedges; the other kinds
    // ignore it. An empty motif gives an empty cell.
    explicit PatternMap(PatternKind kind, QSize motif, int wedges = kDefaultWedges);

    PatternKind Kind() const { return kind_; }
    QSize MotifSize() const { return motif_; }
    int Wedges() const { return wedges_; }
    // The repeat cell: the full result's size. It may exceed the picture
    // limits; whoever allocates it checks them.
    QSize CellSize() const { return cell_; }

    // The motif pixel that plane pixel (x, y) shows: the literal per-pixel
    // form of the map. Cell empty: (0, 0).
    QPoint SourceOf(int x, int y) const;

    // Renders the window of the plane whose top-left pixel is `topLeft` and
    // whose size is the destination's: destination (i, j) = motif pixel
    // SourceOf(topLeft.x() + i, topLeft.y() + j). The window may lie anywhere:
    // inside the cell, or across the cell repeated. `motif` must have the
    // motif's size (it may be a part of a larger picture, see Part) and must
    // not overlap the destination. Rows go over the worker threads; the
    // pixels are the same for any thread count. Cost follows the window.
    void Render(kernels::ConstPixels motif, QPoint topLeft, kernels::Pixels destination) const;

    // The regions (for tests).
    const std::vector<Region>& Regions() const { return regions_; }

private:
    struct Run;
    // The hexagonal cells hold two lattice points: the lower half of the
    // cell is defined as its upper half moved by (W / 2, H / 2), so the map
    // keeps that translation exactly.
    bool HalfShifted() const { return !InfoOf(kind_).exact && kind_ != PatternKind::Kaleidoscope; }
    // The kaleidoscope's vertical centre line is a mirror that falls on the
    // pixels: its left half is defined as its right half mirrored.
    bool MirroredHalf() const { return kind_ == PatternKind::Kaleidoscope; }
    void RenderRows(kernels::ConstPixels motif, QPoint topLeft, kernels::Pixels destination) const;
    void RowRuns(int cellRow, std::vector<Run>& runs) const;
    static const Run* RunAt(const std::vector<Run>& runs, int cellColumn);
    void FillRow(const std::vector<Run>& runs, int cellRow, int cellColumn,
                 const kernels::ConstPixels& motif, std::uint32_t* out, int count, bool stream,
                 std::uint32_t* scratch) const;
    bool FillCrosswiseBlock(const std::vector<Run>* rows, const int* cellRows, int count,
                            int cellColumn, int columns, const kernels::ConstPixels& motif,
                            const kernels::Pixels& destination, int firstRow, int firstColumn,
                            bool stream, std::uint32_t* tile) const;

    PatternKind kind_;
    QSize motif_;
    int wedges_;
    QSize cell_;
    std::vector<Region> regions_;
};

// The pixels of `rect` of a picture, as a picture of their own (no copy).
// `rect` must lie inside the picture.
kernels::ConstPixels Part(kernels::ConstPixels picture, QRect rect);

}  // namespace imaging
