#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include "MainWindowProbe.h"
#include "app/frmMain.h"
#include "app/mdlSeparator.h"
#include "settings/Settings.h"
#include "surface/Label.h"
#include "surface/PictureBox.h"
#include "surface/ScrollBar.h"

using app::frmMain;
using surface::PictureBox;

namespace {

// Drops the splitter bar at `position` (client pixels of `box`) as the
// platform does at the end of the drag.
void DropBarOn(PictureBox* box, QPointF position) {
    QMimeData data;
    data.setData(PictureBox::ControlDragMimeType(), "lblSep");
    const QPointF widgetPoint = position + QPointF(box->BorderWidth(), box->BorderWidth());
    // The toolkit hands a drop to the widget that accepted the drag's entry.
    QDragEnterEvent enter(widgetPoint.toPoint(), Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(widgetPoint, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
}

QImage Filled(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xff336699);
    return image;
}

}  // namespace

class SplitterTest : public QObject {
    Q_OBJECT

private slots:
    void dropOnAPaneMovesTheSplitter_data();
    void dropOnAPaneMovesTheSplitter();
    void dropOnAScrolledPictureLandsUnderThePointer();
    void dropNearTheRightEdgeLeavesAZeroWidthWorkPane();
    void onlyThePanesTakeTheDrop();
};

void SplitterTest::dropOnAPaneMovesTheSplitter_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("separatorLeft");

    // The frame's inner left edge: the splitter lands at the border's thickness.
    QTest::newRow("source frame, inner left edge") << "Picture1m" << 0.0f << 2.0f;
    QTest::newRow("source frame") << "Picture1m" << 120.0f << 122.0f;
    QTest::newRow("source picture") << "Picture1" << 30.0f << 32.0f;
    QTest::newRow("work frame") << "Picture2m" << 100.0f << 412.0f;
    QTest::newRow("work picture") << "Picture2" << 10.0f << 322.0f;
    // The work picture seen repeated stands where the work picture stood.
    QTest::newRow("repeated work picture") << "pctRepeat" << 10.0f << 322.0f;
}

void SplitterTest::dropOnAPaneMovesTheSplitter() {
    QFETCH(QString, target);
    QFETCH(float, x);
    QFETCH(float, separatorLeft);

    frmMain form;

    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    w.Picture1->SetPicture({Filled(60, 40), false});
    w.Picture2->SetPicture({Filled(60, 40), false});
    QTemporaryDir settings;
    settings::SetSettingsFilePathForTesting(settings.filePath(QStringLiteral("prismule.ini")));
    if (target == QLatin1String("pctRepeat")) w.mnuViewRepeat->trigger();
    settings::SetSettingsFilePathForTesting(QString());
    QVERIFY(form.findChild<PictureBox*>(target)->isVisible());

    DropBarOn(form.findChild<PictureBox*>(target), {x, 5});

    QCOMPARE(w.lblSep->Left(), separatorLeft);
    QCOMPARE(w.Picture1m->Width(), separatorLeft);
    QCOMPARE(w.Picture2m->Left(), separatorLeft + 5);
    // The repeated picture is taller than the pane: a bar takes its share.
    const float bar = form.ScrWindow2.vscrBar()->Visible() ? form.ScrWindow2.vscrBar()->Width() : 0;
    QCOMPARE(bar > 0, target == QLatin1String("pctRepeat"));
    QCOMPARE(w.Picture2m->Width() + bar, 615 - (separatorLeft + 5));
    QCOMPARE(form.ScrWindow2.Width(), 615 - int(separatorLeft + 5));
    QCOMPARE(form.ScrWindow1.Height(), 378);
    QCOMPARE(form.ScrWindow2.Height(), 378);
}

void SplitterTest::dropOnAScrolledPictureLandsUnderThePointer() {
    frmMain form;
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    w.Picture2->SetPicture({Filled(1000, 100), false});
    QVERIFY(form.ScrWindow2.ResizeScrWindow(-1, -1));
    form.ScrWindow2.hscrBar()->SetValue(200);
    QCOMPARE(w.Picture2->Left(), -200.0f);

    // 250 pixels into the picture is 50 pixels into the frame's client area.
    DropBarOn(w.Picture2, {250, 5});
    QCOMPARE(w.lblSep->Left(), 310.0f + 2 + 50);
}

void SplitterTest::dropNearTheRightEdgeLeavesAZeroWidthWorkPane() {
    frmMain form;
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The work frame's client area starts at 312: the bar lands at 611, the
    // work frame at 616, one pixel beyond the client area.
    DropBarOn(w.Picture2m, {299, 5});
    QCOMPARE(w.lblSep->Left(), 611.0f);
    QCOMPARE(w.Picture2m->Left(), 616.0f);
    // A computed width of exactly -1 keeps the frame's previous width.
    QCOMPARE(w.Picture2m->Width(), 305.0f);

    DropBarOn(w.Picture1m, {605, 5});  // 607: the work pane gets 3 pixels
    QCOMPARE(w.Picture2m->Width(), 3.0f);
    DropBarOn(w.Picture1m, {608, 5});  // 610: the work pane gets 0
    QCOMPARE(w.Picture2m->Width(), 0.0f);

    const QSize frame = form.size() - form.Client()->size();
    form.resize(frame + QSize(800, 378));
    QTRY_COMPARE(form.Client()->width(), 800);
    QCOMPARE(w.Picture2m->Width(), 800.0f - 615);
}

void SplitterTest::onlyThePanesTakeTheDrop() {
    frmMain form;
    MainWindowProbe w(form);
    for (const char* name : {"Picture1m", "Picture1", "Picture2m", "Picture2"})
        QVERIFY2(form.findChild<QWidget*>(QString::fromLatin1(name))->acceptDrops(), name);
    // The bar itself, the scroll bars and the window's background take no drop,
    // so a release there ends the drag with no effect.
    QVERIFY(!w.lblSep->acceptDrops());
    QVERIFY(!form.Client()->acceptDrops());
    for (const char* name : {"hscr1", "vscr1", "hscr2", "vscr2"})
        QVERIFY2(!form.findChild<QWidget*>(QString::fromLatin1(name))->acceptDrops(), name);
    // A file drag is not a bar drag: the work pane refuses it.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.bmp"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.Picture2, &enter);
    QVERIFY(!enter.isAccepted());
}

QTEST_MAIN(SplitterTest)
#include "tst_splitter.moc"
