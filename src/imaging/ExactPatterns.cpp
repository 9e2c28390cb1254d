// The twelve groups that live on square pixels. Each cell is put together
// from copies of the motif M (w x h; a x a, its largest top-left square, for
// the square groups), each copy turned or mirrored as a whole; p4m and p4g
// first fold the square about one of its diagonals, so half of it shows.
#include <algorithm>
#include <initializer_list>

#include "imaging/PatternRegions.h"

namespace imaging::regions {

namespace {

// How a copy shows the motif; (i, j) is the pixel in the copy.
enum class Turn {
    Same,           // M(i, j)
    LeftRight,      // M(w - 1 - i, j)
    TopBottom,      // M(i, h - 1 - j)
    Half,           // M(w - 1 - i, h - 1 - j), turned 180 degrees
    Quarter,        // M(j, h - 1 - i), turned 90 degrees clockwise
    ThreeQuarters,  // M(w - 1 - j, i), turned 270 degrees clockwise
    Diagonal,       // M(j, i), mirrored about the main diagonal
    OtherDiagonal,  // M(w - 1 - j, h - 1 - i), about the other diagonal
};

bool Crosswise(Turn turn) {
    return turn == Turn::Quarter || turn == Turn::ThreeQuarters || turn == Turn::Diagonal ||
           turn == Turn::OtherDiagonal;
}

// A side in the copy's own half-pixel centres (I2, J2) = (2i + 1, 2j + 1):
// p * I2 + q * J2 + r >= 0, > 0 when strict.
struct LocalSide {
    int p, q;
    std::int64_t r;
    bool strict;
};

// One coordinate of the motif pixel's centre: alpha * ci + beta * cj + gamma,
// (ci, cj) the copy pixel's centre.
struct Linear {
    int alpha, beta, gamma;
};

class Builder {
public:
    Builder(int w, int h) : w_(w), h_(h) {}

    // A copy of the motif at (dx, dy), only where the extra sides hold.
    void Copy(int dx, int dy, Turn turn, std::initializer_list<LocalSide> extra = {}) {
        const int width = Crosswise(turn) ? h_ : w_, height = Crosswise(turn) ? w_ : h_;
        Region region;
        region.sides = {{1, 0, -(2 * std::int64_t(dx) + 1), false},
                        {-1, 0, 2 * (std::int64_t(dx) + width), true},
                        {0, 1, -(2 * std::int64_t(dy) + 1), false},
                        {0, -1, 2 * (std::int64_t(dy) + height), true}};
        for (const LocalSide& s : extra)
            region.sides.push_back({s.p, s.q,
                                    s.r - 2 * std::int64_t(s.p) * dx - 2 * std::int64_t(s.q) * dy,
                                    s.strict});
        const auto [u, v] = Coordinates(turn);
        region.move = {u.alpha * (kOne / 2),
                       u.beta * (kOne / 2),
                       (u.gamma - std::int64_t(u.alpha) * dx - std::int64_t(u.beta) * dy) * kOne,
                       v.alpha * (kOne / 2),
                       v.beta * (kOne / 2),
                       (v.gamma - std::int64_t(v.alpha) * dx - std::int64_t(v.beta) * dy) * kOne};
        region.firstRow = dy;
        region.endRow = dy + height;
        regions_.push_back(std::move(region));
    }

    Cut Done(int cellWidth, int cellHeight) {
        return {QSize(cellWidth, cellHeight), std::move(regions_)};
    }

private:
    std::pair<Linear, Linear> Coordinates(Turn turn) const {
        const Linear i{1, 0, 0}, j{0, 1, 0}, wi{-1, 0, w_}, hj{0, -1, h_}, hi{-1, 0, h_},
            wj{0, -1, w_};
        switch (turn) {
            case Turn::Same:
                return {i, j};
            case Turn::LeftRight:
                return {wi, j};
            case Turn::TopBottom:
                return {i, hj};
            case Turn::Half:
                return {wi, hj};
            case Turn::Quarter:
                return {j, hi};
            case Turn::ThreeQuarters:
                return {wj, i};
            case Turn::Diagonal:
                return {j, i};
            case Turn::OtherDiagonal:
                break;
        }
        return {wj, hi};
    }

    int w_, h_;
    std::vector<Region> regions_;
};

// Sides of the triangles of a square copy of side a.
LocalSide OnOrBelowDiagonal() { return {-1, 1, 0, false}; }          // i <= j
LocalSide AboveDiagonal() { return {1, -1, 0, true}; }               // i > j
LocalSide OnOrAboveDiagonal() { return {1, -1, 0, false}; }          // j <= i
LocalSide BelowDiagonal() { return {-1, 1, 0, true}; }               // i < j
LocalSide OnOrLeftOfOther(int a) { return {-1, -1, 2 * a, false}; }  // i + j <= a - 1
LocalSide RightOfOther(int a) { return {1, 1, -2 * a, true}; }       // i + j > a - 1
LocalSide OnOrRightOfOther(int a) { return {1, 1, -2 * a, false}; }  // i + j >= a - 1
LocalSide LeftOfOther(int a) { return {-1, -1, 2 * a, true}; }       // i + j < a - 1

}  // namespace

Cut ExactCut(PatternKind kind, QSize motif) {
    const int w = motif.width(), h = motif.height(), a = std::min(w, h);
    using T = Turn;
    switch (kind) {
        case PatternKind::P1: {
            Builder b(w, h);
            b.Copy(0, 0, T::Same);
            return b.Done(w, h);
        }
        case PatternKind::P2: {  // turned copies side by side
            Builder b(w, h);
            b.Copy(0, 0, T::Same);
            b.Copy(w, 0, T::Half);
            return b.Done(2 * w, h);
        }
        case PatternKind::Pm: {  // mirrors across vertical lines
            Builder b(w, h);
            b.Copy(0, 0, T::Same);
            b.Copy(w, 0, T::LeftRight);
            return b.Done(2 * w, h);
        }
        case PatternKind::Pg: {  // glides along horizontal lines, by w
            Builder b(w, h);
            b.Copy(0, 0, T::Same);
            b.Copy(w, 0, T::TopBottom);
            return b.Done(2 * w, h);
        }
        case PatternKind::Cm: {  // the pm row, the next row shifted by w
            Builder b(w, h);
            b.Copy(0, 0, T::Same);
            b.Copy(w, 0, T::LeftRight);
            b.Copy(0, h, T::LeftRight);
            b.Copy(w, h, T::Same);
            return b.Done(2 * w, 2 * h);
        }
        case PatternKind::Pmm: {  // the tile: mirrors both ways
            Builder b(w, h);
            b.Copy(0, 0, T::Same);
            b.Copy(w, 0, T::LeftRight);
            b.Copy(0, h, T::TopBottom);
            b.Copy(w, h, T::Half);
            return b.Done(2 * w, 2 * h);
        }
        case PatternKind::Pmg: {  // vertical mirrors, horizontal glides by w
            Builder b(w, h);
            b.Copy(0, 0, T::Same);
            b.Copy(w, 0, T::LeftRight);
            b.Copy(0, h, T::Half);
            b.Copy(w, h, T::TopBottom);
            return b.Done(2 * w, 2 * h);
        }
        case PatternKind::Pgg: {  // glides both ways
            Builder b(w, h);
            b.Copy(0, 0, T::Same);
            b.Copy(w, 0, T::TopBottom);
            b.Copy(0, h, T::LeftRight);
            b.Copy(w, h, T::Half);
            return b.Done(2 * w, 2 * h);
        }
        case PatternKind::Cmm: {
            // R = M beside M turned (centrally symmetric), laid out as the
            // tile of R: mirrors both ways, and R repeats shifted by (2w, h).
            Builder b(w, h);
            b.Copy(0, 0, T::Same);
            b.Copy(w, 0, T::Half);
            b.Copy(2 * w, 0, T::TopBottom);
            b.Copy(3 * w, 0, T::LeftRight);
            b.Copy(0, h, T::TopBottom);
            b.Copy(w, h, T::LeftRight);
            b.Copy(2 * w, h, T::Same);
            b.Copy(3 * w, h, T::Half);
            return b.Done(4 * w, 2 * h);
        }
        case PatternKind::P4: {  // quarter turns about the cell's centre
            Builder b(a, a);
            b.Copy(0, 0, T::Same);
            b.Copy(a, 0, T::Quarter);
            b.Copy(a, a, T::Half);
            b.Copy(0, a, T::ThreeQuarters);
            return b.Done(2 * a, 2 * a);
        }
        case PatternKind::P4m: {
            // F: the square folded about its main diagonal (the triangle on
            // and below it kept), laid out as the tile of F.
            Builder b(a, a);
            b.Copy(0, 0, T::Same, {OnOrBelowDiagonal()});
            b.Copy(0, 0, T::Diagonal, {AboveDiagonal()});
            b.Copy(a, 0, T::LeftRight, {OnOrRightOfOther(a)});
            b.Copy(a, 0, T::Quarter, {LeftOfOther(a)});
            b.Copy(0, a, T::TopBottom, {OnOrLeftOfOther(a)});
            b.Copy(0, a, T::ThreeQuarters, {RightOfOther(a)});
            b.Copy(a, a, T::Half, {OnOrAboveDiagonal()});
            b.Copy(a, a, T::OtherDiagonal, {BelowDiagonal()});
            return b.Done(2 * a, 2 * a);
        }
        case PatternKind::P4g:
        default: {
            // G: the square folded about its other diagonal (the triangle on
            // and left of it kept), laid out as p4 lays out the square: the
            // mirrors pass through the centres of the half turns only.
            Builder b(a, a);
            b.Copy(0, 0, T::Same, {OnOrLeftOfOther(a)});
            b.Copy(0, 0, T::OtherDiagonal, {RightOfOther(a)});
            b.Copy(a, 0, T::Quarter, {OnOrAboveDiagonal()});
            b.Copy(a, 0, T::TopBottom, {BelowDiagonal()});
            b.Copy(a, a, T::Half, {OnOrRightOfOther(a)});
            b.Copy(a, a, T::Diagonal, {LeftOfOther(a)});
            b.Copy(0, a, T::ThreeQuarters, {OnOrBelowDiagonal()});
            b.Copy(0, a, T::LeftRight, {AboveDiagonal()});
            return b.Done(2 * a, 2 * a);
        }
    }
}

}  // namespace imaging::regions
