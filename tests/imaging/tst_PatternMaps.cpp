/*
 * Checks PatternMap, which says for each pixel of a repeating cell which motif pixel it shows, and
 * whose Render paints windows of the repeated cell. The helpers above the test class give
 * independent answers: closed formulas for the exact kinds, a search for symmetries on the wrapped
 * cell, and for the sampled kinds the share of pixels that survive a move of the plane. Each test
 * slot builds a map from a row of its table, or loops over the kinds itself, and compares
 * SourceOf, Regions or a rendered image with such an answer. The worker thread count is shared by
 * the whole process, so tests that set it rely on cleanup to put it back.
 */
#include <QtTest>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "PatternFixture.h"
#include "imaging/PixelKernels.h"

using namespace patterns;

namespace {

// Mixes single pixels, single rows and columns, odd and even sides, wide, tall and square shapes,
// so that off-by-one errors at folds and seams show up.
QList<QSize> MotifSizes() {
    return {{1, 1}, {2, 3}, {3, 2}, {7, 5}, {8, 6}, {1, 9}, {9, 1}, {40, 3}, {13, 13}, {30, 17}};
}

// Reflects t back into 0..n-1 with the edge pixel doubled: for n = 3, t = 0..5 gives 0, 1, 2, 2,
// 1, 0. It holds for 0 <= t < 2n only, so callers reduce larger values first.
int Fold(int t, int n) { return t < n ? t : 2 * n - 1 - t; }

// The square-lattice kinds written out directly, pixel (x, y) of the cell of
// a w x h motif (a = min(w, h) for the square kinds).
QPoint LiteralExact(PatternKind kind, int w, int h, int x, int y) {
    // The square kinds use only an a x a corner of the motif, so the surplus of the longer side
    // never appears.
    const int a = std::min(w, h);
    // Quarter turns about the centre of a 2a x 2a cell until the pixel lies
    // in the top-left square.
    auto intoTopLeft = [a](int& px, int& py) {
        // Ends after at most three turns, as the quadrants follow one another in a ring. With a =
        // 2, (0, 3) goes to (3, 3), then (3, 0), then (0, 0).
        while (px >= a || py >= a) {
            // Both new values come from the old px and py, so neither may be overwritten before
            // the other is computed.
            const int nx = py, ny = 2 * a - 1 - px;
            px = nx;
            py = ny;
        }
    };
    switch (kind) {
        case PatternKind::P1:
            return {x, y};
        case PatternKind::P2:
            // The right half is the motif turned by 180 degrees: for a 2 x 3 motif, (2, 0) shows
            // (1, 2).
            return x < w ? QPoint(x, y) : QPoint(2 * w - 1 - x, h - 1 - y);
        case PatternKind::Pm:
            return x < w ? QPoint(x, y) : QPoint(2 * w - 1 - x, y);
        case PatternKind::Pg:
            // The right half is shifted without reversing x and flipped top to bottom, which makes
            // a glide along a horizontal axis and no mirror.
            return x < w ? QPoint(x, y) : QPoint(x - w, h - 1 - y);
        case PatternKind::Cm: {
            // Tiles alternate like a chessboard: those whose column and row add up to an odd
            // number are mirrored left to right.
            const bool mirrored = (x / w + y / h) % 2 == 1;
            return mirrored ? QPoint(w - 1 - x % w, y % h) : QPoint(x % w, y % h);
        }
        case PatternKind::Pmm:
            return {Fold(x, w), Fold(y, h)};
        case PatternKind::Pmg:
            if (y < h) return {Fold(x, w), y};
            // The lower half is the upper one shifted by w and flipped, so the plain motif has its
            // half turn below it: for 2 x 3, (0, 3) shows (1, 2). The remainder keeps the argument
            // within the range Fold accepts.
            return {Fold((x + w) % (2 * w), w), h - 1 - (y - h)};
        case PatternKind::Pgg: {
            const int i = x % w, j = y % h;
            const bool right = x >= w, down = y >= h;
            // The flips are crossed: being in the lower half reverses x, being in the right half
            // reverses y. For a 2 x 3 motif, (2, 0) shows (0, 2).
            return {down ? w - 1 - i : i, right ? h - 1 - j : j};
        }
        case PatternKind::Cmm: {
            // The tile of R = M beside M turned by 180 degrees.
            const int rx = Fold(x, 2 * w), ry = Fold(y, h);
            // R is 2w wide, so x folds over 2w and the cell is 4w x 2h. For a 2 x 3 motif, x = 5
            // folds to 2, the first column of the turned half, and (5, 0) shows (1, 2).
            return rx < w ? QPoint(rx, ry) : QPoint(2 * w - 1 - rx, h - 1 - ry);
        }
        case PatternKind::P4: {
            int px = x, py = y;
            intoTopLeft(px, py);
            return {px, py};
        }
        case PatternKind::P4m: {
            const int fx = Fold(x, a), fy = Fold(y, a);
            // The swap keeps x <= y, the triangle that InRegion expects. With a = 3, (4, 0) folds
            // to (1, 0) and shows (0, 1).
            return fx > fy ? QPoint(fy, fx) : QPoint(fx, fy);
        }
        default: {  // p4g
            int px = x, py = y;
            intoTopLeft(px, py);
            // Reflects across the antidiagonal whatever lies beyond it: with a = 3, (2, 1) has the
            // sum 3 > 2 and shows (1, 0). Pixels on the antidiagonal itself stay.
            if (px + py > a - 1) return {a - 1 - py, a - 1 - px};
            return {px, py};
        }
    }
}

// The cell size that goes with LiteralExact, whose formulas hold only for x and y inside this
// cell. Kinds that are not named have two tiles each way.
QSize LiteralExactCell(PatternKind kind, int w, int h) {
    const int a = std::min(w, h);
    switch (kind) {
        case PatternKind::P1:
            return {w, h};
        case PatternKind::P2:
        case PatternKind::Pm:
        case PatternKind::Pg:
            return {2 * w, h};
        case PatternKind::Cmm:
            return {4 * w, 2 * h};
        case PatternKind::P4:
        case PatternKind::P4m:
        case PatternKind::P4g:
            return {2 * a, 2 * a};
        default:
            return {2 * w, 2 * h};
    }
}

// The symmetries a pattern can have on the torus of its cell, each as a
// family of moves of the pixel grid (every axis, centre or glide length).
enum Symmetry {
    // The order matters: the values index kSymmetryNames and the digits of ExpectedSymmetries, and
    // tests cast 0..kSymmetries-1 to this type.
    HalfTurn,
    QuarterTurn,
    // Reverses x, so its axis is vertical; MirrorUpDown reverses y.
    MirrorAcross,
    MirrorUpDown,
    GlideDown,
    GlideAcross,
    MirrorDiagonal
};
// Has to equal the number of enumerators, or the loop over them misses some or runs past the last
// case.
constexpr int kSymmetries = 7;
constexpr const char* kSymmetryNames[kSymmetries] = {"half turn",
                                                     "quarter turn",
                                                     "vertical mirror",
                                                     "horizontal mirror",
                                                     "glide along a vertical axis",
                                                     "glide along a horizontal axis",
                                                     "diagonal mirror"};

// Whether some member of the family maps every cell pixel onto one that
// shows the same motif pixel.
bool HasSymmetry(const PatternMap& map, Symmetry symmetry) {
    const int W = map.CellSize().width(), H = map.CellSize().height();
    // The cell is looked up once into a table, since the search below reads it again for every
    // candidate move. It holds motif positions, not colours, so two motif pixels of equal colour
    // do not fake a symmetry.
    std::vector<QPoint> shown(std::size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) shown[std::size_t(y) * W + x] = map.SourceOf(x, y);
    auto at = [&](int x, int y) {
        // The remainder of a negative number is negative in C++, hence the second step: with W =
        // 6, x = -1 gives -1, then 5.
        x = ((x % W) + W) % W;
        y = ((y % H) + H) % H;
        return shown[std::size_t(y) * W + x];
    };
    // Stops at the first pixel that differs, so moves that are no symmetry usually cost little.
    auto holds = [&](const std::function<QPoint(int, int)>& move) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const QPoint to = move(x, y);
                if (at(x, y) != at(to.x(), to.y())) return false;
            }
        return true;
    };
    switch (symmetry) {
        // Whole-number offsets cover centres on pixels and between them. In one direction with W =
        // 4, x -> 3 - x swaps 0 with 3 and 1 with 2, while x -> 2 - x leaves 1 and 3 in place.
        // Offsets beyond the cell only repeat these by wrapping.
        case HalfTurn:
            for (int cy = 0; cy < H; ++cy)
                for (int cx = 0; cx < W; ++cx)
                    if (holds([&](int x, int y) { return QPoint(cx - x, cy - y); })) return true;
            return false;
        case QuarterTurn:
            // A quarter turn exchanges the axes, so it maps the wrapped cell onto itself only when
            // both sides are equal.
            if (W != H) return false;
            for (int cy = 0; cy < H; ++cy)
                for (int cx = 0; cx < W; ++cx)
                    if (holds([&](int x, int y) { return QPoint(cx - y, cy + x); })) return true;
            return false;
        case MirrorAcross:
            for (int c = 0; c < W; ++c)
                if (holds([&](int x, int y) { return QPoint(c - x, y); })) return true;
            return false;
        case MirrorUpDown:
            for (int c = 0; c < H; ++c)
                if (holds([&](int x, int y) { return QPoint(x, c - y); })) return true;
            return false;
        case GlideDown:
            // The glide length starts at 1, because length 0 is a plain mirror and would report a
            // glide for every mirrored pattern. Length H would wrap to the same thing.
            for (int t = 1; t < H; ++t)
                for (int c = 0; c < W; ++c)
                    if (holds([&](int x, int y) { return QPoint(c - x, y + t); })) return true;
            return false;
        case GlideAcross:
            for (int t = 1; t < W; ++t)
                for (int c = 0; c < H; ++c)
                    if (holds([&](int x, int y) { return QPoint(x + t, c - y); })) return true;
            return false;
        case MirrorDiagonal:
            if (W != H) return false;
            // The two moves are the two diagonal directions: the first keeps x + y, the second
            // keeps x - y, so both are pure mirrors without a glide part.
            for (int k = 0; k < W; ++k)
                if (holds([&](int x, int y) { return QPoint(y + k, x - k); }) ||
                    holds([&](int x, int y) { return QPoint(k - y, k - x); }))
                    return true;
            return false;
    }
    return false;
}

// The symmetries each square-lattice group has, in the order of Symmetry.
const char* ExpectedSymmetries(PatternKind kind) {
    // A '1' at position k means that Symmetry(k) must be found, a '0' that it must not. Pmg's
    // 1010010 is half turn, vertical mirror and glide along a horizontal axis.
    switch (kind) {
        case PatternKind::P1:
            return "0000000";
        case PatternKind::P2:
            return "1000000";
        case PatternKind::Pm:
            return "0010000";
        case PatternKind::Pg:
            return "0000010";
        case PatternKind::Cm:
            return "0010100";
        case PatternKind::Pmm:
            return "1011000";
        case PatternKind::Pmg:
            return "1010010";
        case PatternKind::Pgg:
            return "1000110";
        case PatternKind::Cmm:
            return "1011110";
        case PatternKind::P4:
            return "1100000";
        case PatternKind::P4m:
            return "1111001";
        default:
            return "1100111";  // p4g
    }
}

// The motif pixels each square-lattice kind shows: its fundamental region.
bool InRegion(PatternKind kind, int w, int h, int x, int y) {
    const int a = std::min(w, h);
    switch (kind) {
        case PatternKind::P4:
            return x < a && y < a;
        case PatternKind::P4m:
            // The diagonal belongs to the region, so a square of side 3 gives 6 pixels and not 3.
            return x < a && y < a && x <= y;
        case PatternKind::P4g:
            // This bound alone keeps x and y below a, since neither is negative.
            return x + y <= a - 1;
        default:
            return true;
    }
}

// The hexagonal kinds' cells are this many times as high as wide, up to rounding to whole pixels.
constexpr double kSqrt3 = 1.7320508075688772;

// A move of the plane about centre (cx, cy), given in the ideal geometry
// (turn by `degrees`, or with `mirror` the mirror about the line at
// `degrees`), carried into a cell stretched by (sx, sy).
struct IdealMove {
    // Rows count downwards, so a positive turn runs clockwise on the screen. As a mirror line, 0
    // is horizontal and 90 vertical.
    double degrees;
    bool mirror;
};

// Of the cell pixels whose image under the move stays on the pattern, the
// share whose image shows a motif pixel at most one pixel away: near 1 for a
// symmetry of a sampled kind (nearest-pixel rounding), low for a move that
// is none. Pixels nearer than fromRadius to the centre are not counted.
double ShareKept(const PatternMap& map, IdealMove move, double cx, double cy, double sx, double sy,
                 bool repeats, bool onlyNearTheEdge = false, double fromRadius = 0) {
    const int W = map.CellSize().width(), H = map.CellSize().height();
    const double t = move.degrees * 3.141592653589793 / 180.0;
    const double c = std::cos(move.mirror ? 2 * t : t), s = std::sin(move.mirror ? 2 * t : t);
    // A mirror about a line at angle t has the matrix (cos 2t, sin 2t; sin 2t, -cos 2t), hence the
    // doubled angle above. At 90 degrees this reverses x and keeps y.
    const double m11 = c, m12 = move.mirror ? s : -s, m21 = s, m22 = move.mirror ? -c : c;
    int counted = 0, kept = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Leaves a band three pixels wide along the border, where a seam between repeated
            // cells would show but would be lost in the average over the whole cell.
            if (onlyNearTheEdge && x >= 3 && x < W - 3 && y >= 3 && y < H - 3) continue;
            // Into the ideal geometry about the centre, moved, and back.
            const double ix = (x + 0.5 - cx) / sx, iy = (y + 0.5 - cy) / sy;
            if (std::hypot(ix * sx, iy * sy) < fromRadius) continue;
            const double qx = cx + (m11 * ix + m12 * iy) * sx, qy = cy + (m21 * ix + m22 * iy) * sy;
            // Rounds down rather than towards zero: -0.3 lies in pixel -1, while a plain cast
            // would give 0.
            const int px = int(std::floor(qx)), py = int(std::floor(qy));
            // Without repetition, images outside the cell drop out of the count altogether. With
            // it, SourceOf is asked for positions outside the cell, negative ones too.
            if (!repeats && (px < 0 || py < 0 || px >= W || py >= H)) continue;
            ++counted;
            const QPoint a = map.SourceOf(x, y), b = map.SourceOf(px, py);
            // The distance is the larger of the two coordinate differences, so the eight
            // neighbours count as kept.
            kept += std::max(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())) <= 1;
        }
    // With nothing counted the share is 0, so an expected symmetry cannot pass on no pixels at
    // all.
    return counted == 0 ? 0.0 : double(kept) / counted;
}

struct SampledCase {
    // Samples, not complete lists: the moves in has must keep nearly every pixel, those in lacks
    // must not.
    QList<IdealMove> has, lacks;
};

SampledCase SymmetriesOf(PatternKind kind) {
    switch (kind) {
        case PatternKind::P3:
            return {{{120, false}, {240, false}},
                    {{60, false}, {180, false}, {0, true}, {90, true}, {30, true}}};
        case PatternKind::P3m1:
            // P3m1 and P31m have the same turns and differ only in their mirror directions, 30, 90
            // and 150 against 0, 60 and 120 degrees. Each therefore lists some of the other's
            // mirrors as lacking.
            return {{{120, false}, {30, true}, {90, true}, {150, true}},
                    {{60, false}, {0, true}, {60, true}}};
        case PatternKind::P31m:
            return {{{120, false}, {0, true}, {60, true}, {120, true}},
                    {{60, false}, {30, true}, {90, true}}};
        case PatternKind::P6:
            return {{{60, false}, {120, false}, {180, false}},
                    {{90, false}, {0, true}, {30, true}, {90, true}}};
        default:  // p6m
            // Mirrors lie 30 degrees apart here, so 15 and 45 fall midway between two of them.
            return {{{60, false}, {180, false}, {0, true}, {30, true}, {90, true}},
                    {{90, false}, {15, true}, {45, true}}};
    }
}

// Read from the table of kinds, so a kind newly marked exact joins the tests by itself. It then
// needs its own cases in the helpers above, or it is compared with p4g or another default.
QList<PatternKind> ExactKinds() {
    QList<PatternKind> kinds;
    for (const auto& info : imaging::PatternKinds())
        if (info.exact) kinds.push_back(info.kind);
    return kinds;
}

}  // namespace

// QtTest runs a slot once for each row that the slot of the same name with _data added, and QFETCH
// reads the columns by name, so column names and types must match in both.
class PatternMapsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each row, failed ones included, so a thread count set by one test does not reach
    // the next.
    void cleanup() { sys::SetWorkerThreads(0); }
    void everyKindHasItsRowAndMenuCaption();
    void renderedWindowsEqualThePerPixelMap_data();
    void renderedWindowsEqualThePerPixelMap();
    void largeResultsAreTheSameForAnyThreadCount_data();
    void largeResultsAreTheSameForAnyThreadCount();
    void exactKindsFollowTheirWrittenOutForm_data();
    void exactKindsFollowTheirWrittenOutForm();
    void regionsCoverEveryCellPixelOnce_data();
    void regionsCoverEveryCellPixelOnce();
    void aMotifThatIsAPartOfAPictureGivesTheSamePattern();
    void exactKindsRepeatWithExactlyTheirGroupsSymmetries_data();
    void exactKindsRepeatWithExactlyTheirGroupsSymmetries();
    void exactKindsShowEveryPixelOfTheirRegion_data();
    void exactKindsShowEveryPixelOfTheirRegion();
    void hexagonalKindsRepeatWithTheirSymmetriesToThePixel_data();
    void hexagonalKindsRepeatWithTheirSymmetriesToThePixel();
    void kaleidoscopeHasItsWedgesMirrors_data();
    void kaleidoscopeHasItsWedgesMirrors();
    void sampledKindsShowTheirWholeFundamentalRegion_data();
    void sampledKindsShowTheirWholeFundamentalRegion();
    void rectangleTileIsTheTilePatternAndSquareP4mTheMirrorPattern_data();
    void rectangleTileIsTheTilePatternAndSquareP4mTheMirrorPattern();
};

void PatternMapsTest::everyKindHasItsRowAndMenuCaption() {
    const auto kinds = imaging::PatternKinds();
    // A new kind changes this number, and its row must stand at the position given by its enum
    // value, as the loop checks.
    QCOMPARE(int(kinds.size()), 18);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        QCOMPARE(int(kinds[k].kind), int(k));
        const QString caption = QString::fromUtf16(kinds[k].caption);
        QVERIFY2(caption.contains(QString::fromLatin1(kinds[k].symbol)) ||
                     kinds[k].kind == PatternKind::Kaleidoscope,
                 qPrintable(caption));
    }
}

// Whole cells, windows inside a cell, and windows across the cell repeated
// (negative origins too), for motifs of every shape.
void PatternMapsTest::renderedWindowsEqualThePerPixelMap_data() {
    QTest::addColumn<PatternKind>("kind");
    QTest::addColumn<QSize>("motif");
    for (const PatternKind kind : AllKinds())
        for (const QSize& size : MotifSizes())
            QTest::addRow("%s %dx%d", Symbol(kind), size.width(), size.height()) << kind << size;
}

void PatternMapsTest::renderedWindowsEqualThePerPixelMap() {
    QFETCH(PatternKind, kind);
    QFETCH(QSize, motif);
    const QImage picture = RandomPicture(motif.width(), motif.height(), motif.width() * 77u + 5);
    const PatternMap map(kind, motif);
    const QSize cell = map.CellSize();
    QVERIFY(!cell.isEmpty());
    // For a 7 x 5 cell the last three are 3 x 3 from (2, 2), 19 x 11 from (-7, 2) and 300 x 7 from
    // (-22, -9). The max keeps the second one from being empty when the cell is one pixel wide.
    const QList<QRect> windows{
        {QPoint(0, 0), cell},
        {cell.width() / 3, cell.height() / 2, std::max(1, cell.width() / 2), 3},
        {-7, cell.height() - 3, 2 * cell.width() + 5, 2 * cell.height() + 1},
        {-3 * cell.width() - 1, -2 * cell.height() + 1, 300, 7},
    };
    // Map and picture stay the same here, so a difference can come only from the window or the way
    // the work is split.
    for (const QRect& window : windows)
        for (const int threads : ThreadCounts()) {
            sys::SetWorkerThreads(threads);
            QCOMPARE(Rendered(map, picture, window.topLeft(), window.size()),
                     LiteralWindow(map, picture, window.topLeft(), window.size()));
        }
}

// Results large enough to be cut into pieces for several threads, one whose
// motif rows lie 4 KiB apart (read from a copy), and one large enough to be
// written around the caches.
void PatternMapsTest::largeResultsAreTheSameForAnyThreadCount_data() {
    QTest::addColumn<PatternKind>("kind");
    QTest::addColumn<QSize>("motif");
    QTest::addColumn<int>("threads");
    // Streamed: a row kind, the turned blocks, the folded triangles, sampled.
    const QList<PatternKind> streamed{PatternKind::Pmm, PatternKind::P4, PatternKind::P4g,
                                      PatternKind::P6, PatternKind::P6m};
    for (const PatternKind kind : AllKinds()) {
        // The width of 1024 at four bytes a pixel gives the 4096-byte rows.
        QList<QSize> sizes{QSize(517, 389), QSize(389, 601), QSize(1024, 300)};
        // Pmm's cell is then 2200 x 2000, or 17.6 million bytes at four bytes a pixel.
        if (streamed.contains(kind)) sizes.push_back(QSize(1100, 1000));
        for (const QSize& size : sizes)
            for (const int threads : ThreadCounts())
                QTest::addRow("%s %dx%d, %d threads", Symbol(kind), size.width(), size.height(),
                              threads)
                    << kind << size << threads;
    }
}

void PatternMapsTest::largeResultsAreTheSameForAnyThreadCount() {
    QFETCH(PatternKind, kind);
    QFETCH(QSize, motif);
    QFETCH(int, threads);
    const QImage picture = RandomPicture(motif.width(), motif.height(), 99);
    const PatternMap map(kind, motif);
    // Kept across rows, since the pixel-by-pixel image is slow to make and the same for every
    // thread count. The key leaves out the threads, and the picture must depend on the motif size
    // alone, or a later row would be compared with another picture's pattern.
    static std::map<std::tuple<int, int, int>, QImage> literal;
    QImage& expected = literal[{int(kind), motif.width(), motif.height()}];
    if (expected.isNull()) expected = LiteralWindow(map, picture, {0, 0}, map.CellSize());
    sys::SetWorkerThreads(threads);
    QCOMPARE(Rendered(map, picture, {0, 0}, map.CellSize()), expected);
}

void PatternMapsTest::exactKindsFollowTheirWrittenOutForm_data() {
    QTest::addColumn<PatternKind>("kind");
    QTest::addColumn<QSize>("motif");
    for (const PatternKind kind : ExactKinds())
        for (const QSize& size : MotifSizes())
            QTest::addRow("%s %dx%d", Symbol(kind), size.width(), size.height()) << kind << size;
}

void PatternMapsTest::exactKindsFollowTheirWrittenOutForm() {
    QFETCH(PatternKind, kind);
    QFETCH(QSize, motif);
    const PatternMap map(kind, motif);
    // Comes first because a failed QCOMPARE leaves the test, so the loop below never asks
    // LiteralExact about pixels outside its cell.
    QCOMPARE(map.CellSize(), LiteralExactCell(kind, motif.width(), motif.height()));
    for (int y = 0; y < map.CellSize().height(); ++y)
        for (int x = 0; x < map.CellSize().width(); ++x) {
            const QPoint expected = LiteralExact(kind, motif.width(), motif.height(), x, y);
            if (map.SourceOf(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) shows (%3, %4), not (%5, %6)")
                                     .arg(x)
                                     .arg(y)
                                     .arg(map.SourceOf(x, y).x())
                                     .arg(map.SourceOf(x, y).y())
                                     .arg(expected.x())
                                     .arg(expected.y())));
        }
}

void PatternMapsTest::regionsCoverEveryCellPixelOnce_data() {
    QTest::addColumn<PatternKind>("kind");
    QTest::addColumn<QSize>("motif");
    QTest::addColumn<int>("wedges");
    for (const PatternKind kind : AllKinds())
        for (const QSize& size : {QSize(1, 1), QSize(7, 5), QSize(64, 64), QSize(101, 37)})
            QTest::addRow("%s %dx%d", Symbol(kind), size.width(), size.height())
                << kind << size << imaging::kDefaultWedges;
    // Odd and even wedge counts, as only even ones have a horizontal mirror.
    for (const int wedges : {3, 4, 5, 7, 12, 24})
        QTest::addRow("kaleidoscope %d wedges", wedges)
            << PatternKind::Kaleidoscope << QSize(90, 70) << wedges;
}

void PatternMapsTest::regionsCoverEveryCellPixelOnce() {
    QFETCH(PatternKind, kind);
    QFETCH(QSize, motif);
    QFETCH(int, wedges);
    const PatternMap map(kind, motif, wedges);
    for (int y = 0; y < map.CellSize().height(); ++y)
        for (int x = 0; x < map.CellSize().width(); ++x) {
            int holding = 0;
            for (const auto& region : map.Regions()) {
                // Rows are half open, so a row where one region ends and the next begins counts
                // for one of them only.
                bool inside = y >= region.firstRow && y < region.endRow;
                for (const auto& side : region.sides) {
                    // The side is evaluated at the pixel's centre with all coordinates doubled,
                    // which keeps it in whole numbers: pixel 3 has its centre at 3.5 and enters as
                    // 7.
                    const std::int64_t value = side.a * (2 * x + 1) + side.b * (2 * y + 1) + side.c;
                    // The strict flag settles centres that lie exactly on a shared side. For a =
                    // 1, b = -1, c = 0, pixel (2, 2) gives 5 - 5 = 0, which the side with >= takes
                    // and the one with > leaves.
                    inside = inside && (side.strict ? value > 0 : value >= 0);
                }
                holding += inside;
            }
            // Zero would be a gap in the pattern, two or more an overlap.
            if (holding != 1)
                QFAIL(qPrintable(
                    QStringLiteral("(%1, %2) lies in %3 regions").arg(x).arg(y).arg(holding)));
        }
}

// The live view renders straight from the source picture's rectangle.
void PatternMapsTest::aMotifThatIsAPartOfAPictureGivesTheSamePattern() {
    const QImage source = RandomPicture(120, 90, 3);
    // The part is 41 pixels wide within rows of 120, so a renderer that took the motif's width for
    // the distance between rows would differ from the copied picture.
    const QRect rect(17, 11, 41, 29);
    const QImage copied = source.copy(rect);
    for (const PatternKind kind : AllKinds()) {
        const PatternMap map(kind, rect.size());
        // Larger than the cell and drawn from a shifted origin, so the window crosses the cell's
        // edges both ways.
        QImage fromPart(map.CellSize() + QSize(9, 4), QImage::Format_RGB32);
        map.Render(imaging::Part(imaging::kernels::View(source), rect), {-4, 2},
                   imaging::kernels::View(fromPart));
        QCOMPARE(fromPart, Rendered(map, copied, {-4, 2}, fromPart.size()));
    }
}

void PatternMapsTest::exactKindsRepeatWithExactlyTheirGroupsSymmetries_data() {
    QTest::addColumn<PatternKind>("kind");
    QTest::addColumn<QSize>("motif");
    for (const PatternKind kind : ExactKinds())
        for (const QSize& size : {QSize(5, 3), QSize(4, 7), QSize(6, 6)})
            QTest::addRow("%s %dx%d", Symbol(kind), size.width(), size.height()) << kind << size;
}

// On the torus of the cell, so a seam at the cell's edge would break them.
void PatternMapsTest::exactKindsRepeatWithExactlyTheirGroupsSymmetries() {
    QFETCH(PatternKind, kind);
    QFETCH(QSize, motif);
    const PatternMap map(kind, motif);
    const char* expected = ExpectedSymmetries(kind);
    for (int k = 0; k < kSymmetries; ++k) {
        const bool has = HasSymmetry(map, Symmetry(k));
        // The message is used only on failure, so "present" names a symmetry the group should not
        // have and "missing" one it should.
        QVERIFY2(has == (expected[k] == '1'), qPrintable(QStringLiteral("%1: %2 %3")
                                                             .arg(Symbol(kind), kSymmetryNames[k],
                                                                  has ? "present" : "missing")));
    }
}

void PatternMapsTest::exactKindsShowEveryPixelOfTheirRegion_data() {
    exactKindsFollowTheirWrittenOutForm_data();
}

void PatternMapsTest::exactKindsShowEveryPixelOfTheirRegion() {
    QFETCH(PatternKind, kind);
    QFETCH(QSize, motif);
    const PatternMap map(kind, motif);
    std::set<std::pair<int, int>> shown;
    for (int y = 0; y < map.CellSize().height(); ++y)
        for (int x = 0; x < map.CellSize().width(); ++x) {
            const QPoint p = map.SourceOf(x, y);
            shown.insert({p.x(), p.y()});
        }
    std::set<std::pair<int, int>> region;
    for (int y = 0; y < motif.height(); ++y)
        for (int x = 0; x < motif.width(); ++x)
            if (InRegion(kind, motif.width(), motif.height(), x, y)) region.insert({x, y});
    // Equality works both ways: no pixel outside the region is shown and none inside is left out.
    // A 7 x 5 motif of kind P4 must show exactly the 25 pixels of its 5 x 5 corner.
    QCOMPARE(shown, region);
}

void PatternMapsTest::hexagonalKindsRepeatWithTheirSymmetriesToThePixel_data() {
    QTest::addColumn<PatternKind>("kind");
    QTest::addColumn<QSize>("motif");
    for (const PatternKind kind :
         {PatternKind::P3, PatternKind::P3m1, PatternKind::P31m, PatternKind::P6, PatternKind::P6m})
        for (const QSize& size : {QSize(100, 100), QSize(61, 140), QSize(150, 47)})
            QTest::addRow("%s %dx%d", Symbol(kind), size.width(), size.height()) << kind << size;
}

// The moves about a lattice point (the cell's corner) in the cell's own
// stretched geometry: what the group has holds to a pixel of rounding
// nearly everywhere, also across the cell's edges; what it lacks does not.
void PatternMapsTest::hexagonalKindsRepeatWithTheirSymmetriesToThePixel() {
    QFETCH(PatternKind, kind);
    QFETCH(QSize, motif);
    const PatternMap map(kind, motif);
    const int W = map.CellSize().width(), H = map.CellSize().height();
    // With even sides the cell's middle, the second centre used below, falls on a pixel corner
    // just as the first one does.
    QVERIFY(W % 2 == 0 && H % 2 == 0);
    QVERIFY(std::abs(H - W * kSqrt3) <= 2.0);
    // Dividing by these turns the cell into 1 x sqrt 3, which undoes the small distortion from
    // rounding its sides to whole pixels.
    const double sx = W, sy = H / kSqrt3;
    const SampledCase expected = SymmetriesOf(kind);
    for (const IdealMove& move : expected.has) {
        for (const QPointF centre : {QPointF(0, 0), QPointF(W / 2.0, H / 2.0)}) {
            const double share = ShareKept(map, move, centre.x(), centre.y(), sx, sy, true);
            QVERIFY2(share > 0.93, qPrintable(QStringLiteral("%1 %2: %3 kept")
                                                  .arg(move.degrees)
                                                  .arg(move.mirror ? "mirror" : "turn")
                                                  .arg(share)));
        }
        // The limit is lower than for the whole cell, as the narrow band holds fewer pixels and
        // rounding weighs more.
        const double atEdge = ShareKept(map, move, 0, 0, sx, sy, true, true);
        QVERIFY2(atEdge > 0.85, qPrintable(QStringLiteral("at the edge: %1 kept").arg(atEdge)));
    }
    for (const IdealMove& move : expected.lacks) {
        const double share = ShareKept(map, move, 0, 0, sx, sy, true);
        QVERIFY2(share < 0.5, qPrintable(QStringLiteral("%1 %2: %3 kept")
                                             .arg(move.degrees)
                                             .arg(move.mirror ? "mirror" : "turn")
                                             .arg(share)));
    }
}

void PatternMapsTest::kaleidoscopeHasItsWedgesMirrors_data() {
    QTest::addColumn<int>("wedges");
    QTest::addColumn<QSize>("motif");
    for (const int wedges : {3, 4, 5, 6, 9, 16, 24})
        for (const QSize& size : {QSize(240, 240), QSize(180, 300), QSize(300, 150)})
            QTest::addRow("%d wedges, %dx%d", wedges, size.width(), size.height())
                << wedges << size;
}

// n-fold turns and n mirrors about the square's centre: the mandala.
void PatternMapsTest::kaleidoscopeHasItsWedgesMirrors() {
    QFETCH(int, wedges);
    QFETCH(QSize, motif);
    const PatternMap map(PatternKind::Kaleidoscope, motif, wedges);
    const int side = map.CellSize().width();
    QCOMPARE(map.CellSize().height(), side);
    // The square's corners reach the wedge's end: the largest square that
    // keeps every pixel on the motif.
    const int apexY = motif.height() / 2;
    // Half the square's diagonal must fit into the wedge's length: a motif 240 high has apexY =
    // 120, which allows a side of at most 169. The small addend absorbs floating-point error.
    QVERIFY(side / std::sqrt(2.0) <= apexY + 1e-9);
    const double c = side / 2.0, step = 360.0 / wedges;
    // Mirrors every 180 / n degrees from the vertical centre line on, so a
    // horizontal one with an even n.
    QList<IdealMove> has{{step, false}, {-90, true}, {-90 + step / 2, true}};
    if (wedges % 2 == 0) has.push_back({0, true});
    // Half a turn step and the line midway between two mirrors are the moves farthest from any
    // symmetry, for five wedges 36 degrees and -72.
    const QList<IdealMove> lacks{{step / 2, false}, {-90 + step / 4, true}};
    for (const IdealMove& move : has) {
        // The pattern is tested about the centre of a single copy, so images beyond the square do
        // not count, and there is no stretch to undo.
        const double share = ShareKept(map, move, c, c, 1, 1, false);
        QVERIFY2(share > 0.93,
                 qPrintable(QStringLiteral("%1: %2 kept").arg(move.degrees).arg(share)));
    }
    // Near the centre a thin wedge's moves stay within a pixel anyway.
    for (const IdealMove& move : lacks) {
        // With 24 wedges half a step is 7.5 degrees, which shifts a pixel 10 from the centre by
        // only 1.3 pixels.
        const double share = ShareKept(map, move, c, c, 1, 1, false, false, side / 4.0);
        QVERIFY2(share < 0.5,
                 qPrintable(QStringLiteral("%1: %2 kept").arg(move.degrees).arg(share)));
    }
}

void PatternMapsTest::sampledKindsShowTheirWholeFundamentalRegion_data() {
    QTest::addColumn<PatternKind>("kind");
    QTest::addColumn<QSize>("motif");
    QTest::addColumn<double>("order");  // fundamental regions per cell
    // The hexagonal cell holds two lattice points, so P3 with its three turns has 2 * 3 = 6
    // regions, and mirrors or half turns double that. For the kaleidoscope, n turns and n mirrors
    // make 2n regions, so 12 stands for six wedges; the map below is built without naming a wedge
    // count.
    const QList<std::pair<PatternKind, double>> kinds{
        {PatternKind::P3, 6},  {PatternKind::P3m1, 12}, {PatternKind::P31m, 12},
        {PatternKind::P6, 12}, {PatternKind::P6m, 24},  {PatternKind::Kaleidoscope, 12}};
    for (const auto& [kind, order] : kinds)
        for (const QSize& size : {QSize(120, 120), QSize(200, 71)})
            QTest::addRow("%s %dx%d", Symbol(kind), size.width(), size.height())
                << kind << size << order;
}

// The identity's copy of the fundamental region shows it pixel for pixel,
// so as many motif pixels appear as the region holds, all on the motif.
void PatternMapsTest::sampledKindsShowTheirWholeFundamentalRegion() {
    QFETCH(PatternKind, kind);
    QFETCH(QSize, motif);
    QFETCH(double, order);
    const PatternMap map(kind, motif);
    std::set<std::pair<int, int>> shown;
    for (int y = 0; y < map.CellSize().height(); ++y)
        for (int x = 0; x < map.CellSize().width(); ++x) {
            const QPoint p = map.SourceOf(x, y);
            QVERIFY(p.x() >= 0 && p.y() >= 0 && p.x() < motif.width() && p.y() < motif.height());
            shown.insert({p.x(), p.y()});
        }
    // The cell's area shared among its regions, in pixels: a 100 x 174 cell of order 24 would give
    // 725, of which at least 689 must appear. The slack allows for rounding along the region's
    // sides.
    const double region = double(map.CellSize().width()) * map.CellSize().height() / order;
    QVERIFY2(
        shown.size() >= 0.95 * region,
        qPrintable(QStringLiteral("%1 motif pixels shown of %2").arg(shown.size()).arg(region)));
}

void PatternMapsTest::rectangleTileIsTheTilePatternAndSquareP4mTheMirrorPattern_data() {
    QTest::addColumn<PatternKind>("kind");
    QTest::addColumn<QSize>("motif");
    for (const QSize& size :
         {QSize(1, 1), QSize(2, 3), QSize(9, 4), QSize(77, 130), QSize(300, 301)})
        QTest::addRow("pmm %dx%d", size.width(), size.height()) << PatternKind::Pmm << size;
    // Squares only, because P4m uses the shorter side and its cell would not be twice a motif with
    // unequal sides.
    for (const int side : {1, 2, 7, 64, 129, 300})
        QTest::addRow("p4m %dx%d", side, side) << PatternKind::P4m << QSize(side, side);
}

// Where they fit, the two existing commands' kernels are these kinds.
void PatternMapsTest::rectangleTileIsTheTilePatternAndSquareP4mTheMirrorPattern() {
    QFETCH(PatternKind, kind);
    QFETCH(QSize, motif);
    const QImage picture = RandomPicture(motif.width(), motif.height(), 7);
    const PatternMap map(kind, motif);
    // Fails early if the sizes differ, as the kernels draw into an image of exactly twice the
    // motif.
    QCOMPARE(map.CellSize(), motif * 2);
    QImage kernel(motif * 2, QImage::Format_RGB32);
    namespace k = imaging::kernels;
    if (kind == PatternKind::Pmm) k::TilePattern(k::View(picture), k::View(kernel));
    else k::MirrorPattern(k::View(picture), k::View(kernel));
    QCOMPARE(Rendered(map, picture, {0, 0}, map.CellSize()), kernel);
}

// The class with Q_OBJECT lives in this source file, so the code that moc makes for it has to be
// included after the class, or the program does not link.
QTEST_MAIN(PatternMapsTest)
#include "tst_PatternMaps.moc"
