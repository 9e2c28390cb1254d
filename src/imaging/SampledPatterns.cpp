// The five hexagonal groups and the kaleidoscope: a point group about one or
// more centres, whose turns by 60 and 120 degrees (or 180/n) do not fall on
// pixels.
//
// Hexagonal cell: W x H with W even and H = 2 * round(W * sqrt(3) / 2), the
// lattice points at its corners and its centre (all on pixel corners). The
// cell is the ideal hexagonal cell 1 x sqrt(3) stretched to W x H, and the
// group's moves are the ideal ones conjugated by that stretch: the pattern is
// exactly periodic on the whole-pixel cell. Each cell pixel belongs to its
// nearest lattice point (nearest in the ideal geometry, ties to the point
// listed first) and to one of the point group's sectors about it; the move of
// that sector brings it into the fundamental sector, which shows the motif at
// its own scale from the motif's top-left corner.
//
// Kaleidoscope: a square of side s (even) about its centre, with n turns and
// n mirrors (one of them the vertical centre line). The fundamental wedge,
// 180/n degrees wide, starts straight up from the motif's centre and turns
// right; s is the largest that keeps the wedge, out to the square's corners,
// on the motif.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "imaging/PatternRegions.h"

namespace imaging::regions {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRoot3 = std::numbers::sqrt3;

struct Point {
    double x, y;
};

double Radians(double degrees) { return degrees * kPi / 180.0; }

// A point group about a centre: `rotations`-fold turns, with mirrors when
// `mirrors`; the fundamental sector starts at `sectorStart` degrees (a mirror
// line when there are mirrors) and is 360 / sectors wide. Angles run from +x
// towards +y (clockwise on the screen).
struct PointGroup {
    int rotations;
    bool mirrors;
    double sectorStart;

    int Sectors() const { return mirrors ? 2 * rotations : rotations; }
    double SectorAngle() const { return 360.0 / Sectors(); }

    // The linear move that brings sector k into the fundamental sector, in
    // the ideal geometry: a turn by -k * angle, or for odd k with mirrors the
    // mirror about the line at start + (k + 1) * angle / 2.
    std::array<double, 4> MoveOf(int k) const {
        const double angle = SectorAngle();
        if (mirrors && k % 2 == 1) {
            const double twice = 2.0 * Radians(sectorStart + (k + 1) * angle / 2.0);
            return {std::cos(twice), std::sin(twice), std::sin(twice), -std::cos(twice)};
        }
        const double turn = Radians(-k * angle);
        return {std::cos(turn), -std::sin(turn), std::sin(turn), std::cos(turn)};
    }
};

PointGroup GroupOf(PatternKind kind) {
    switch (kind) {
        case PatternKind::P3:  // 120 degrees, sector -60 .. 60: a pentagon
            return {3, false, -60.0};
        case PatternKind::P3m1:  // mirrors at 30, 90, 150: a triangle
            return {3, true, 30.0};
        case PatternKind::P31m:  // mirrors at 0, 60, 120: a kite
            return {3, true, 0.0};
        case PatternKind::P6:  // 60 degrees, sector 0 .. 60: a kite
            return {6, false, 0.0};
        default:  // p6m: mirrors every 30 degrees, sector 0 .. 30: a triangle
            return {6, true, 0.0};
    }
}

// Pixel centres in half pixels: (X2, Y2) = (2x + 1, 2y + 1).
std::int64_t Fixed(double value) { return static_cast<std::int64_t>(std::llround(value)); }

// Direction of `degrees` after the stretch (sx, sy), in whole numbers.
Point Direction(double degrees, double sx, double sy) {
    const double x = std::cos(Radians(degrees)) * sx, y = std::sin(Radians(degrees)) * sy;
    const double scale = double(1 << 20) / std::max(std::abs(x), std::abs(y));
    return {std::round(x * scale), std::round(y * scale)};
}

// The side "the centre lies at a larger angle than d, seen from c2 / 2" (the
// cross product of d and the centre's offset); with `negate` the other side.
Side AngleSide(Point d, std::int64_t cx2, std::int64_t cy2, bool negate) {
    const std::int64_t dx = Fixed(d.x), dy = Fixed(d.y);
    Side side{-dy, dx, dy * cx2 - dx * cy2, false};
    if (negate) side = {-side.a, -side.b, -side.c, true};
    return side;
}

// The move of `linear` (ideal geometry) about centre (cx, cy) in pixels, the
// stretch (sx, sy), the centre showing motif point `origin`.
Move MoveAbout(const std::array<double, 4>& linear, double sx, double sy, double cx, double cy,
               Point origin) {
    const double m11 = linear[0], m12 = linear[1] * sx / sy, m21 = linear[2] * sy / sx,
                 m22 = linear[3];
    const double half = double(kOne) / 2.0, one = double(kOne);
    return {Fixed(m11 * half), Fixed(m12 * half), Fixed((origin.x - m11 * cx - m12 * cy) * one),
            Fixed(m21 * half), Fixed(m22 * half), Fixed((origin.y - m21 * cx - m22 * cy) * one)};
}

// The part of the convex `outline` (about the centre, ideal geometry) that
// sector k of `group` cuts out: its corners.
std::vector<Point> SectorPolygon(const PointGroup& group, int k, std::vector<Point> polygon) {
    // Keeps the part where cross(d, p) >= 0 (sign +1) or <= 0 (sign -1).
    auto clip = [&](double degrees, double sign) {
        const Point d{std::cos(Radians(degrees)), std::sin(Radians(degrees))};
        auto value = [&](Point p) { return sign * (d.x * p.y - d.y * p.x); };
        std::vector<Point> kept;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Point p = polygon[i], q = polygon[(i + 1) % polygon.size()];
            const double vp = value(p), vq = value(q);
            if (vp >= 0) kept.push_back(p);
            if ((vp >= 0) != (vq >= 0)) {
                const double t = vp / (vp - vq);
                kept.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
        polygon = kept;
    };
    const double start = group.sectorStart + k * group.SectorAngle();
    clip(start, 1.0);
    clip(start + group.SectorAngle(), -1.0);
    polygon.push_back({0.0, 0.0});
    return polygon;
}

// The hexagon about a lattice point (its nearest points), ideal geometry.
std::vector<Point> Hexagon() {
    std::vector<Point> hexagon;
    const double radius = 1.0 / kRoot3;
    for (int k = 0; k < 6; ++k)
        hexagon.push_back({radius * std::cos(Radians(30.0 + 60.0 * k)),
                           radius * std::sin(Radians(30.0 + 60.0 * k))});
    return hexagon;
}

// The sector regions of `group` about centre (cx2 / 2, cy2 / 2), each with
// the given further sides, within `outline`; a region's rows are those its
// part of the outline reaches, with a margin, on a cell `cellHeight` tall.
void AddSectors(const PointGroup& group, double sx, double sy, std::int64_t cx2, std::int64_t cy2,
                Point origin, const std::vector<Side>& within, const std::vector<Point>& outline,
                int cellHeight, std::vector<Region>& regions) {
    const int sectors = group.Sectors();
    std::vector<Point> rays;
    for (int k = 0; k < sectors; ++k)
        rays.push_back(Direction(group.sectorStart + k * group.SectorAngle(), sx, sy));
    for (int k = 0; k < sectors; ++k) {
        double top = 0, bottom = 0;
        for (const Point& p : SectorPolygon(group, k, outline)) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        Region region;
        region.firstRow = std::max(0, int(std::floor(cy2 / 2.0 + top * sy)) - 2);
        region.endRow = std::min(cellHeight, int(std::ceil(cy2 / 2.0 + bottom * sy)) + 2);
        if (region.firstRow >= region.endRow) continue;
        region.sides = within;
        region.sides.push_back(AngleSide(rays[k], cx2, cy2, false));
        region.sides.push_back(AngleSide(rays[(k + 1) % sectors], cx2, cy2, true));
        region.move = MoveAbout(group.MoveOf(k), sx, sy, cx2 / 2.0, cy2 / 2.0, origin);
        regions.push_back(std::move(region));
    }
}

struct Box {
    double left, top, right, bottom;
};

Box BoundsOf(const std::vector<Point>& polygon) {
    Box box{0, 0, 0, 0};
    for (const Point& p : polygon) {
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

int HexHeight(int width) { return 2 * int(std::lround(width * kRoot3 / 2.0)); }

Cut HexagonalCut(PatternKind kind, QSize motif) {
    const PointGroup group = GroupOf(kind);
    const Box ideal = BoundsOf(SectorPolygon(group, 0, Hexagon()));
    // The largest even W whose fundamental sector fits the motif.
    const double boxWidth = ideal.right - ideal.left, boxHeight = ideal.bottom - ideal.top;
    auto fits = [&](int width) {
        return boxWidth * width <= motif.width() + 1e-9 &&
               boxHeight * HexHeight(width) / kRoot3 <= motif.height() + 1e-9;
    };
    // H is about W * sqrt(3), so the sector is about boxHeight * W tall.
    const double estimate = std::min(motif.width() / boxWidth, motif.height() / boxHeight);
    int width = 2 * int(std::min(estimate, double(1 << 20)) / 2.0) + 2;
    width = std::min(width, 1 << 20);
    while (width > 2 && !fits(width)) width -= 2;
    width = std::max(width, 2);
    const int height = HexHeight(width);
    const double sx = width, sy = height / kRoot3;
    const Point origin{-ideal.left * sx, -ideal.top * sy};

    // The lattice points of the cell, in half pixels, in the order that
    // breaks ties.
    const std::int64_t W2 = 2 * std::int64_t(width), H2 = 2 * std::int64_t(height);
    const std::array<std::array<std::int64_t, 2>, 5> lattice{
        {{0, 0}, {W2, 0}, {0, H2}, {W2, H2}, {W2 / 2, H2 / 2}}};
    std::vector<Region> regions;
    for (std::size_t a = 0; a < lattice.size(); ++a) {
        // Nearer to a than to b in the ideal geometry: with the lattice steps
        // i * W / 2 and j * H / 2 between them, i * H * (X2 - (ax + bx)) +
        // 3 * j * W * (Y2 - (ay + by)) > 0, each term in half pixels.
        std::vector<Side> within;
        for (std::size_t b = 0; b < lattice.size(); ++b) {
            if (a == b) continue;
            const std::int64_t i = (lattice[a][0] - lattice[b][0]) / width;
            const std::int64_t j = (lattice[a][1] - lattice[b][1]) / height;
            const std::int64_t sumX = (lattice[a][0] + lattice[b][0]) / 2,
                               sumY = (lattice[a][1] + lattice[b][1]) / 2;
            within.push_back(
                {i * height, 3 * j * width, -(i * height * sumX + 3 * j * width * sumY), b < a});
        }
        AddSectors(group, sx, sy, lattice[a][0], lattice[a][1], origin, within, Hexagon(), height,
                   regions);
    }
    return {QSize(width, height), std::move(regions)};
}

Cut KaleidoscopeCut(QSize motif, int wedges) {
    // The fundamental wedge starts straight up from the centre, so the
    // vertical centre line is one of the mirrors.
    const PointGroup group{wedges, true, -90.0};
    // It turns right from the motif's centre; the square's corners lie
    // s / sqrt(2) from its centre.
    const int apexX = motif.width() / 2, apexY = motif.height() / 2;
    const double across = (motif.width() - apexX) / std::sin(Radians(180.0 / wedges));
    const double reach = std::min<double>(apexY, across);
    const int side = std::max(2, 2 * int(std::floor(reach * std::numbers::sqrt2 / 2.0)));
    std::vector<Region> regions;
    const double half = side / 2.0;
    AddSectors(group, 1.0, 1.0, side, side, Point{double(apexX), double(apexY)}, {},
               {{-half, -half}, {half, -half}, {half, half}, {-half, half}}, side, regions);
    return {QSize(side, side), std::move(regions)};
}

}  // namespace

Cut SampledCut(PatternKind kind, QSize motif, int wedges) {
    if (kind == PatternKind::Kaleidoscope) return KaleidoscopeCut(motif, wedges);
    return HexagonalCut(kind, motif);
}

}  // namespace imaging::regions
