/*
 * Runs six geometry commands (three clockwise turns, two flips and the swap of x and y) and checks
 * where the pixels land. An index from 0 to 5 stands for the command in the data rows, and
 * kCommands, kKinds, kNames, Destination and literal::Rebuild must agree on its order. A command
 * takes the work box and a scratch box and leaves its result in the work box. Expected results
 * come from letter pictures, the slow pixel-by-pixel command, a formula for each pixel's
 * destination, and repetition until the original returns.
 */
#include <QtTest>

#include <array>

#include "ImagingFixture.h"
#include "LiteralCommands.h"
#include "imaging/Turns.h"

namespace {

using Command = surface::Result (*)(surface::PictureBox&, surface::PictureBox&);
// In menu order.
constexpr std::array<Command, 6> kCommands{mdlBitmap::Turn90,        mdlBitmap::Turn180,
                                           mdlBitmap::Turn270,       mdlBitmap::FlipLeftRight,
                                           mdlBitmap::FlipTopBottom, mdlBitmap::SwapXY};
// Must stay parallel to kCommands: threeByTwoPicture runs both entries of an index against one
// expected picture, so a swapped pair fails there.
constexpr std::array<mdlBitmap::TurnKind, 6> kKinds{
    mdlBitmap::TurnKind::Clockwise90,   mdlBitmap::TurnKind::Clockwise180,
    mdlBitmap::TurnKind::Clockwise270,  mdlBitmap::TurnKind::FlipLeftRight,
    mdlBitmap::TurnKind::FlipTopBottom, mdlBitmap::TurnKind::SwapXY};
constexpr std::array<const char*, 6> kNames{"turn 90",         "turn 180",        "turn 270",
                                            "flip left-right", "flip top-bottom", "swap x-y"};

// Where source pixel (x, y) of a w x h picture lands.
QPoint Destination(int index, int x, int y, int w, int h) {
    // For "abc", "def" (w 3, h 2), c is at (2,0). Turn 90 sends it to (2-1-0, 2) = (1,2), the end
    // of the last row "fc"; turn 270 sends it to (0, 3-1-2) = (0,0), the start of "cf". In cases 0
    // and 2 and in the default, which serves index 5, the result is h wide and w high.
    switch (index) {
        case 0:
            return {h - 1 - y, x};
        case 1:
            return {w - 1 - x, h - 1 - y};
        case 2:
            return {y, w - 1 - x};
        case 3:
            return {w - 1 - x, y};
        case 4:
            return {x, h - 1 - y};
        default:
            return {y, x};
    }
}

}  // namespace

// Holds no fields: the tests build their own fixtures and pass nothing on to one another.
class TurnsTest : public QObject {
    Q_OBJECT

private slots:
    void threeByTwoPicture_data();
    void threeByTwoPicture();
    void matchesThePixelByPixelCommand_data();
    void matchesThePixelByPixelCommand();
    void largePicturesMovePixelsWhereTheyBelong_data();
    void largePicturesMovePixelsWhereTheyBelong();
    void repeatingGivesBackTheOriginal_data();
    void repeatingGivesBackTheOriginal();
    void emptyWorkPictureBehavesAsThePixelByPixelCommand_data();
    void emptyWorkPictureBehavesAsThePixelByPixelCommand();
};

void TurnsTest::threeByTwoPicture_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("after");
    // The left column read upwards, d then a, becomes the top row.
    QTest::newRow("turn 90") << 0 << QStringList{"da", "eb", "fc"};
    QTest::newRow("turn 180") << 1 << QStringList{"fed", "cba"};
    // The right column read downwards, c then f, becomes the top row.
    QTest::newRow("turn 270") << 2 << QStringList{"cf", "be", "ad"};
    QTest::newRow("flip left-right") << 3 << QStringList{"cba", "fed"};
    QTest::newRow("flip top-bottom") << 4 << QStringList{"def", "abc"};
    // Columns become rows without any reversal, which sets the swap apart from both quarter turns.
    QTest::newRow("swap x-y") << 5 << QStringList{"ad", "be", "cf"};
}

void TurnsTest::threeByTwoPicture() {
    QFETCH(int, index);
    QFETCH(QStringList, after);
    ImagingFixture f;
    f.SetWork(FromRows({"abc", "def"}));
    QVERIFY(kCommands[index](f.Picture2, f.pctTmp).IsDone());
    QCOMPARE(f.Work(), FromRows(after));
    QCOMPARE(f.Picture2.Width(), float(after.first().size()));
    QCOMPARE(f.Picture2.Height(), float(after.size()));

    // The same command by its kind.
    ImagingFixture byKind;
    // A second fixture is needed because the first already holds the turned picture.
    byKind.SetWork(FromRows({"abc", "def"}));
    QVERIFY(mdlBitmap::Turn(kKinds[index], byKind.Picture2, byKind.pctTmp).IsDone());
    QCOMPARE(byKind.Work(), FromRows(after));
}

void TurnsTest::matchesThePixelByPixelCommand_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    // Shapes such as 1x7 and 7x1, or 257x129 and 129x257, come in pairs, so quarter turns and the
    // swap are tried from wide to tall and back.
    const QList<QSize> shapes{{1, 1}, {1, 7},   {7, 1},     {2, 2},
                              {3, 2}, {64, 64}, {257, 129}, {129, 257}};
    for (int index = 0; index < 6; ++index)
        for (const QSize& s : shapes)
            QTest::addRow("%s %dx%d", kNames[index], s.width(), s.height()) << index << s;
}

void TurnsTest::matchesThePixelByPixelCommand() {
    QFETCH(int, index);
    QFETCH(QSize, size);
    const QImage picture =
        RandomPicture(size.width(), size.height(), 77u * size.width() + size.height());
    ImagingFixture fast, slow;
    fast.SetWork(picture);
    slow.SetWork(picture);
    QVERIFY(kCommands[index](fast.Picture2, fast.pctTmp).IsDone());
    // Rebuild gets the same index, so its own numbering of the commands has to follow kCommands.
    literal::Rebuild(index, slow.Picture2, slow.pctTmp);
    QCOMPARE(fast.Picture2.Width(), slow.Picture2.Width());
    QCOMPARE(fast.Picture2.Height(), slow.Picture2.Height());
    QCOMPARE(fast.Work(), slow.Work());
    // The scratch box keeps the result's size; its drawing is let go once the
    // work box holds the result (tst_ThreadedCommands checks the memory).
    QCOMPARE(fast.pctTmp.Width(), slow.pctTmp.Width());
    QCOMPARE(fast.pctTmp.Height(), slow.pctTmp.Height());
    // Asked of the fast side alone; with the slow command only the scratch box's size is compared.
    QVERIFY(fast.pctTmp.Picture().IsEmpty());
}

// Pictures big enough to be written around the caches, with rows that do and
// do not start on a cache line.
void TurnsTest::largePicturesMovePixelsWhereTheyBelong_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    for (int index = 0; index < 6; ++index) {
        // A row of 1536 four-byte pixels takes 6144 bytes, exactly 96 lines of 64 bytes, so rows
        // without gaps all start at the same place in a line. A row of 1601 takes 6404 bytes, 4
        // more than 100 lines, so each start shifts.
        QTest::addRow("%s 1536x1536", kNames[index]) << index << QSize(1536, 1536);
        QTest::addRow("%s 1601x1443", kNames[index]) << index << QSize(1601, 1443);
    }
}

void TurnsTest::largePicturesMovePixelsWhereTheyBelong() {
    QFETCH(int, index);
    QFETCH(QSize, size);
    const QImage picture = RandomPicture(size.width(), size.height(), 99);
    ImagingFixture f;
    f.SetWork(picture);
    // Twice, so the second result reuses memory let go by the first.
    QVERIFY(kCommands[index](f.Picture2, f.pctTmp).IsDone());
    // The work box holds the turned picture by now, so the original has to be put back. Only the
    // second result is checked below.
    f.SetWork(picture);
    QVERIFY(kCommands[index](f.Picture2, f.pctTmp).IsDone());
    const QImage result = f.Work();
    const int w = size.width(), h = size.height();
    for (int y = 0; y < h; ++y) {
        // Reading the row as QRgb relies on RandomPicture giving 32-bit pixels.
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QPoint to = Destination(index, x, y, w, h);
            // Every source pixel is looked up at its own destination. The first mismatch ends the
            // test, as QFAIL returns from the function.
            if (result.pixel(to) != row[x])
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) misplaced").arg(x).arg(y)));
        }
    }
}

void TurnsTest::repeatingGivesBackTheOriginal_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("times");
    QTest::addColumn<QSize>("size");
    // Quarter turns need four runs to complete a circle; the half turn, the flips and the swap
    // each undo themselves in two.
    const std::array<int, 6> times{4, 2, 4, 2, 2, 2};
    for (int index = 0; index < 6; ++index)
        for (const QSize& s : {QSize(257, 129), QSize(13, 2)})
            QTest::addRow("%s x%d, %dx%d", kNames[index], times[index], s.width(), s.height())
                << index << times[index] << s;
}

void TurnsTest::repeatingGivesBackTheOriginal() {
    QFETCH(int, index);
    QFETCH(int, times);
    QFETCH(QSize, size);
    const QImage picture = RandomPicture(size.width(), size.height(), 5);
    ImagingFixture f;
    f.SetWork(picture);
    for (int n = 0; n < times; ++n) {
        QVERIFY(kCommands[index](f.Picture2, f.pctTmp).IsDone());
        // Every run before the last must leave a different picture, otherwise a command that does
        // nothing would pass. After two of four quarter turns the size is the original one again,
        // so there the pixels alone make the difference.
        if (n + 1 < times) QVERIFY(f.Work() != picture);
    }
    QCOMPARE(f.Work(), picture);
    // Quarter turns and the swap exchange width and height at each run, an even number of times
    // here, so the box must be back at its first size.
    QCOMPARE(f.Picture2.Width(), float(size.width()));
    QCOMPARE(f.Picture2.Height(), float(size.height()));
}

void TurnsTest::emptyWorkPictureBehavesAsThePixelByPixelCommand_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("box");
    for (int index = 0; index < 6; ++index) {
        // A box can have a size without holding a picture; 0x0 adds the case where there is no
        // area at all.
        QTest::addRow("%s, box 5x3", kNames[index]) << index << QSize(5, 3);
        QTest::addRow("%s, box 0x0", kNames[index]) << index << QSize(0, 0);
    }
}

void TurnsTest::emptyWorkPictureBehavesAsThePixelByPixelCommand() {
    QFETCH(int, index);
    QFETCH(QSize, box);
    ImagingFixture fast, slow;
    for (ImagingFixture* f : {&fast, &slow}) {
        // No SetWork here: the sizes are set by hand, since there is no picture to give them.
        f->Picture2.SetWidth(box.width());
        f->Picture2.SetHeight(box.height());
    }
    // An empty work box still counts as done, neither refused nor reported as nothing to do.
    QVERIFY(kCommands[index](fast.Picture2, fast.pctTmp).IsDone());
    literal::Rebuild(index, slow.Picture2, slow.pctTmp);
    // What an empty box turns into is not written down here. The slow command sets the rule, both
    // for whether a picture exists afterwards and for the box's size.
    QCOMPARE(fast.Picture2.Picture().IsEmpty(), slow.Picture2.Picture().IsEmpty());
    QCOMPARE(fast.Work(), slow.Work());
    QCOMPARE(fast.Picture2.Width(), slow.Picture2.Width());
    QCOMPARE(fast.Picture2.Height(), slow.Picture2.Height());
}

// Supplies main, with the application object that the fixtures' widgets need before they can be
// created.
QTEST_MAIN(TurnsTest)
#include "tst_Turns.moc"
