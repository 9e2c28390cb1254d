/*
 * Drives the main window end to end with Qt Test, using menu actions, mouse events and pictures
 * set straight into its boxes. A case builds its own frmMain, wraps it in a MainWindowProbe to
 * reach the controls, acts, and then reads geometry, pictures, check marks or recorded message
 * boxes. Cases that compare the layout show the window and wait for it to be exposed first, so
 * that resize events have arrived. The settings file path and settings::BmpExePath outlive a
 * window: the path is set again before a case runs, and a case that sets the editor path after
 * building its window clears it at the end.
 */
#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include "MainWindowProbe.h"
#include "app/SmallCommands.h"
#include "app/frmMain.h"
#include "settings/Settings.h"
#include "settings/frmOption.h"
#include "surface/Label.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "surface/ScrollBar.h"
#include "surface/SelectionShape.h"

using app::frmMain;
using surface::PictureBox;

namespace {

// The pixels of a new QImage are undefined until fill() runs. Format_RGB32 has no alpha, so the
// 0xff that callers put in the top byte does not affect the result.
QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Resizes the window so that its client area gets the given size.
void ResizeClient(frmMain& form, int width, int height) {
    // resize() on the form sets its outer size, so whatever surrounds the client area has to be
    // added on top of the wanted size. The new size may arrive later through the event loop, hence
    // the retrying compare. If it fails, it returns from this helper alone and the calling test
    // goes on to its own checks.
    const QSize frame = form.size() - form.Client()->size();
    form.resize(frame + QSize(width, height));
    QTRY_COMPARE(form.Client()->size(), QSize(width, height));
}

}  // namespace

// Qt Test runs the private slots as tests, apart from init(), which it calls before a test and
// again before a further data row. A slot named like a test with _data added fills that test's
// table, so both names have to be changed together.
class FrmMainTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void startupShowsTwoEmptyPanesAtTheDesignSize();
    void resizeLaysOutBothPanes_data();
    void resizeLaysOutBothPanes();
    void clientWidthZeroChangesNothing();
    void menuStates_data();
    void menuStates();
    void droppedFileOpensInTheSourcePane();
    void dragOverTheSourceCopiesIntoTheWorkPane();
    void workPaneFollowsTheCopiedSize();
    void modeItemsAlwaysHoldOppositeChecks_data();
    void modeItemsAlwaysHoldOppositeChecks();
    void startupReadsTheEditorPath();
    void settingsCommandShowsTheOptionsModally();
    void imageMenuTransformsTheWorkPicture();
    void doubleClickOnAnEmptySourceStartsNothing();
    void onlyTheLeftButtonsDoubleClickStartsTheEditor_data();
    void onlyTheLeftButtonsDoubleClickStartsTheEditor();
    void versionBox();
    void exitClosesTheWindow();

private:
    // Lives as long as the test object, so the cases share one folder and one settings file; it is
    // deleted with its contents at the end of the run.
    QTemporaryDir settingsFolder_;
};

// What the window keeps (the dialogs' folders) goes to a settings file of
// the test's own.
void FrmMainTest::init() {
    // Must happen before a frmMain is built, because the constructor already reads the settings.
    // Setting it again here also undoes the redirection a previous case made.
    settings::SetSettingsFilePathForTesting(
        settingsFolder_.filePath(QStringLiteral("prismule.ini")));
}

void FrmMainTest::startupShowsTwoEmptyPanesAtTheDesignSize() {
    frmMain form;
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.windowTitle(), QStringLiteral("Prismule"));
    // The numbers add up to the client width: source pane 305, splitter 5, work pane 305, together
    // 615.
    QCOMPARE(form.Client()->size(), QSize(615, 378));
    QCOMPARE(w.lblSep->Left(), 305.0f);
    QCOMPARE(w.lblSep->Width(), 5.0f);
    QCOMPARE(w.Picture1m->Left(), 0.0f);
    QCOMPARE(w.Picture1m->Width(), 305.0f);
    QCOMPARE(w.Picture2m->Left(), 310.0f);
    QCOMPARE(w.Picture2m->Width(), 305.0f);
    QCOMPARE(w.Picture1m->Height(), 378.0f);
    QCOMPARE(w.Picture2m->Height(), 378.0f);
    // The bars are found by object name, so renaming one in the window breaks this lookup. The
    // name is passed as the failure message to tell which bar it was.
    for (const char* name : {"hscr1", "vscr1", "hscr2", "vscr2"}) {
        auto* bar = form.Client()->findChild<surface::ScrollBar*>(QString::fromLatin1(name));
        QVERIFY2(bar, name);
        QVERIFY2(!bar->Visible(), name);
    }
    QVERIFY(!w.Shape1->Visible());
    QVERIFY(!w.pctTmp->Visible());
    QVERIFY(w.Picture1->Picture().IsEmpty());
    QVERIFY(w.Picture2->Picture().IsEmpty());
    // -1 is the value of the drag anchor while no drag is going on; the drag test expects it back
    // after the button is released.
    QCOMPARE(form.StartX, -1.0f);
    QCOMPARE(form.StartY, -1.0f);
    QVERIFY(w.mnuEditSquare->isChecked());
    QVERIFY(!w.mnuEditRectangle->isChecked());
    QCOMPARE(w.lblSep->cursor().shape(), Qt::SizeHorCursor);
    // The bar reaches far above and below the client area.
    QVERIFY(w.lblSep->Top() < 0);
    QVERIFY(w.lblSep->Top() + w.lblSep->Height() > 378);
}

void FrmMainTest::resizeLaysOutBothPanes_data() {
    // The expected numbers of a row depend on each other: sourceWidth equals separatorLeft,
    // workLeft is separatorLeft + 5 and workLeft + workWidth is clientWidth. For the wider row
    // that is 305 + 5 = 310 and 310 + 590 = 900. A new row has to keep these sums.
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<float>("separatorLeft");
    QTest::addColumn<float>("sourceWidth");
    QTest::addColumn<float>("workLeft");
    QTest::addColumn<float>("workWidth");

    // Widening keeps the splitter; the work pane takes the whole change.
    QTest::newRow("wider") << 900 << 500 << 305.0f << 305.0f << 310.0f << 590.0f;
    // 400 is still more than the splitter's left edge at 305, so the splitter stays and the work
    // pane is left with 400 - 310 = 90.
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

    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ResizeClient(form, clientWidth, clientHeight);

    QCOMPARE(w.lblSep->Left(), separatorLeft);
    QCOMPARE(w.Picture1m->Width(), sourceWidth);
    QCOMPARE(w.Picture2m->Left(), workLeft);
    QCOMPARE(w.Picture2m->Width(), workWidth);
    // Each pane, bars included, is as tall as the client area.
    QCOMPARE(form.ScrWindow1.Height(), clientHeight);
    QCOMPARE(form.ScrWindow2.Height(), clientHeight);
    QCOMPARE(w.Picture1m->Top(), 0.0f);
    QCOMPARE(w.Picture2m->Top(), 0.0f);
}

void FrmMainTest::clientWidthZeroChangesNothing() {
    frmMain form;
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A minimised window reports a client width of 0: the layout stops.
    form.Client()->resize(0, 100);
    // These are still the design values. Had the width of 0 been laid out by the width - 5 rule
    // for narrow clients, the splitter would now be at -5 and the source pane would have a
    // negative width.
    QCOMPARE(w.lblSep->Left(), 305.0f);
    QCOMPARE(w.Picture1m->Width(), 305.0f);
    QCOMPARE(w.Picture2m->Width(), 305.0f);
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

    MainWindowProbe w(form);
    if (sourcePicture) w.Picture1->SetPicture({Filled(20, 10, 0xff112233), false});
    if (workPicture) w.Picture2->SetPicture({Filled(5, 5, 0xff445566), false});

    // Every item starts out of date on purpose: only opening a menu updates it.
    for (QMenu* menu : {w.mnuFile, w.mnuEdit, w.mnuChange})
        for (QAction* item : menu->actions()) item->setEnabled(!item->isEnabled());
    // Emitting the signal by hand runs the slots that opening the menu would run, with no popup on
    // screen. An item that no slot touched would keep its flipped state in all three rows, while
    // the expected state changes between rows, so it would fail in at least one of them.
    emit w.mnuFile->aboutToShow();
    emit w.mnuEdit->aboutToShow();
    emit w.mnuChange->aboutToShow();

    QCOMPARE(w.mnuFilePaint->isEnabled(), sourcePicture);
    QCOMPARE(w.mnuFileSaveas->isEnabled(), workPicture);
    QCOMPARE(w.mnuEditAll->isEnabled(), sourcePicture);
    QCOMPARE(w.mnuEditSquare->isEnabled(), sourcePicture);
    QCOMPARE(w.mnuEditRectangle->isEnabled(), sourcePicture);
    QCOMPARE(w.mnuChangePrismule->isEnabled(), workPicture);
    QCOMPARE(w.mnuChangeTile->isEnabled(), workPicture);
    for (QAction* item : w.mnuTurnChild) QCOMPARE(item->isEnabled(), workPicture);
    // The check marks are the selection mode's, not the menu state's.
    QVERIFY(w.mnuEditSquare->isChecked());
    QVERIFY(!w.mnuEditRectangle->isChecked());

    // A work picture emptied by a too-small selection disables its commands again.
    w.Picture2->SetPicture({});
    // The Edit menu is left out because its items depend on the source picture, which is still
    // there.
    emit w.mnuFile->aboutToShow();
    emit w.mnuChange->aboutToShow();
    QVERIFY(!w.mnuFileSaveas->isEnabled());
    QVERIFY(!w.mnuChangePrismule->isEnabled());
    for (QAction* item : w.mnuTurnChild) QVERIFY(!item->isEnabled());
}

void FrmMainTest::droppedFileOpensInTheSourcePane() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bmp"));
    // 500 x 400 exceeds the pane's 305 x 378 in both directions, so both scroll bars are needed
    // further down. A smaller picture would make those checks fail.
    QVERIFY(Filled(500, 400, 0xff204060).save(path, "BMP"));

    frmMain form;

    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // Drag events keep a pointer to the mime data and do not copy it, so data has to outlive both
    // events. They are sent straight to the picture box, which means Qt does not hold back the
    // drop after a refused enter; the acceptance is therefore checked separately.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.Picture1, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.Picture1, &drop);

    QCOMPARE(w.Picture1->Width(), 500.0f);
    QCOMPARE(w.Picture1->Height(), 400.0f);
    // The source pane laid itself out around the picture; the work pane did not change.
    QVERIFY(form.Client()->findChild<surface::ScrollBar*>(QStringLiteral("hscr1"))->Visible());
    QVERIFY(form.Client()->findChild<surface::ScrollBar*>(QStringLiteral("vscr1"))->Visible());
    QVERIFY(!form.Client()->findChild<surface::ScrollBar*>(QStringLiteral("hscr2"))->Visible());
    QVERIFY(w.Picture2->Picture().IsEmpty());
}

void FrmMainTest::dragOverTheSourceCopiesIntoTheWorkPane() {
    frmMain form;
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Each pixel stores its own position, x in red and y in green, so comparing one pixel proves
    // where it was copied from. Both sides stay below 256, so no two pixels share a colour.
    QImage source(100, 80, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, qRgb(x, y, 200));
    w.Picture1->SetPicture({source, false});

    // Square mode: 30 right and 20 down gives a 20 x 20 square at the anchor.
    QTest::mousePress(w.Picture1, Qt::LeftButton, {}, QPoint(10, 15));
    QTest::mouseMove(w.Picture1, QPoint(40, 35));
    QTest::mouseRelease(w.Picture1, Qt::LeftButton, {}, QPoint(40, 35));

    // The drag is 30 wide and 20 high, and the smaller side gives the square. The copy covers
    // columns 10 to 29 and rows 15 to 34, so its last pixel (19, 19) comes from (29, 34).
    QCOMPARE(w.Picture2->Picture().image.size(), QSize(20, 20));
    QCOMPARE(w.Picture2->Picture().image.pixel(0, 0), source.pixel(10, 15));
    QCOMPARE(w.Picture2->Picture().image.pixel(19, 19), source.pixel(29, 34));
    QVERIFY(w.Shape1->Visible());
    // Releasing the button resets the anchor to its startup value, while the selection frame
    // checked above stays on screen.
    QCOMPARE(form.StartX, -1.0f);
}

void FrmMainTest::workPaneFollowsTheCopiedSize() {
    frmMain form;
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    w.Picture1->SetPicture({Filled(400, 500, 0xff336699), false});
    QVERIFY(!form.ScrWindow2.hscrBar()->Visible());
    QVERIFY(!form.ScrWindow2.vscrBar()->Visible());
    // Taken before the copy: the outer size of the pane has to be the same with and without scroll
    // bars.
    const int paneWidth = form.ScrWindow2.Width(), paneHeight = form.ScrWindow2.Height();

    // Larger than the pane: both bars, ranged to the overflow.
    w.mnuEditAll->trigger();
    QVERIFY(form.ScrWindow2.hscrBar()->Visible());
    QVERIFY(form.ScrWindow2.vscrBar()->Visible());
    // The range is the part of the picture that does not fit. Picture2m's inner size is read after
    // the copy, with both bars showing, because that is the area the overflow is counted against.
    QCOMPARE(form.ScrWindow2.hscrBar()->maximum(), int(400 - w.Picture2m->ScaleWidth()));
    QCOMPARE(form.ScrWindow2.vscrBar()->maximum(), int(500 - w.Picture2m->ScaleHeight()));
    QCOMPARE(form.ScrWindow2.Width(), paneWidth);
    QCOMPARE(form.ScrWindow2.Height(), paneHeight);

    // The pane keeps its outer size and drops the bars for a small copy.
    QTest::mousePress(w.Picture1, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(w.Picture1, QPoint(30, 30));
    QTest::mouseRelease(w.Picture1, Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(w.Picture2->Picture().image.size(), QSize(20, 20));
    QVERIFY(!form.ScrWindow2.hscrBar()->Visible());
    QVERIFY(!form.ScrWindow2.vscrBar()->Visible());
    QCOMPARE(form.ScrWindow2.Width(), paneWidth);
    QCOMPARE(form.ScrWindow2.Height(), paneHeight);
}

void FrmMainTest::modeItemsAlwaysHoldOppositeChecks_data() {
    QTest::addColumn<QString>("choices");  // S square, R rectangle, in order
    // Choosing the item that is already checked is the delicate case: a plain checkable QAction
    // would switch itself off when triggered again, leaving neither mode checked.
    QTest::newRow("square while square") << "S";
    QTest::newRow("rectangle") << "R";
    QTest::newRow("rectangle twice") << "RR";
    QTest::newRow("rectangle, then square") << "RS";
    QTest::newRow("rectangle, then square twice") << "RSS";
}

void FrmMainTest::modeItemsAlwaysHoldOppositeChecks() {
    QFETCH(QString, choices);
    frmMain form;
    MainWindowProbe w(form);
    QVERIFY(w.mnuEditSquare->isChecked());
    QVERIFY(!w.mnuEditRectangle->isChecked());
    for (const QChar choice : choices) {
        const bool square = choice == u'S';
        (square ? w.mnuEditSquare : w.mnuEditRectangle)->trigger();
        QCOMPARE(w.mnuEditSquare->isChecked(), square);
        QCOMPARE(w.mnuEditRectangle->isChecked(), !square);
    }
    // The mode applies to the next drag: free now, or square.
    w.Picture1->SetPicture({Filled(100, 80, 0xff102030), false});
    QTest::mousePress(w.Picture1, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(w.Picture1, QPoint(50, 30));
    QTest::mouseRelease(w.Picture1, Qt::LeftButton, {}, QPoint(50, 30));
    // The last choice decides. The drag is 40 wide and 20 high: rectangle mode copies 40 x 20,
    // square mode cuts the width down to 20.
    const bool square = choices.endsWith(u'S');
    QCOMPARE(w.Picture2->Picture().image.size(), square ? QSize(20, 20) : QSize(40, 20));
}

void FrmMainTest::startupReadsTheEditorPath() {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("prismule.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Path]\nBMPExe=/opt/my paint/paint\n");
    // Closing writes out the buffered text, which has to be on disk before the window reads the
    // file.
    file.close();
    settings::SetSettingsFilePathForTesting(ini);
    // A value that must disappear: it shows that building the window replaces the path and does
    // not merely fill in an unset one. The path in the file contains a space, so a reader that
    // stopped at the first blank would be noticed too.
    settings::BmpExePath = QStringLiteral("stale");
    {
        frmMain form;
        MainWindowProbe w(form);
        QCOMPARE(settings::BmpExePath, QStringLiteral("/opt/my paint/paint"));
    }
    // No settings file: no editor configured.
    settings::SetSettingsFilePathForTesting(dir.filePath(QStringLiteral("missing.ini")));
    {
        frmMain form;
        MainWindowProbe w(form);
        QVERIFY(settings::BmpExePath.isEmpty());
    }
    // dir is deleted on return, so the settings path must not go on pointing into it.
    settings::SetSettingsFilePathForTesting(QString());
}

void FrmMainTest::settingsCommandShowsTheOptionsModally() {
    frmMain form;
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool sawDialog = false;
    // Queued before the command because trigger() blocks while the dialog is open; the lambda runs
    // inside the dialog's own event loop. The timer may fire before the dialog is the active modal
    // widget, so the check retries.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<settings::frmOption*>(QApplication::activeModalWidget()));
        sawDialog = true;
        QApplication::activeModalWidget()->close();
    });
    w.mnuOptionSetting->trigger();  // returns when the dialog is closed
    // Without this flag, a command that returned at once and showed no dialog would pass as well.
    QVERIFY(sawDialog);
    QVERIFY(!QApplication::activeModalWidget());
}

void FrmMainTest::imageMenuTransformsTheWorkPicture() {
    frmMain form;
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QImage source(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, qRgb(x % 256, y, 7));
    w.Picture1->SetPicture({source, false});

    w.mnuEditAll->trigger();
    QCOMPARE(w.Picture2->Picture().image, source);
    w.mnuChangeTile->trigger();
    const QImage tile = w.Picture2->Picture().image;
    QCOMPARE(tile.size(), QSize(600, 400));
    // The picture is doubled by mirroring, so the far corner shows the first source pixel, qRgb(0,
    // 0, 7). Plain repetition would put source pixel (299, 199) there, which is qRgb(43, 199, 7),
    // as 299 % 256 is 43.
    QCOMPARE(tile.pixel(599, 399), source.pixel(0, 0));
    // The work pane laid itself out around the doubled picture.
    QCOMPARE(form.ScrWindow2.hscrBar()->Max(), 600 - int(w.Picture2m->ScaleWidth()));

    w.mnuTurnChild[0]->trigger();  // 90 degrees clockwise
    const QImage turned = w.Picture2->Picture().image;
    QCOMPARE(turned.size(), QSize(400, 600));
    // A clockwise quarter turn swaps 600 x 400 to 400 x 600 and carries the top left corner to the
    // top right one, at x = 399.
    QCOMPARE(turned.pixel(399, 0), tile.pixel(0, 0));
    QCOMPARE(form.MousePointer(), 0);
}

void FrmMainTest::doubleClickOnAnEmptySourceStartsNothing() {
    frmMain form;
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    surface::MsgBoxRecorder boxes;
    // Has to come after the window is built, since the constructor loads the path from the
    // settings and would overwrite this one.
    settings::BmpExePath = QStringLiteral("/nonexistent/editor");  // would complain if started
    QTest::mouseDClick(w.Picture1, Qt::LeftButton, {}, QPoint(0, 0));
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(form.MousePointer(), 0);
    QVERIFY(w.Picture2->Picture().IsEmpty());

    // With a picture the same double click runs the edit command, which here
    // cannot find its editor.
    w.Picture1->SetPicture({Filled(8, 8, 0xff102030), false});
    QTest::mouseDClick(w.Picture1, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.first().prompt, QStringLiteral("画像処理ｿﾌﾄのﾊﾟｽが見つかりません"));
    QCOMPARE(form.MousePointer(), 0);
    settings::BmpExePath.clear();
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
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    w.Picture1->SetPicture({Filled(100, 100, 0xff102030), false});
    surface::MsgBoxRecorder boxes;
    settings::BmpExePath = QStringLiteral("/nonexistent/editor");  // a start says it is missing

    // The spy must be connected before the clicks are sent, or releases could be missed.
    QSignalSpy releases(w.Picture1, &PictureBox::MouseUp);
    // The clicks go to the top-level window, which finds the widget under the point by itself, so
    // the position is converted from the picture box to the form.
    QTest::mouseDClick(form.windowHandle(), button, {}, w.Picture1->mapTo(&form, QPoint(5, 5)));
    QTRY_COMPARE(releases.count(), 2);  // both clicks have been handled

    // Counted after both releases, so that a count of 0 for the right and middle buttons does not
    // just mean that the clicks were still on their way.
    QCOMPARE(boxes.shown.size(), startsTheEditor ? 1 : 0);
    if (startsTheEditor)
        QCOMPARE(boxes.shown.first().prompt, QStringLiteral("画像処理ｿﾌﾄのﾊﾟｽが見つかりません"));
    QCOMPARE(form.MousePointer(), 0);
    settings::BmpExePath.clear();
}

void FrmMainTest::versionBox() {
    frmMain form;
    MainWindowProbe w(form);
    surface::MsgBoxRecorder boxes;
    w.mnuHelpVersion->trigger();
    QCOMPARE(boxes.shown.size(), 1);
    const auto& box = boxes.shown.first();
    QCOMPARE(box.style, int(surface::vbInformation));
    QCOMPARE(box.title, QStringLiteral("Prismule"));
    // The prompt is the version line, an empty line and a closing line, of which only the presence
    // is checked.
    const QStringList lines = box.prompt.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("Prismule Ver.1.1"));
    QVERIFY(lines[1].isEmpty());
    QVERIFY(!lines[2].isEmpty());
}

void FrmMainTest::exitClosesTheWindow() {
    frmMain form;
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    w.mnuFileExit->trigger();
    // The form is a local object, so it still exists after closing and can be queried.
    QVERIFY(!form.isVisible());
    // Closing the only window ends the program's event loop.
    QVERIFY(form.testAttribute(Qt::WA_QuitOnClose));
}

QTEST_MAIN(FrmMainTest)
#include "tst_frmmain.moc"
