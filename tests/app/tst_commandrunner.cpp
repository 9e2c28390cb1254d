/*
 * Drives the real main window through its menu actions and drop signals and checks what the user
 * would see: messages, the pointer, the pictures and the scroll bars. Each test gets a folder of
 * its own and an absent settings file, builds the window, and only then sets the editor path,
 * because building the window loads that setting. Editors are small scripts written for the test,
 * which report back or are held up by marker files. Message boxes are recorded and dialogs are
 * driven by a helper, both set up before the command is triggered, since a trigger returns only
 * when the command is over. Global state such as PATH, the editor path and the settings path is
 * put back after each test.
 */
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "DialogDriver.h"
#include "MainWindowProbe.h"
#include "PainterTestKit.h"
#include "app/frmMain.h"
#include "files/mdlDialog.h"
#include "settings/Settings.h"
#include "surface/MousePointer.h"
#include "surface/MsgBox.h"

using app::frmMain;
using namespace painter_test;

namespace {

// The application's pointer shows the hourglass.
bool Hourglass() {
    // Qt returns null when no override cursor is set, which counts as no hourglass.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Builds a picture with one pixel for each letter, so an expected result can be written as rows of
// text. The first row sets the width: there must be at least one row, and the others must be no
// shorter than it.
QImage Letters(const QStringList& rows) {
    QImage image(static_cast<int>(rows.first().size()), static_cast<int>(rows.size()),
                 QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Letters count from 1, so 'a' gives the colour (37, 91, 53) and 'b' gives (74, 182,
            // 106). The factors are odd, so two different lower-case letters never share a colour,
            // even after the wrap at 256: 'g' gives a red of 259 % 256 = 3.
            const int n = rows[y][x].unicode() - 'a' + 1;
            image.setPixel(x, y, qRgb(n * 37 % 256, n * 91 % 256, n * 53 % 256));
        }
    return image;
}

}  // namespace

// The policy every command of the window shares: the hourglass for long
// commands, which always returns; the critical message of a refusal, never
// under the hourglass; nothing at all without the picture a command needs;
// and each menu item running the command its caption names.
class CommandRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedCommandsGiveThePointerBackBeforeTheirMessage_data();
    void refusedCommandsGiveThePointerBackBeforeTheirMessage();
    void messageDuringAnEditorWaitShowsTheOrdinaryPointer();
    void commandsNeedingAPictureDoNothingWithoutOne_data();
    void commandsNeedingAPictureDoNothingWithoutOne();
    void eachItemRunsTheCommandOfItsCaption_data();
    void eachItemRunsTheCommandOfItsCaption();
    void quittingDuringAnEditLeavesTheOrdinaryPointer();
    void picturesArriveUnderTheHourglass_data();
    void picturesArriveUnderTheHourglass();
    void barsFollowThePictureTheEditorSaved_data();
    void barsFollowThePictureTheEditorSaved();

private:
    // Writes a script that stands for the user's editor and returns its path, or a null string
    // when it could not be written. The body finds the file to edit in "$1".
    QString Editor(const QString& name, const QString& body) {
        const QString path = dir_ + u'/' + name;
        return WriteEditor(path, body) ? path : QString();
    }

    // Holds the folders of all tests and is removed with the test object, so an editor script must
    // not run on past the end.
    QTemporaryDir root_;
    // PATH as it was before the first test, for cleanup to restore.
    QByteArray originalPath_;
    // The folder of the current test row, set by init. It is not yet set when a _data function
    // runs.
    QString dir_;
};

void CommandRunnerTest::initTestCase() {
    QVERIFY(root_.isValid());
    originalPath_ = qgetenv("PATH");
}

void CommandRunnerTest::init() {
    // init runs before every data row, so the counter gives each row a new folder. The names
    // contain a space, as in "case 1", so paths put into a script have to be quoted.
    static int count = 0;
    dir_ = root_.filePath(QStringLiteral("case %1").arg(++count));
    QVERIFY(QDir().mkpath(dir_));
    UseTempLocation(dir_ + QStringLiteral("/temp"));
    // No settings file: the window starts without an editor.
    settings::SetSettingsFilePathForTesting(dir_ + QStringLiteral("/prismule.ini"));
}

// Runs after a failed test too. The check for the hourglass stands last, because a failing QVERIFY
// returns at once and would skip the resets above it.
void CommandRunnerTest::cleanup() {
    qputenv("PATH", originalPath_);
    settings::SetSettingsFilePathForTesting(QString());
    settings::BmpExePath.clear();
    QVERIFY(!Hourglass());
}

// The command is the object name of a menu action, or "drop" for a file dropped on the source
// picture. The situation is a key that the test turns into the condition for the refusal.
void CommandRunnerTest::refusedCommandsGiveThePointerBackBeforeTheirMessage_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("prompt");  // how the message begins; NOTES: the dropped file
    QTest::newRow("mirror pattern of a picture too large") << "mnuChangePrismule"
                                                           << "too large"
                                                           << "画像が大きすぎるため処理できません";
    QTest::newRow("tile pattern of a picture too large") << "mnuChangeTile"
                                                         << "too large"
                                                         << "画像が大きすぎるため処理できません";
    QTest::newRow("dropped file that is no picture") << "drop"
                                                     << "unreadable"
                                                     << "NOTES\n";
    QTest::newRow("edit without the configured editor") << "mnuFilePaint"
                                                        << "editor missing"
                                                        << "画像処理ｿﾌﾄのﾊﾟｽが見つかりません";
    QTest::newRow("new picture without any paint program") << "mnuFilePaintnew"
                                                           << "no paint program"
                                                           << "mspaint.exeのﾊﾟｽが見つかりません";
    QTest::newRow("edit with an editor that cannot run") << "mnuFilePaint"
                                                         << "cannot run"
                                                         << "画像処理ｿﾌﾄを起動できません";
    QTest::newRow("edit without a temporary folder") << "mnuFilePaint"
                                                     << "no temporary folder"
                                                     << "一時ﾌｫﾙﾀﾞを作成できません";
    QTest::newRow("edit whose result cannot be read") << "mnuFilePaint"
                                                      << "unreadable result"
                                                      << "編集したﾌｧｲﾙを読み込めません";
}

void CommandRunnerTest::refusedCommandsGiveThePointerBackBeforeTheirMessage() {
    QFETCH(QString, command);
    QFETCH(QString, situation);
    QFETCH(QString, prompt);
    frmMain form;
    MainWindowProbe w(form);
    QImage source(20, 10, QImage::Format_RGB32);
    source.fill(qRgb(0, 0, 255));
    // Every row gets a source picture, because without one the edit command does nothing and would
    // give no message to check.
    w.Picture1->SetPicture({source, false});
    if (situation == "too large") {
        // The patterns double both sides, so this picture would become 32768 x 4, a size the
        // commands are expected to refuse.
        QImage wide(16384, 2, QImage::Format_RGB32);
        wide.fill(qRgb(1, 2, 3));
        w.Picture2->SetPicture({wide, false});
    } else if (situation == "editor missing") {
        settings::BmpExePath = dir_ + QStringLiteral("/no such editor");
    } else if (situation == "no paint program") {
        // PATH then names a single empty folder, so no program can be found through it.
        QVERIFY(QDir().mkpath(dir_ + QStringLiteral("/empty bin")));
        qputenv("PATH", QFile::encodeName(dir_ + QStringLiteral("/empty bin")));
    } else if (situation == "cannot run") {
        // The path exists, unlike the one for the missing editor, but a folder cannot be started
        // as a program.
        settings::BmpExePath = dir_;  // a folder
    } else if (situation == "no temporary folder") {
        QVERIFY(WriteAll(dir_ + QStringLiteral("/a file"), "x"));
        // The temporary folder would lie below a regular file, where no folder can be created.
        qputenv("TMPDIR", QFile::encodeName(dir_ + QStringLiteral("/a file/tmp")));
    } else if (situation == "unreadable result") {
        // This editor runs normally but leaves the single byte "x" in the file it was given, which
        // no longer reads as a picture.
        settings::BmpExePath =
            Editor(QStringLiteral("spoils"), QStringLiteral("printf x > \"$1\""));
    }
    const QString notes = dir_ + QStringLiteral("/notes.jpg");
    QVERIFY(WriteAll(notes, "these are notes, not a picture"));
    // The placeholder is filled in here because the data rows are made before init has chosen the
    // folder.
    prompt.replace(QStringLiteral("NOTES"), notes);
    surface::MsgBoxRecorder messages;

    // The signal is emitted directly in place of a real drag and drop. Either way the handlers run
    // before the next line, so the message can be checked at once.
    if (command == "drop") emit w.Picture1->OLEDragDrop({notes});
    else Named<QAction>(form, qPrintable(command))->trigger();

    QCOMPARE(messages.shown.size(), 1);
    const auto& shown = messages.shown.first();
    QVERIFY2(shown.prompt.startsWith(prompt), qPrintable(shown.prompt));
    QCOMPARE(shown.style, int(surface::vbCritical));
    QCOMPARE(shown.title, QStringLiteral("Prismule"));
    QVERIFY2(!shown.underHourglass, qPrintable(shown.prompt));
    // Both views of the pointer are checked: the one the window keeps and the cursor Qt shows for
    // the whole application.
    QCOMPARE(form.MousePointer(), int(surface::vbDefault));
    QVERIFY(!Hourglass());
}

// A command refused while another one waits for its editor: its message
// shows the ordinary pointer, and the waiting command's hourglass returns.
void CommandRunnerTest::messageDuringAnEditorWaitShowsTheOrdinaryPointer() {
    // The editor script runs until this file exists, which keeps the first command waiting for as
    // long as the test needs.
    const QString go = dir_ + QStringLiteral("/go");
    frmMain form;  // reads the editor from the settings file: none
    MainWindowProbe w(form);
    settings::BmpExePath = Editor(QStringLiteral("waits"), WaitingFor(go));
    QImage source(20, 10, QImage::Format_RGB32);
    source.fill(qRgb(0, 0, 255));
    w.Picture1->SetPicture({source, false});
    QImage wide(16384, 2, QImage::Format_RGB32);
    wide.fill(qRgb(1, 2, 3));
    w.Picture2->SetPicture({wide, false});
    surface::MsgBoxRecorder messages;

    QList<int> pointers;
    QList<bool> hourglass;
    // Fires inside the event loop that the edit command runs while it waits for its editor. The
    // captured locals are still alive then, because the trigger below has not returned.
    QTimer::singleShot(50, &form, [&] {
        pointers << form.MousePointer();
        w.mnuChangePrismule->trigger();  // too large
        pointers << form.MousePointer();
        hourglass << Hourglass();
        w.mnuFilePaint->trigger();  // an editor is still being waited for
        pointers << form.MousePointer();
        hourglass << Hourglass();
        // Lets the editor end. Without this file the outer command would go on waiting.
        WriteAll(go, "go");
    });
    w.mnuFilePaint->trigger();

    const int busy = surface::vbHourglass;
    // The window's pointer is read before the first refusal, after it and after the second one,
    // and must be the hourglass each time.
    QCOMPARE(pointers, (QList<int>{busy, busy, busy}));
    QCOMPARE(hourglass, (QList<bool>{true, true}));
    // One message for each of the two refused commands, so the edit that waited adds none of its
    // own.
    QCOMPARE(messages.shown.size(), 2);
    for (const auto& shown : messages.shown) {
        QCOMPARE(shown.style, int(surface::vbCritical));
        QVERIFY2(!shown.underHourglass, qPrintable(shown.prompt));
    }
    QCOMPARE(form.MousePointer(), int(surface::vbDefault));
    QVERIFY(!Hourglass());
}

void CommandRunnerTest::commandsNeedingAPictureDoNothingWithoutOne_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("pointer");
    for (const char* command :
         {"mnuFilePaint", "mnuFileSaveas", "mnuChangePrismule", "mnuChangeTile"}) {
        // Starting from the hourglass as well catches a command that sets the default pointer on
        // its way out although it did nothing.
        for (int pointer : {int(surface::vbDefault), int(surface::vbHourglass)})
            QTest::addRow("%s, pointer %d", command, pointer)
                << QString::fromLatin1(command) << pointer;
    }
}

// The pointer is not touched, no dialog or message is shown, nothing starts.
void CommandRunnerTest::commandsNeedingAPictureDoNothingWithoutOne() {
    QFETCH(QString, command);
    QFETCH(int, pointer);
    const QString marker = dir_ + QStringLiteral("/ran");
    frmMain form;
    MainWindowProbe w(form);
    // The script would leave the marker file behind, so the file's absence shows that no editor
    // was started.
    settings::BmpExePath =
        Editor(QStringLiteral("editor"), QStringLiteral("touch ") + Quoted(marker));
    form.SetMousePointer(pointer);
    surface::MsgBoxRecorder messages;
    DialogDriver driver;  // expects nothing: any window shown is a fault

    Named<QAction>(form, qPrintable(command))->trigger();

    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(form.MousePointer(), pointer);
    QVERIFY(!QFileInfo::exists(marker));
    QVERIFY(w.Picture1->Picture().IsEmpty());
    QVERIFY(w.Picture2->Picture().IsEmpty());
    // Rows that began with the hourglass give it back here, because cleanup demands that none is
    // left.
    form.SetMousePointer(surface::vbDefault);
}

void CommandRunnerTest::eachItemRunsTheCommandOfItsCaption_data() {
    QTest::addColumn<bool>("reordered");
    QTest::newRow("the menu as the window builds it") << false;
    QTest::newRow("the menu in reverse order") << true;
}

// From a 3 x 2 work picture, each item of the image menu, found by its
// caption, gives the picture its caption promises; where the item sits in
// the menu plays no part.
void CommandRunnerTest::eachItemRunsTheCommandOfItsCaption() {
    QFETCH(bool, reordered);
    frmMain form;
    MainWindowProbe w(form);
    if (reordered) {
        // A copy of the list, so taking actions out of the menu does not disturb the loops over
        // it.
        const QList<QAction*> items = w.mnuChange->actions();
        for (QAction* item : items) w.mnuChange->removeAction(item);
        for (auto item = items.rbegin(); item != items.rend(); ++item)
            w.mnuChange->addAction(*item);
        // Makes sure the order really changed: the swap item, which follows the 90 degree item in
        // the menu as built, must now come before it.
        const QList<QAction*> reversed = w.mnuChange->actions();
        QCOMPARE(reversed.first(), items.last());
        auto place = [&](const char16_t* caption) {
            return reversed.indexOf(
                MainWindowProbe::Captioned(w.mnuChange, QString::fromUtf16(caption)));
        };
        QVERIFY(place(u"XY座標入れ替え") < place(u"90度回転"));
    }
    const QStringList start{"abc", "def"};
    // Each entry pairs a caption with the rows expected from "abc" over "def". A quarter turn
    // clockwise reads the first column from the bottom up, so its top row is "da". The swap moves
    // the pixel at (x, y) to (y, x), so b goes from (1, 0) to (0, 1). The tile mirrors "abc" to
    // "abccba" and then mirrors the rows downwards, giving 6 x 4.
    const QList<std::pair<QString, QStringList>> expected{
        {QStringLiteral("90度回転"), {"da", "eb", "fc"}},
        {QStringLiteral("180度回転"), {"fed", "cba"}},
        {QStringLiteral("270度回転"), {"cf", "be", "ad"}},
        {QStringLiteral("垂直方向に反転"), {"cba", "fed"}},
        {QStringLiteral("水平方向に反転"), {"def", "abc"}},
        {QStringLiteral("XY座標入れ替え"), {"ad", "be", "cf"}},
        {QStringLiteral("ﾀｲﾙ"), {"abccba", "deffed", "deffed", "abccba"}},
        // Folded first: above the diagonal of the top-left square, b takes d.
        {QStringLiteral("Prismule"), {"adccda", "deffed", "deffed", "adccda"}},
    };
    for (const auto& [caption, rows] : expected) {
        // The start picture is set anew for each item, so results do not build on one another and
        // the order of the entries does not matter.
        w.Picture2->SetPicture({Letters(start), false});
        QAction* item = MainWindowProbe::Captioned(w.mnuChange, caption);
        QVERIFY2(item, qPrintable(caption));
        item->trigger();
        // Images of different formats never compare equal, so the result is first brought to the
        // format that Letters uses.
        QVERIFY2(w.Picture2->Picture().image.convertToFormat(QImage::Format_RGB32) == Letters(rows),
                 qPrintable(caption));
    }
}

// Closing the window while the editor runs ends the program's event loop
// and the command with it: the pointer is back to the default.
void CommandRunnerTest::quittingDuringAnEditLeavesTheOrdinaryPointer() {
    // Three marker files carry the talk between test and script: the script creates the first when
    // it runs, waits for the second, which the test writes, and creates the third as its last act.
    const QString started = dir_ + QStringLiteral("/started");
    const QString go = dir_ + QStringLiteral("/go");
    const QString ended = dir_ + QStringLiteral("/ended");
    frmMain form;
    MainWindowProbe w(form);
    settings::BmpExePath = Editor(QStringLiteral("slow"),
                                  QStringLiteral("touch ") + Quoted(started) + u'\n' +
                                      WaitingFor(go) + QStringLiteral("touch ") + Quoted(ended));
    QImage source(20, 10, QImage::Format_RGB32);
    source.fill(qRgb(0, 0, 255));
    w.Picture1->SetPicture({source, false});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    surface::MsgBoxRecorder messages;

    // No pointer value expected below equals -1, so the check fails if the window was never closed
    // by the timer.
    int pointerDuringTheWait = -1;
    // Queued rather than called, so the command starts inside the event loop entered below and its
    // wait is nested in that loop, as in the running program.
    QTimer::singleShot(0, &form, [&] { w.mnuFilePaint->trigger(); });
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, &form, [&] {
        // Polls until the script is known to run. Once the window is closed the later ticks do
        // nothing, so the recorded pointer stays the one seen during the wait.
        if (!QFileInfo::exists(started) || !form.isVisible()) return;
        pointerDuringTheWait = form.MousePointer();
        form.close();
    });
    closer.start();

    QCOMPARE(QApplication::exec(), 0);  // ends when the window's close quits

    QCOMPARE(pointerDuringTheWait, int(surface::vbHourglass));
    QCOMPARE(form.MousePointer(), int(surface::vbDefault));
    QVERIFY(!Hourglass());
    QVERIFY(messages.shown.isEmpty());
    // The editor was left running; it ends when told.
    QVERIFY(WriteAll(go, "go"));
    // Waits for the script's last step, so it is not still at work when its folder is removed.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ended), 10000);
}

// For a drop, the third word of the command names the box that receives the signal, which may be
// the frame and not the box that ends up with the picture.
void CommandRunnerTest::picturesArriveUnderTheHourglass_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("receiver");  // the picture box that gets the picture
    QTest::newRow("open") << "open"
                          << "Picture1";
    QTest::newRow("drop on the source frame") << "drop on Picture1m"
                                              << "Picture1";
    QTest::newRow("drop on the source picture") << "drop on Picture1"
                                                << "Picture1";
    QTest::newRow("select all") << "select all"
                                << "Picture2";
}

// Opening, dropping and selecting all can take a while on a large picture:
// the hourglass shows while the picture arrives, and is gone afterwards.
void CommandRunnerTest::picturesArriveUnderTheHourglass() {
    QFETCH(QString, command);
    QFETCH(QString, receiver);
    const QString file = dir_ + QStringLiteral("/picture.bmp");
    QVERIFY(Letters({"abcd", "efgh", "ijkl"}).save(file, "BMP"));
    frmMain form;
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Only selecting all needs a source picture beforehand; the other commands bring their own
    // from the file.
    if (command == "select all") w.Picture1->SetPicture({Letters({"abc", "def"}), false});
    auto* target = Named<surface::PictureBox>(form, qPrintable(receiver));
    // The box takes the picture's size as the picture arrives.
    QList<bool> hourglass;
    // Calls back on every resize of the watched box and returns false, so the box still handles
    // the event itself.
    struct Watch : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Resize) seen();
            return false;
        }
    } watch;
    // Notes true only when the application's cursor and the window's own pointer both show the
    // hourglass at that moment.
    watch.seen = [&] { hourglass << (Hourglass() && form.MousePointer() == surface::vbHourglass); };
    // Installed after the window is shown, so resizes from showing it are not recorded.
    target->installEventFilter(&watch);
    surface::MsgBoxRecorder messages;
    DialogDriver driver;

    if (command == "open") {
        // The steps for the dialog are registered first, because the trigger below does not return
        // until the dialog is closed.
        driver.Then(
            "open dialog", [](QWidget* d) { return AsFileDialog(d, mdlDialog::kOpenDialogName); },
            [file](QWidget* d) {
                QFileDialog* dialog = AsFileDialog(d, mdlDialog::kOpenDialogName);
                TypeName(dialog, file);
                ClickAccept(dialog);
            });
        w.mnuFileOpen->trigger();
    } else if (command == "select all") {
        w.mnuEditAll->trigger();
    } else {
        // Section 2 is the third word: "drop on Picture1m" gives "Picture1m".
        emit Named<surface::PictureBox>(form, qPrintable(command.section(u' ', 2)))
            ->OLEDragDrop({file});
    }

    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(!target->Picture().IsEmpty());
    // Without this check an empty list would pass the next one, though no arrival had been seen.
    QVERIFY(!hourglass.isEmpty());
    QVERIFY(!hourglass.contains(false));
    QCOMPARE(form.MousePointer(), int(surface::vbDefault));
}

void CommandRunnerTest::barsFollowThePictureTheEditorSaved_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("edit the source picture") << "mnuFilePaint";
    QTest::newRow("new picture") << "mnuFilePaintnew";
}

// The editor saves a picture larger than the source pane: the pane's bars
// follow it at once, without a resize of the window.
void CommandRunnerTest::barsFollowThePictureTheEditorSaved() {
    QFETCH(QString, command);
    const QString saved = dir_ + QStringLiteral("/saved.bmp");
    QImage large(500, 450, QImage::Format_RGB32);
    large.fill(qRgb(10, 200, 30));
    QVERIFY(large.save(saved, "BMP"));
    frmMain form;  // reads the editor from the settings file: none
    MainWindowProbe w(form);
    // This editor copies the prepared picture over the file it was given, as if the user had drawn
    // and saved it.
    settings::BmpExePath = Editor(
        QStringLiteral("saves"), QStringLiteral("cp ") + Quoted(saved) + QStringLiteral(" \"$1\""));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    w.Picture1->SetPicture({Letters({"abc", "def"}), false});
    QVERIFY(form.ScrWindow1.ResizeScrWindow(-1, -1));
    // With the 3 x 2 picture both bars are hidden, so seeing them afterwards shows that the edit
    // brought them up.
    QVERIFY(!w.Bar("hscr1")->Visible() && !w.Bar("vscr1")->Visible());
    surface::MsgBoxRecorder messages;

    Named<QAction>(form, qPrintable(command))->trigger();

    // value(0) gives an empty entry when nothing was shown, so building the failure text is valid
    // for an empty list too.
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.shown.value(0).prompt));
    QCOMPARE(w.Picture1->Width(), 500.0f);
    for (const char* name : {"hscr1", "vscr1"}) {
        const surface::ScrollBar* bar = w.Bar(name);
        const bool across = name[0] == 'h';
        // The part of the picture that does not fit in the pane along this bar's direction. A pane
        // 300 wide, for example, would leave 500 - 300 = 200, and that has to be the bar's maximum
        // for the far edge to be reached.
        const float overflow =
            across ? 500 - w.Picture1m->ScaleWidth() : 450 - w.Picture1m->ScaleHeight();
        QVERIFY2(bar->Visible(), name);
        QCOMPARE(bar->Max(), qRound(overflow));
    }
}

// Supplies a main that creates the QApplication the windows need. The moc output is included after
// it because the test class, with its Q_OBJECT, is declared in a source file and not in a header.
QTEST_MAIN(CommandRunnerTest)
#include "tst_commandrunner.moc"
