/*
 * Checks the view that fills the work pane with copies of the work picture, by driving the real
 * main window through its menus and mouse. A drag over a random source picture makes the work
 * picture. The menu item then swaps the pane's child between Picture2, the single picture, and
 * pctRepeat, the repeated one, so the tests look at both the child and the pixels drawn. The
 * pixels are grabbed from the pane and compared with the work picture wrapped around at its edges.
 * The path of the settings file is shared by the whole process and has to be set before a window
 * is built.
 */
#include <QDir>
#include <QFileDialog>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "DialogDriver.h"
#include "MainWindowProbe.h"
#include "WindowTestKit.h"
#include "app/RepeatedView.h"
#include "app/frmMain.h"
#include "files/mdlDialog.h"
#include "settings/Settings.h"
#include "settings/ViewSettings.h"
#include "settings/mdlIni.h"
#include "surface/MsgBox.h"
#include "viewport/PaneLayout.h"

using app::frmMain;

namespace {

// The main window, shown, with a random source picture and free rectangles.
struct Window {
    frmMain form;
    // Declared after form, since members are built in this order and the probe is made from the
    // form.
    MainWindowProbe w{form};

    Window() {
        ShowWindow(form);
        w.mnuEditRectangle->trigger();
        w.Picture1->SetPicture({RandomPicture(61, 47, 3), false});
    }

    // A work picture of `size`, copied from the source with a drag.
    QImage Copy(QSize size) {
        // The release point is not part of the copy: from (2, 3) to (9, 8) gives 7 by 5 pixels.
        // The source is 61 by 47, so a drag from here has room for at most 59 by 44.
        QTest::mousePress(w.Picture1, Qt::LeftButton, {}, QPoint(2, 3));
        QTest::mouseMove(w.Picture1, QPoint(2 + size.width(), 3 + size.height()));
        QTest::mouseRelease(w.Picture1, Qt::LeftButton, {},
                            QPoint(2 + size.width(), 3 + size.height()));
        return Work();
    }
    // QImage shares its pixels between copies, so tests that go on to change the work picture call
    // copy() on the result to hold a reference of their own.
    QImage Work() const { return w.Picture2->Picture().image; }

    // What the work pane shows inside its frame and beside its bars.
    QImage Shown() const {
        surface::PictureBox& pane = *w.Picture2m;
        const int b = pane.BorderWidth();
        // The grab starts inside the frame. It is converted because comparing two QImages compares
        // their formats too, and one test compares this image with the work picture directly.
        return pane.grab(QRect(b, b, int(pane.ScaleWidth()), int(pane.ScaleHeight())))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

// Empty when `shown`, scrolled by (dx, dy), is `picture` repeated from its
// top-left corner, else the first pixel that is not.
QString NotRepeated(const QImage& shown, const QImage& picture, int dx = 0, int dy = 0) {
    // The remainder wraps each pane position back into the picture: with a picture 13 wide
    // scrolled by 30, pane column 0 must show picture column 4. The picture must not be empty, or
    // the remainder would divide by zero.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb want =
                picture.pixel((x + dx) % picture.width(), (y + dy) % picture.height());
            if (shown.pixel(x, y) != want)
                return QStringLiteral("pixel %1,%2 of the pane is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(shown.pixel(x, y), 0, 16)
                    .arg(want, 0, 16);
        }
    return {};
}

// A macro, because QVERIFY2 returns from the function it stands in, and here that must be the test
// itself. The variable arguments let a caller leave out the scroll offsets.
#define VERIFY_REPEATED(...)                              \
    do {                                                  \
        const QString problem = NotRepeated(__VA_ARGS__); \
        QVERIFY2(problem.isEmpty(), qPrintable(problem)); \
    } while (false)

// virtualSize covers the whole virtual desktop, not just one screen. The expected sizes hold only
// while the view is sized for the same area.
QSize ScreenSize() { return QGuiApplication::primaryScreen()->virtualSize(); }

}  // namespace

class RepeatedViewTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { settings::SetSettingsFilePathForTesting(QString()); }

    void sizeCoversTheScreenWithThreeCopiesAtLeast_data();
    void sizeCoversTheScreenWithThreeCopiesAtLeast();
    void offByDefault();
    void showsTheWorkPictureRepeated_data();
    void showsTheWorkPictureRepeated();
    void scrollsAsOneLargePicture();
    void commandsUndoAndSavingSeeTheSinglePicture();
    void emptyWorkPictureShowsAsItIs();
    void choiceIsKeptForTheNextStart();
    void choiceThatCannotBeKeptIsToldAndHoldsForTheRun();

private:
    // Replacing the folder in init deletes the one of the test before, with its files.
    std::unique_ptr<QTemporaryDir> folder_;
    QString settingsFile_;
};

// Runs before each test and each data row. The new folder holds no settings file yet, which
// offByDefault relies on to see the starting state.
void RepeatedViewTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    settingsFile_ = folder_->filePath(QStringLiteral("prismule.ini"));
    settings::SetSettingsFilePathForTesting(settingsFile_);
}

// Each side is worked out alone: enough whole copies to reach the area's side, three at least,
// then cut at the reach of the bars. Three copies of a picture 12,000 wide would take 36,000
// pixels, so in that row the last copy is not whole.
void RepeatedViewTest::sizeCoversTheScreenWithThreeCopiesAtLeast_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("small: copies to the screen's edge")
        << QSize(10, 10) << QSize(1920, 1080) << QSize(1920, 1080);
    // 1920 / 7 is a little over 274, so 275 copies make 1925; 1080 / 9 is exactly 120, and no copy
    // is added.
    QTest::newRow("odd sides: the last copy whole")
        << QSize(7, 9) << QSize(1920, 1080) << QSize(1925, 1080);
    QTest::newRow("large: three copies")
        << QSize(700, 500) << QSize(1920, 1080) << QSize(2100, 1500);
    // Two copies would already pass 1920, but the minimum makes it three. Downwards, 400 needs
    // three copies to pass 1080 anyway.
    QTest::newRow("three copies one way")
        << QSize(1000, 400) << QSize(1920, 1080) << QSize(3000, 1200);
    QTest::newRow("no screen: three copies") << QSize(5, 3) << QSize(0, 0) << QSize(15, 9);
    // The pane's bars reach 32,767 pixels.
    QTest::newRow("wider than the bars reach")
        << QSize(12000, 5) << QSize(1920, 1080) << QSize(32767, 1080);
}

void RepeatedViewTest::sizeCoversTheScreenWithThreeCopiesAtLeast() {
    QFETCH(QSize, picture);
    QFETCH(QSize, area);
    QFETCH(QSize, expected);
    QCOMPARE(app::RepeatedViewSize(picture, area), expected);
}

void RepeatedViewTest::offByDefault() {
    Window f;
    // A picture is needed first: with an empty work box the pane shows Picture2 even when the view
    // is on, and the checks below would prove nothing.
    f.Copy({9, 7});
    QVERIFY(f.w.mnuViewRepeat->isCheckable());
    QVERIFY(!f.w.mnuViewRepeat->isChecked());
    QVERIFY(f.w.Picture2->isVisible());
    QVERIFY(!f.w.pctRepeat->isVisible());
    QCOMPARE(f.form.ScrWindow2.ChildWindow(), f.w.Picture2);
    QStringList titles;
    for (QAction* top : f.form.menuBar()->actions()) titles << top->text();
    QCOMPARE(titles, (QStringList{"ﾌｧｲﾙ", "選択範囲", "画像", "表示", "ｵﾌﾟｼｮﾝ", "ﾍﾙﾌﾟ"}));
    QCOMPARE(f.w.mnuView->actions().first(), f.w.mnuViewRepeat);
    QCOMPARE(f.w.mnuViewRepeat->text(), QStringLiteral("並べて表示"));
}

void RepeatedViewTest::showsTheWorkPictureRepeated_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("odd sides") << QSize(7, 5);
    QTest::newRow("even sides") << QSize(12, 8);
    QTest::newRow("one pixel wide") << QSize(1, 9);
    // Three copies take 135 by 90 pixels, and the test fails if the pane has less room than that.
    QTest::newRow("as wide as the pane holds three") << QSize(45, 30);
}

// The pane shows the copies side by side and one below the other, from its
// corner on, at least three each way; the work picture stays single.
void RepeatedViewTest::showsTheWorkPictureRepeated() {
    QFETCH(QSize, size);
    Window f;
    const QImage work = f.Copy(size).copy();
    f.w.mnuViewRepeat->trigger();

    QVERIFY(f.w.mnuViewRepeat->isChecked());
    QVERIFY(f.w.pctRepeat->isVisible());
    QVERIFY(!f.w.Picture2->isVisible());
    QCOMPARE(f.form.ScrWindow2.ChildWindow(), f.w.pctRepeat);
    const QSize repeated = app::RepeatedViewSize(size, ScreenSize());
    QCOMPARE(f.w.pctRepeat->ScaleWidth(), float(repeated.width()));
    QCOMPARE(f.w.pctRepeat->ScaleHeight(), float(repeated.height()));
    QVERIFY(repeated.width() >= 3 * size.width() && repeated.height() >= 3 * size.height());
    QVERIFY(LaidOut(f.form.ScrWindow2));

    const QImage shown = f.Shown();
    // Checked before the pixels, since a pane smaller than the picture would match without showing
    // a single repeat.
    QVERIFY(shown.width() >= 3 * size.width() && shown.height() >= 3 * size.height());
    VERIFY_REPEATED(shown, work);
    QCOMPARE(f.Work(), work);
    QCOMPARE(f.w.Picture2->Picture().image.size(), size);

    // Off again: the single picture at the pane's corner.
    f.w.mnuViewRepeat->trigger();
    QVERIFY(f.w.Picture2->isVisible());
    QVERIFY(!f.w.pctRepeat->isVisible());
    QCOMPARE(f.form.ScrWindow2.ChildWindow(), f.w.Picture2);
    QCOMPARE(f.Shown().copy(0, 0, size.width(), size.height()), work);
    QVERIFY(LaidOut(f.form.ScrWindow2));
}

void RepeatedViewTest::scrollsAsOneLargePicture() {
    Window f;
    const QImage work = f.Copy({13, 11}).copy();
    f.w.mnuViewRepeat->trigger();
    surface::ScrollBar& across = *f.form.ScrWindow2.hscrBar();
    surface::ScrollBar& down = *f.form.ScrWindow2.vscrBar();
    QVERIFY(across.Visible() && down.Visible());
    // The bar's range is the part of the repeated picture that does not fit in the pane.
    QCOMPARE(across.Max(), int(f.w.pctRepeat->Width() - f.w.Picture2m->ScaleWidth()));
    // 30 is 2 x 13 + 4 and 17 is 11 + 6, so the pane's corner falls inside a copy. Multiples of 13
    // and 11 would look the same as no scrolling at all.
    across.SetValue(30);
    down.SetValue(17);
    VERIFY_REPEATED(f.Shown(), work, 30, 17);
}

// With the view on, the commands change the single work picture, the undo
// brings back the single picture before, and the saved file holds it alone.
void RepeatedViewTest::commandsUndoAndSavingSeeTheSinglePicture() {
    Window f;
    f.w.mnuViewRepeat->trigger();
    const QImage copied = f.Copy({6, 5}).copy();
    VERIFY_REPEATED(f.Shown(), copied);
    f.w.mnuChangeTile->trigger();
    const QImage tile = f.Work().copy();
    // Tiling doubles both sides of the 6 by 5 copy. The sides stay unequal, so the turn below
    // shows in the size as well.
    QCOMPARE(tile.size(), QSize(12, 10));
    VERIFY_REPEATED(f.Shown(), tile);
    f.w.mnuTurnChild[0]->trigger();
    const QImage turned = f.Work().copy();
    QCOMPARE(turned.size(), QSize(10, 12));
    VERIFY_REPEATED(f.Shown(), turned);
    // The repeated picture must be sized anew from the turned sides, not from the 12 by 10 before.
    QCOMPARE(f.w.pctRepeat->ScaleWidth(),
             float(app::RepeatedViewSize({10, 12}, ScreenSize()).width()));
    QVERIFY(LaidOut(f.form.ScrWindow2));

    // Takes back the turn alone, so the tile is the work picture that gets saved below.
    f.w.mnuChangeUndo->trigger();
    QCOMPARE(f.Work(), tile);
    VERIFY_REPEATED(f.Shown(), tile);

    const QString path = folder_->filePath(QStringLiteral("tile.bmp"));
    DialogDriver driver;
    // Queued before the menu item is triggered, because the dialog is answered while that call is
    // still running.
    driver.Then(
        "save dialog", [](QWidget* w) { return AsFileDialog(w, mdlDialog::kSaveDialogName); },
        [&](QWidget* w) {
            QFileDialog* dialog = AsFileDialog(w, mdlDialog::kSaveDialogName);
            dialog->setDirectory(folder_->path());
            TypeName(dialog, QStringLiteral("tile.bmp"));
            ClickAccept(dialog);
        });
    f.w.mnuFileSaveas->trigger();
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QImage saved;
    QVERIFY(saved.load(path, "bmp"));
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), tile);
}

// Nothing to repeat: the pane shows the work box as it is, and repeats
// again once there is a picture.
void RepeatedViewTest::emptyWorkPictureShowsAsItIs() {
    Window f;
    f.w.mnuViewRepeat->trigger();
    QCOMPARE(f.form.ScrWindow2.ChildWindow(), f.w.Picture2);
    QVERIFY(!f.w.pctRepeat->isVisible());
    const QImage copied = f.Copy({8, 3}).copy();
    QCOMPARE(f.form.ScrWindow2.ChildWindow(), f.w.pctRepeat);
    // A click clears the work picture.
    QTest::mouseClick(f.w.Picture1, Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(f.Work().isNull());
    QCOMPARE(f.form.ScrWindow2.ChildWindow(), f.w.Picture2);
    QVERIFY(f.w.Picture2->isVisible());
    QVERIFY(!f.w.pctRepeat->isVisible());
    QVERIFY(f.w.pctRepeat->Picture().IsEmpty());  // it holds no memory while hidden
    f.w.mnuChangeUndo->trigger();
    QCOMPARE(f.Work(), copied);
    VERIFY_REPEATED(f.Shown(), copied);
}

// In a section of its own, beside the editor's path, which stays.
void RepeatedViewTest::choiceIsKeptForTheNextStart() {
    QVERIFY(mdlIni::WriteIniString(settingsFile_, settings::kSettingsSection, settings::kBmpExeKey,
                                   QStringLiteral("/opt/editor/paint")));
    {
        // The inner scope destroys this window before the next one is built, as closing and
        // starting the program would.
        Window f;
        surface::MsgBoxRecorder messages;
        f.w.mnuViewRepeat->trigger();
        QVERIFY(messages.shown.isEmpty());
    }
    auto read = [&](const QString& section, const QString& key) {
        // The fallback differs from both stored values, so a missing key cannot pass for a kept
        // choice.
        return mdlIni::ReadIniString(settingsFile_, section, key, QStringLiteral("none"));
    };
    QCOMPARE(read(QStringLiteral("View"), QStringLiteral("Repeat")), QStringLiteral("1"));
    QCOMPARE(read(QStringLiteral("Path"), QStringLiteral("BMPExe")),
             QStringLiteral("/opt/editor/paint"));

    Window again;
    QVERIFY(again.w.mnuViewRepeat->isChecked());
    const QImage copied = again.Copy({5, 7}).copy();
    VERIFY_REPEATED(again.Shown(), copied);
    // Turning the view off stores 0 rather than dropping the key.
    again.w.mnuViewRepeat->trigger();
    QCOMPARE(read(QStringLiteral("View"), QStringLiteral("Repeat")), QStringLiteral("0"));
    QCOMPARE(read(QStringLiteral("Path"), QStringLiteral("BMPExe")),
             QStringLiteral("/opt/editor/paint"));
}

void RepeatedViewTest::choiceThatCannotBeKeptIsToldAndHoldsForTheRun() {
    // The folder in this path does not exist, so the file cannot be created there. The path
    // replaces the one from init before the window is built.
    const QString unwritable = folder_->filePath(QStringLiteral("no such folder/prismule.ini"));
    settings::SetSettingsFilePathForTesting(unwritable);
    Window f;
    const QImage copied = f.Copy({4, 4}).copy();
    // In place before the trigger, so that it records the message the failed write brings up.
    surface::MsgBoxRecorder messages;
    f.w.mnuViewRepeat->trigger();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().style, int(surface::vbCritical));
    QVERIFY2(messages.shown.first().prompt.contains(QDir::toNativeSeparators(unwritable)),
             qPrintable(messages.shown.first().prompt));
    QVERIFY(!messages.shown.first().underHourglass);
    // The failed write must not undo the switch: the item stays checked and the pane goes on
    // repeating.
    QVERIFY(f.w.mnuViewRepeat->isChecked());
    VERIFY_REPEATED(f.Shown(), copied);
    QVERIFY(!QFile::exists(unwritable));
}

// The moc output is included below because the Q_OBJECT class is declared in a source file rather
// than a header.
QTEST_MAIN(RepeatedViewTest)
#include "tst_RepeatedView.moc"
