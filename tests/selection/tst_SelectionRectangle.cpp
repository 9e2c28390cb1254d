/*
 * Presses, moves and releases a mouse on a SelectionFixture and checks how a rectangle is selected
 * on the source picture. Each test looks at some of three results: the outline in Shape1, the
 * anchor in StartX and StartY, which is -1 while no drag is under way, and the copied region in
 * Picture2. A left press sets the anchor, moves with only the left button held stretch the outline
 * from it, and a release copies the outlined region. The two tests that show the form send events
 * through its window; the others call the fixture's methods directly.
 */
#include <QtTest>

#include "SelectionFixture.h"

namespace {

// Single bits, so that a move can report several held buttons at once: left and right together are
// 1 | 2 = 3.
constexpr int kLeft = 1, kRight = 2, kMiddle = 4;

struct Rect {
    float left, top, width, height;
};

Rect ShapeOf(const surface::SelectionShape& shape) {
    return {shape.Left(), shape.Top(), shape.Width(), shape.Height()};
}

// Exact comparison is enough here, as the tests use whole numbers small enough for a float to hold
// without rounding.
bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

}  // namespace

namespace QTest {
// QCOMPARE uses this specialisation to print both rectangles when they differ. It has to stand
// before the first comparison of two Rects.
template <>
char* toString(const Rect& r) {
    // The byte array is a temporary that dies with this statement, so the text is duplicated; the
    // test library frees the copy with delete[].
    return qstrdup(QStringLiteral("(%1, %2, %3 x %4)")
                       .arg(r.left)
                       .arg(r.top)
                       .arg(r.width)
                       .arg(r.height)
                       .toUtf8()
                       .constData());
}
}  // namespace QTest

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once for each row.
class SelectionRectangle : public QObject {
    Q_OBJECT

private slots:
    void dragSpansFromTheAnchorToThePointer_data();
    void dragSpansFromTheAnchorToThePointer();
    void clickWithoutMovementEmptiesTheWorkPicture();
    void onlyTheLeftButtonStartsADrag_data();
    void onlyTheLeftButtonStartsADrag();
    void releaseBeforeAnySelectionCopiesTheFirstRectangle();
    void otherButtonReleaseRecopiesAndKeepsTheDrag_data();
    void otherButtonReleaseRecopiesAndKeepsTheDrag();
    void moveWithOtherButtonsHeldChangesNothing_data();
    void moveWithOtherButtonsHeldChangesNothing();
    void leftHeldMoveWithoutAPressChangesNothing();
    void selectAllCopiesTheWholePicture();
    void selectAllOutlineShowsEverySideOnThePicture();
    void modeChangeAppliesFromTheNextMove();
    void dragKeepsReachingThePictureOutsideIt();
    void doubleClickArrivesAsPressReleaseDoubleClickRelease();
};

void SelectionRectangle::dragSpansFromTheAnchorToThePointer_data() {
    QTest::addColumn<bool>("square");
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<QRectF>("expected");
    // The source picture is 160 x 140.
    const QPointF a(50, 60);
    QTest::newRow("free, right and down")
        << false << a << QPointF(90, 70) << QRectF(50, 60, 40, 10);
    QTest::newRow("free, left and down")
        << false << a << QPointF(20, 100) << QRectF(20, 60, 30, 40);
    QTest::newRow("free, right and up") << false << a << QPointF(70, 30) << QRectF(50, 30, 20, 30);
    QTest::newRow("free, left and up") << false << a << QPointF(10, 20) << QRectF(10, 20, 40, 40);
    // The pointer counts only as far as the picture's edge: x 500 acts as 160, which leaves a
    // width of 160 - 50 = 110.
    QTest::newRow("free, past the right edge")
        << false << a << QPointF(500, 70) << QRectF(50, 60, 110, 10);
    QTest::newRow("free, past the left edge")
        << false << a << QPointF(-30, 70) << QRectF(0, 60, 50, 10);
    QTest::newRow("free, past the top edge")
        << false << a << QPointF(70, -30) << QRectF(50, 0, 20, 60);
    QTest::newRow("free, past the bottom edge")
        << false << a << QPointF(70, 400) << QRectF(50, 60, 20, 80);
    QTest::newRow("free, the full size")
        << false << QPointF(0, 0) << QPointF(999, 999) << QRectF(0, 0, 160, 140);
    QTest::newRow("free, the full size backwards")
        << false << QPointF(160, 140) << QPointF(-9, -9) << QRectF(0, 0, 160, 140);
    // In square mode the shorter of the two distances gives the side: 40 across and 10 down make
    // 10 x 10.
    QTest::newRow("square, 40 right and 10 down")
        << true << a << QPointF(90, 70) << QRectF(50, 60, 10, 10);
    // The anchor stays a corner of the square when dragging backwards. The side is 10, so the left
    // edge is 50 - 10 = 40 and not the pointer's 10.
    QTest::newRow("square, 40 left and 10 up")
        << true << a << QPointF(10, 50) << QRectF(40, 50, 10, 10);
    QTest::newRow("square, right and far down")
        << true << a << QPointF(60, 100) << QRectF(50, 60, 10, 10);
    QTest::newRow("square, left and down")
        << true << a << QPointF(20, 80) << QRectF(30, 60, 20, 20);
    QTest::newRow("square, right and up") << true << a << QPointF(80, 20) << QRectF(50, 30, 30, 30);
    QTest::newRow("square, diagonal") << true << a << QPointF(80, 90) << QRectF(50, 60, 30, 30);
    // The picture's edges limit the square too. From (50, 60) there are 110 pixels to the right
    // edge and 80 to the bottom one, so the side is 80.
    QTest::newRow("square, past the right and bottom edges")
        << true << a << QPointF(900, 400) << QRectF(50, 60, 80, 80);
    // Only 50 pixels remain to the left and 60 above, so the side is 50 and the top edge lies at
    // 60 - 50 = 10.
    QTest::newRow("square, past the left and top edges")
        << true << a << QPointF(-100, -100) << QRectF(0, 10, 50, 50);
    QTest::newRow("square, the full height")
        << true << QPointF(0, 0) << QPointF(999, 999) << QRectF(0, 0, 140, 140);
}

void SelectionRectangle::dragSpansFromTheAnchorToThePointer() {
    QFETCH(bool, square);
    QFETCH(QPointF, anchor);
    QFETCH(QPointF, pointer);
    QFETCH(QRectF, expected);
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(160, 140));
    f.square = square;

    f.MouseDown(kLeft, 0, float(anchor.x()), float(anchor.y()));
    QVERIFY(f.Shape1.Visible());
    // The press alone already shows the outline, as an empty rectangle at the anchor.
    QCOMPARE(ShapeOf(f.Shape1), (Rect{float(anchor.x()), float(anchor.y()), 0, 0}));
    // A detour first: each move places the rectangle afresh from the anchor.
    f.MouseMove(kLeft, 0, 123, 7);
    f.MouseMove(kLeft, 0, float(pointer.x()), float(pointer.y()));

    const Rect want{float(expected.x()), float(expected.y()), float(expected.width()),
                    float(expected.height())};
    QCOMPARE(ShapeOf(f.Shape1), want);
    // The anchor keeps the pressed point even when the outline's left or top edge has moved away
    // from it, as in the rows that drag left or up.
    QCOMPARE(f.StartX, float(anchor.x()));
    QCOMPARE(f.StartY, float(anchor.y()));

    f.MouseUp(kLeft, 0, float(pointer.x()), float(pointer.y()));
    // The release ends the drag by setting the anchor back to -1, but leaves the outline visible
    // and in place.
    QCOMPARE(f.StartX, -1.f);
    QCOMPARE(f.StartY, -1.f);
    QCOMPARE(ShapeOf(f.Shape1), want);
    QVERIFY(f.Shape1.Visible());
    // The expected values are whole numbers, so toRect() rounds nothing away.
    QCOMPARE(f.Work(), f.SourceRegion(expected.toRect().x(), expected.toRect().y(),
                                      expected.toRect().width(), expected.toRect().height()));
}

void SelectionRectangle::clickWithoutMovementEmptiesTheWorkPicture() {
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(160, 140));
    // Fills the work picture first, so that finding it empty later proves that the click emptied
    // it.
    f.SelectAll();
    QVERIFY(!f.Picture2.Picture().IsEmpty());

    f.MouseDown(kLeft, 0, 30, 40);
    f.MouseUp(kLeft, 0, 30, 40);

    QVERIFY(f.Shape1.Visible());
    QCOMPARE(ShapeOf(f.Shape1), (Rect{30, 40, 0, 0}));
    QVERIFY(f.Picture2.Picture().IsEmpty());
    QCOMPARE(f.Picture2.Width(), 0.f);
    QCOMPARE(f.Picture2.Height(), 0.f);
    QCOMPARE(f.StartX, -1.f);
}

void SelectionRectangle::onlyTheLeftButtonStartsADrag_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("right") << kRight;
    QTest::newRow("middle") << kMiddle;
}

void SelectionRectangle::onlyTheLeftButtonStartsADrag() {
    QFETCH(int, button);
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(160, 140));

    f.MouseDown(button, 0, 30, 40);
    // This move reports the left button although another one was pressed. Without an anchor it
    // must not stretch anything.
    f.MouseMove(kLeft, 0, 90, 90);

    QVERIFY(!f.Shape1.Visible());
    // The rectangle the hidden outline has before any selection; it must be left exactly as it
    // was.
    QCOMPARE(ShapeOf(f.Shape1), (Rect{0, 64, 73, 63}));
    QCOMPARE(f.StartX, -1.f);
    QCOMPARE(f.StartY, -1.f);
    QVERIFY(f.Picture2.Picture().IsEmpty());
}

void SelectionRectangle::releaseBeforeAnySelectionCopiesTheFirstRectangle() {
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(160, 140));

    // The release copies whatever rectangle the outline has, even while it is hidden and whichever
    // button is released.
    f.MouseUp(kRight, 0, 5, 5);

    QCOMPARE(f.Picture2.Width(), 73.f);
    QCOMPARE(f.Picture2.Height(), 63.f);
    QCOMPARE(f.Work(), f.SourceRegion(0, 64, 73, 63));
    QVERIFY(!f.Shape1.Visible());
    QCOMPARE(f.StartX, -1.f);
}

void SelectionRectangle::otherButtonReleaseRecopiesAndKeepsTheDrag_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("right") << kRight;
    QTest::newRow("middle") << kMiddle;
}

void SelectionRectangle::otherButtonReleaseRecopiesAndKeepsTheDrag() {
    QFETCH(int, button);
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(160, 140));
    // The last move below needs free mode to tell: it gives 60 x 20, where square mode would give
    // 20 x 20.
    f.square = false;
    f.MouseDown(kLeft, 0, 20, 30);
    f.MouseMove(kLeft, 0, 60, 70);
    // As if an image command had replaced the work picture meanwhile.
    f.SetWork(SelectionFixture::Filled(7, 9, qRgb(255, 0, 0)));

    f.MouseDown(button, 0, 60, 70);
    f.MouseUp(button, 0, 60, 70);

    // The 7 x 9 red picture is gone, so the release of the other button did copy the region again.
    QCOMPARE(f.Work(), f.SourceRegion(20, 30, 40, 40));
    // The anchor survives that release, which is why the left drag can go on with the next move.
    QCOMPARE(f.StartX, 20.f);
    QCOMPARE(f.StartY, 30.f);
    f.MouseMove(kLeft, 0, 80, 50);
    QCOMPARE(ShapeOf(f.Shape1), (Rect{20, 30, 60, 20}));
    f.MouseUp(kLeft, 0, 80, 50);
    QCOMPARE(f.Work(), f.SourceRegion(20, 30, 60, 20));
    QCOMPARE(f.StartX, -1.f);
}

void SelectionRectangle::moveWithOtherButtonsHeldChangesNothing_data() {
    QTest::addColumn<int>("buttons");
    QTest::newRow("none") << 0;
    QTest::newRow("right") << kRight;
    QTest::newRow("middle") << kMiddle;
    // A combined value such as 1 | 2 = 3 is not the left button alone, so these rows must be
    // ignored as well.
    QTest::newRow("left and right") << (kLeft | kRight);
    QTest::newRow("left and middle") << (kLeft | kMiddle);
}

void SelectionRectangle::moveWithOtherButtonsHeldChangesNothing() {
    QFETCH(int, buttons);
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(160, 140));
    f.MouseDown(kLeft, 0, 20, 30);
    f.MouseMove(kLeft, 0, 60, 70);

    // If this move counted, the outline would grow to 80 x 80, from (20, 30) to (100, 110).
    f.MouseMove(buttons, 0, 100, 110);

    QCOMPARE(ShapeOf(f.Shape1), (Rect{20, 30, 40, 40}));
}

void SelectionRectangle::leftHeldMoveWithoutAPressChangesNothing() {
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(160, 140));
    f.MouseMove(kLeft, 0, 100, 110);
    QVERIFY(!f.Shape1.Visible());
    QCOMPARE(ShapeOf(f.Shape1), (Rect{0, 64, 73, 63}));

    // After a finished drag, too.
    f.MouseDown(kLeft, 0, 20, 30);
    f.MouseMove(kLeft, 0, 60, 70);
    f.MouseUp(kLeft, 0, 60, 70);
    // The release has cleared the anchor, so this move finds no drag to continue.
    f.MouseMove(kLeft, 0, 100, 110);
    QCOMPARE(ShapeOf(f.Shape1), (Rect{20, 30, 40, 40}));
}

void SelectionRectangle::selectAllCopiesTheWholePicture() {
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(160, 140));
    // Wider and lower than the source, so both the width and the height have to be replaced.
    f.SetWork(SelectionFixture::Filled(300, 10, qRgb(255, 0, 0)));
    // Leaves a drag under way, to show below that selecting everything does not touch its anchor.
    f.MouseDown(kLeft, 0, 20, 30);

    f.SelectAll();

    QVERIFY(f.Shape1.Visible());
    QCOMPARE(ShapeOf(f.Shape1), (Rect{0, 0, 160, 140}));
    QCOMPARE(f.Picture2.Width(), 160.f);
    QCOMPARE(f.Picture2.Height(), 140.f);
    QCOMPARE(f.Work(), f.Source());
    QCOMPARE(f.StartX, 20.f);
    QCOMPARE(f.StartY, 30.f);
}

// The outline of the whole picture lies on its outermost pixels, the right
// and bottom sides as visible as the others.
void SelectionRectangle::selectAllOutlineShowsEverySideOnThePicture() {
    SelectionFixture f;
    const QRgb white = qRgb(255, 255, 255);
    // On a plain white picture any black pixel must come from the outline.
    f.SetSource(SelectionFixture::Filled(160, 140, white));

    f.SelectAll();

    // Both are in the picture's own coordinates: the outline covers it exactly, neither inset nor
    // reaching past its edge.
    QCOMPARE(f.Shape1.geometry(), f.Picture1.rect());
    const QImage shown = f.Picture1.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The mask drops the top byte, which holds no colour, so that only red, green and blue are
    // compared with zero.
    auto black = [&](int x, int y) { return (shown.pixel(x, y) & 0xffffffu) == 0; };
    // Each side counted without its corners, which the next side shares.
    int top = 0, bottom = 0, left = 0, right = 0, elsewhere = 0;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 160; ++x) {
            if (!black(x, y)) continue;
            // With 160 x 140 pixels the last column is 159 and the last row 139. A corner would
            // count for two sides and could hide that one of them is missing.
            const bool corner = (x == 0 || x == 159) && (y == 0 || y == 139);
            if (corner) continue;
            if (y == 0) ++top;
            else if (y == 139) ++bottom;
            else if (x == 0) ++left;
            else if (x == 159) ++right;
            else ++elsewhere;
        }
    const QString counts = QStringLiteral("top %1 bottom %2 left %3 right %4")
                               .arg(top)
                               .arg(bottom)
                               .arg(left)
                               .arg(right);
    // One black pixel is enough for each side, so the test does not depend on how solid the line
    // is drawn.
    QVERIFY2(top > 0 && bottom > 0 && left > 0 && right > 0, qPrintable(counts));
    QCOMPARE(elsewhere, 0);
}

void SelectionRectangle::modeChangeAppliesFromTheNextMove() {
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(160, 140));
    f.MouseDown(kLeft, 0, 50, 60);
    f.MouseMove(kLeft, 0, 90, 70);
    // The fixture starts in square mode: 40 across and 10 down give a side of 10.
    QCOMPARE(ShapeOf(f.Shape1), (Rect{50, 60, 10, 10}));

    f.square = false;
    // Switching the mode neither redraws the outline nor ends the drag.
    QCOMPARE(ShapeOf(f.Shape1), (Rect{50, 60, 10, 10}));
    QCOMPARE(f.StartX, 50.f);

    // The same pointer position as before, so the new shape can only come from the new mode.
    f.MouseMove(kLeft, 0, 90, 70);
    QCOMPARE(ShapeOf(f.Shape1), (Rect{50, 60, 40, 10}));
}

void SelectionRectangle::dragKeepsReachingThePictureOutsideIt() {
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(160, 140));
    f.square = false;
    f.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    QWindow* window = f.form.windowHandle();
    // Mouse events are sent to the window, so positions on the picture have to be shifted by its
    // place in the form.
    const QPoint origin = f.Picture1.mapTo(&f.form, QPoint(0, 0));

    QTest::mousePress(window, Qt::LeftButton, {}, origin + QPoint(100, 90));
    // Above and left of the picture, then below and right of it.
    QTest::mouseMove(window, QPoint(3, 4));
    // The pointer is held at the picture's corner (0, 0), 100 and 90 pixels from the anchor. The
    // comparison is retried while events are processed, as they may not have been handled yet.
    QTRY_COMPARE(ShapeOf(f.Shape1), (Rect{0, 0, 100, 90}));
    QTest::mouseMove(window, origin + QPoint(200, 150));
    // (200, 150) acts as (160, 140), which leaves 60 x 50 from the anchor.
    QTRY_COMPARE(ShapeOf(f.Shape1), (Rect{100, 90, 60, 50}));
    QTest::mouseRelease(window, Qt::LeftButton, {}, origin + QPoint(200, 150));
    // Waits until the release has been handled; the work picture is copied only then.
    QTRY_COMPARE(f.StartX, -1.f);

    QCOMPARE(f.Work(), f.SourceRegion(100, 90, 60, 50));
    // Only the first and last events are checked, so the events between them may vary.
    QCOMPARE(f.events.first(), QStringLiteral("down 1"));
    QCOMPARE(f.events.last(), QStringLiteral("up 1"));
}

void SelectionRectangle::doubleClickArrivesAsPressReleaseDoubleClickRelease() {
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(160, 140));
    // Gives the work picture some content, so that the double click has something to empty.
    f.SelectAll();
    f.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    const QPoint at = f.Picture1.mapTo(&f.form, QPoint(40, 50));

    QTest::mouseDClick(f.form.windowHandle(), Qt::LeftButton, {}, at);

    QTRY_COMPARE(f.events.size(), 4);
    // The second press arrives as "dblclick" and not as another "down", yet its release is an
    // ordinary one.
    QCOMPARE(f.events, (QStringList{"down 1", "up 1", "dblclick", "up 1"}));
    // The first click selected the point and copied it; the last release
    // copied it once more.
    QCOMPARE(ShapeOf(f.Shape1), (Rect{40, 50, 0, 0}));
    QVERIFY(f.Picture2.Picture().IsEmpty());
    QCOMPARE(f.StartX, -1.f);
}

// Creates a QApplication, which the fixture's widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(SelectionRectangle)
#include "tst_SelectionRectangle.moc"
