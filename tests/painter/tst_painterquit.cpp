/*
 * Runs the wait for an outside program inside a real QApplication::exec() and ends that loop while
 * the program is still busy, once by closing the window and once by exit(0). The blocking call
 * starts from a zero-delay timer, so it sits on the stack of exec(), which can't return before it
 * does. Shell scripts play the editor, and marker files under root_ keep script and test in step.
 */
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "PainterTestKit.h"
#include "painter/EditorStart.h"
#include "painter/LateSaveWatch.h"
#include "painter/PainterCommands.h"
#include "painter/mdlFunction.h"
#include "pictures/PictureFile.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"

using namespace painter_test;

// Closing the main window while the editor runs: the program ends as it
// would with a real event loop, and nothing the editor may still save is lost.
class PainterQuitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void closingTheWindowEndsTheWaitAndKeepsTheEdit();
    void quittingEndsABareWait();

private:
    QTemporaryDir root_;
};

void PainterQuitTest::initTestCase() {
    QVERIFY(root_.isValid());
    UseTempLocation(root_.filePath(QStringLiteral("temp")));
    // Without this property, closing the window would not quit and exec() in the first test would
    // not return.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
}

void PainterQuitTest::closingTheWindowEndsTheWaitAndKeepsTheEdit() {
    const QString started = root_.filePath(QStringLiteral("started"));
    const QString go = root_.filePath(QStringLiteral("go"));
    const QString saved = root_.filePath(QStringLiteral("saved"));
    const QString edit = root_.filePath(QStringLiteral("edit.bmp"));
    // Differs in size and colour from the 20 by 10 blue picture below, so the checks can't confuse
    // the two.
    QVERIFY(pictures::SavePicture({Filled(7, 9, qRgb(0, 255, 0)), false}, edit).isEmpty());
    // An editor that is slow to save: it saves only when told to.
    const QString editor = root_.filePath(QStringLiteral("slow editor"));
    // The order of the markers matters: saved appears only after cp has ended, so whoever sees it
    // won't read a half-written copy.
    QVERIFY(
        WriteEditor(editor, QStringLiteral("touch %1\n"
                                           "while [ ! -e %2 ]; do sleep 0.05; done\n"
                                           "cp %3 \"$1\"\ntouch %4")
                                .arg(Quoted(started), Quoted(go), Quoted(edit), Quoted(saved))));
    const QString tempFile =
        mdlFunction::GetTempFolder() + QString::fromUtf16(painter::kTempFileName);

    surface::MsgBoxRecorder messages;
    QWidget window;
    auto* Picture1 = new surface::PictureBox(&window);
    Picture1->SetAutoSize(true);
    Picture1->SetPicture({Filled(20, 10, qRgb(0, 0, 255)), false});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    bool returned = false;
    bool nothingDone = false;
    int lateReports = 0;
    QTimer::singleShot(0, &window, [&] {
        const painter::LateSaveReport late = [&](const surface::Result&) { ++lateReports; };
        nothingDone = painter::EditPicture(*Picture1, editor, late, kQuickPoll).IsNothingToDo();
        returned = true;
    });
    QTimer closer;
    closer.setInterval(20);
    // Waiting for started puts the close in the middle of the wait; a fixed delay could fire
    // before the script runs.
    connect(&closer, &QTimer::timeout, &window, [&] {
        if (QFileInfo::exists(started)) window.close();
    });
    closer.start();

    QCOMPARE(QApplication::exec(), 0);  // ends only when the window's close quits

    QVERIFY(returned);
    QVERIFY(nothingDone);
    QVERIFY(!painter::PainterWaiting());
    QVERIFY(!painter::WatchingForLateSave());  // nothing is watched after a wait cut short
    QCOMPARE(lateReports, 0);
    QCOMPARE(messages.shown.size(), 0);
    QVERIFY(SamePixels(Picture1->Picture().image, Filled(20, 10, qRgb(0, 0, 255))));
    // The file has to outlive the wait, because the running script still holds its path as $1.
    QVERIFY(QFileInfo::exists(tempFile));

    // The editor was left running and its save lands in the file.
    QVERIFY(!QFileInfo::exists(saved));
    QVERIFY(WriteAll(go, "go"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(saved), 10000);
    QVERIFY(
        SamePixels(pictures::LoadPicture(tempFile).picture.image, Filled(7, 9, qRgb(0, 255, 0))));
}

void PainterQuitTest::quittingEndsABareWait() {
    const QString editor = root_.filePath(QStringLiteral("long editor"));
    // With exec the shell becomes the sleep itself, so the kill() below leaves no child process
    // behind.
    QVERIFY(WriteEditor(editor, QStringLiteral("exec sleep 30")));
    painter::EditorStart start = painter::StartEditor(editor, QStringLiteral("unused"));
    QVERIFY(start.process);

    // Starts as true, so the check below also fails if the timer's call never ran.
    bool waited = true;
    QTimer::singleShot(0, this, [&] { waited = mdlFunction::WaitForTerm(start.process.get()); });
    // Fires during the wait only if WaitForTerm keeps handling events; 200 ms is well within the
    // script's 30 seconds.
    QTimer::singleShot(200, this, [] { QCoreApplication::exit(0); });
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(!waited);  // cut short, not ended
    QCOMPARE(start.process->state(), QProcess::Running);
    start.process->kill();
    QVERIFY(start.process->waitForFinished());
}

QTEST_MAIN(PainterQuitTest)
#include "tst_painterquit.moc"
