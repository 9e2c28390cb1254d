/*
 * Checks where PictureBox::PaintPicture puts each pixel in a box of 10 x 8. Most cases are rows of
 * one table: the test paints a numbered picture with the row's arguments and compares the box's
 * image with Expected(), which works out both axes separately through SourceIndex(). The mirror
 * tests state their pixels literally, so they do not depend on that calculation. The remaining
 * tests paint a box onto itself and paint empty pictures.
 */
#include <QtTest>

#include <cmath>
#include <optional>

#include "surface/PictureBox.h"

using pictures::StoredPicture;
using surface::PictureBox;

namespace {

// Green 2 occurs in no row of the numbered pictures used here, so a pixel left unpainted cannot
// pass for a painted one.
constexpr QRgb kBackground = 0xff010203u;
constexpr long kBackgroundValue = 0x030201;  // the same colour, red in the low byte
constexpr int kBoxWidth = 10;
constexpr int kBoxHeight = 8;

// Every pixel of a fixture picture has a colour of its own, so a pixel that
// lands in the wrong place is seen.
QImage Numbered(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // Red depends on the column alone and green on the row alone, so a wrong colour tells where it
    // came from: pixel (2, 1) is red 85, green 60, blue 194.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37 + 11) & 0xff, (y * 53 + 7) & 0xff, 200 - x - 4 * y));
    return image;
}

// The arguments after Y1; an empty one is omitted.
struct Args {
    float x1 = 0, y1 = 0;
    // The order is that of PaintPicture's parameters, and the designated initialisers in the table
    // must keep to it.
    std::optional<float> width1 = {}, height1 = {}, x2 = {}, y2 = {}, width2 = {}, height2 = {};
};

// One axis of a paint read straight from the rule: destination index c gets
// source index x2 + floor((j + 0.5) * width2 / |width1|), where j counts from
// X1 forwards, or backwards from X1 when width1 is negative; nothing outside
// the region or the picture.
std::optional<int> SourceIndex(int c, double x1, double width1, double x2, double width2,
                               int pictureSide) {
    const double extent = std::abs(width1);
    // With x1 = 5 and width1 = -4, c = 5 gives j = 0 and c = 2 gives j = 3, while c = 1 gives 4
    // and is outside. The region is columns 2 to 5, with X1 itself included.
    const double j = width1 > 0 ? c - x1 : x1 - c;
    // A width of 0 must leave here, before the division by extent.
    if (extent == 0 || j < 0 || j >= extent) return std::nullopt;
    // The 0.5 samples at the middle of the destination pixel. For 15 source columns on 5, j = 0
    // gives 1.5 and j = 1 gives 4.5, so columns 1 and 4 are taken, the middle ones of each three.
    const int s = static_cast<int>(std::floor(x2 + (j + 0.5) * width2 / extent));
    // Region and picture are tested separately, because a Width2 that is given need not end inside
    // the picture.
    if (s < x2 || s >= x2 + width2 || s < 0 || s >= pictureSide) return std::nullopt;
    return s;
}

QImage Expected(const QImage& picture, const Args& a) {
    const double x2 = a.x2.value_or(0), y2 = a.y2.value_or(0);
    // An omitted source size is what remains of the picture after the offset, and an omitted
    // destination size is the source size, so the paint is 1:1. A picture 4 wide with x2 = 1 gives
    // w2 = 3 and w1 = 3.
    const double w2 = a.width2 ? *a.width2 : picture.width() - x2;
    const double h2 = a.height2 ? *a.height2 : picture.height() - y2;
    const double w1 = a.width1 ? *a.width1 : w2;
    const double h1 = a.height1 ? *a.height1 : h2;
    QImage expected(kBoxWidth, kBoxHeight, QImage::Format_RGB32);
    expected.fill(kBackground);
    for (int y = 0; y < kBoxHeight; ++y) {
        const auto sy = SourceIndex(y, a.y1, h1, y2, h2, picture.height());
        // The axes are independent: a row without a source row has no painted pixel at all and
        // keeps the background.
        if (!sy) continue;
        for (int x = 0; x < kBoxWidth; ++x) {
            const auto sx = SourceIndex(x, a.x1, w1, x2, w2, picture.width());
            if (sx) expected.setPixel(x, y, picture.pixel(*sx, *sy));
        }
    }
    return expected;
}

// An empty optional is handed on as it is, so the box sees an omitted argument and applies its own
// default.
void Paint(PictureBox& box, const QImage& picture, const Args& a) {
    box.PaintPicture(StoredPicture{picture}, a.x1, a.y1, a.width1, a.height1, a.x2, a.y2, a.width2,
                     a.height2);
}

// Compares two drawings and names the first pixel that differs.
bool SamePixels(const QImage& actual, const QImage& expected, QString* where) {
    // The sizes must agree first, since the loops below read both images at the coordinates of the
    // expected one.
    if (actual.size() != expected.size()) {
        *where = QStringLiteral("size %1x%2, expected %3x%4")
                     .arg(actual.width())
                     .arg(actual.height())
                     .arg(expected.width())
                     .arg(expected.height());
        return false;
    }
    // The alpha byte is forced to 0xff on both sides, so only the colours are compared.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if ((actual.pixel(x, y) | 0xff000000u) != (expected.pixel(x, y) | 0xff000000u)) {
                *where = QStringLiteral("pixel (%1, %2) is %3, expected %4")
                             .arg(x)
                             .arg(y)
                             .arg(actual.pixel(x, y) & 0xffffff, 6, 16, QChar('0'))
                             .arg(expected.pixel(x, y) & 0xffffff, 6, 16, QChar('0'));
                return false;
            }
    return true;
}

}  // namespace

// Lets QVariant hold an Args, which a test data column needs. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Args)

class PaintPictureTest : public QObject {
    Q_OBJECT

private:
    // Parent of the boxes. A failed check returns before the test's own delete, and the form then
    // frees the box when it is destroyed.
    QWidget form_;
    PictureBox* NewBox();

private slots:
    void argumentForms_data();
    void argumentForms();
    void mirroredColumnsStartAtX1();
    void mirroredRowsStartAtY1();
    void paintingAPictureOntoItsOwnBoxReadsTheFormerPixels();
    void emptyPictureDrawsNothing();
};

PictureBox* PaintPictureTest::NewBox() {
    auto* box = new PictureBox(&form_);
    box->SetAutoRedraw(true);
    box->SetBackColor(QColor::fromRgb(kBackground));
    box->SetWidth(kBoxWidth);
    box->SetHeight(kBoxHeight);
    return box;
}

void PaintPictureTest::argumentForms_data() {
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<Args>("args");

    // Smaller than the box in both directions, so background must remain around it and a paint
    // that spreads too far is seen.
    const QSize small(4, 3);
    // Omitted arguments.
    QTest::newRow("only X1, Y1") << small << Args{.x1 = 2, .y1 = 1};
    QTest::newRow("only X1, Y1 at the origin") << small << Args{.x1 = 0, .y1 = 0};
    QTest::newRow("destination size equal to the picture")
        << small << Args{.x1 = 1, .y1 = 1, .width1 = 4, .height1 = 3};
    QTest::newRow("source region, destination size omitted")
        << small << Args{.x1 = 0, .y1 = 0, .x2 = 1, .y2 = 1, .width2 = 2, .height2 = 2};
    // The rest of the picture after (1, 1) is 3 x 2, so it fills columns 3 to 5 and rows 2 and 3.
    QTest::newRow("source offset, sizes omitted")
        << small << Args{.x1 = 3, .y1 = 2, .x2 = 1, .y2 = 1};
    QTest::newRow("every argument, 1:1 with source offset") << small
                                                            << Args{.x1 = 5,
                                                                    .y1 = 4,
                                                                    .width1 = 2,
                                                                    .height1 = 2,
                                                                    .x2 = 2,
                                                                    .y2 = 1,
                                                                    .width2 = 2,
                                                                    .height2 = 2};
    // A given 0 is not the same as an omitted width, which would paint all 4 columns.
    QTest::newRow("zero width draws nothing") << small << Args{.x1 = 1, .y1 = 1, .width1 = 0};

    // Clipping.
    QTest::newRow("clipped at the left edge") << small << Args{.x1 = -2, .y1 = 1};
    QTest::newRow("clipped at the top edge") << small << Args{.x1 = 1, .y1 = -1};
    QTest::newRow("clipped at the right edge") << small << Args{.x1 = 8, .y1 = 1};
    QTest::newRow("clipped at the bottom edge") << small << Args{.x1 = 1, .y1 = 6};
    // (10, 8) is the first column and the first row past the box.
    QTest::newRow("wholly outside") << small << Args{.x1 = 10, .y1 = 8};
    // Covers columns -2 to 11 and rows -3 to 8, so something is cut off at all four edges.
    QTest::newRow("larger than the box, clipped at every edge")
        << QSize(14, 12) << Args{.x1 = -2, .y1 = -3};

    // Mirrors.
    QTest::newRow("negative Width1") << small << Args{.x1 = 5, .y1 = 1, .width1 = -4};
    QTest::newRow("negative Width1, whole height omitted")
        << small << Args{.x1 = 7, .y1 = 0, .width1 = -4, .x2 = 0, .y2 = 0, .width2 = 4};
    QTest::newRow("negative Width1 with source region")
        << small
        << Args{.x1 = 6, .y1 = 2, .width1 = -2, .x2 = 1, .y2 = 1, .width2 = 2, .height2 = 2};
    QTest::newRow("negative Width1 clipped at the left edge")
        << small << Args{.x1 = 1, .y1 = 1, .width1 = -4};
    // The region is columns 11 down to 8. Columns 11 and 10 are cut off, so column 9 shows source
    // column 2 and column 8 shows source column 3.
    QTest::newRow("negative Width1 clipped at the right edge")
        << small << Args{.x1 = 11, .y1 = 1, .width1 = -4};
    QTest::newRow("negative Height1") << small << Args{.x1 = 1, .y1 = 4, .height1 = -3};
    QTest::newRow("negative Height1, whole width omitted")
        << small << Args{.x1 = 0, .y1 = 5, .height1 = -3, .x2 = 0, .y2 = 0, .height2 = 3};
    QTest::newRow("negative Height1 clipped at the top edge")
        << small << Args{.x1 = 1, .y1 = 1, .height1 = -3};
    QTest::newRow("negative Height1 clipped at the bottom edge")
        << small << Args{.x1 = 1, .y1 = 9, .height1 = -3};
    QTest::newRow("both negative") << small << Args{.x1 = 5, .y1 = 4, .width1 = -4, .height1 = -3};
    QTest::newRow("both negative, larger than the box")
        << QSize(14, 12) << Args{.x1 = 11, .y1 = 9, .width1 = -14, .height1 = -12};

    // Scaling, nearest pixel. Odd source sizes keep every sample off a pixel
    // boundary.
    QTest::newRow("scaled up twice")
        << QSize(5, 3) << Args{.x1 = 0, .y1 = 1, .width1 = 10, .height1 = 6};
    QTest::newRow("scaled up in one direction only")
        << QSize(3, 3) << Args{.x1 = 0, .y1 = 0, .width1 = 9, .height1 = 3};
    // Seven rows from three: (j + 0.5) * 3 / 7 gives source rows 0, 0, 1, 1, 1, 2, 2. The omitted
    // width stays at 5.
    QTest::newRow("only Height1 given, scaled")
        << QSize(5, 3) << Args{.x1 = 1, .y1 = 0, .height1 = 7};
    QTest::newRow("scaled down a third")
        << QSize(15, 9) << Args{.x1 = 2, .y1 = 2, .width1 = 5, .height1 = 3};
    QTest::newRow("scaled by uneven factors")
        << QSize(5, 3) << Args{.x1 = 3, .y1 = 0, .width1 = 2, .height1 = 7};
    // Source columns 3, 4 and 5 are each shown twice, in columns 1 to 6; pixels around the region
    // must not leak in.
    QTest::newRow("scaled source region") << QSize(9, 9)
                                          << Args{.x1 = 1,
                                                  .y1 = 1,
                                                  .width1 = 6,
                                                  .height1 = 6,
                                                  .x2 = 3,
                                                  .y2 = 3,
                                                  .width2 = 3,
                                                  .height2 = 3};
    // Columns -3 to 5 are covered. The visible ones begin at j = 3, so columns 0 to 5 show source
    // columns 1, 1, 1, 2, 2, 2: clipping must not restart the scaling at the edge.
    QTest::newRow("scaled and clipped")
        << QSize(3, 3) << Args{.x1 = -3, .y1 = -2, .width1 = 9, .height1 = 9};
    QTest::newRow("scaled with negative Width1")
        << QSize(3, 3) << Args{.x1 = 8, .y1 = 0, .width1 = -6, .height1 = 6};
    QTest::newRow("scaled with negative Height1")
        << QSize(3, 3) << Args{.x1 = 0, .y1 = 7, .width1 = 6, .height1 = -6};
    QTest::newRow("scaled with both negative")
        << QSize(3, 3) << Args{.x1 = 8, .y1 = 7, .width1 = -6, .height1 = -6};
    // Columns 2, 1 and 0 are j = 0, 1 and 2 and show source columns 0, 0 and 1; the other three
    // fall off the left edge.
    QTest::newRow("scaled with negative Width1, clipped at the left edge")
        << QSize(3, 3) << Args{.x1 = 2, .y1 = 0, .width1 = -6, .height1 = 3};
    QTest::newRow("scaled with negative Height1, clipped at the bottom edge")
        << QSize(5, 3) << Args{.x1 = 0, .y1 = 9, .width1 = 5, .height1 = -7};
    QTest::newRow("scaled down with negative Width1")
        << QSize(15, 9) << Args{.x1 = 6, .y1 = 1, .width1 = -5, .height1 = 3};
}

void PaintPictureTest::argumentForms() {
    QFETCH(QSize, pictureSize);
    QFETCH(Args, args);
    const QImage picture = Numbered(pictureSize.width(), pictureSize.height());
    // A new box for each row, so nothing painted by an earlier row can hide a missing pixel.
    PictureBox* box = NewBox();

    Paint(*box, picture, args);

    QString where;
    QVERIFY2(SamePixels(box->Image().image, Expected(picture, args), &where), qPrintable(where));
    delete box;
}

void PaintPictureTest::mirroredColumnsStartAtX1() {
    QImage picture(3, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 255, 0));
    picture.setPixel(2, 0, qRgb(0, 0, 255));
    PictureBox* box = NewBox();

    // Columns 4, 3 and 2 are painted. The omitted height is the picture's single row.
    box->PaintPicture(StoredPicture{picture}, 4, 0, -3.0f);

    QCOMPARE(box->Point(4, 0), 0x0000ffL);  // source column 0 at X1
    QCOMPARE(box->Point(3, 0), 0x00ff00L);
    QCOMPARE(box->Point(2, 0), 0xff0000L);  // X1 + Width1 + 1
    // The columns on both sides of the region keep the background, so exactly three were painted.
    QCOMPARE(box->Point(5, 0), kBackgroundValue);
    QCOMPARE(box->Point(1, 0), kBackgroundValue);
    delete box;
}

void PaintPictureTest::mirroredRowsStartAtY1() {
    QImage picture(1, 3, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(0, 1, qRgb(0, 255, 0));
    picture.setPixel(0, 2, qRgb(0, 0, 255));
    PictureBox* box = NewBox();

    box->PaintPicture(StoredPicture{picture}, 0, 5, std::nullopt, -3.0f);

    QCOMPARE(box->Point(0, 5), 0x0000ffL);  // source row 0 at Y1
    QCOMPARE(box->Point(0, 4), 0x00ff00L);
    QCOMPARE(box->Point(0, 3), 0xff0000L);  // Y1 + Height1 + 1
    QCOMPARE(box->Point(0, 2), kBackgroundValue);
    QCOMPARE(box->Point(0, 6), kBackgroundValue);
    delete box;
}

// A command that mirrors a box onto itself passes the box's own drawing as
// the picture: every pixel must come from the drawing as it was before.
void PaintPictureTest::paintingAPictureOntoItsOwnBoxReadsTheFormerPixels() {
    PictureBox* box = NewBox();
    const QImage picture = Numbered(kBoxWidth, kBoxHeight);
    box->PaintPicture(StoredPicture{picture}, 0, 0);
    QString where;
    QVERIFY2(SamePixels(box->Image().image, picture, &where), qPrintable(where));

    // Copying from left to right within one buffer would spread column 0 over the whole box; the
    // source must be read as it was before the paint.
    box->PaintPicture(box->Image(), 1, 0);
    // X1 is the last column, 9, and the width is -10, so the region runs from 9 down to 0 and
    // covers the box.
    box->PaintPicture(box->Image(), kBoxWidth - 1, 0, -float(kBoxWidth), std::nullopt);

    // After the shift column c holds c - 1 (column 0 kept); after the mirror
    // column c holds what the shift left in column 9 - c.
    QImage expected(kBoxWidth, kBoxHeight, QImage::Format_RGB32);
    for (int y = 0; y < kBoxHeight; ++y)
        for (int x = 0; x < kBoxWidth; ++x) {
            // Column 0 takes shifted column 9, which is former column 8. Columns 9 and 8 both take
            // former column 0, and former column 9 was lost in the shift.
            const int shifted = kBoxWidth - 1 - x;
            expected.setPixel(x, y, picture.pixel(std::max(0, shifted - 1), y));
        }
    QVERIFY2(SamePixels(box->Image().image, expected, &where), qPrintable(where));
    delete box;
}

void PaintPictureTest::emptyPictureDrawsNothing() {
    PictureBox* box = NewBox();
    box->PSet(3, 3, 0x00ff00);
    box->PaintPicture(StoredPicture{}, 0, 0);
    // With a destination size given there is a region to fill but no source for it; the pixel set
    // before and the background must both survive.
    box->PaintPicture(StoredPicture{}, 0, 0, 5.0f, 5.0f);
    QCOMPARE(box->Point(3, 3), 0x00ff00L);
    QCOMPARE(box->Point(0, 0), kBackgroundValue);
    delete box;
}

QTEST_MAIN(PaintPictureTest)
#include "tst_paintpicture.moc"
