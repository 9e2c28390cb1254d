#include <QtTest>

#include <functional>
#include <map>

#include "PatternFixture.h"
#include "imaging/PixelKernels.h"

using namespace patterns;

namespace {

QList<QSize> MotifSizes() {
    return {{1, 1}, {2, 3}, {3, 2}, {7, 5}, {8, 6}, {1, 9}, {9, 1}, {40, 3}, {13, 13}, {30, 17}};
}

int Fold(int t, int n) { return t < n ? t : 2 * n - 1 - t; }

// The square-lattice kinds written out directly, pixel (x, y) of the cell of
// a w x h motif (a = min(w, h) for the square kinds).
QPoint LiteralExact(PatternKind kind, int w, int h, int x, int y) {
    const int a = std::min(w, h);
    // Quarter turns about the centre of a 2a x 2a cell until the pixel lies
    // in the top-left square.
    auto intoTopLeft = [a](int& px, int& py) {
        while (px >= a || py >= a) {
            const int nx = py, ny = 2 * a - 1 - px;
            px = nx;
            py = ny;
        }
    };
    switch (kind) {
        case PatternKind::P1:
            return {x, y};
        case PatternKind::P2:
            return x < w ? QPoint(x, y) : QPoint(2 * w - 1 - x, h - 1 - y);
        case PatternKind::Pm:
            return x < w ? QPoint(x, y) : QPoint(2 * w - 1 - x, y);
        case PatternKind::Pg:
            return x < w ? QPoint(x, y) : QPoint(x - w, h - 1 - y);
        case PatternKind::Cm: {
            const bool mirrored = (x / w + y / h) % 2 == 1;
            return mirrored ? QPoint(w - 1 - x % w, y % h) : QPoint(x % w, y % h);
        }
        case PatternKind::Pmm:
            return {Fold(x, w), Fold(y, h)};
        case PatternKind::Pmg:
            if (y < h) return {Fold(x, w), y};
            return {Fold((x + w) % (2 * w), w), h - 1 - (y - h)};
        case PatternKind::Pgg: {
            const int i = x % w, j = y % h;
            const bool right = x >= w, down = y >= h;
            return {down ? w - 1 - i : i, right ? h - 1 - j : j};
        }
        case PatternKind::Cmm: {
            // The tile of R = M beside M turned by 180 degrees.
            const int rx = Fold(x, 2 * w), ry = Fold(y, h);
            return rx < w ? QPoint(rx, ry) : QPoint(2 * w - 1 - rx, h - 1 - ry);
        }
        case PatternKind::P4: {
            int px = x, py = y;
            intoTopLeft(px, py);
            return {px, py};
        }
        case PatternKind::P4m: {
            const int fx = Fold(x, a), fy = Fold(y, a);
            return fx > fy ? QPoint(fy, fx) : QPoint(fx, fy);
        }
        default: {  // p4g
            int px = x, py = y;
            intoTopLeft(px, py);
            if (px + py > a - 1) return {a - 1 - py, a - 1 - px};
            return {px, py};
        }
    }
}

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

QList<PatternKind> ExactKinds() {
    QList<PatternKind> kinds;
    for (const auto& info : imaging::PatternKinds())
        if (info.exact) kinds.push_back(info.kind);
    return kinds;
}

}  // namespace

class PatternMapsTest : public QObject {
    Q_OBJECT

private slots:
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
};

void PatternMapsTest::everyKindHasItsRowAndMenuCaption() {
    const auto kinds = imaging::PatternKinds();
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
    const QList<QRect> windows{
        {QPoint(0, 0), cell},
        {cell.width() / 3, cell.height() / 2, std::max(1, cell.width() / 2), 3},
        {-7, cell.height() - 3, 2 * cell.width() + 5, 2 * cell.height() + 1},
        {-3 * cell.width() - 1, -2 * cell.height() + 1, 300, 7},
    };
    for (const QRect& window : windows)
        for (const int threads : ThreadCounts()) {
            sys::SetWorkerThreads(threads);
            QCOMPARE(Rendered(map, picture, window.topLeft(), window.size()),
                     LiteralWindow(map, picture, window.topLeft(), window.size()));
        }
}

// Results large enough to be cut into pieces for several threads.
void PatternMapsTest::largeResultsAreTheSameForAnyThreadCount_data() {
    QTest::addColumn<PatternKind>("kind");
    QTest::addColumn<QSize>("motif");
    QTest::addColumn<int>("threads");
    for (const PatternKind kind : AllKinds())
        for (const QSize& size : {QSize(517, 389), QSize(389, 601)})
            for (const int threads : ThreadCounts())
                QTest::addRow("%s %dx%d, %d threads", Symbol(kind), size.width(), size.height(),
                              threads)
                    << kind << size << threads;
}

void PatternMapsTest::largeResultsAreTheSameForAnyThreadCount() {
    QFETCH(PatternKind, kind);
    QFETCH(QSize, motif);
    QFETCH(int, threads);
    const QImage picture = RandomPicture(motif.width(), motif.height(), 99);
    const PatternMap map(kind, motif);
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
                bool inside = y >= region.firstRow && y < region.endRow;
                for (const auto& side : region.sides) {
                    const std::int64_t value = side.a * (2 * x + 1) + side.b * (2 * y + 1) + side.c;
                    inside = inside && (side.strict ? value > 0 : value >= 0);
                }
                holding += inside;
            }
            if (holding != 1)
                QFAIL(qPrintable(
                    QStringLiteral("(%1, %2) lies in %3 regions").arg(x).arg(y).arg(holding)));
        }
}

// The live view renders straight from the source picture's rectangle.
void PatternMapsTest::aMotifThatIsAPartOfAPictureGivesTheSamePattern() {
    const QImage source = RandomPicture(120, 90, 3);
    const QRect rect(17, 11, 41, 29);
    const QImage copied = source.copy(rect);
    for (const PatternKind kind : AllKinds()) {
        const PatternMap map(kind, rect.size());
        QImage fromPart(map.CellSize() + QSize(9, 4), QImage::Format_RGB32);
        map.Render(imaging::Part(imaging::kernels::View(source), rect), {-4, 2},
                   imaging::kernels::View(fromPart));
        QCOMPARE(fromPart, Rendered(map, copied, {-4, 2}, fromPart.size()));
    }
}

QTEST_MAIN(PatternMapsTest)
#include "tst_PatternMaps.moc"
