#include <QPen>
#include <QSignalSpy>
#include <QtTest>

#include "surface/PictureBox.h"
#include "surface/SelectionShape.h"

using pictures::StoredPicture;
using surface::PictureBox;
using surface::SelectionShape;

namespace {

constexpr QRgb kPictureColour = 0xff4080c0;  // neither the dashes' black nor white

// Pixels after which the toolkit's dash-dot-dot line repeats.
int PatternLength() {
    qreal length = 0;
    for (qreal part : QPen(Qt::DashDotDotLine).dashPattern()) length += part;
    return qRound(length);
}

// What an outline shows over a plain picture: which pixels it changed, and
// whether every changed pixel is a black dash.
struct Outline {
    QImage shown;

    bool Changed(int x, int y) const { return shown.pixel(x, y) != kPictureColour; }
    bool OnlyBlack() const {
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (Changed(x, y) && (shown.pixel(x, y) & 0xffffffu) != 0) return false;
        return true;
    }
    int CountInRow(int y, int fromX, int toX) const {
        int count = 0;
        for (int x = fromX; x <= toX; ++x) count += Changed(x, y);
        return count;
    }
    int CountInColumn(int x, int fromY, int toY) const {
        int count = 0;
        for (int y = fromY; y <= toY; ++y) count += Changed(x, y);
        return count;
    }
    int CountAll() const { return CountInRowsAndColumns(0, 0, shown.width(), shown.height()); }
    int CountInRowsAndColumns(int left, int top, int width, int height) const {
        int count = 0;
        for (int y = top; y < top + height; ++y) count += CountInRow(y, left, left + width - 1);
        return count;
    }
    // Lengths of the runs of changed and unchanged pixels along a row.
    QList<int> Runs(int y, int fromX, int toX) const {
        QList<int> runs;
        for (int x = fromX; x <= toX; ++x) {
            if (x == fromX || Changed(x, y) != Changed(x - 1, y)) runs << 0;
            ++runs.last();
        }
        return runs;
    }
};

// The outline of (left, top, width, height) over a plain picture of the
// given size, as the screen shows it.
Outline ShowOutline(QSize pictureSize, QRect selection) {
    QWidget form;
    auto* picture = new PictureBox(&form);
    picture->SetAutoRedraw(true);
    picture->SetAutoSize(true);
    QImage plain(pictureSize, QImage::Format_RGB32);
    plain.fill(kPictureColour);
    picture->SetPicture({plain, false});
    auto* shape = new SelectionShape(picture);
    shape->Move(float(selection.x()), float(selection.y()), float(selection.width()),
                float(selection.height()));
    shape->SetVisible(true);
    return {picture->grab().toImage().convertToFormat(QImage::Format_RGB32)};
}

}  // namespace

class SelectionShapeTest : public QObject {
    Q_OBJECT

private slots:
    void pressesOnTheOutlineReachThePicture();
    void outlineIsNeverPartOfThePicture();
    void outlineCoversExactlyTheBorderPixels_data();
    void outlineCoversExactlyTheBorderPixels();
    void outlineOfAnEmptyRectangleShowsNothing_data();
    void outlineOfAnEmptyRectangleShowsNothing();
    void outlineRunsDashDotDot();
};

void SelectionShapeTest::pressesOnTheOutlineReachThePicture() {
    QWidget form;
    form.resize(200, 150);
    auto* frame = new PictureBox(&form, PictureBox::Border::FixedSingle);
    frame->SetWidth(150);
    frame->SetHeight(120);
    auto* picture = new PictureBox(frame);
    picture->SetWidth(140);
    picture->SetHeight(110);
    auto* shape = new SelectionShape(picture);
    shape->Move(10, 20, 50, 40);
    QSignalSpy pressed(picture, &PictureBox::MouseDown);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(shape->geometry().topLeft(), QPoint(10, 20));

    // On the outline's top edge and inside it: picture coordinates, frame
    // border included in the window position.
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, QPoint(2 + 30, 2 + 20));
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, QPoint(2 + 30, 2 + 20));
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, QPoint(2 + 35, 2 + 45));
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, QPoint(2 + 35, 2 + 45));

    QTRY_COMPARE(pressed.count(), 2);
    QCOMPARE(pressed.at(0).at(2).toFloat(), 30.0f);
    QCOMPARE(pressed.at(0).at(3).toFloat(), 20.0f);
    QCOMPARE(pressed.at(1).at(2).toFloat(), 35.0f);
    QCOMPARE(pressed.at(1).at(3).toFloat(), 45.0f);
}

void SelectionShapeTest::outlineIsNeverPartOfThePicture() {
    QWidget form;
    auto* picture = new PictureBox(&form);
    picture->SetAutoRedraw(true);
    picture->SetBackColor(Qt::white);
    picture->SetWidth(40);
    picture->SetHeight(30);
    picture->PSet(5, 5, 0x123456);
    const QImage before = picture->Image().image.copy();
    auto* shape = new SelectionShape(picture);
    shape->Move(2, 3, 20, 15);
    shape->SetVisible(true);

    const QImage shown = form.grab().toImage().convertToFormat(QImage::Format_RGB32);

    QCOMPARE(picture->Image().image, before);
    // The outline shows on screen: dark dashes on the top edge, the picture
    // untouched beside it.
    int dark = 0;
    for (int x = 2; x <= 22; ++x)
        if (qGray(shown.pixel(x, 3)) < 64) ++dark;
    QVERIFY2(dark > 5 && dark < 20, qPrintable(QString::number(dark)));
    QCOMPARE(shown.pixel(2, 10), shown.pixel(2, 10) | 0xff000000u);
    QCOMPARE(shown.pixel(10, 10) & 0xffffffu, 0xffffffu);  // no fill
    QCOMPARE(shown.pixel(5, 5) & 0xffffffu, 0x563412u);
}

void SelectionShapeTest::outlineCoversExactlyTheBorderPixels_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("selection");
    QTest::newRow("one pixel") << QSize(20, 20) << QRect(5, 6, 1, 1);
    QTest::newRow("2 x 2") << QSize(20, 20) << QRect(5, 6, 2, 2);
    QTest::newRow("a row") << QSize(40, 20) << QRect(3, 4, 30, 1);
    QTest::newRow("a column") << QSize(20, 40) << QRect(3, 4, 1, 30);
    QTest::newRow("3 x 17") << QSize(30, 30) << QRect(10, 2, 3, 17);
    QTest::newRow("the design rectangle") << QSize(100, 140) << QRect(0, 64, 73, 63);
    QTest::newRow("wide, in the middle") << QSize(200, 100) << QRect(17, 23, 151, 41);
    // What select all gives: the picture's own size from its corner.
    QTest::newRow("all of 40 x 30") << QSize(40, 30) << QRect(0, 0, 40, 30);
    QTest::newRow("all of 320 x 240") << QSize(320, 240) << QRect(0, 0, 320, 240);
}

// Each side is the rectangle's own first or last row or column: nothing
// inside, nothing outside, no line under the dashes.
void SelectionShapeTest::outlineCoversExactlyTheBorderPixels() {
    QFETCH(QSize, picture);
    QFETCH(QRect, selection);
    const Outline outline = ShowOutline(picture, selection);
    const int l = selection.left(), t = selection.top();
    const int r = selection.right(), b = selection.bottom();
    const int w = selection.width(), h = selection.height();

    QVERIFY(outline.OnlyBlack());
    const int top = outline.CountInRow(t, l, r);
    const int bottom = outline.CountInRow(b, l, r);
    const int left = outline.CountInColumn(l, t, b);
    const int right = outline.CountInColumn(r, t, b);
    const QString counts = QStringLiteral("top %1 bottom %2 left %3 right %4")
                               .arg(top)
                               .arg(bottom)
                               .arg(left)
                               .arg(right);
    // Everything changed lies on those four sides.
    const int inside =
        w > 2 && h > 2 ? outline.CountInRowsAndColumns(l + 1, t + 1, w - 2, h - 2) : 0;
    const int onSides = outline.CountInRowsAndColumns(l, t, w, h) - inside;
    QCOMPARE(inside, 0);
    QCOMPARE(outline.CountAll(), onSides);
    // A side as long as the pattern shows, the far ones included, and is
    // dashed, not solid.
    const auto dashed = [](int count, int length) {
        return length < PatternLength() || (count > 0 && count < length);
    };
    QVERIFY2(dashed(top, w) && dashed(bottom, w), qPrintable(counts));
    QVERIFY2(dashed(left, h) && dashed(right, h), qPrintable(counts));
    // The pattern starts at the top-left corner.
    QVERIFY(outline.Changed(l, t));
}

void SelectionShapeTest::outlineOfAnEmptyRectangleShowsNothing_data() {
    QTest::addColumn<QRect>("selection");
    QTest::newRow("a click") << QRect(5, 6, 0, 0);
    QTest::newRow("0 wide") << QRect(5, 6, 0, 10);
    QTest::newRow("0 tall") << QRect(5, 6, 10, 0);
}

void SelectionShapeTest::outlineOfAnEmptyRectangleShowsNothing() {
    QFETCH(QRect, selection);
    QCOMPARE(ShowOutline(QSize(20, 20), selection).CountAll(), 0);
}

// Along a long side: a dash, a gap, a dot, a gap, a dot, a gap, and again,
// the gaps all alike.
void SelectionShapeTest::outlineRunsDashDotDot() {
    const Outline outline = ShowOutline(QSize(120, 30), QRect(0, 5, 120, 20));
    const QList<int> runs = outline.Runs(5, 0, 119);
    QVERIFY2(runs.size() >= 12, qPrintable(QString::number(runs.size())));
    const int dash = runs[0], gap = runs[1];
    QVERIFY(dash > 1);
    for (int i = 0; i + 1 < runs.size(); ++i) {  // the last run may be cut short
        const int expected = i % 2 == 1 ? gap : (i % 6 == 0 ? dash : 1);
        QVERIFY2(
            runs[i] == expected,
            qPrintable(
                QStringLiteral("run %1 is %2, expected %3").arg(i).arg(runs[i]).arg(expected)));
    }
}

QTEST_MAIN(SelectionShapeTest)
#include "tst_selectionshape.moc"
