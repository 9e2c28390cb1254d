#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "MainWindowProbe.h"
#include "PainterTestKit.h"
#include "app/frmMain.h"
#include "painter/LateSaveWatch.h"
#include "painter/PainterCommands.h"
#include "painter/mdlFunction.h"
#include "settings/Settings.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"

using app::frmMain;
using namespace painter_test;

namespace {

void Drop(QWidget* target, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

QString TempFile() {
    return mdlFunction::GetTempFolder() + QString::fromUtf16(painter::kTempFileName);
}

}  // namespace

// After an editor ended without changing the file, the file is watched for a
// later save until the next edit or the exit; the file goes with it unless
// it holds a save that was not loaded. A late save never replaces a picture
// the user opened or dropped since: it is asked about. What the watch cannot
// load or keeps is told as a command's refusal is, and the title shows while
// the edit is open.
class LateSaveHooksTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void openingOrDroppingLeavesTheWatchOn_data();
    void openingOrDroppingLeavesTheWatchOn();
    void titleShowsTheOpenEdit();
    void saveNotLoadedAtTheExitIsKeptAndTold();
    void fileLeftUnchangedGoesAtTheExit();
    void theWatchEndsWithTheWindow();
    void lateSaveThatCannotBeLoadedIsToldUnderTheOrdinaryPointer();
    void barsFollowALateSave();

private:
    QTemporaryDir root_;
    QString editor_;
};

void LateSaveHooksTest::initTestCase() {
    QVERIFY(root_.isValid());
    UseTempLocation(root_.filePath(QStringLiteral("temp")));
    editor_ = root_.filePath(QStringLiteral("idle editor"));
    QVERIFY(WriteEditor(editor_, QStringLiteral("exit 0")));
    settings::SetSettingsFilePathForTesting(root_.filePath(QStringLiteral("no settings.ini")));
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
}

void LateSaveHooksTest::cleanup() {
    painter::EndLateSaveWatch();
    settings::BmpExePath.clear();
}

void LateSaveHooksTest::openingOrDroppingLeavesTheWatchOn_data() {
    QTest::addColumn<bool>("drop");
    QTest::newRow("a picture dropped on the source") << true;
    QTest::newRow("the open command, cancelled") << false;
}

// The editor hands the file on and ends; its later save comes after the user
// dropped another picture (or cancelled an open). The save is not lost: it
// replaces no picture the user put in, but is asked about, and declined it
// stays where the question says; with the picture left as it was, it loads.
void LateSaveHooksTest::openingOrDroppingLeavesTheWatchOn() {
    QFETCH(bool, drop);
    const QString dropped = root_.filePath(QStringLiteral("dropped.bmp"));
    QVERIFY(Filled(30, 20, qRgb(0, 200, 0)).save(dropped, "BMP"));
    const QString edited = root_.filePath(QStringLiteral("edited.bmp"));
    QVERIFY(Filled(41, 17, qRgb(200, 0, 0)).save(edited, "BMP"));
    const QString go = root_.filePath(QStringLiteral("go after the drop"));
    QFile::remove(go);
    const QString handingOn = root_.filePath(QStringLiteral("handing on an edit"));
    QVERIFY(WriteEditor(handingOn, QStringLiteral("(\n%1cp %2 \"$1\"\n) >/dev/null 2>&1 &\nexit 0")
                                       .arg(WaitingFor(go), Quoted(edited))));
    surface::MsgBoxRecorder messages;  // a question is answered No
    frmMain form;
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    w.Picture1->SetPicture({Filled(20, 10, qRgb(0, 0, 255)), false});
    settings::BmpExePath = handingOn;

    w.mnuFilePaint->trigger();
    QVERIFY(painter::WatchingForLateSave());
    QVERIFY(QFileInfo::exists(TempFile()));

    if (drop) {
        Drop(w.Picture1, dropped);
        QCOMPARE(w.Picture1->Picture().image, Filled(30, 20, qRgb(0, 200, 0)));
    } else {
        QTimer canceller;
        connect(&canceller, &QTimer::timeout, this, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        canceller.start(20);
        w.mnuFileOpen->trigger();
    }
    QVERIFY(painter::WatchingForLateSave());
    QCOMPARE(messages.shown.size(), 0);
    QVERIFY(WriteAll(go, "go"));

    const int timeout = 8 * int(mdlFunction::kPollInterval.count());
    if (drop) {
        QTRY_COMPARE_WITH_TIMEOUT(messages.shown.size(), 1, timeout);
        const auto& asked = messages.shown.first();
        QVERIFY2(asked.prompt.contains(TempFile()) &&
                     asked.prompt.contains(QStringLiteral("別の画像が開かれています")) &&
                     asked.prompt.contains(QStringLiteral("ﾌｧｲﾙはそのまま残します")),
                 qPrintable(asked.prompt));
        QCOMPARE(asked.style, int(surface::vbYesNo | surface::vbQuestion));
        QVERIFY(!asked.underHourglass);
        QCOMPARE(w.Picture1->Picture().image, Filled(30, 20, qRgb(0, 200, 0)));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(w.Picture1->Width(), 41.0f, timeout);
        QCOMPARE(messages.shown.size(), 0);
    }

    painter::EndLateSaveWatch();
    QCOMPARE(messages.shown.size(), drop ? 1 : 0);  // the question said where it stays
    QCOMPARE(QFileInfo::exists(TempFile()), drop);
    if (drop) {
        QCOMPARE(QImage(TempFile()).convertToFormat(QImage::Format_RGB32),
                 Filled(41, 17, qRgb(200, 0, 0)));
        QVERIFY(QFile::remove(TempFile()));
    }
}

// While the edit is open, the window's title says so.
void LateSaveHooksTest::titleShowsTheOpenEdit() {
    surface::MsgBoxRecorder messages;
    frmMain form;
    MainWindowProbe w(form);
    w.Picture1->SetPicture({Filled(20, 10, qRgb(0, 0, 255)), false});
    settings::BmpExePath = editor_;
    const QString usual = form.windowTitle();
    QCOMPARE(usual, QStringLiteral("Prismule"));

    w.mnuFilePaint->trigger();
    QVERIFY(painter::WatchingForLateSave());
    QCOMPARE(form.windowTitle(), QStringLiteral("Prismule — 編集中"));

    painter::EndLateSaveWatch();
    QCOMPARE(form.windowTitle(), usual);
    QCOMPARE(messages.shown.size(), 0);
}

// A save that arrived but was not loaded yet when the program ends stays,
// and the user is told where.
void LateSaveHooksTest::saveNotLoadedAtTheExitIsKeptAndTold() {
    const QString edited = root_.filePath(QStringLiteral("edited at the exit.bmp"));
    QVERIFY(Filled(13, 11, qRgb(0, 90, 200)).save(edited, "BMP"));
    surface::MsgBoxRecorder messages;
    frmMain form;
    MainWindowProbe w(form);
    w.Picture1->SetPicture({Filled(20, 10, qRgb(0, 0, 255)), false});
    settings::BmpExePath = editor_;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QTimer::singleShot(0, &form, [&] {
        w.mnuFilePaint->trigger();
        // The editor's other instance saves; the user quits before it is looked at.
        WriteAll(TempFile(), ReadAll(edited));
        w.mnuFileExit->trigger();
    });
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(!painter::WatchingForLateSave());
    QCOMPARE(ReadAll(TempFile()), ReadAll(edited));
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].prompt.contains(TempFile()) &&
                 messages.shown[0].prompt.contains(QStringLiteral("ﾌｧｲﾙはそのまま残してあります")),
             qPrintable(messages.shown[0].prompt));
    QVERIFY(QFile::remove(TempFile()));
}

// An editor that ended without saving leaves the file watched for a later
// save; when the program ends, the file goes with it.
void LateSaveHooksTest::fileLeftUnchangedGoesAtTheExit() {
    surface::MsgBoxRecorder messages;
    frmMain form;
    MainWindowProbe w(form);
    w.Picture1->SetPicture({Filled(20, 10, qRgb(0, 0, 255)), false});
    settings::BmpExePath = editor_;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    bool watched = false;
    QTimer::singleShot(0, &form, [&] {
        w.mnuFilePaint->trigger();
        watched = painter::WatchingForLateSave() && QFileInfo::exists(TempFile());
        w.mnuFileExit->trigger();
    });
    QCOMPARE(QApplication::exec(), 0);

    // Ended by the quit, while the window is still there.
    QVERIFY(watched);
    QVERIFY(!painter::WatchingForLateSave());
    QVERIFY(!QFileInfo::exists(TempFile()));
    QCOMPARE(messages.shown.size(), 0);
}

// The watch loads into the window's source picture and reports through the
// window: it does not outlive it.
void LateSaveHooksTest::theWatchEndsWithTheWindow() {
    surface::MsgBoxRecorder messages;
    {
        frmMain form;
        MainWindowProbe w(form);
        w.Picture1->SetPicture({Filled(20, 10, qRgb(0, 0, 255)), false});
        settings::BmpExePath = editor_;
        w.mnuFilePaint->trigger();
        QVERIFY(painter::WatchingForLateSave());
    }
    QVERIFY(!painter::WatchingForLateSave());
    QVERIFY(!QFileInfo::exists(TempFile()));
    QCOMPARE(messages.shown.size(), 0);
}

// The editor hands the file on and ends; its later save is no picture. The
// critical message comes once the watch has looked, with the window's
// ordinary pointer, and the file stays for the user.
void LateSaveHooksTest::lateSaveThatCannotBeLoadedIsToldUnderTheOrdinaryPointer() {
    const QString go = root_.filePath(QStringLiteral("go"));
    const QString handingOn = root_.filePath(QStringLiteral("handing on editor"));
    QVERIFY(WriteEditor(handingOn, QStringLiteral("(\n%1printf 'not a picture' > \"$1\"\n"
                                                  ") >/dev/null 2>&1 &\nexit 0")
                                       .arg(WaitingFor(go))));
    surface::MsgBoxRecorder messages;
    frmMain form;
    MainWindowProbe w(form);
    w.Picture1->SetPicture({Filled(20, 10, qRgb(0, 0, 255)), false});
    settings::BmpExePath = handingOn;

    w.mnuFilePaint->trigger();
    QVERIFY(painter::WatchingForLateSave());
    QCOMPARE(messages.shown.size(), 0);
    QVERIFY(WriteAll(go, "go"));

    // Looked for once per poll, loaded once it stayed still for one more.
    QTRY_COMPARE_WITH_TIMEOUT(messages.shown.size(), 1,
                              8 * int(mdlFunction::kPollInterval.count()));
    const auto& shown = messages.shown.first();
    QVERIFY2(shown.prompt.startsWith(QStringLiteral("編集したﾌｧｲﾙを読み込めません")) &&
                 shown.prompt.contains(TempFile()) &&
                 shown.prompt.contains(QStringLiteral("ﾌｧｲﾙはそのまま残してあります")),
             qPrintable(shown.prompt));
    QCOMPARE(shown.style, int(surface::vbCritical));
    QVERIFY(!shown.underHourglass);
    QCOMPARE(form.MousePointer(), 0);
    QCOMPARE(w.Picture1->Picture().image, Filled(20, 10, qRgb(0, 0, 255)));

    painter::EndLateSaveWatch();
    QCOMPARE(ReadAll(TempFile()), QByteArray("not a picture"));
    QVERIFY(QFile::remove(TempFile()));
}

// The editor hands the file on and ends; its later save is larger than the
// source pane. Once loaded, the pane's bars follow it at once.
void LateSaveHooksTest::barsFollowALateSave() {
    const QString go = root_.filePath(QStringLiteral("go large"));
    const QString large = root_.filePath(QStringLiteral("large.bmp"));
    QVERIFY(Filled(500, 450, qRgb(200, 40, 10)).save(large, "BMP"));
    const QString handingOn = root_.filePath(QStringLiteral("handing on a large picture"));
    QVERIFY(WriteEditor(handingOn, QStringLiteral("(\n%1cp %2 \"$1\"\n) >/dev/null 2>&1 &\nexit 0")
                                       .arg(WaitingFor(go), Quoted(large))));
    surface::MsgBoxRecorder messages;
    frmMain form;
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    w.Picture1->SetPicture({Filled(20, 10, qRgb(0, 0, 255)), false});
    settings::BmpExePath = handingOn;
    w.mnuFilePaint->trigger();
    QVERIFY(painter::WatchingForLateSave());
    QVERIFY(!w.Bar("hscr1")->Visible() && !w.Bar("vscr1")->Visible());
    QVERIFY(WriteAll(go, "go"));

    QTRY_COMPARE_WITH_TIMEOUT(w.Picture1->Width(), 500.0f,
                              8 * int(mdlFunction::kPollInterval.count()));
    QVERIFY(w.Bar("hscr1")->Visible());
    QVERIFY(w.Bar("vscr1")->Visible());
    QCOMPARE(w.Bar("hscr1")->Max(), qRound(500 - w.Picture1m->ScaleWidth()));
    QCOMPARE(w.Bar("vscr1")->Max(), qRound(450 - w.Picture1m->ScaleHeight()));
    QCOMPARE(messages.shown.size(), 0);
    QCOMPARE(form.MousePointer(), 0);
}

QTEST_MAIN(LateSaveHooksTest)
#include "tst_latesavehooks.moc"
