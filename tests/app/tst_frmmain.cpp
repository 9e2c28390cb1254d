#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include "app/SmallCommands.h"
#include "app/frmMain.h"
#include "settings/Settings.h"
#include "settings/frmOption.h"
#include "surface/Label.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "surface/ScrollBar.h"
#include "surface/SelectionShape.h"

using surface::PictureBox;

namespace {

QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Resizes the window so that its client area gets the given size.
void ResizeClient(frmMain& form, int width, int height) {
    const QSize frame = form.size() - form.Client()->size();
    form.resize(frame + QSize(width, height));
    QTRY_COMPARE(form.Client()->size(), QSize(width, height));
}

}  // namespace

class FrmMainTest : public QObject {
    Q_OBJECT

private slots:
    void startupShowsTwoEmptyPanesAtTheDesignSize();
    void resizeLaysOutBothPanes_data();
    void resizeLaysOutBothPanes();
    void clientWidthZeroChangesNothing();
    void menuStates_data();
    void menuStates();
    void droppedFileOpensInTheSourcePane();
    void dragOverTheSourceCopiesIntoTheWorkPane();
    void startupReadsTheEditorPath();
    void settingsCommandShowsTheOptionsModally();
    void imageMenuTransformsTheWorkPicture();
    void doubleClickOnAnEmptySourceStartsNothing();
    void onlyTheLeftButtonsDoubleClickStartsTheEditor_data();
    void onlyTheLeftButtonsDoubleClickStartsTheEditor();
    void versionBox();
    void exitClosesTheWindow();
};

void FrmMainTest::startupShowsTwoEmptyPanesAtTheDesignSize() {
    frmMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.windowTitle(), QStringLiteral("Prismule"));
    QCOMPARE(form.Client()->size(), QSize(615, 378));
    QCOMPARE(form.lblSep->Left(), 305.0f);
    QCOMPARE(form.lblSep->Width(), 5.0f);
    QCOMPARE(form.Picture1m->Left(), 0.0f);
    QCOMPARE(form.Picture1m->Width(), 305.0f);
    QCOMPARE(form.Picture2m->Left(), 310.0f);
    QCOMPARE(form.Picture2m->Width(), 305.0f);
    QCOMPARE(form.Picture1m->Height(), 378.0f);
    QCOMPARE(form.Picture2m->Height(), 378.0f);
    for (const char* name : {"hscr1", "vscr1", "hscr2", "vscr2"}) {
        auto* bar = form.Client()->findChild<surface::ScrollBar*>(QString::fromLatin1(name));
        QVERIFY2(bar, name);
        QVERIFY2(!bar->Visible(), name);
    }
    QVERIFY(!form.Shape1->Visible());
    QVERIFY(!form.pctTmp->Visible());
    QVERIFY(form.Picture1->Picture().IsEmpty());
    QVERIFY(form.Picture2->Picture().IsEmpty());
    QCOMPARE(form.StartX, -1.0f);
    QCOMPARE(form.StartY, -1.0f);
    QVERIFY(form.mnuEditSquare->isChecked());
    QVERIFY(!form.mnuEditRectangle->isChecked());
    QCOMPARE(form.lblSep->cursor().shape(), Qt::SizeHorCursor);
    // The bar reaches far above and below the client area.
    QVERIFY(form.lblSep->Top() < 0);
    QVERIFY(form.lblSep->Top() + form.lblSep->Height() > 378);
}

void FrmMainTest::resizeLaysOutBothPanes_data() {
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<float>("separatorLeft");
    QTest::addColumn<float>("sourceWidth");
    QTest::addColumn<float>("workLeft");
    QTest::addColumn<float>("workWidth");

    // Widening keeps the splitter; the work pane takes the whole change.
    QTest::newRow("wider") << 900 << 500 << 305.0f << 305.0f << 310.0f << 590.0f;
    QTest::newRow("narrower, still right of the splitter")
        << 400 << 300 << 305.0f << 305.0f << 310.0f << 90.0f;
    // A client narrower than the splitter's left edge pulls the splitter to
    // width - 5; the work pane gets nothing.
    QTest::newRow("shrunk below the splitter") << 200 << 300 << 195.0f << 195.0f << 200.0f << 0.0f;
}

void FrmMainTest::resizeLaysOutBothPanes() {
    QFETCH(int, clientWidth);
    QFETCH(int, clientHeight);
    QFETCH(float, separatorLeft);
    QFETCH(float, sourceWidth);
    QFETCH(float, workLeft);
    QFETCH(float, workWidth);

    frmMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ResizeClient(form, clientWidth, clientHeight);

    QCOMPARE(form.lblSep->Left(), separatorLeft);
    QCOMPARE(form.Picture1m->Width(), sourceWidth);
    QCOMPARE(form.Picture2m->Left(), workLeft);
    QCOMPARE(form.Picture2m->Width(), workWidth);
    // Each pane, bars included, is as tall as the client area.
    QCOMPARE(form.ScrWindow1.Height(), clientHeight);
    QCOMPARE(form.ScrWindow2.Height(), clientHeight);
    QCOMPARE(form.Picture1m->Top(), 0.0f);
    QCOMPARE(form.Picture2m->Top(), 0.0f);
}

void FrmMainTest::clientWidthZeroChangesNothing() {
    frmMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A minimised window reports a client width of 0: the layout stops.
    form.Client()->resize(0, 100);
    QCOMPARE(form.lblSep->Left(), 305.0f);
    QCOMPARE(form.Picture1m->Width(), 305.0f);
    QCOMPARE(form.Picture2m->Width(), 305.0f);
}

void FrmMainTest::menuStates_data() {
    QTest::addColumn<bool>("sourcePicture");
    QTest::addColumn<bool>("workPicture");

    QTest::newRow("before any picture") << false << false;
    QTest::newRow("picture opened, nothing copied") << true << false;
    QTest::newRow("after a copy") << true << true;
}

void FrmMainTest::menuStates() {
    QFETCH(bool, sourcePicture);
    QFETCH(bool, workPicture);

    frmMain form;
    if (sourcePicture) form.Picture1->SetPicture({Filled(20, 10, 0xff112233), false});
    if (workPicture) form.Picture2->SetPicture({Filled(5, 5, 0xff445566), false});

    // Every item starts out of date on purpose: only opening a menu updates it.
    for (QMenu* menu : {form.mnuFile, form.mnuEdit, form.mnuChange})
        for (QAction* item : menu->actions()) item->setEnabled(!item->isEnabled());
    emit form.mnuFile->aboutToShow();
    emit form.mnuEdit->aboutToShow();
    emit form.mnuChange->aboutToShow();

    QCOMPARE(form.mnuFilePaint->isEnabled(), sourcePicture);
    QCOMPARE(form.mnuFileSaveas->isEnabled(), workPicture);
    QCOMPARE(form.mnuEditAll->isEnabled(), sourcePicture);
    QCOMPARE(form.mnuEditSquare->isEnabled(), sourcePicture);
    QCOMPARE(form.mnuEditRectangle->isEnabled(), sourcePicture);
    QCOMPARE(form.mnuChangePrismule->isEnabled(), workPicture);
    QCOMPARE(form.mnuChangeTile->isEnabled(), workPicture);
    for (QAction* item : form.mnuTurnChild) QCOMPARE(item->isEnabled(), workPicture);
    // The check marks are the selection mode's, not the menu state's.
    QVERIFY(form.mnuEditSquare->isChecked());
    QVERIFY(!form.mnuEditRectangle->isChecked());

    // A work picture emptied by a too-small selection disables its commands again.
    form.Picture2->SetPicture({});
    emit form.mnuFile->aboutToShow();
    emit form.mnuChange->aboutToShow();
    QVERIFY(!form.mnuFileSaveas->isEnabled());
    QVERIFY(!form.mnuChangePrismule->isEnabled());
    for (QAction* item : form.mnuTurnChild) QVERIFY(!item->isEnabled());
}

void FrmMainTest::droppedFileOpensInTheSourcePane() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bmp"));
    QVERIFY(Filled(500, 400, 0xff204060).save(path, "BMP"));

    frmMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Picture1, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Picture1, &drop);

    QCOMPARE(form.Picture1->Width(), 500.0f);
    QCOMPARE(form.Picture1->Height(), 400.0f);
    // The source pane laid itself out around the picture; the work pane did not change.
    QVERIFY(form.Client()->findChild<surface::ScrollBar*>(QStringLiteral("hscr1"))->Visible());
    QVERIFY(form.Client()->findChild<surface::ScrollBar*>(QStringLiteral("vscr1"))->Visible());
    QVERIFY(!form.Client()->findChild<surface::ScrollBar*>(QStringLiteral("hscr2"))->Visible());
    QVERIFY(form.Picture2->Picture().IsEmpty());
}

void FrmMainTest::dragOverTheSourceCopiesIntoTheWorkPane() {
    frmMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QImage source(100, 80, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, qRgb(x, y, 200));
    form.Picture1->SetPicture({source, false});

    // Square mode: 30 right and 20 down gives a 20 x 20 square at the anchor.
    QTest::mousePress(form.Picture1, Qt::LeftButton, {}, QPoint(10, 15));
    QTest::mouseMove(form.Picture1, QPoint(40, 35));
    QTest::mouseRelease(form.Picture1, Qt::LeftButton, {}, QPoint(40, 35));

    QCOMPARE(form.Picture2->Picture().image.size(), QSize(20, 20));
    QCOMPARE(form.Picture2->Picture().image.pixel(0, 0), source.pixel(10, 15));
    QCOMPARE(form.Picture2->Picture().image.pixel(19, 19), source.pixel(29, 34));
    QVERIFY(form.Shape1->Visible());
    QCOMPARE(form.StartX, -1.0f);
}

void FrmMainTest::startupReadsTheEditorPath() {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("prismule.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Path]\nBMPExe=/opt/my paint/paint\n");
    file.close();
    SetSettingsFilePathForTesting(ini);
    BmpExePath = QStringLiteral("stale");
    {
        frmMain form;
        QCOMPARE(BmpExePath, QStringLiteral("/opt/my paint/paint"));
    }
    // No settings file: no editor configured.
    SetSettingsFilePathForTesting(dir.filePath(QStringLiteral("missing.ini")));
    {
        frmMain form;
        QVERIFY(BmpExePath.isEmpty());
    }
    SetSettingsFilePathForTesting(QString());
}

void FrmMainTest::settingsCommandShowsTheOptionsModally() {
    frmMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<frmOption*>(QApplication::activeModalWidget()));
        sawDialog = true;
        QApplication::activeModalWidget()->close();
    });
    form.mnuOptionSetting->trigger();  // returns when the dialog is closed
    QVERIFY(sawDialog);
    QVERIFY(!QApplication::activeModalWidget());
}

void FrmMainTest::imageMenuTransformsTheWorkPicture() {
    frmMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QImage source(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, qRgb(x % 256, y, 7));
    form.Picture1->SetPicture({source, false});

    form.mnuEditAll->trigger();
    QCOMPARE(form.Picture2->Picture().image, source);
    form.mnuChangeTile->trigger();
    const QImage tile = form.Picture2->Picture().image;
    QCOMPARE(tile.size(), QSize(600, 400));
    QCOMPARE(tile.pixel(599, 399), source.pixel(0, 0));
    // The work pane laid itself out around the doubled picture.
    QCOMPARE(form.ScrWindow2.hscrBar()->Max(), 600 - int(form.Picture2m->ScaleWidth()));

    form.mnuTurnChild[0]->trigger();  // 90 degrees clockwise
    const QImage turned = form.Picture2->Picture().image;
    QCOMPARE(turned.size(), QSize(400, 600));
    QCOMPARE(turned.pixel(399, 0), tile.pixel(0, 0));
    QCOMPARE(form.MousePointer(), 0);
}

void FrmMainTest::doubleClickOnAnEmptySourceStartsNothing() {
    frmMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    surface::MsgBoxRecorder boxes;
    BmpExePath = QStringLiteral("/nonexistent/editor");  // would complain if started
    QTest::mouseDClick(form.Picture1, Qt::LeftButton, {}, QPoint(0, 0));
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(form.MousePointer(), 0);
    QVERIFY(form.Picture2->Picture().IsEmpty());

    // With a picture the same double click runs the edit command, which here
    // cannot find its editor.
    form.Picture1->SetPicture({Filled(8, 8, 0xff102030), false});
    QTest::mouseDClick(form.Picture1, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.first().prompt, QStringLiteral("画像処理ｿﾌﾄのﾊﾟｽが見つかりません"));
    QCOMPARE(form.MousePointer(), 0);
    BmpExePath.clear();
}

void FrmMainTest::onlyTheLeftButtonsDoubleClickStartsTheEditor_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("startsTheEditor");
    QTest::newRow("left") << Qt::LeftButton << true;
    QTest::newRow("right") << Qt::RightButton << false;
    QTest::newRow("middle") << Qt::MiddleButton << false;
}

// Two quick clicks on the source picture, through the window system.
void FrmMainTest::onlyTheLeftButtonsDoubleClickStartsTheEditor() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, startsTheEditor);
    frmMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Picture1->SetPicture({Filled(100, 100, 0xff102030), false});
    surface::MsgBoxRecorder boxes;
    BmpExePath = QStringLiteral("/nonexistent/editor");  // a start says it is missing

    QSignalSpy releases(form.Picture1, &PictureBox::MouseUp);
    QTest::mouseDClick(form.windowHandle(), button, {}, form.Picture1->mapTo(&form, QPoint(5, 5)));
    QTRY_COMPARE(releases.count(), 2);  // both clicks have been handled

    QCOMPARE(boxes.shown.size(), startsTheEditor ? 1 : 0);
    if (startsTheEditor)
        QCOMPARE(boxes.shown.first().prompt, QStringLiteral("画像処理ｿﾌﾄのﾊﾟｽが見つかりません"));
    QCOMPARE(form.MousePointer(), 0);
    BmpExePath.clear();
}

void FrmMainTest::versionBox() {
    frmMain form;
    surface::MsgBoxRecorder boxes;
    form.mnuHelpVersion->trigger();
    QCOMPARE(boxes.shown.size(), 1);
    const auto& box = boxes.shown.first();
    QCOMPARE(box.style, int(surface::vbInformation));
    QCOMPARE(box.title, QStringLiteral("Prismule"));
    const QStringList lines = box.prompt.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("Prismule Ver.1.1"));
    QVERIFY(lines[1].isEmpty());
    QVERIFY(!lines[2].isEmpty());
}

void FrmMainTest::exitClosesTheWindow() {
    frmMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.mnuFileExit->trigger();
    QVERIFY(!form.isVisible());
    // Closing the only window ends the program's event loop.
    QVERIFY(form.testAttribute(Qt::WA_QuitOnClose));
}

QTEST_MAIN(FrmMainTest)
#include "tst_frmmain.moc"
