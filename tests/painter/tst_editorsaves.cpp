#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

#include "PainterTestKit.h"
#include "painter/LateSaveWatch.h"
#include "painter/PainterCommands.h"
#include "painter/SettlingFile.h"
#include "painter/mdlFunction.h"
#include "pictures/PictureFile.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "surface/Result.h"

using namespace painter_test;
using surface::PictureBox;

namespace {

const QString kOtherName = QStringLiteral("画像処理ｿﾌﾄが別の名前で画像を保存しました");
const QString kOpenedSince = QStringLiteral("編集を始めてから別の画像が開かれています");
const QString kStaysLine = QStringLiteral("いいえを選ぶとﾌｧｲﾙはそのまま残します");
const QString kNotLoaded = QStringLiteral("画像処理ｿﾌﾄが保存したﾌｧｲﾙを読み込んでいません");

}  // namespace

// What the editor saves must reach the user or stay where the user is told:
// a picture saved under another name beside the file handed over is offered,
// a save that would replace a picture the user put in since is asked about,
// a save not loaded is never written over or removed, a file still being
// written is read only once it is whole, and the window is told while the
// edit is open. The fake editors are shell scripts; one that "hands on"
// ends at once and leaves a child that saves when the test says so (GO1,
// GO2 ... appear), as an editor that passes the file to its running
// instance does.
class EditorSavesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pictureSavedUnderAnotherNameIsOffered_data();
    void pictureSavedUnderAnotherNameIsOffered();
    void saveAfterTheUserPutAnotherPictureInIsOffered_data();
    void saveAfterTheUserPutAnotherPictureInIsOffered();
    void saveNotLoadedIsNeverWrittenOver_data();
    void saveNotLoadedIsNeverWrittenOver();
    void fileLeftAsWrittenIsHandedOverAgain();
    void slowSaveIsReadOnceWhole_data();
    void slowSaveIsReadOnceWhole();
    void windowIsToldWhileTheEditIsOpen_data();
    void windowIsToldWhileTheEditIsOpen();
    void noSaveIsTakenInsideAnotherEventLoop();

private:
    QString Folder() const { return mdlFunction::GetTempFolder(); }
    QString TempFile() const { return Folder() + QString::fromUtf16(painter::kTempFileName); }
    QString Go(int step) const { return GoFile(dir_, step); }
    QString HandingOnEditor(const QStringList& steps) const {
        return painter_test::HandingOnEditor(dir_, steps);
    }
    QString Editor(const QString& body) {
        const QString path = dir_ + QStringLiteral("/editor");
        return WriteEditor(path, body) ? path : QString();
    }
    QString Saved(const QString& name, const QImage& image) {
        const QString path = dir_ + u'/' + name;
        return pictures::SavePicture({image, false}, path).isEmpty() ? path : QString();
    }
    painter::EditorHooks Hooks() {
        painter::EditorHooks hooks([this](const surface::Result& result) { late_ << result; });
        hooks.ask = [this](const QString& question) {
            asked_ << question;
            return answer_;
        };
        hooks.editing = [this](bool open) { editing_ << open; };
        return hooks;
    }
    surface::Result Edit() {
        return painter::EditPicture(*Picture1_, editor_, Hooks(), kQuickPoll);
    }
    bool ShowsPicture(const QImage& image) const {
        return SamePixels(Picture1_->Picture().image, image);
    }

    QTemporaryDir root_;
    QString dir_;
    std::unique_ptr<QWidget> host_;
    PictureBox* Picture1_ = nullptr;
    QString editor_;
    bool answer_ = false;
    QStringList asked_;
    QList<surface::Result> late_;
    QList<bool> editing_;
    std::unique_ptr<surface::MsgBoxRecorder> messages_;
};

void EditorSavesTest::initTestCase() { QVERIFY(root_.isValid()); }

void EditorSavesTest::init() {
    dir_ = NewCaseFolder(root_);
    QVERIFY(!dir_.isEmpty());
    UseTempLocation(dir_ + QStringLiteral("/temp"));
    editor_.clear();
    answer_ = false;
    asked_.clear();
    late_.clear();
    editing_.clear();
    messages_ = std::make_unique<surface::MsgBoxRecorder>();
    host_ = std::make_unique<QWidget>();
    Picture1_ = NewSourceBox(host_.get(), Filled(20, 10, kBlue));
}

void EditorSavesTest::cleanup() {
    painter::SetLookHookForTesting({});
    // Every child still waiting goes on and ends.
    for (int i = 1; i <= 3; ++i) WriteAll(Go(i), "go");
    painter::EndLateSaveWatch();
    host_.reset();
    const auto shown = messages_->shown;
    messages_.reset();
    // The operations ask and report through their hooks only.
    QVERIFY2(shown.isEmpty(), qPrintable(shown.value(0).prompt));
}

void EditorSavesTest::pictureSavedUnderAnotherNameIsOffered_data() {
    QTest::addColumn<bool>("late");     // saved by a child after a hand-on, or before the end
    QTest::addColumn<QString>("name");  // what the editor names its file
    QTest::addColumn<bool>("picture");  // it saves a picture, or its own format
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("answer");
    QTest::newRow("save as, then quit; loaded")
        << false << "edited copy.bmp" << true << true << true;
    QTest::newRow("save as, then quit; declined")
        << false << "edited copy.bmp" << true << true << false;
    QTest::newRow("export after a hand-on; loaded") << true << "export.png" << true << true << true;
    QTest::newRow("export after a hand-on; declined")
        << true << "export.png" << true << true << false;
    QTest::newRow("project file of its own") << false << "work.xcf" << false << false << true;
    QTest::newRow("hidden scratch file") << true << ".export.png" << true << false << true;
    // The program's own name for a second hand-over (another window's).
    QTest::newRow("another hand-over") << true << "prismuletmp-2.bmp" << true << false << true;
}

void EditorSavesTest::pictureSavedUnderAnotherNameIsOffered() {
    QFETCH(bool, late);
    QFETCH(QString, name);
    QFETCH(bool, picture);
    QFETCH(bool, offered);
    QFETCH(bool, answer);
    answer_ = answer;
    const QString source = picture ? Saved(QStringLiteral("big.png"), Filled(37, 23, kRed))
                                   : dir_ + QStringLiteral("/project");
    if (!picture) QVERIFY(WriteAll(source, "gimp xcf file, not a picture the program reads"));
    const QByteArray bytes = ReadAll(source);
    const QString step =
        QStringLiteral("cp %1 \"$(dirname \"$1\")\"/%2").arg(Quoted(source), Quoted(name));
    editor_ = late ? HandingOnEditor({step}) : Editor(step);
    const QString saved = Folder() + name;

    // The file handed over is left as it was, so the command itself loads nothing.
    QVERIFY(Edit().IsDone());
    QVERIFY(ShowsPicture(Filled(20, 10, kBlue)));
    QVERIFY(painter::WatchingForLateSave());
    if (late) QVERIFY(WriteAll(Go(1), "go"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(saved), kLateSaveTimeout);
    if (offered) {
        QTRY_COMPARE_WITH_TIMEOUT(asked_.size(), 1, kLateSaveTimeout);
        QVERIFY2(asked_[0].startsWith(kOtherName) && asked_[0].contains(saved) &&
                     asked_[0].contains(kStaysLine),
                 qPrintable(asked_[0]));
        if (answer) QTRY_VERIFY_WITH_TIMEOUT(!late_.isEmpty(), kLateSaveTimeout);
    } else {
        // A few looks more find nothing to offer.
        int looks = 0;
        painter::SetLookHookForTesting([&](const QString&) { ++looks; });
        QTRY_VERIFY_WITH_TIMEOUT(looks >= 10, kLateSaveTimeout);
        QVERIFY(asked_.isEmpty());
    }
    const bool loaded = offered && answer;
    QVERIFY(ShowsPicture(loaded ? Filled(37, 23, kRed) : Filled(20, 10, kBlue)));
    QCOMPARE(late_.size(), loaded ? 1 : 0);
    if (loaded) QVERIFY(late_[0].IsDone());

    // The file handed over goes with the watch; the one the editor named
    // stays as it was saved, loaded or not.
    painter::EndLateSaveWatch();
    QVERIFY(!QFileInfo::exists(TempFile()));
    QCOMPARE(ReadAll(saved), bytes);
    QCOMPARE(late_.size(), loaded ? 1 : 0);
    QCOMPARE(asked_.size(), offered ? 1 : 0);
}

void EditorSavesTest::saveAfterTheUserPutAnotherPictureInIsOffered_data() {
    QTest::addColumn<bool>("late");  // saved after a hand-on, or while the editor runs
    QTest::addColumn<bool>("answer");
    QTest::newRow("saved while waited for; replaced") << false << true;
    QTest::newRow("saved while waited for; declined") << false << false;
    QTest::newRow("saved after a hand-on; replaced") << true << true;
    QTest::newRow("saved after a hand-on; declined") << true << false;
}

void EditorSavesTest::saveAfterTheUserPutAnotherPictureInIsOffered() {
    QFETCH(bool, late);
    QFETCH(bool, answer);
    answer_ = answer;
    const QString big = Saved(QStringLiteral("big.bmp"), Filled(37, 23, kRed));
    const QString step = QStringLiteral("cp %1 \"$1\"").arg(Quoted(big));
    const QImage opened = Filled(5, 7, kGreen);
    surface::Result result = surface::Result::NothingToDo();
    if (late) {
        editor_ = HandingOnEditor({step});
        QVERIFY(Edit().IsDone());
        Picture1_->SetPicture({opened, false});  // the user opens a picture
        QVERIFY(WriteAll(Go(1), "go"));
        QTRY_COMPARE_WITH_TIMEOUT(asked_.size(), 1, kLateSaveTimeout);
        if (answer) QTRY_COMPARE_WITH_TIMEOUT(late_.size(), 1, kLateSaveTimeout);
    } else {
        // The editor saves once the user has opened a picture during the wait.
        const QString opening = dir_ + QStringLiteral("/opened");
        editor_ = Editor(WaitingFor(opening) + step);
        QTimer::singleShot(0, this, [&] {
            Picture1_->SetPicture({opened, false});
            QVERIFY(WriteAll(opening, "opened"));
        });
        result = Edit();
        QCOMPARE(asked_.size(), 1);
    }
    QVERIFY2(asked_[0].contains(kOpenedSince) && asked_[0].contains(TempFile()) &&
                 asked_[0].contains(kStaysLine),
             qPrintable(asked_[0]));
    QVERIFY(ShowsPicture(answer ? Filled(37, 23, kRed) : opened));
    if (!late) QVERIFY(answer ? result.IsDone() : result.IsNothingToDo());
    if (late) QCOMPARE(late_.size(), answer ? 1 : 0);

    // Declined, the save stays where the question said.
    painter::EndLateSaveWatch();
    QCOMPARE(QFileInfo::exists(TempFile()), !answer);
    if (!answer)
        QVERIFY(SamePixels(pictures::LoadPicture(TempFile()).picture.image, Filled(37, 23, kRed)));
    QCOMPARE(late_.size(), late && answer ? 1 : 0);  // nothing more to tell
}

void EditorSavesTest::saveNotLoadedIsNeverWrittenOver_data() {
    QTest::addColumn<QString>("how");  // how the save came to be kept
    QTest::newRow("the watch ended before the save came to rest") << "unsettled";
    QTest::newRow("the user declined it") << "declined";
    QTest::newRow("it could not be read") << "unreadable";
    QTest::newRow("left by an earlier run of the program") << "earlier run";
}

void EditorSavesTest::saveNotLoadedIsNeverWrittenOver() {
    QFETCH(QString, how);
    const QString big = Saved(QStringLiteral("big.bmp"), Filled(37, 23, kRed));
    if (how == "unsettled") {
        editor_ = Editor(QStringLiteral("exit 0"));
        QVERIFY(Edit().IsDone());
        // Saved by the editor's other instance; the next edit (below) ends
        // the watch before it looks.
        QVERIFY(WriteAll(TempFile(), ReadAll(big)));
    } else if (how == "declined") {
        editor_ = Editor(QStringLiteral("cp %1 \"$1\"").arg(Quoted(big)));
        QTimer::singleShot(0, this, [&] { Picture1_->SetPicture({Filled(5, 7, kGreen), false}); });
        QVERIFY(Edit().IsNothingToDo());
        QCOMPARE(asked_.size(), 1);
    } else if (how == "unreadable") {
        editor_ = Editor(QStringLiteral("printf 'not a picture' > \"$1\""));
        const surface::Result result = Edit();
        QCOMPARE(result.Reason(), surface::Refusal::Unreadable);
        QVERIFY(result.Message().contains(TempFile()) && result.Message().contains(kKeptLine));
    } else {
        QVERIFY(QDir().mkpath(Folder()));
        QVERIFY(WriteAll(TempFile(), ReadAll(big)));
    }
    const QByteArray kept = ReadAll(TempFile());
    QVERIFY(!kept.isEmpty());

    // The next edit says where a save not told of yet stays, and hands the
    // picture over under another name.
    const QString log = dir_ + QStringLiteral("/arguments");
    editor_ = Editor(RecordingBody(log, dir_ + QStringLiteral("/handed over")));
    QVERIFY(Edit().IsDone());
    QCOMPARE(late_.size(), how == "unsettled" ? 1 : 0);
    if (how == "unsettled") {
        QCOMPARE(late_[0].Reason(), surface::Refusal::NotLoaded);
        QVERIFY2(late_[0].Message().startsWith(kNotLoaded) &&
                     late_[0].Message().contains(TempFile()) &&
                     late_[0].Message().contains(kKeptLine),
                 qPrintable(late_[0].Message()));
    }
    late_.clear();
    const QStringList arguments = ReadLines(log);
    QCOMPARE(arguments.size(), 2);
    QCOMPARE(arguments[1], Folder() + QStringLiteral("prismuletmp-2.bmp"));
    QCOMPARE(ReadAll(TempFile()), kept);
    painter::EndLateSaveWatch();
    QVERIFY(!QFileInfo::exists(arguments[1]));
    QCOMPARE(ReadAll(TempFile()), kept);
    QVERIFY(late_.isEmpty());
}

// The file left behind when the editor was not there holds only what the
// program wrote: the next edit writes over it.
void EditorSavesTest::fileLeftAsWrittenIsHandedOverAgain() {
    editor_ = dir_ + QStringLiteral("/no such editor");
    QCOMPARE(Edit().Reason(), surface::Refusal::EditorMissing);
    QVERIFY(QFileInfo::exists(TempFile()));

    const QString log = dir_ + QStringLiteral("/arguments");
    editor_ = Editor(RecordingBody(log, dir_ + QStringLiteral("/handed over")));
    Picture1_->SetPicture({Filled(3, 4, kGreen), false});
    QVERIFY(Edit().IsDone());
    QCOMPARE(ReadLines(log), (QStringList{QStringLiteral("1"), TempFile()}));
    QVERIFY(SamePixels(pictures::LoadPicture(dir_ + QStringLiteral("/handed over")).picture.image,
                       Filled(3, 4, kGreen)));
}

void EditorSavesTest::slowSaveIsReadOnceWhole_data() {
    QTest::addColumn<bool>("late");  // written on after a hand-on, or after the editor ended
    QTest::newRow("the editor ends while its save is still written") << false;
    QTest::newRow("a save after a hand-on, written slowly") << true;
}

// The editor writes the first bytes of its save in place; the rest follows
// piece by piece, one piece before each look at the file, as a slow writer
// does between the program's looks.
void EditorSavesTest::slowSaveIsReadOnceWhole() {
    QFETCH(bool, late);
    const QString big = Saved(QStringLiteral("big.bmp"), Filled(37, 23, kRed));
    const QByteArray whole = ReadAll(big);
    constexpr int kFirst = 30;  // not even the whole header
    constexpr int kPiece = 256;
    const QString step = QStringLiteral("head -c %1 %2 > \"$1\"").arg(kFirst).arg(Quoted(big));
    editor_ = late ? HandingOnEditor({step}) : Editor(step);
    int pieces = 0;
    bool started = false;
    painter::SetLookHookForTesting([&](const QString& path) {
        if (path != TempFile()) return;
        const QByteArray now = ReadAll(path);
        if (!started) started = now.size() == kFirst && whole.startsWith(now);
        if (!started || now.size() >= whole.size()) return;
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write(whole.mid(now.size(), kPiece)),
                 qMin<qint64>(kPiece, whole.size() - now.size()));
        ++pieces;
    });

    const surface::Result result = Edit();
    if (late) {
        QVERIFY(result.IsDone());
        QVERIFY(WriteAll(Go(1), "go"));
        QTRY_COMPARE_WITH_TIMEOUT(late_.size(), 1, kLateSaveTimeout);
        QVERIFY2(late_[0].IsDone(), qPrintable(late_[0].Message()));
    } else {
        QVERIFY2(result.IsDone(), qPrintable(result.Message()));
        QVERIFY(late_.isEmpty());
    }
    QVERIFY(ShowsPicture(Filled(37, 23, kRed)));
    QCOMPARE(pieces, int((whole.size() - kFirst + kPiece - 1) / kPiece));
    QVERIFY(asked_.isEmpty());
}

void EditorSavesTest::windowIsToldWhileTheEditIsOpen_data() {
    QTest::addColumn<QString>("editor");  // "saving", "handing on", "missing"
    QTest::addColumn<QList<bool>>("afterTheCommand");
    QTest::addColumn<QList<bool>>("afterTheWatch");
    using Flags = QList<bool>;
    QTest::newRow("the editor saves and ends")
        << "saving" << Flags{true, false} << Flags{true, false};
    QTest::newRow("the editor hands the file on")
        << "handing on" << Flags{true} << Flags{true, false};
    QTest::newRow("no editor") << "missing" << Flags{} << Flags{};
}

void EditorSavesTest::windowIsToldWhileTheEditIsOpen() {
    QFETCH(QString, editor);
    QFETCH(QList<bool>, afterTheCommand);
    QFETCH(QList<bool>, afterTheWatch);
    const QString big = Saved(QStringLiteral("big.bmp"), Filled(37, 23, kRed));
    bool openDuringTheWait = false;
    const QString go = dir_ + QStringLiteral("/go");
    if (editor == "missing") {
        editor_ = dir_ + QStringLiteral("/no such editor");
    } else {
        editor_ = Editor(WaitingFor(go) + (editor == "saving"
                                               ? QStringLiteral("cp %1 \"$1\"").arg(Quoted(big))
                                               : QStringLiteral("exit 0")));
        QTimer::singleShot(0, this, [&] {
            openDuringTheWait = editing_ == QList<bool>{true};
            QVERIFY(WriteAll(go, "go"));
        });
    }
    (void)Edit();
    QCOMPARE(openDuringTheWait, editor != "missing");
    QCOMPARE(editing_, afterTheCommand);
    painter::EndLateSaveWatch();
    QCOMPARE(editing_, afterTheWatch);
}

// Another command's wait, a progress dialog or a message runs an event loop
// of its own: a late save is not taken under it (the command would then put
// its own picture over it), only once that loop is over.
void EditorSavesTest::noSaveIsTakenInsideAnotherEventLoop() {
    const QString big = Saved(QStringLiteral("big.bmp"), Filled(37, 23, kRed));
    const QString saved = dir_ + QStringLiteral("/saved");
    editor_ = HandingOnEditor(
        {QStringLiteral("cp %1 \"$1\" && touch %2").arg(Quoted(big), Quoted(saved))});
    QVERIFY(Edit().IsDone());

    QEventLoop otherLoop;
    int polls = 0;       // of the test's own, as long as the watch's
    int pollsSaved = 0;  // since the save was there
    bool takenInside = false;
    QTimer poll;
    poll.setInterval(kQuickPoll);
    connect(&poll, &QTimer::timeout, this, [&] {
        // Waiting for nothing to happen needs a span: many of the watch's
        // polls, ten seconds at most.
        const bool over = ++polls > 1000 || (QFileInfo::exists(saved) && ++pollsSaved >= 30);
        if (!over) return;
        takenInside = !ShowsPicture(Filled(20, 10, kBlue)) || !late_.isEmpty();
        otherLoop.quit();
    });
    QTimer::singleShot(0, this, [&] { QVERIFY(WriteAll(Go(1), "go")); });
    poll.start();
    otherLoop.exec();

    QVERIFY(pollsSaved >= 30);
    QVERIFY(!takenInside);
    QTRY_VERIFY_WITH_TIMEOUT(ShowsPicture(Filled(37, 23, kRed)), kLateSaveTimeout);
    QCOMPARE(late_.size(), 1);
}

QTEST_MAIN(EditorSavesTest)
#include "tst_editorsaves.moc"
