/*
 * Checks the private temporary folder and the wait for an external program. init() gives each test
 * its own temporary location; the folder tests put something in the way there and look at what
 * GetTempFolder() answers. The wait tests write a small shell script, start it with StartEditor()
 * and hand its process to WaitForTerm(). Where order matters, a script holds until the test writes
 * a signal file, so the test and not a fixed sleep decides when it goes on.
 */
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

#include "PainterTestKit.h"
#include "painter/EditorStart.h"
#include "painter/mdlFunction.h"

using namespace painter_test;
using mdlFunction::GetTempFolder;
using mdlFunction::WaitForTerm;

namespace {

// The user's number keeps users who share one temporary location apart: for user 1000 the folder
// is prismule-1000. The name must equal the one GetTempFolder() builds, or the entries planted
// below would stand in nobody's way.
QString UsualFolderName() { return QStringLiteral("prismule-") + QString::number(::geteuid()); }

// Paint events posted by update() arrive only while events are handled, so a count that rises
// during WaitForTerm() shows that the window is still served.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

class MdlFunctionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void tempFolderIsPrivateAndStable();
    void tempFolderKeepsBlanksAndWideCharacters();
    void untrustedUsualFolderIsNeverUsed_data();
    void untrustedUsualFolderIsNeverUsed();
    void tempFolderEmptyWhenNothingCanBeMade();

    void waitWithoutProcessIsFalseAtOnce();
    void waitLastsAtLeastOnePoll();
    void programHandingOnEndsTheWaitAtTheFirstPoll();
    void windowKeepsWorkingDuringTheWait();

private:
    QTemporaryDir root_;
    QString base_;
};

void MdlFunctionTest::initTestCase() { QVERIFY(root_.isValid()); }

void MdlFunctionTest::init() {
    // Every test starts from a temporary location nobody has used yet.
    static int count = 0;
    base_ = root_.filePath(QStringLiteral("tmp%1").arg(++count));
    UseTempLocation(base_);
}

void MdlFunctionTest::tempFolderIsPrivateAndStable() {
    const QString folder = GetTempFolder();
    QCOMPARE(folder, base_ + u'/' + UsualFolderName() + u'/');
    QVERIFY(IsPrivateFolder(folder));
    // The second call meets the folder made by the first and must accept it, not take it for a
    // stranger's.
    QCOMPARE(GetTempFolder(), folder);
}

void MdlFunctionTest::tempFolderKeepsBlanksAndWideCharacters() {
    const QString base = base_ + QStringLiteral("/一時 ﾌｫﾙﾀﾞ with blanks");
    UseTempLocation(base);
    const QString folder = GetTempFolder();
    QVERIFY2(folder.startsWith(base + u'/'), qPrintable(folder));
    QVERIFY(folder.endsWith(u'/'));
    QVERIFY(IsPrivateFolder(folder));
}

void MdlFunctionTest::untrustedUsualFolderIsNeverUsed_data() {
    QTest::addColumn<QString>("planted");
    QTest::newRow("a link to another folder") << "link";
    QTest::newRow("a folder others may open") << "open folder";
    QTest::newRow("a file") << "file";
    // Only root may give a folder to another user, so without root the row could not be set up.
    if (::geteuid() == 0) QTest::newRow("a folder of another user") << "foreign folder";
}

void MdlFunctionTest::untrustedUsualFolderIsNeverUsed() {
    QFETCH(QString, planted);
    const QString usual = base_ + u'/' + UsualFolderName();
    // Beside base_, not below it, so the link leads out of the temporary location. The name
    // follows base_, as in outside-tmp4, so no two rows share it.
    const QString outside =
        root_.filePath(QStringLiteral("outside-") + QFileInfo(base_).fileName());
    QVERIFY(QDir().mkpath(outside));
    if (planted == "link") {
        QVERIFY(QFile::link(outside, usual));
    } else if (planted == "open folder") {
        QVERIFY(QDir().mkpath(usual));
        QVERIFY(::chmod(QFile::encodeName(usual).constData(), 0755) == 0);
    } else if (planted == "file") {
        QVERIFY(WriteAll(usual, "someone else's"));
    } else {
        QVERIFY(QDir().mkpath(usual));
        // Mode 0700 is what a private folder needs, so the owner is the only thing wrong here.
        QVERIFY(::chmod(QFile::encodeName(usual).constData(), 0700) == 0);
        QVERIFY(::chown(QFile::encodeName(usual).constData(), 54321, 54321) == 0);
    }

    const QString folder = GetTempFolder();
    QVERIFY(!folder.isEmpty());
    QVERIFY2(!folder.startsWith(usual + u'/'), qPrintable(folder));
    QVERIFY2(folder.startsWith(base_ + u'/'), qPrintable(folder));
    QVERIFY(IsPrivateFolder(folder));
    QCOMPARE(GetTempFolder(), folder);  // the fresh folder serves every later call
    QVERIFY(QDir(outside).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void MdlFunctionTest::tempFolderEmptyWhenNothingCanBeMade() {
    // A temporary location whose parent is a file cannot hold any folder.
    const QString file = base_ + QStringLiteral("/a file");
    QVERIFY(WriteAll(file, "x"));
    // No folder can be made below a regular file, not even by root, so this works for whoever runs
    // the test.
    qputenv("TMPDIR", QFile::encodeName(file + QStringLiteral("/tmp")));
    QCOMPARE(GetTempFolder(), QString());
}

void MdlFunctionTest::waitWithoutProcessIsFalseAtOnce() {
    // "At once": not even pending events get a turn.
    bool eventsRan = false;
    // The timer dies with this test, so it never fires into a later one.
    QObject scope;
    // Due at the first turn of the event loop, so even one round of event handling would set the
    // flag.
    QTimer::singleShot(0, &scope, [&] { eventsRan = true; });
    QVERIFY(!WaitForTerm(nullptr));
    QProcess neverStarted;
    QVERIFY(!WaitForTerm(&neverStarted));
    QVERIFY(!eventsRan);
}

// The program's own poll: one second.
void MdlFunctionTest::waitLastsAtLeastOnePoll() {
    const QString editor = base_ + QStringLiteral("/ends at once");
    QVERIFY(WriteEditor(editor, QStringLiteral("exit 0")));
    painter::EditorStart start = painter::StartEditor(editor, QStringLiteral("unused"));
    QVERIFY(start.process);
    QElapsedTimer clock;
    clock.start();
    // No interval is given, so the default applies. The script is over long before one second, yet
    // the wait must last until its first poll.
    QVERIFY(WaitForTerm(start.process.get()));
    QCOMPARE(mdlFunction::kPollInterval, std::chrono::milliseconds(1000));
    QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(start.process->state(), QProcess::NotRunning);
}

void MdlFunctionTest::programHandingOnEndsTheWaitAtTheFirstPoll() {
    // The program passes the file to a helper that goes on until it is told
    // to end and ends itself: the wait follows the program, not the helper.
    const QString marker = base_ + QStringLiteral("/helper done");
    const QString release = base_ + QStringLiteral("/helper may end");
    const QString editor = base_ + QStringLiteral("/hands on");
    QVERIFY(WriteEditor(
        editor,
        QStringLiteral("(\n%1touch %2) &\nexit 0").arg(WaitingFor(release), Quoted(marker))));
    painter::EditorStart start = painter::StartEditor(editor, QStringLiteral("unused"));
    QVERIFY(start.process);
    QVERIFY(WaitForTerm(start.process.get(), kQuickPoll));
    // The helper still waits for its release here, so WaitForTerm() came back on the script's exit
    // alone.
    QVERIFY(!QFile::exists(marker));
    QVERIFY(WriteAll(release, "end"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);  // the helper ran on by itself
}

void MdlFunctionTest::windowKeepsWorkingDuringTheWait() {
    PaintCounter window;
    window.resize(50, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The editor ends once the window has been seen working for a while.
    const QString go = base_ + QStringLiteral("/go");
    const QString editor = base_ + QStringLiteral("/ends when told");
    QVERIFY(WriteEditor(editor, WaitingFor(go)));
    painter::EditorStart start = painter::StartEditor(editor, QStringLiteral("unused"));
    QVERIFY(start.process);

    int ticks = 0;
    const int paintsBefore = window.paints;
    QTimer ticker;
    ticker.setInterval(20);
    connect(&ticker, &QTimer::timeout, this, [&] {
        // Ten ticks of 20 ms make about 200 ms, and the repaint asked for at 100 ms must have
        // arrived too. Without event handling the go file would not appear and the script would
        // wait on.
        if (++ticks >= 10 && window.paints > paintsBefore && !QFile::exists(go)) WriteAll(go, "go");
    });
    ticker.start();
    QTimer::singleShot(100, &window, [&] { window.update(); });

    QVERIFY(WaitForTerm(start.process.get(), kQuickPoll));
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QVERIFY(window.paints > paintsBefore);
}

QTEST_MAIN(MdlFunctionTest)
#include "tst_mdlfunction.moc"
