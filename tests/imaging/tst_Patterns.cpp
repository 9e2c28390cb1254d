/*
 * Runs the mirror and tile pattern commands on a picture box and checks the doubled picture they
 * leave there. A data row names a Pattern, which Run passes to the command under test and
 * RunLiteral to the slow pixel-by-pixel one. SetWork fills a fixture's Picture2, the command
 * replaces the picture in place, and Work reads it back. Expected results come from small letter
 * pictures, from the slow command and from symmetries of the result; a refused command must leave
 * the box as it was.
 */
#include <QtTest>

#include "ImagingFixture.h"
#include "LiteralCommands.h"
#include "imaging/Patterns.h"
#include "imaging/PictureTooLarge.h"

namespace {

enum class Pattern { Mirror, Tile };

surface::Result Run(Pattern pattern, surface::PictureBox& box) {
    return pattern == Pattern::Mirror ? mdlBitmap::MakeMirrorPattern(box)
                                      : mdlBitmap::MakeTilePattern(box);
}

// Gives no result to check, unlike Run, so tests judge it by what it leaves in the box.
void RunLiteral(Pattern pattern, surface::PictureBox& box) {
    if (pattern == Pattern::Mirror) literal::MirrorPattern(box);
    else literal::TilePattern(box);
}

}  // namespace

// Lets QFETCH and addColumn carry the enum. The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Pattern)

class PatternsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for each row made by the slot of the same name ending in _data, so
    // the two names must change together.
    void smallPicturesGiveTheirPatterns_data();
    void smallPicturesGiveTheirPatterns();
    void matchesThePixelByPixelCommand_data();
    void matchesThePixelByPixelCommand();
    void mirrorSeesWhatWasDrawnSinceStoringAndTileDoesNot_data();
    void mirrorSeesWhatWasDrawnSinceStoringAndTileDoesNot();
    void squareMirrorPatternIsSymmetricFourWays();
    void tileRepeatsWithoutSeams_data();
    void tileRepeatsWithoutSeams();
    void tooLargeResultChangesNothing_data();
    void tooLargeResultChangesNothing();
    void largestSideStillDoubles();
};

void PatternsTest::smallPicturesGiveTheirPatterns_data() {
    QTest::addColumn<Pattern>("pattern");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // The half below the diagonal is copied over the half above: c at (0,1) replaces b at (1,0),
    // giving "ac", "cd". That is then mirrored to the right ("acca", "cddc") and downwards.
    QTest::newRow("mirror 2x2: b above the diagonal is lost")
        << Pattern::Mirror << QStringList{"ab", "cd"}
        << QStringList{"acca", "cddc", "cddc", "acca"};
    QTest::newRow("mirror 1x2: nothing to fold")
        << Pattern::Mirror << QStringList{"a", "c"} << QStringList{"aa", "cc", "cc", "aa"};
    // Only the 2x2 square on the left is folded, so d replaces b. The source for c at (2,0) would
    // be (0,2), a row this picture lacks, so c stays.
    QTest::newRow("mirror 3x2: pixels beyond the bottom edge keep their colours")
        << Pattern::Mirror << QStringList{"abc", "def"}
        << QStringList{"adccda", "deffed", "deffed", "adccda"};
    QTest::newRow("mirror 2x3: rows below the square are not folded")
        << Pattern::Mirror << QStringList{"ab", "cd", "ef"}
        << QStringList{"acca", "cddc", "effe", "effe", "cddc", "acca"};
    // Tile mirrors to the right and downwards too, but without the fold: "ab" becomes "abba", and
    // the single row is doubled.
    QTest::newRow("tile 2x1") << Pattern::Tile << QStringList{"ab"} << QStringList{"abba", "abba"};
    QTest::newRow("tile 1x2") << Pattern::Tile << QStringList{"a", "c"}
                              << QStringList{"aa", "cc", "cc", "aa"};
}

void PatternsTest::smallPicturesGiveTheirPatterns() {
    QFETCH(Pattern, pattern);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    ImagingFixture f;
    f.SetWork(FromRows(before));
    QVERIFY(Run(pattern, f.Picture2).IsDone());
    QCOMPARE(f.Work(), FromRows(after));
    QCOMPARE(f.Picture2.Width(), float(after.first().size()));
    QCOMPARE(f.Picture2.Height(), float(after.size()));
}

void PatternsTest::matchesThePixelByPixelCommand_data() {
    QTest::addColumn<Pattern>("pattern");
    QTest::addColumn<QSize>("size");
    // Single pixels, thin lines, and sides of 257 and 129, each one more than a multiple of 64, so
    // blockwise code has a one-pixel rest at the edges.
    const QList<QSize> shapes{{1, 1}, {1, 7},   {7, 1},     {2, 2},
                              {3, 2}, {64, 64}, {257, 129}, {129, 257}};
    for (const auto& [pattern, name] :
         {std::pair{Pattern::Mirror, "mirror"}, {Pattern::Tile, "tile"}})
        for (const QSize& s : shapes)
            QTest::addRow("%s %dx%d", name, s.width(), s.height()) << pattern << s;
}

void PatternsTest::matchesThePixelByPixelCommand() {
    QFETCH(Pattern, pattern);
    QFETCH(QSize, size);
    // The seed depends on the order of the sides: 257x129 gives 257129, 129x257 gives 129257.
    const QImage picture =
        RandomPicture(size.width(), size.height(), size.width() * 1000u + size.height());
    ImagingFixture fast, slow;
    fast.SetWork(picture);
    slow.SetWork(picture);
    QVERIFY(Run(pattern, fast.Picture2).IsDone());
    RunLiteral(pattern, slow.Picture2);
    QCOMPARE(fast.Picture2.Width(), slow.Picture2.Width());
    QCOMPARE(fast.Picture2.Height(), slow.Picture2.Height());
    QCOMPARE(fast.Work(), slow.Work());
    // QImage's == also compares formats, so both drawings are brought to one format first.
    QCOMPARE(AsRgb32(fast.Picture2.Image().image), AsRgb32(slow.Picture2.Image().image));
}

void PatternsTest::mirrorSeesWhatWasDrawnSinceStoringAndTileDoesNot_data() {
    QTest::addColumn<Pattern>("pattern");
    QTest::newRow("mirror") << Pattern::Mirror;
    QTest::newRow("tile") << Pattern::Tile;
}

void PatternsTest::mirrorSeesWhatWasDrawnSinceStoringAndTileDoesNot() {
    QFETCH(Pattern, pattern);
    const QImage picture = RandomPicture(9, 6, 7);
    ImagingFixture fast, slow;
    for (ImagingFixture* f : {&fast, &slow}) {
        f->SetWork(picture);
        // Column 1, row 4 lies inside the 6x6 square and below its diagonal, the half the fold
        // keeps. At (4,1) the fold would overwrite the point and the check below would tell
        // nothing.
        f->Picture2.PSet(1, 4, 0x123456);  // drawn, not stored
    }
    QVERIFY(Run(pattern, fast.Picture2).IsDone());
    RunLiteral(pattern, slow.Picture2);
    QCOMPARE(fast.Work(), slow.Work());
    const bool drawnPixelTookPart = fast.Picture2.Point(1, 4) == 0x123456;
    // Both patterns keep this pixel in the top left quarter, so its colour there shows whether the
    // command read the drawing or the stored picture.
    QCOMPARE(drawnPixelTookPart, pattern == Pattern::Mirror);
}

// Needs a square picture: only then does the fold cover all of it and make the result equal to its
// own transpose.
void PatternsTest::squareMirrorPatternIsSymmetricFourWays() {
    ImagingFixture f;
    f.SetWork(RandomPicture(33, 33, 3));
    QVERIFY(mdlBitmap::MakeMirrorPattern(f.Picture2).IsDone());
    const QImage r = f.Work();
    QCOMPARE(r.size(), QSize(66, 66));
    QCOMPARE(r, AsRgb32(r.transformed(QTransform(0, 1, 1, 0, 0, 0))));  // transpose
    QCOMPARE(r, r.mirrored(true, false));
    QCOMPARE(r, r.mirrored(false, true));
}

void PatternsTest::tileRepeatsWithoutSeams_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(40, 9);
    QTest::newRow("tall") << QSize(5, 31);
    QTest::newRow("square") << QSize(16, 16);
}

void PatternsTest::tileRepeatsWithoutSeams() {
    QFETCH(QSize, size);
    ImagingFixture f;
    const QImage picture = RandomPicture(size.width(), size.height(), 11);
    f.SetWork(picture);
    QVERIFY(mdlBitmap::MakeTilePattern(f.Picture2).IsDone());
    const QImage r = f.Work();
    QCOMPARE(r.size(), size * 2);
    // The top left quarter is the source unchanged, since tile does not fold.
    QCOMPARE(r.copy(0, 0, size.width(), size.height()), picture);
    // Opposite edges must be equal, so that copies laid side by side or one above the other meet
    // in matching pixels.
    QCOMPARE(r.copy(0, 0, 1, r.height()), r.copy(r.width() - 1, 0, 1, r.height()));
    QCOMPARE(r.copy(0, 0, r.width(), 1), r.copy(0, r.height() - 1, r.width(), 1));
    // Mirror symmetry covers the seams inside the result: the two middle columns are equal, as are
    // the two middle rows.
    QCOMPARE(r, r.mirrored(true, false));
    QCOMPARE(r, r.mirrored(false, true));
}

void PatternsTest::tooLargeResultChangesNothing_data() {
    QTest::addColumn<Pattern>("pattern");
    QTest::addColumn<QSize>("size");
    // Doubling gives a side of 32768. One pixel less, 16383, is accepted in
    // largestSideStillDoubles.
    QTest::newRow("mirror: too wide") << Pattern::Mirror << QSize(16384, 1);
    QTest::newRow("tile: too tall") << Pattern::Tile << QSize(2, 16384);
    // The result would be 16386x16384. Both sides are far below 32768, so it is the count of
    // 268,468,224 pixels that gets this one refused.
    QTest::newRow("tile: too many pixels") << Pattern::Tile << QSize(8193, 8192);
}

void PatternsTest::tooLargeResultChangesNothing() {
    QFETCH(Pattern, pattern);
    QFETCH(QSize, size);
    ImagingFixture f;
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    f.SetWork(picture);
    f.Picture2.PSet(0, 0, 0xabcdef);  // drawn, not stored: must survive too
    // This copy shares its pixels with the box and keeps them alive, so their address cannot be
    // given to another picture while the command runs.
    const QImage stored = f.Picture2.Picture().image;
    const surface::Result refused = Run(pattern, f.Picture2);
    QVERIFY(refused.IsRefused());
    QCOMPARE(refused.Reason(), surface::Refusal::TooLarge);
    QCOMPARE(refused.Message(), QString::fromUtf16(mdlBitmap::kPictureTooLarge));
    QCOMPARE(f.Picture2.Width(), float(size.width()));
    QCOMPARE(f.Picture2.Height(), float(size.height()));
    // Compares addresses, not pixels: the box must still hold the very same buffer, not an equal
    // copy.
    QCOMPARE(f.Picture2.Picture().image.constBits(), stored.constBits());
    QCOMPARE(f.Picture2.Point(0, 0), 0xabcdefL);
    // Box colours have red in the lowest byte, the reverse of qRgb: 10, 200, 30 becomes 0x1EC80A.
    // This pixel was never drawn on and must show the fill colour; each size above is at least two
    // wide, so it exists.
    QCOMPARE(f.Picture2.Point(1, 0), 10L | (200L << 8) | (30L << 16));
}

void PatternsTest::largestSideStillDoubles() {
    ImagingFixture f;
    f.SetWork(RandomPicture(16383, 1, 5));
    QVERIFY(mdlBitmap::MakeTilePattern(f.Picture2).IsDone());
    QCOMPARE(f.Picture2.Width(), 32766.0f);
    QCOMPARE(f.Picture2.Height(), 2.0f);
}

// The generated moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_MAIN(PatternsTest)
#include "tst_Patterns.moc"
