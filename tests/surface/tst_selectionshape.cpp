#include <QSignalSpy>
#include <QtTest>

#include "surface/PictureBox.h"
#include "surface/SelectionShape.h"

using surface::PictureBox;
using surface::SelectionShape;
using surface::StoredPicture;

class SelectionShapeTest : public QObject {
    Q_OBJECT

private slots:
    void pressesOnTheOutlineReachThePicture();
    void outlineIsNeverPartOfThePicture();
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

QTEST_MAIN(SelectionShapeTest)
#include "tst_selectionshape.moc"
