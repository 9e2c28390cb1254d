/*
 * Drives EditPicture() and EditNewPicture() with small shell scripts in the place of the paint
 * program, and checks what comes back, what the script was given and what is left on disk. init()
 * makes a fresh folder, a source box with a blue 20 x 10 picture and a scratch box; Edit() and
 * EditNew() run the operations on them with the editor path in editor_. An operation returns once
 * the process it started has ended, so a test can look at the script's traces right after the
 * call. cleanup() ends the watch, then demands that no message box was shown and no late report
 * came.
 */
#include <QDirIterator>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

#include "PainterTestKit.h"
#include "painter/EditorStart.h"
#include "painter/LateSaveWatch.h"
#include "painter/PainterCommands.h"
#include "painter/mdlFunction.h"
#include "pictures/PictureFile.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "surface/Result.h"

using namespace painter_test;
using surface::PictureBox;
using surface::Refusal;

// Lets a Refusal travel in a QVariant, which the data tables need for their columns of this type.
Q_DECLARE_METATYPE(surface::Refusal)

namespace {

const QRgb kWhite = qRgb(255, 255, 255);

const QString kNotFoundConfigured = QStringLiteral("画像処理ｿﾌﾄのﾊﾟｽが見つかりません");
const QString kNotFoundPaint = QStringLiteral("mspaint.exeのﾊﾟｽが見つかりません");
// The same, with a line that names what was looked for and where to name an
// editor instead.
const QString kNoPaintProgramAtAll =
    kNotFoundPaint + QStringLiteral(
                         "\nmspaint.exe, kolourpaint, pinta, mtpaint, gimp のどれも見つかりません。"
                         "ｵﾌﾟｼｮﾝ → 設定 で画像処理ｿﾌﾄを指定してください");
const QString kCannotStart = QStringLiteral("画像処理ｿﾌﾄを起動できません");
const QString kCannotWrite = QStringLiteral("一時ﾌｧｲﾙを作成できません");
const QString kNoTempFolder = QStringLiteral("一時ﾌｫﾙﾀﾞを作成できません");
const QString kCannotReload = QStringLiteral("編集したﾌｧｲﾙを読み込めません");
const QString kStillWaiting = QStringLiteral("画像処理ｿﾌﾄの終了を待っています");
const QString kGoneLine = QStringLiteral("ﾌｧｲﾙが削除または移動されています");

// True when an entry in the tree below `folder` has a name that begins with `prefix`. Hidden and
// System add dot files, broken links and pipes, which a plain listing leaves out and a stray
// command might create.
bool AnyNamedLike(const QString& folder, const QString& prefix) {
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (QFileInfo(it.next()).fileName().startsWith(prefix)) return true;
    return false;
}

}  // namespace

class PainterCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editorResultComesBackWithoutLoss_data();
    void editorResultComesBackWithoutLoss();
    void editorIsGivenThePicture_data();
    void editorIsGivenThePicture();
    void editorThatCannotStart_data();
    void editorThatCannotStart();
    void systemPaintProgram_data();
    void systemPaintProgram();
    void setUpScriptInstallsAPaintProgramLookedFor();
    void pathsReachTheEditorAsOneArgument_data();
    void pathsReachTheEditorAsOneArgument();
    void plantedNamesAreNeverWrittenThrough_data();
    void plantedNamesAreNeverWrittenThrough();
    void temporaryFileCannotBeWritten_data();
    void temporaryFileCannotBeWritten();
    void editOnEmptyPictureDoesNothing();
    void windowLivesAndPainterCommandsAreRefusedDuringTheWait();

private:
    // GetTempFolder() ends its answer with a slash, so the name is simply appended. The folder is
    // asked for anew at each call, so the path follows a changed temporary location, and asking
    // also makes the folder when it is not there yet.
    QString TempFile() const {
        return mdlFunction::GetTempFolder() + QString::fromUtf16(painter::kTempFileName);
    }
    // An editor in a folder with blanks; `body` sees the file as "$1".
    QString Editor(const QString& name, const QString& body) {
        const QString path = dir_ + QStringLiteral("/editors with blanks/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        return WriteEditor(path, body) ? path : QString();
    }
    // The two operations on the test's boxes, with the editor set in editor_;
    // what a watch for a late save reports lands in late_.
    surface::Result Edit() {
        return painter::EditPicture(*Picture1_, editor_, ReportLate(), kQuickPoll);
    }
    surface::Result EditNew() {
        return painter::EditNewPicture(*Picture1_, *pctTmp_, editor_, ReportLate(), kQuickPoll);
    }
    painter::LateSaveReport ReportLate() {
        return [this](const surface::Result& result) { late_ << result; };
    }
    static void ExpectRefused(const surface::Result& result, Refusal reason, const QString& prompt,
                              bool exact);
    // An editor that ended without changing the file: the file stays, watched
    // for a later save, until the watch ends (here as at the exit).
    void ExpectKeptUntilTheWatchEnds(const QString& file) const;

    QTemporaryDir root_;
    QByteArray originalPath_;
    QString dir_;     // this test's own folder
    QString editor_;  // the configured editor; empty: the system's paint program
    std::unique_ptr<QWidget> host_;
    PictureBox* Picture1_ = nullptr;
    PictureBox* pctTmp_ = nullptr;
    // The operations only report: a message box of theirs is a fault.
    std::unique_ptr<surface::MsgBoxRecorder> messages_;
    QList<surface::Result> late_;
};

void PainterCommandsTest::initTestCase() {
    QVERIFY(root_.isValid());
    // Some tests narrow PATH to control which paint programs can be found; cleanup() puts this
    // value back even when a check failed halfway.
    originalPath_ = qgetenv("PATH");
}

void PainterCommandsTest::init() {
    dir_ = NewCaseFolder(root_);
    QVERIFY(!dir_.isEmpty());
    UseTempLocation(dir_ + QStringLiteral("/temp with blanks"));
    editor_.clear();
    late_.clear();
    messages_ = std::make_unique<surface::MsgBoxRecorder>();

    host_ = std::make_unique<QWidget>();
    Picture1_ = NewSourceBox(host_.get(), Filled(20, 10, kBlue));
    // The scratch box as the image commands leave it: another size, drawn on.
    pctTmp_ = new PictureBox(host_.get());
    pctTmp_->SetAutoRedraw(true);
    pctTmp_->SetAutoSize(true);
    pctTmp_->SetVisible(false);
    // No picture in these tests is 53 wide, so this width later tells whether a refused command
    // touched the box.
    pctTmp_->SetWidth(53);
    pctTmp_->SetHeight(49);
    for (int i = 0; i < 40; ++i) pctTmp_->PSet(i, i, 0);
}

void PainterCommandsTest::cleanup() {
    // The watch ends first, while the box it would load a late save into still exists.
    painter::EndLateSaveWatch();
    qputenv("PATH", originalPath_);
    host_.reset();
    // Copied out so that everything is torn down before the checks: a failing QVERIFY2 returns at
    // once and would skip the rest.
    const auto shown = messages_->shown;
    messages_.reset();
    QVERIFY2(shown.isEmpty(), qPrintable(shown.value(0).prompt));
    QVERIFY2(late_.isEmpty(), qPrintable(late_.isEmpty() ? QString() : late_.first().Message()));
}

// With `exact` the whole message must match; without it only the start, for messages that go on
// with a path or a reason. A failing check leaves this helper only: the test counts as failed, but
// the caller runs on.
void PainterCommandsTest::ExpectRefused(const surface::Result& result, Refusal reason,
                                        const QString& prompt, bool exact) {
    QVERIFY(result.IsRefused());
    QCOMPARE(result.Reason(), reason);
    if (exact) QCOMPARE(result.Message(), prompt);
    else QVERIFY2(result.Message().startsWith(prompt), qPrintable(result.Message()));
}

// Ends the watch itself and expects the file to go with it, which holds because the editor left no
// change in it that still has to be loaded. Call it last, as the file cannot be looked at
// afterwards.
void PainterCommandsTest::ExpectKeptUntilTheWatchEnds(const QString& file) const {
    QVERIFY(painter::WatchingForLateSave());
    QVERIFY(QFileInfo::exists(file));
    painter::EndLateSaveWatch();
    QVERIFY(!painter::WatchingForLateSave());
    QVERIFY(!QFileInfo::exists(file));
}

void PainterCommandsTest::editorResultComesBackWithoutLoss_data() {
    // Placeholders: BIG is a 37 x 23 red picture, SAME a 20 x 10 red one
    // (the size of the file handed over), STAMP a scratch file.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QString>("said");  // what the refusal says; empty: done
    QTest::addColumn<QString>("left");  // the file afterwards: "gone", "kept" or "watched"
    QTest::newRow("editor saves a changed picture")
        << "cp BIG \"$1\"" << QSize(37, 23) << kRed << ""
        << "gone";
    QTest::newRow("editor ends without saving") << "exit 0" << QSize(20, 10) << kBlue << ""
                                                << "watched";
    // The script puts the old time back in whole seconds, so a look at the seconds finds nothing
    // new. The 37 x 23 picture must be noticed by other means, such as the length of the file.
    QTest::newRow("editor saves within the same second")
        << "s=$(stat -c %Y \"$1\")\ncp BIG \"$1\"\ntouch -d \"@$s\" \"$1\"" << QSize(37, 23) << kRed
        << ""
        << "gone";
    // STAMP carries the full time stamp across the copy, and the new picture has the old size of
    // 20 x 10, so neither of the two shows the change from blue to red.
    QTest::newRow("editor saves and keeps the time stamp")
        << "touch -r \"$1\" STAMP\ncp SAME \"$1\"\ntouch -r STAMP \"$1\"" << QSize(20, 10) << kRed
        << ""
        << "gone";
    QTest::newRow("editor saves something not a picture")
        << "printf 'not a picture' > \"$1\"" << QSize(20, 10) << kBlue << kKeptLine << "kept";
    QTest::newRow("editor deletes the file")
        << "rm \"$1\"" << QSize(20, 10) << kBlue << kGoneLine << "gone";
}

void PainterCommandsTest::editorResultComesBackWithoutLoss() {
    QFETCH(QString, body);
    QFETCH(QSize, size);
    QFETCH(QRgb, colour);
    QFETCH(QString, said);
    QFETCH(QString, left);
    const QString big = dir_ + QStringLiteral("/big.bmp");
    const QString same = dir_ + QStringLiteral("/same.bmp");
    QVERIFY(pictures::SavePicture({Filled(37, 23, kRed), false}, big).isEmpty());
    QVERIFY(pictures::SavePicture({Filled(20, 10, kRed), false}, same).isEmpty());
    // The rows hold names because the _data function runs before init() has made this row's
    // folder; the quoted paths are filled in here.
    body.replace(QStringLiteral("BIG"), Quoted(big))
        .replace(QStringLiteral("SAME"), Quoted(same))
        .replace(QStringLiteral("STAMP"), Quoted(dir_ + QStringLiteral("/stamp")));
    editor_ = Editor(QStringLiteral("editor"), body);

    const surface::Result result = Edit();

    // Checked for refusals too: a file that cannot be loaded must leave the old blue 20 x 10
    // picture and its size in the box.
    QVERIFY(SamePixels(Picture1_->Picture().image, Filled(size.width(), size.height(), colour)));
    QCOMPARE(Picture1_->Width(), float(size.width()));
    QCOMPARE(Picture1_->Height(), float(size.height()));
    if (!said.isEmpty()) {
        ExpectRefused(result, Refusal::Unreadable, kCannotReload, false);
        QVERIFY(result.Message().contains(TempFile()));
        QVERIFY2(result.Message().contains(said), qPrintable(result.Message()));
        // Only a file that is there is said to be kept.
        QCOMPARE(result.Message().contains(kKeptLine), left == "kept");
    } else {
        QVERIFY(result.IsDone());
    }
    // The waiting state must be over after a refusal as well, or later painter commands would be
    // turned away.
    QVERIFY(!painter::PainterWaiting());
    QCOMPARE(painter::WatchingForLateSave(), left == "watched");
    QCOMPARE(QFileInfo::exists(TempFile()), left != "gone");
    if (left == "kept") QCOMPARE(ReadAll(TempFile()), QByteArray("not a picture"));
    if (left == "watched") ExpectKeptUntilTheWatchEnds(TempFile());
}

void PainterCommandsTest::editorIsGivenThePicture_data() {
    QTest::addColumn<bool>("newPicture");
    QTest::addColumn<bool>("fromIcon");
    QTest::newRow("edit a bitmap picture") << false << false;
    QTest::newRow("edit an icon picture") << false << true;
    QTest::newRow("new picture") << true << false;
}

void PainterCommandsTest::editorIsGivenThePicture() {
    QFETCH(bool, newPicture);
    QFETCH(bool, fromIcon);
    const QString log = dir_ + QStringLiteral("/arguments");
    const QString copy = dir_ + QStringLiteral("/handed over");
    editor_ = Editor(QStringLiteral("recorder"), RecordingBody(log, copy));
    const QImage before = Filled(20, 10, kBlue);
    Picture1_->SetPicture({before, fromIcon});

    const surface::Result result = newPicture ? EditNew() : Edit();

    QVERIFY(result.IsDone());
    QCOMPARE(ReadLines(log), (QStringList{QStringLiteral("1"), TempFile()}));
    QImageReader reader(copy);
    // The copy's name has no suffix, so the reader tells the format from the content. The
    // temporary name is the same for both kinds; only the bytes differ.
    QCOMPARE(reader.format(), fromIcon ? QByteArray("ico") : QByteArray("bmp"));
    const QImage handedOver = reader.read();
    // A new picture starts as 100 x 100 white, whatever the box shows, and the box keeps its own
    // picture because the recorder saves nothing.
    QVERIFY(SamePixels(handedOver, newPicture ? Filled(100, 100, kWhite) : before));
    QVERIFY(SamePixels(Picture1_->Picture().image, before));
    ExpectKeptUntilTheWatchEnds(TempFile());
}

void PainterCommandsTest::editorThatCannotStart_data() {
    QTest::addColumn<QString>("editor");  // "missing", "quoted", "not executable", "folder", ""
    QTest::addColumn<Refusal>("reason");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("fileRemains");
    // With the editor missing, the file has already been written and stays; when an editor is
    // there but does not start, no file is left.
    QTest::newRow("configured editor is not there")
        << "missing" << Refusal::EditorMissing << kNotFoundConfigured << true << true;
    QTest::newRow("configured path in quotes names no file")
        << "quoted" << Refusal::EditorMissing << kNotFoundConfigured << true << true;
    QTest::newRow("configured editor may not be run")
        << "not executable" << Refusal::EditorFailed << kCannotStart << false << false;
    QTest::newRow("configured editor is a folder")
        << "folder" << Refusal::EditorFailed << kCannotStart << false << false;
    QTest::newRow("no editor and no paint program")
        << "" << Refusal::EditorMissing << kNoPaintProgramAtAll << true << true;
}

void PainterCommandsTest::editorThatCannotStart() {
    QFETCH(QString, editor);
    QFETCH(Refusal, reason);
    QFETCH(QString, prompt);
    QFETCH(bool, exact);
    QFETCH(bool, fileRemains);
    const QString marker = dir_ + QStringLiteral("/ran");
    const QString existing =
        Editor(QStringLiteral("editor"), QStringLiteral("touch ") + Quoted(marker));
    if (editor == "missing") {
        editor_ = dir_ + QStringLiteral("/no such editor");
    } else if (editor == "quoted") {
        // The quotes become part of the file name; the path is taken as it stands, not parsed like
        // a command line.
        editor_ = u'"' + existing + u'"';
    } else if (editor == "not executable") {
        // Without any execute bit the start fails for root as well, so the row does not depend on
        // who runs it.
        QVERIFY(::chmod(QFile::encodeName(existing).constData(), 0644) == 0);
        editor_ = existing;
    } else if (editor == "folder") {
        editor_ = QFileInfo(existing).absolutePath();
    } else {
        const QString emptyFolder = dir_ + QStringLiteral("/nothing installed");
        QVERIFY(QDir().mkpath(emptyFolder));
        // editor_ is still empty from init(), so the programs are looked for in PATH, and this
        // folder holds none of them.
        qputenv("PATH", QFile::encodeName(emptyFolder));
    }

    ExpectRefused(Edit(), reason, prompt, exact);
    QVERIFY(!QFileInfo::exists(marker));
    QVERIFY(SamePixels(Picture1_->Picture().image, Filled(20, 10, kBlue)));
    QCOMPARE(QFileInfo::exists(TempFile()), fileRemains);
    if (fileRemains) {
        const pictures::LoadResult left = pictures::LoadPicture(TempFile());
        QVERIFY(SamePixels(left.picture.image, Filled(20, 10, kBlue)));
    }
}

// A fresh machine set up with run.sh has an editor for the painter commands:
// the script's packages include one of the programs looked for.
void PainterCommandsTest::setUpScriptInstallsAPaintProgramLookedFor() {
    QFile script(QString::fromUtf8(PRISMULE_RUN_SCRIPT));
    QVERIFY2(script.open(QIODevice::ReadOnly), qPrintable(script.fileName()));
    // The install command with its continuation lines, as words.
    QString command;
    bool inCommand = false;
    for (const QString& line : QString::fromUtf8(script.readAll()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("scripts/install-packages.sh"))) inCommand = true;
        if (!inCommand) continue;
        command += line + u' ';
        if (!line.endsWith(u'\\')) break;
    }
    const QStringList packages = command.split(u' ', Qt::SkipEmptyParts);
    QStringList installed;
    for (const QString& name : painter::SystemPaintProgramNames())
        if (packages.contains(name)) installed << name;
    // Exactly one: none leaves the painter commands without an editor, and a script without the
    // install line gives an empty command that fails here too.
    QVERIFY2(installed.size() == 1, qPrintable(command));
}

void PainterCommandsTest::systemPaintProgram_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("started");
    // In both rows the program listed first must lose: kolourpaint to mspaint.exe, gimp to pinta.
    // What counts is the order of the search, as in kNoPaintProgramAtAll, where pinta stands
    // before gimp.
    QTest::newRow("mspaint.exe before the others")
        << QStringList{"kolourpaint", "mspaint.exe", "gimp"} << "mspaint.exe";
    QTest::newRow("first installed paint program") << QStringList{"gimp", "pinta"} << "pinta";
}

void PainterCommandsTest::systemPaintProgram() {
    QFETCH(QStringList, installed);
    QFETCH(QString, started);
    const QString bin = dir_ + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(bin));
    const QString ran = dir_ + QStringLiteral("/ran");
    const QString log = dir_ + QStringLiteral("/arguments");
    const QString copy = dir_ + QStringLiteral("/handed over");
    // Each script adds its own name to the shared file, so a second program started by mistake
    // would show as a second line.
    for (const QString& name : installed)
        QVERIFY(WriteEditor(bin + u'/' + name,
                            QStringLiteral("printf '%s\\n' %1 >> %2\n").arg(name, Quoted(ran)) +
                                RecordingBody(log, copy)));
    qputenv("PATH", QFile::encodeName(bin));

    QVERIFY(EditNew().IsDone());

    QCOMPARE(ReadLines(ran), QStringList{started});
    QCOMPARE(ReadLines(log), (QStringList{QStringLiteral("1"), TempFile()}));
    QImageReader reader(copy);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    QVERIFY(SamePixels(reader.read(), Filled(100, 100, kWhite)));
    QVERIFY(SamePixels(Picture1_->Picture().image, Filled(20, 10, kBlue)));
    ExpectKeptUntilTheWatchEnds(TempFile());
}

void PainterCommandsTest::pathsReachTheEditorAsOneArgument_data() {
    QTest::addColumn<QString>("editorName");
    QTest::addColumn<QString>("tempLocation");
    QTest::newRow("blanks in both") << "paint editor"
                                    << "temp with blanks";
    // A shell that read this name would run the touch commands in it and leave files that begin
    // with pwned. The number tells which sign got through: 1 for $(...), 2 for backquotes, 3 for
    // &. The next row does the same with 4 and 5.
    QTest::newRow("quotes and shell signs in the editor")
        << "ed \"it\" ;$(touch pwned1) `touch pwned2` 'x' & touch pwned3"
        << "temp with blanks";
    QTest::newRow("shell signs in the temporary folder")
        << "paint editor"
        << "temp $(touch pwned4); `touch pwned5` 'x' \"y\"";
}

void PainterCommandsTest::pathsReachTheEditorAsOneArgument() {
    QFETCH(QString, editorName);
    QFETCH(QString, tempLocation);
    const QString work = dir_ + QStringLiteral("/work");
    QVERIFY(QDir().mkpath(work));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work));  // where a shell would have run those commands
    UseTempLocation(dir_ + u'/' + tempLocation);
    const QString log = dir_ + QStringLiteral("/arguments");
    editor_ = Editor(editorName, RecordingBody(log, dir_ + QStringLiteral("/handed over")));
    // Editor() answers with an empty path when the script could not be written, and an empty
    // editor_ would start the system's paint program instead.
    QVERIFY(!editor_.isEmpty());

    const surface::Result result = Edit();
    QDir::setCurrent(previous);

    QVERIFY(result.IsDone());
    QCOMPARE(ReadLines(log), (QStringList{QStringLiteral("1"), TempFile()}));
    QVERIFY(TempFile().startsWith(dir_ + u'/' + tempLocation + u'/'));
    QVERIFY(!AnyNamedLike(root_.path(), QStringLiteral("pwned")));
}

void PainterCommandsTest::plantedNamesAreNeverWrittenThrough_data() {
    QTest::addColumn<QString>("planted");
    QTest::newRow("link at the shared temporary name") << "shared link";
    QTest::newRow("link at the private folder's name") << "folder link";
    QTest::newRow("link at the temporary file's name") << "file link";
    QTest::newRow("second name of another file at the temporary name") << "hard link";
}

void PainterCommandsTest::plantedNamesAreNeverWrittenThrough() {
    QFETCH(QString, planted);
    const QString shared = QDir::tempPath();
    const QString victim = dir_ + QStringLiteral("/victim");
    const QByteArray victimBytes("another user's file");
    QVERIFY(WriteAll(victim, victimBytes));
    const QString outside = dir_ + QStringLiteral("/outside");
    QVERIFY(QDir().mkpath(outside));
    const QString name = QString::fromUtf16(painter::kTempFileName);
    if (planted == "shared link") {
        // This name lies directly in the shared folder, one level above TempFile(). A program that
        // wrote there would follow the link and overwrite the victim.
        QVERIFY(QFile::link(victim, shared + u'/' + name));
    } else if (planted == "folder link") {
        // Planted before anything has asked for the temporary folder, so GetTempFolder() meets the
        // link at the usual name and has to settle on another folder.
        QVERIFY(QFile::link(outside,
                            shared + QStringLiteral("/prismule-") + QString::number(::geteuid())));
    } else if (planted == "file link") {
        // TempFile() makes the private folder first, so the link can stand inside it.
        QVERIFY(QFile::link(victim, TempFile()));
    } else {
        // A hard link looks like a plain file, so a test for symbolic links does not find it.
        // Writing into it in place would change the victim, so the name has to get a new file.
        // Both names lie below dir_, on one file system, as link() requires.
        QVERIFY(::link(QFile::encodeName(victim).constData(),
                       QFile::encodeName(TempFile()).constData()) == 0);
    }
    const QString log = dir_ + QStringLiteral("/arguments");
    const QString copy = dir_ + QStringLiteral("/handed over");
    editor_ = Editor(QStringLiteral("recorder"), RecordingBody(log, copy));

    QVERIFY(Edit().IsDone());

    QCOMPARE(ReadAll(victim), victimBytes);
    QVERIFY(QDir(outside).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    const QStringList arguments = ReadLines(log);
    QCOMPARE(arguments.size(), 2);
    QCOMPARE(QFileInfo(arguments[1]).fileName(), name);
    QVERIFY(IsPrivateFolder(QFileInfo(arguments[1]).absolutePath()));
    QVERIFY(SamePixels(pictures::LoadPicture(copy).picture.image, Filled(20, 10, kBlue)));
    ExpectKeptUntilTheWatchEnds(arguments[1]);
}

void PainterCommandsTest::temporaryFileCannotBeWritten_data() {
    QTest::addColumn<QString>("blocker");  // what stands in the way
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("reason");  // what the message must say of it
    QTest::newRow("a folder holds the temporary file's name")
        << "folder at the name" << Refusal::NotWritten << kCannotWrite
        << "同じ名前のものが既にあります";
    QTest::newRow("TMPDIR names a folder inside a file")
        << "inside a file" << Refusal::NoTempFolder << kNoTempFolder
        << "TMPDIR が示すﾌｫﾙﾀﾞがありません";
    QTest::newRow("TMPDIR names a missing folder")
        << "missing" << Refusal::NoTempFolder << kNoTempFolder << "TMPDIR が示すﾌｫﾙﾀﾞがありません";
}

void PainterCommandsTest::temporaryFileCannotBeWritten() {
    QFETCH(QString, blocker);
    QFETCH(Refusal, refusal);
    QFETCH(QString, prompt);
    QFETCH(QString, reason);
    const QString kept = dir_ + QStringLiteral("/a file");
    QVERIFY(WriteAll(kept, "kept"));
    QString named;  // the place the message must name
    if (blocker == "folder at the name") {
        named = TempFile();
        QVERIFY(QDir().mkpath(named));
        QVERIFY(WriteAll(named + QStringLiteral("/kept"), "kept"));
    } else {
        named = blocker == "missing" ? dir_ + QStringLiteral("/no such folder")
                                     : kept + QStringLiteral("/tmp");
        qputenv("TMPDIR", QFile::encodeName(named));
    }
    const QString marker = dir_ + QStringLiteral("/ran");
    editor_ = Editor(QStringLiteral("editor"), QStringLiteral("touch ") + Quoted(marker));
    // Both operations meet the same obstacle in turn. The second must get the same refusal, not
    // EditorRunning, so the first may not leave the waiting state set.
    for (bool newPicture : {false, true}) {
        const surface::Result result = newPicture ? EditNew() : Edit();
        ExpectRefused(result, refusal, prompt, false);
        QVERIFY2(result.Message().contains(named) && result.Message().contains(reason),
                 qPrintable(result.Message()));
        QVERIFY(!QFileInfo::exists(marker));
        QVERIFY(SamePixels(Picture1_->Picture().image, Filled(20, 10, kBlue)));
    }
    QCOMPARE(ReadAll(kept), QByteArray("kept"));
    // The refusal must change nothing on disk: the blocking folder keeps its file, and a missing
    // TMPDIR folder is not made.
    if (blocker == "folder at the name")
        QCOMPARE(ReadAll(named + QStringLiteral("/kept")), QByteArray("kept"));
    else QVERIFY(!QFileInfo::exists(named));
}

void PainterCommandsTest::editOnEmptyPictureDoesNothing() {
    const QString marker = dir_ + QStringLiteral("/ran");
    editor_ = Editor(QStringLiteral("editor"), QStringLiteral("touch ") + Quoted(marker));
    // LoadPicture() without a path gives the empty picture. EditPicture() then stops before it
    // writes a file or starts the editor, which is why neither trace may exist.
    Picture1_->SetPicture(pictures::LoadPicture());

    QVERIFY(Edit().IsNothingToDo());

    QVERIFY(!QFileInfo::exists(TempFile()));
    QVERIFY(!QFileInfo::exists(marker));
    QVERIFY(Picture1_->Picture().IsEmpty());
}

void PainterCommandsTest::windowLivesAndPainterCommandsAreRefusedDuringTheWait() {
    // The editor ends once the window has been seen working during the wait.
    const QString go = dir_ + QStringLiteral("/go");
    editor_ = Editor(QStringLiteral("editor"), WaitingFor(go));
    int ticks = 0;
    bool ranInsideTheWait = false;
    QTimer ticker;
    ticker.setInterval(20);
    connect(&ticker, &QTimer::timeout, this, [&] {
        // The script can end only after ten ticks, about 200 ms, and after the commands below were
        // tried at 100 ms. If the wait did not handle events, no tick would come and the script
        // would wait on.
        if (++ticks >= 10 && ranInsideTheWait && !QFileInfo::exists(go)) WriteAll(go, "go");
    });
    ticker.start();

    // Nothing but the operation's wait handles events, so this runs inside it.
    QList<surface::Result> refused;
    QTimer::singleShot(100, this, [&] {
        ranInsideTheWait = painter::PainterWaiting();
        // Taken before the refused commands so that a rewrite of the file would show. Picture1_ is
        // made red and 5 x 5 for the same reason: writing the blue picture again could leave equal
        // bytes.
        const QByteArray handedOver = ReadAll(TempFile());
        QVERIFY(!handedOver.isEmpty());
        Picture1_->SetPicture({Filled(5, 5, kRed), false});  // other commands may run

        // Both calls return at once, nested inside the outer Edit() that is still waiting; its
        // editor, file and scratch box must stay as they are.
        refused << Edit() << EditNew();

        QCOMPARE(ReadAll(TempFile()), handedOver);
        QCOMPARE(pctTmp_->Width(), 53.0f);
    });

    QVERIFY(Edit().IsDone());

    QVERIFY(ranInsideTheWait);
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QCOMPARE(refused.size(), 2);
    for (const surface::Result& result : refused)
        ExpectRefused(result, Refusal::EditorRunning, kStillWaiting, false);
    // The editor did not save: the picture set during the wait stays.
    QVERIFY(SamePixels(Picture1_->Picture().image, Filled(5, 5, kRed)));
    QVERIFY(!painter::PainterWaiting());
    ExpectKeptUntilTheWatchEnds(TempFile());
}

QTEST_MAIN(PainterCommandsTest)
#include "tst_paintercommands.moc"
