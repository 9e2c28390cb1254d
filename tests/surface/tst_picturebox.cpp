/*
 * Checks the surface's PictureBox as its callers meet it: reading and setting pixels, the stored
 * picture, sizes, borders and child boxes, painting and mouse presses. The tests tell apart the
 * stored picture and the drawing on top of it: Cls, resizing and a new back colour go back to the
 * stored picture, while storing Image() makes the drawing the new picture. Small numbered pictures
 * show misplaced pixels, and Drawing() reads a box through Point() for comparison with a hand-made
 * image. Most tests work on boxes whose form is never shown; the mouse test shows a form of its
 * own.
 */
#include <QSignalSpy>
#include <QtTest>

#include <cstdlib>

#include "surface/PictureBox.h"

using surface::PictureBox;
using Border = surface::PictureBox::Border;
using pictures::StoredPicture;

// Lets QVariant hold the enum, which the border columns of the test data need.
Q_DECLARE_METATYPE(PictureBox::Border)

namespace {

constexpr QRgb kBackground = 0xff102030u;
constexpr long kBackgroundValue = 0x302010;  // red in the low byte

QImage Numbered(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // qRgb keeps the low byte of each channel, so colours wrap in the larger pictures: column 11
    // has red 40 + 220 = 260, stored as 4.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 + 20 * x, 50 + 30 * y, 7 * x + y));
    return image;
}

// Turns a Qt colour, which has red in bits 16 to 23, into the value Point() returns: 0x123456
// becomes 0x563412.
long ValueOf(QRgb rgb) { return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16); }

// The drawing as the boxes' users read it, pixel by pixel.
QImage Drawing(const PictureBox& box) {
    // A fractional client size is cut to whole pixels. The loops stay inside the client area,
    // where Point() has a colour and not -1.
    QImage image(int(box.ScaleWidth()), int(box.ScaleHeight()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const long value = box.Point(float(x), float(y));
            image.setPixel(x, y, qRgb(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff));
        }
    return image;
}

// The stored picture at (0, 0), the background colour elsewhere.
QImage PictureOnBackground(const QImage& picture, int width, int height, QRgb background) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    // The smaller of the two sides limits the copy, so a box smaller than the picture expects just
    // its top left part.
    for (int y = 0; y < std::min(height, picture.height()); ++y)
        for (int x = 0; x < std::min(width, picture.width()); ++x)
            image.setPixel(x, y, picture.pixel(x, y));
    return image;
}

}  // namespace

class PictureBoxTest : public QObject {
    Q_OBJECT

private:
    // Parent of the boxes, so one left over by a failed check, which returns before the delete, is
    // still freed.
    QWidget form_;
    PictureBox* NewBox(Border border = Border::None);

private slots:
    void pointReadsTheRoundedPixelAndMinusOneOutside_data();
    void pointReadsTheRoundedPixelAndMinusOneOutside();
    void colourValuesHoldRedInTheLowByte();
    void resizingKeepsTheStoredPictureAtTheOrigin_data();
    void resizingKeepsTheStoredPictureAtTheOrigin();
    void autoSizeGivesTheClientThePictureSize_data();
    void autoSizeGivesTheClientThePictureSize();
    void clsErasesWhatWasDrawnSinceThePictureWasStored();
    void backColorErasesTheDrawingToTheColour();
    void imageStoredInTheSameBoxBecomesItsPicture();
    void imageStoredInAnotherBoxStaysAsItWas();
    void imageIsABitmapEvenOfAnIconPicture();
    void zeroSizedClientHasTheEmptyImage_data();
    void zeroSizedClientHasTheEmptyImage();
    void alphaPicturesAreDrawnOverTheBackground_data();
    void alphaPicturesAreDrawnOverTheBackground();
    void borderGeometry_data();
    void borderGeometry();
    void childrenOfABorderedBoxSitInsideTheBorder();
    void moveKeepsTheTopWhenOnlyLeftIsGiven();
    void hiddenBoxCanBeDrawnOnAndRead();
    void paintingShowsTheDrawingInsideTheBorder_data();
    void paintingShowsTheDrawingInsideTheBorder();
    void pictureInAFrameShowsOnlyInsideTheBorder_data();
    void pictureInAFrameShowsOnlyInsideTheBorder();
    void pressOnTheBorderOverAPictureGoesToTheFrame();
};

// The size is left to the test, which sets it by hand or through AutoSize. Without a border the
// client area is the whole box.
PictureBox* PictureBoxTest::NewBox(Border border) {
    auto* box = new PictureBox(&form_, border);
    box->SetAutoRedraw(true);
    box->SetBackColor(QColor::fromRgb(kBackground));
    return box;
}

void PictureBoxTest::pointReadsTheRoundedPixelAndMinusOneOutside_data() {
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<QPoint>("pixel");  // (-1, -1): outside

    const QPoint outside(-1, -1);
    QTest::newRow("first pixel") << 0.0f << 0.0f << QPoint(0, 0);
    QTest::newRow("last pixel") << 7.0f << 5.0f << QPoint(7, 5);
    QTest::newRow("left of the box") << -1.0f << 2.0f << outside;
    QTest::newRow("above the box") << 2.0f << -1.0f << outside;
    QTest::newRow("right of the box") << 8.0f << 2.0f << outside;
    QTest::newRow("below the box") << 2.0f << 6.0f << outside;
    QTest::newRow("far outside") << 1e6f << -1e6f << outside;
    // Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Rounding halves upwards
    // would give column 3.
    QTest::newRow("halves round to even") << 2.5f << 3.5f << QPoint(2, 4);
    // -0.5 rounds to 0 and is still inside, while -0.6 rounds to -1 and is not, so the range test
    // has to come after the rounding.
    QTest::newRow("minus a half rounds to 0") << -0.5f << 0.0f << QPoint(0, 0);
    QTest::newRow("a little more than minus a half") << -0.6f << 0.0f << outside;
    // 7.5 rounds to 8, one past the last column, although 6.5 in the next row goes down to 6.
    QTest::newRow("last half rounds outside") << 7.5f << 0.0f << outside;
    QTest::newRow("6.5 rounds inside") << 6.5f << 4.5f << QPoint(6, 4);
}

// Point and PSet get the same coordinates and must agree on the pixel. Outside the box Point gives
// -1 and PSet changes nothing.
void PictureBoxTest::pointReadsTheRoundedPixelAndMinusOneOutside() {
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(QPoint, pixel);
    PictureBox* box = NewBox();
    const QImage picture = Numbered(8, 6);
    box->SetPicture(StoredPicture{picture});
    // The client area becomes exactly the picture's size, so no background is left in the drawing.
    box->SetWidth(8);
    box->SetHeight(6);
    const bool inside = pixel.x() >= 0;

    QCOMPARE(box->Point(x, y), inside ? ValueOf(picture.pixel(pixel)) : -1L);

    constexpr long kMarked = 0x0a0b0c;
    box->PSet(x, y, kMarked);
    QImage expected = picture;
    // 0x0a0b0c has its red, 0x0c, in the low byte, hence the reversed order here.
    if (inside) expected.setPixel(pixel, qRgb(0x0c, 0x0b, 0x0a));
    QCOMPARE(Drawing(*box), expected);
    delete box;
}

void PictureBoxTest::colourValuesHoldRedInTheLowByte() {
    PictureBox* box = NewBox();
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(0x12, 0x34, 0x56));
    picture.setPixel(1, 0, qRgb(0, 0, 0));
    // Makes the box 2 x 1, the size of the picture.
    box->SetAutoSize(true);
    box->SetPicture(StoredPicture{picture});

    QCOMPARE(box->Point(0, 0), 0x563412L);
    box->PSet(1, 0, 0x0000ff);
    // Image() holds Qt colours, so the value 0x0000ff appears there as 0xff0000; the mask drops
    // the alpha byte.
    QCOMPARE(box->Image().image.pixel(1, 0) & 0xffffffu, 0xff0000u);  // pure red
    QCOMPARE(box->Point(1, 0), 0x0000ffL);
    delete box;
}

void PictureBoxTest::resizingKeepsTheStoredPictureAtTheOrigin_data() {
    QTest::addColumn<Border>("border");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");

    QTest::newRow("wider") << Border::None << 9.0f << 3.0f;
    QTest::newRow("taller") << Border::None << 4.0f << 7.0f;
    QTest::newRow("wider and taller") << Border::None << 10.0f << 8.0f;
    QTest::newRow("narrower and shorter") << Border::None << 2.0f << 1.0f;
    QTest::newRow("wider and shorter") << Border::None << 7.0f << 2.0f;
    // The sizes are outer ones: 12 x 9 leaves a client area of 8 x 5, and the 6 x 7 below leaves 2
    // x 3, narrower than the picture.
    QTest::newRow("bordered, wider and taller") << Border::FixedSingle << 12.0f << 9.0f;
    QTest::newRow("bordered, narrower") << Border::FixedSingle << 6.0f << 7.0f;
}

void PictureBoxTest::resizingKeepsTheStoredPictureAtTheOrigin() {
    QFETCH(Border, border);
    QFETCH(float, width);
    QFETCH(float, height);
    PictureBox* box = NewBox(border);
    box->SetAutoSize(true);
    const QImage picture = Numbered(4, 3);
    box->SetPicture(StoredPicture{picture});
    box->PSet(1, 1, 0xffffff);  // drawing that was never stored
    box->PSet(0, 0, 0xffffff);

    // AutoSize is still on, yet a size set by hand holds; it is not pulled back to the picture's
    // size.
    box->SetWidth(width);
    box->SetHeight(height);

    QCOMPARE(box->Width(), width);
    QCOMPARE(box->Height(), height);
    const int clientWidth = int(width) - 2 * box->BorderWidth();
    const int clientHeight = int(height) - 2 * box->BorderWidth();
    QCOMPARE(box->ScaleWidth(), float(clientWidth));
    QCOMPARE(box->ScaleHeight(), float(clientHeight));
    QCOMPARE(box->Image().image.size(), QSize(clientWidth, clientHeight));
    // The two white pixels must be gone: a resize builds the drawing anew from the background and
    // the stored picture.
    QCOMPARE(Drawing(*box), PictureOnBackground(picture, clientWidth, clientHeight, kBackground));
    // The stored picture stays whole, even where a smaller box shows only part of it.
    QCOMPARE(box->Picture().image, picture);
    delete box;
}

void PictureBoxTest::autoSizeGivesTheClientThePictureSize_data() {
    QTest::addColumn<Border>("border");
    QTest::addColumn<bool>("autoSize");
    QTest::addColumn<bool>("switchedOnAfterThePicture");
    QTest::addColumn<QSizeF>("outer");

    QTest::newRow("on, no border") << Border::None << true << false << QSizeF(5, 3);
    // The client area is the picture's 5 x 3, and the border adds 2 on each side: 9 x 7.
    QTest::newRow("on, bordered") << Border::FixedSingle << true << false << QSizeF(9, 7);
    QTest::newRow("switched on later") << Border::None << true << true << QSizeF(5, 3);
    QTest::newRow("switched on later, bordered")
        << Border::FixedSingle << true << true << QSizeF(9, 7);
    QTest::newRow("off keeps the box size") << Border::None << false << false << QSizeF(20, 10);
}

void PictureBoxTest::autoSizeGivesTheClientThePictureSize() {
    QFETCH(Border, border);
    QFETCH(bool, autoSize);
    QFETCH(bool, switchedOnAfterThePicture);
    QFETCH(QSizeF, outer);
    PictureBox* box = NewBox(border);
    box->SetWidth(20);
    box->SetHeight(10);
    const QImage picture = Numbered(5, 3);

    // AutoSize is set either before or after the picture, and the size must come out the same, so
    // both setters have to adapt the box.
    if (!switchedOnAfterThePicture) box->SetAutoSize(autoSize);
    box->SetPicture(StoredPicture{picture});
    if (switchedOnAfterThePicture) box->SetAutoSize(autoSize);

    QCOMPARE(QSizeF(box->Width(), box->Height()), outer);
    QCOMPARE(box->size(), outer.toSize());
    // Taken off the outer size, this leaves the client size: 9 x 7 less 4 each way is 5 x 3.
    const int client = 2 * box->BorderWidth();
    QCOMPARE(box->Image().image.size(), (outer - QSizeF(client, client)).toSize());
    QCOMPARE(Drawing(*box), PictureOnBackground(picture, int(box->ScaleWidth()),
                                                int(box->ScaleHeight()), kBackground));
    delete box;
}

void PictureBoxTest::clsErasesWhatWasDrawnSinceThePictureWasStored() {
    PictureBox* box = NewBox();
    const QImage picture = Numbered(4, 3);
    box->SetPicture(StoredPicture{picture});
    box->SetWidth(6);
    box->SetHeight(5);
    const QImage before = Drawing(*box);

    // One pixel lies on the picture, the next on the background at the far corner, and the painted
    // 2 x 2 covers both kinds, so Cls must restore picture and background alike.
    box->PSet(1, 1, 0xffffff);
    box->PSet(5, 4, 0xffffff);
    box->PaintPicture(StoredPicture{Numbered(2, 2)}, 3, 2);
    QVERIFY(Drawing(*box) != before);

    box->Cls();
    QCOMPARE(Drawing(*box), before);
    QCOMPARE(before, PictureOnBackground(picture, 6, 5, kBackground));

    // What was stored afterwards survives the next Cls.
    box->PSet(2, 2, 0x00ff00);
    // Moves the state Cls goes back to: the green pixel is now part of the stored picture, and
    // only the later blue one is erased.
    box->SetPicture(box->Image());
    const QImage stored = Drawing(*box);
    box->PSet(0, 0, 0xff0000);
    box->Cls();
    QCOMPARE(Drawing(*box), stored);
    QCOMPARE(box->Point(2, 2), 0x00ff00L);
    delete box;
}

void PictureBoxTest::backColorErasesTheDrawingToTheColour() {
    PictureBox* box = NewBox();
    box->SetWidth(5);
    box->SetHeight(4);
    box->PSet(2, 2, 0xffffff);

    // No picture is stored yet, so the whole client area, drawn pixel included, takes the new
    // colour.
    box->SetBackColor(QColor(0x44, 0x55, 0x66));
    QImage allNew(5, 4, QImage::Format_RGB32);
    allNew.fill(qRgb(0x44, 0x55, 0x66));
    QCOMPARE(Drawing(*box), allNew);
    QCOMPARE(box->Point(2, 2), 0x665544L);

    // The stored picture stays; only the drawing and the rest take the colour.
    const QImage picture = Numbered(2, 2);
    box->SetPicture(StoredPicture{picture});
    // One pixel on the background and one on the picture. Both must vanish with the new colour,
    // and the second must show the picture again.
    box->PSet(4, 3, 0xffffff);
    box->PSet(0, 0, 0xffffff);
    box->SetBackColor(QColor(0x01, 0x02, 0x03));
    QCOMPARE(Drawing(*box), PictureOnBackground(picture, 5, 4, qRgb(1, 2, 3)));
    delete box;
}

void PictureBoxTest::imageStoredInTheSameBoxBecomesItsPicture() {
    PictureBox* box = NewBox();
    box->SetAutoSize(true);
    box->SetPicture(StoredPicture{Numbered(6, 4)});
    box->PSet(3, 2, 0x0000ff);

    // From here on the stored picture includes the red pixel set above.
    box->SetPicture(box->Image());
    const QImage drawn = Drawing(*box);
    QCOMPARE(box->Picture().image.pixel(3, 2) & 0xffffffu, 0xff0000u);
    // Storing copies no pixels: picture and drawing are one buffer.
    QCOMPARE(box->Picture().image.constBits(), box->Image().image.constBits());

    // Until drawn on: the stored picture then keeps its pixels.
    box->PSet(0, 0, 0x00ff00);
    // The first write after storing has to split the shared buffer, or it would change the stored
    // picture and Cls could not undo it. constBits() itself causes no copy.
    QVERIFY(box->Picture().image.constBits() != box->Image().image.constBits());
    QCOMPARE(box->Picture().image, drawn);
    QCOMPARE(box->Point(0, 0), 0x00ff00L);
    box->Cls();
    QCOMPARE(Drawing(*box), drawn);
    delete box;
}

void PictureBoxTest::imageStoredInAnotherBoxStaysAsItWas() {
    PictureBox* source = NewBox(Border::FixedSingle);
    source->SetWidth(9);
    source->SetHeight(6);
    // The client area is 5 x 2 inside the border, so only the first row of this picture, at y = 1,
    // is visible.
    source->PaintPicture(StoredPicture{Numbered(3, 2)}, 1, 1);
    const QImage drawn = Drawing(*source);
    PictureBox* target = NewBox();
    target->SetAutoSize(true);

    target->SetPicture(source->Image());

    QCOMPARE(target->Width(), 5.0f);  // the source's client size
    QCOMPARE(target->Height(), 2.0f);
    // The same buffer is shared across two boxes, so the changes below are a real test that
    // writing to one leaves the other alone.
    QCOMPARE(target->Picture().image.constBits(), source->Image().image.constBits());
    QCOMPARE(Drawing(*target), drawn);

    // Three different ways of changing the source: a single pixel, a painted picture and an erase
    // to another colour.
    source->PSet(0, 0, 0xffffff);
    source->PaintPicture(StoredPicture{Numbered(2, 2)}, 3, 0);
    source->SetBackColor(Qt::black);
    QCOMPARE(target->Picture().image, drawn);
    QCOMPARE(Drawing(*target), drawn);

    // And drawing on the target leaves the source alone.
    const QImage sourceNow = Drawing(*source);
    target->PSet(1, 1, 0x123456);
    QCOMPARE(Drawing(*source), sourceNow);
    delete source;
    delete target;
}

void PictureBoxTest::imageIsABitmapEvenOfAnIconPicture() {
    PictureBox* box = NewBox();
    box->SetAutoSize(true);
    // The second value marks the picture as coming from an icon, and the box keeps that mark.
    box->SetPicture(StoredPicture{Numbered(3, 3), true});
    QVERIFY(box->Picture().fromIcon);

    const StoredPicture image = box->Image();
    QVERIFY(!image.fromIcon);
    // Storing the image replaces the mark together with the picture, so the box no longer counts
    // as holding an icon.
    box->SetPicture(image);
    QVERIFY(!box->Picture().fromIcon);
    delete box;
}

void PictureBoxTest::zeroSizedClientHasTheEmptyImage_data() {
    QTest::addColumn<Border>("border");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");

    QTest::newRow("0 wide") << Border::None << 0.0f << 5.0f;
    QTest::newRow("0 tall") << Border::None << 5.0f << 0.0f;
    QTest::newRow("bordered, only the border wide") << Border::FixedSingle << 4.0f << 9.0f;
    // 3 less a border of 2 on each side is -1, which must be reported as 0 and not as a negative
    // size.
    QTest::newRow("bordered, narrower than the border") << Border::FixedSingle << 3.0f << 9.0f;
    QTest::newRow("bordered, only the border tall") << Border::FixedSingle << 9.0f << 4.0f;
}

void PictureBoxTest::zeroSizedClientHasTheEmptyImage() {
    QFETCH(Border, border);
    QFETCH(float, width);
    QFETCH(float, height);
    PictureBox* box = NewBox(border);
    // A picture is stored first, so the image must be empty because of the client size and not for
    // lack of a picture.
    box->SetPicture(StoredPicture{Numbered(4, 4)});
    box->SetWidth(width);
    box->SetHeight(height);

    QVERIFY(box->ScaleWidth() == 0 || box->ScaleHeight() == 0);
    QVERIFY(box->ScaleWidth() >= 0 && box->ScaleHeight() >= 0);
    QVERIFY(box->Image().IsEmpty());
    QCOMPARE(box->Point(0, 0), -1L);
    // Drawing with no client area must do nothing, also for a mirrored and scaled paint.
    box->PSet(0, 0, 0xffffff);
    box->PaintPicture(StoredPicture{Numbered(2, 2)}, 0, 0);
    box->PaintPicture(StoredPicture{Numbered(3, 3)}, 1, 1, -4.0f, 6.0f);
    QVERIFY(box->Image().IsEmpty());

    PictureBox* other = NewBox();
    // The empty image can be stored like any other and gives a box with an empty picture.
    other->SetPicture(box->Image());
    QVERIFY(other->Picture().IsEmpty());
    delete other;
    delete box;
}

void PictureBoxTest::alphaPicturesAreDrawnOverTheBackground_data() {
    QTest::addColumn<int>("alpha");
    QTest::newRow("transparent") << 0;
    QTest::newRow("half") << 128;
    QTest::newRow("a quarter") << 64;
    QTest::newRow("opaque") << 255;
}

void PictureBoxTest::alphaPicturesAreDrawnOverTheBackground() {
    QFETCH(int, alpha);
    const QColor colour(200, 100, 0);
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(QColor(colour.red(), colour.green(), colour.blue(), alpha));
    const QColor under = QColor::fromRgb(kBackground);
    // The usual mix of two colours by alpha. Red 200 over the background's 16 at alpha 128 gives
    // (200 * 128 + 16 * 127) / 255, about 108.4.
    auto blended = [&](int top, int bottom) {
        return (top * alpha + bottom * (255 - alpha)) / 255.0;
    };
    // One step of difference per channel is allowed, since the box stores whole numbers and may
    // round differently.
    auto near = [](long value, double r, double g, double b) {
        return std::abs((value & 0xff) - r) <= 1 && std::abs(((value >> 8) & 0xff) - g) <= 1 &&
               std::abs(((value >> 16) & 0xff) - b) <= 1;
    };

    // As the stored picture, over the background colour.
    PictureBox* box = NewBox();
    box->SetAutoSize(true);
    box->SetPicture(StoredPicture{picture});
    for (const QPoint p : {QPoint(0, 0), QPoint(3, 3)}) {
        const long value = box->Point(p.x(), p.y());
        QVERIFY2(near(value, blended(colour.red(), under.red()),
                      blended(colour.green(), under.green()), blended(colour.blue(), under.blue())),
                 qPrintable(QString::number(value, 16)));
    }

    // Painted 1:1, mirrored and scaled over what was drawn.
    PictureBox* canvas = NewBox();
    canvas->SetWidth(12);
    canvas->SetHeight(4);
    // A known colour under the paints; without it the blend would be checked against the
    // background again.
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 4; ++y) canvas->PSet(x, y, 0xff0000);  // blue
    // The three paints take columns 0 to 3, 4 to 7 and 8 to 11. They must not overlap, because a
    // pixel painted twice would be blended twice.
    canvas->PaintPicture(StoredPicture{picture}, 0, 0);
    canvas->PaintPicture(StoredPicture{picture}, 7, 0, -4.0f);
    canvas->PaintPicture(StoredPicture{picture}, 8, 0, 4.0f, 4.0f, 1.0f, 1.0f, 3.0f, 3.0f);
    // The first and last column of each paint, where an error in mirroring or scaling would show
    // first.
    for (const int x : {0, 3, 4, 7, 8, 11}) {
        const long value = canvas->Point(x, 2);
        QVERIFY2(near(value, blended(colour.red(), 0), blended(colour.green(), 0),
                      blended(colour.blue(), 255)),
                 qPrintable(QStringLiteral("column %1: %2").arg(x).arg(value, 0, 16)));
    }
    delete canvas;
    delete box;
}

void PictureBoxTest::borderGeometry_data() {
    QTest::addColumn<Border>("border");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::addColumn<float>("scaleWidth");
    QTest::addColumn<float>("scaleHeight");

    QTest::newRow("no border") << Border::None << 209.0f << 197.0f << 209.0f << 197.0f;
    QTest::newRow("single border") << Border::FixedSingle << 209.0f << 197.0f << 205.0f << 193.0f;
    // Fractions are kept: 20.5 less 4 is 16.5, and 10.25 less 4 is 6.25.
    QTest::newRow("fractional size") << Border::FixedSingle << 20.5f << 10.25f << 16.5f << 6.25f;
    QTest::newRow("border only") << Border::FixedSingle << 4.0f << 4.0f << 0.0f << 0.0f;
    // Both sides would be negative without the limit at 0. The outer size still reads back as it
    // was set.
    QTest::newRow("less than the border") << Border::FixedSingle << 1.0f << 0.0f << 0.0f << 0.0f;
}

void PictureBoxTest::borderGeometry() {
    QFETCH(Border, border);
    QFETCH(float, width);
    QFETCH(float, height);
    QFETCH(float, scaleWidth);
    QFETCH(float, scaleHeight);
    PictureBox* box = NewBox(border);

    box->SetWidth(width);
    box->SetHeight(height);

    QCOMPARE(box->BorderWidth(), border == Border::None ? 0 : 2);
    QCOMPARE(box->Width(), width);
    QCOMPARE(box->Height(), height);
    QCOMPARE(box->ScaleWidth(), scaleWidth);
    QCOMPARE(box->ScaleHeight(), scaleHeight);
    // The container functions take a plain widget pointer and must give the same client size as
    // the box's own methods.
    QCOMPARE(surface::ContainerScaleWidth(box), scaleWidth);
    QCOMPARE(surface::ContainerScaleHeight(box), scaleHeight);
    delete box;
}

void PictureBoxTest::childrenOfABorderedBoxSitInsideTheBorder() {
    PictureBox* frame = NewBox(Border::FixedSingle);
    frame->Move(30, 40);
    frame->SetWidth(100);
    frame->SetHeight(80);
    auto* child = new PictureBox(frame);

    child->Move(-300, -200);
    child->SetWidth(500);
    child->SetHeight(400);

    QCOMPARE(frame->geometry(), QRect(30, 40, 100, 80));  // a plain form adds nothing
    QCOMPARE(child->Left(), -300.0f);
    QCOMPARE(child->Top(), -200.0f);
    // Left and Top count from inside the frame's border, so the widget lies 2 further on: -300
    // becomes -298 and -200 becomes -198. The size is not changed.
    QCOMPARE(child->geometry(), QRect(-298, -198, 500, 400));
    QCOMPARE(surface::ContainerOffset(frame), 2);
    // The offset is the border's width, so a plain form, which has none, gives 0.
    QCOMPARE(surface::ContainerOffset(&form_), 0);
    QCOMPARE(surface::ContainerScaleWidth(&form_), float(form_.width()));

    child->Move(0, 0);
    QCOMPARE(child->geometry().topLeft(), QPoint(2, 2));
    // The child belongs to the frame and is deleted with it.
    delete frame;
}

void PictureBoxTest::moveKeepsTheTopWhenOnlyLeftIsGiven() {
    PictureBox* box = NewBox();
    box->Move(5, 7);
    box->Move(-12.5f);
    QCOMPARE(box->Left(), -12.5f);
    QCOMPARE(box->Top(), 7.0f);
    // Left keeps the exact -12.5; only the widget's position is rounded to whole pixels.
    QCOMPARE(box->geometry().topLeft(), QPoint(-12, 7));  // half to even
    delete box;
}

void PictureBoxTest::hiddenBoxCanBeDrawnOnAndRead() {
    PictureBox* box = NewBox();
    box->SetVisible(false);
    QVERIFY(!box->Visible());
    box->SetAutoSize(true);
    box->SetPicture(StoredPicture{Numbered(3, 3)});
    box->PSet(1, 1, 0xabcdef);
    box->PaintPicture(StoredPicture{Numbered(1, 1)}, 2, 2);
    QCOMPARE(box->Point(1, 1), 0xabcdefL);
    // The pixel at (2, 2) is the painted one, not the stored picture's, although the box is
    // hidden.
    QCOMPARE(box->Point(2, 2), ValueOf(Numbered(1, 1).pixel(0, 0)));
    QVERIFY(!box->Visible());
    delete box;
}

void PictureBoxTest::paintingShowsTheDrawingInsideTheBorder_data() {
    QTest::addColumn<Border>("border");
    QTest::addColumn<bool>("autoRedraw");
    QTest::newRow("persistent drawing") << Border::None << true;
    QTest::newRow("persistent drawing, bordered") << Border::FixedSingle << true;
    // Without AutoRedraw the stored picture must still appear when the widget paints itself.
    QTest::newRow("picture only, bordered") << Border::FixedSingle << false;
}

void PictureBoxTest::paintingShowsTheDrawingInsideTheBorder() {
    QFETCH(Border, border);
    QFETCH(bool, autoRedraw);
    PictureBox* box = NewBox(border);
    box->SetAutoRedraw(autoRedraw);
    const QImage picture = Numbered(5, 4);
    box->SetPicture(StoredPicture{picture});
    // Gives a client area of 7 x 6 with or without a border, so one expected image serves all
    // rows.
    box->SetWidth(7 + 2 * box->BorderWidth());
    box->SetHeight(6 + 2 * box->BorderWidth());
    // Nothing is drawn when AutoRedraw is off; that row checks the stored picture alone.
    if (autoRedraw) box->PSet(4, 3, 0x00ff00);

    // grab() has the widget paint itself into a pixmap, so the form need not be shown.
    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);

    QImage expected = PictureOnBackground(picture, 7, 6, kBackground);
    if (autoRedraw) expected.setPixel(4, 3, qRgb(0, 255, 0));
    const int b = box->BorderWidth();
    // Only the part inside the border is compared; how the border looks is not checked here.
    QCOMPARE(shown.copy(b, b, 7, 6), expected);
    delete box;
}

void PictureBoxTest::pictureInAFrameShowsOnlyInsideTheBorder_data() {
    QTest::addColumn<QSize>("frame");         // outer size at the end
    QTest::addColumn<QSize>("frameAtFirst");  // outer size while the picture is placed
    QTest::addColumn<QPoint>("pictureAt");    // the picture's Left and Top
    QTest::addColumn<QSize>("picture");
    QTest::newRow("larger than the inner area")
        << QSize(40, 30) << QSize(40, 30) << QPoint(0, 0) << QSize(60, 50);
    QTest::newRow("larger, scrolled to the middle")
        << QSize(40, 30) << QSize(40, 30) << QPoint(-10, -7) << QSize(60, 50);
    // The inner area is 36 x 26, so at (-24, -24) the picture of 60 x 50 ends exactly at its right
    // and bottom edges.
    QTest::newRow("larger, scrolled to the far corner")
        << QSize(40, 30) << QSize(40, 30) << QPoint(-24, -24) << QSize(60, 50);
    // 37 x 27 against an inner area of 36 x 26: one column and one row would land on the border if
    // clipping were off by one.
    QTest::newRow("just one pixel too large")
        << QSize(40, 30) << QSize(40, 30) << QPoint(0, 0) << QSize(37, 27);
    QTest::newRow("smaller than the inner area")
        << QSize(40, 30) << QSize(40, 30) << QPoint(0, 0) << QSize(20, 10);
    // At first the picture fits inside 76 x 66; the final inner area is 26 x 16. The clipping has
    // to follow the frame's later size, and the next row checks the opposite change.
    QTest::newRow("frame shrunk under the picture")
        << QSize(30, 20) << QSize(80, 70) << QPoint(0, 0) << QSize(60, 50);
    QTest::newRow("frame widened past the picture")
        << QSize(90, 80) << QSize(30, 20) << QPoint(0, 0) << QSize(60, 50);
    // The two borders use up all 4 columns, so nothing of the picture may show.
    QTest::newRow("no inner area left")
        << QSize(4, 30) << QSize(40, 30) << QPoint(0, 0) << QSize(60, 50);
}

// The frame's border stays as the frame paints it, whatever lies in the frame;
// the inner area shows the part of the picture under it.
void PictureBoxTest::pictureInAFrameShowsOnlyInsideTheBorder() {
    QFETCH(QSize, frame);
    QFETCH(QSize, frameAtFirst);
    QFETCH(QPoint, pictureAt);
    QFETCH(QSize, picture);
    // An empty frame of the final size supplies the border's pixels, so the test needs no
    // knowledge of how the border is drawn.
    PictureBox* empty = NewBox(Border::FixedSingle);
    empty->SetWidth(float(frame.width()));
    empty->SetHeight(float(frame.height()));
    const QImage reference = empty->grab().toImage().convertToFormat(QImage::Format_RGB32);
    delete empty;

    PictureBox* box = NewBox(Border::FixedSingle);
    box->SetWidth(float(frameAtFirst.width()));
    box->SetHeight(float(frameAtFirst.height()));
    auto* child = new PictureBox(box);
    child->SetAutoRedraw(true);
    child->SetAutoSize(true);
    const QImage pixels = Numbered(picture.width(), picture.height());
    child->SetPicture(StoredPicture{pixels});
    child->Move(float(pictureAt.x()), float(pictureAt.y()));
    // The final size is set after the picture is in place; for two of the rows this is a real
    // change, and the child must be clipped anew.
    box->SetWidth(float(frame.width()));
    box->SetHeight(float(frame.height()));

    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);

    QImage expected = reference;
    const int b = box->BorderWidth();
    // At a frame width of 4 this rectangle has no columns and contains no point, so the expected
    // image stays the empty frame.
    const QRect inner = QRect(QPoint(0, 0), frame).adjusted(b, b, -b, -b);
    // The picture's position in the frame's own pixels: Left and Top plus the border of 2.
    const QRect placed(pictureAt + QPoint(b, b), picture);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (inner.contains(x, y) && placed.contains(x, y))
                expected.setPixel(x, y, pixels.pixel(x - placed.x(), y - placed.y()));
    QCOMPARE(shown, expected);
    delete box;
}

// Where the frame's border covers the picture, the frame gets the mouse.
void PictureBoxTest::pressOnTheBorderOverAPictureGoesToTheFrame() {
    // This form is shown, because the clicks go to its window and Qt must find the widget under
    // them itself.
    QWidget form;
    form.resize(100, 100);
    auto* frame = new PictureBox(&form, Border::FixedSingle);
    frame->SetWidth(40);
    frame->SetHeight(30);
    auto* child = new PictureBox(frame);
    child->SetWidth(60);
    child->SetHeight(50);
    QSignalSpy onFrame(frame, &PictureBox::MouseDown);
    QSignalSpy onPicture(child, &PictureBox::MouseDown);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The frame covers (0, 0) to (39, 29), so its border lies at columns 38 and 39 and rows 28 and
    // 29. The child reaches beyond both, and it would take these clicks if it were not clipped.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(39, 15));  // right border
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(20, 28));  // bottom border
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(37, 27));  // last inner pixel

    // Waits for the last click to arrive before counting the others.
    QTRY_COMPARE(onPicture.count(), 1);
    // Two border clicks and no third: the click on the picture must not reach the frame as well.
    QCOMPARE(onFrame.count(), 2);
    // Arguments 2 and 3 are the position within the child, which starts at (2, 2): 37 - 2 = 35 and
    // 27 - 2 = 25.
    QCOMPARE(onPicture.first().at(2).toFloat(), 35.0f);
    QCOMPARE(onPicture.first().at(3).toFloat(), 25.0f);
}

QTEST_MAIN(PictureBoxTest)
#include "tst_picturebox.moc"
