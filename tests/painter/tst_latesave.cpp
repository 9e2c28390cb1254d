#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <sys/stat.h>
#include <memory>

#include "PainterTestKit.h"
#include "painter/LateSaveWatch.h"
#include "painter/PainterCommands.h"
#include "painter/mdlFunction.h"
#include "pictures/PictureFile.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "surface/Result.h"

using namespace painter_test;
using surface::PictureBox;

namespace {

const QString kCannotReload = QStringLiteral("編集したﾌｧｲﾙを読み込めません");

// The kind of the entry at `path` itself; 0 when nothing is there.
unsigned EntryType(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

}  // namespace

// An editor that hands the file to an instance of itself already running
// ends at once; the save comes later. These fake editors do the same: the
// process started ends at once, and a child it leaves behind saves when the
// test says so (a file named GO1, GO2 ... appears). What the watch reports
// lands in late_; the painter itself shows no message.
class LateSaveTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void laterSavesAreLoadedUntilTheWatchEnds();
    void lateSaveThatIsNoPictureIsReportedAndKept();
    void swappedEntryIsRefusedAndLeftInPlace_data();
    void swappedEntryIsRefusedAndLeftInPlace();

private:
    QString TempFile() const {
        return mdlFunction::GetTempFolder() + QString::fromUtf16(painter::kTempFileName);
    }
    QString Go(int step) const { return GoFile(dir_, step); }
    QString HandingOnEditor(const QStringList& steps) const {
        return painter_test::HandingOnEditor(dir_, steps);
    }
    QString Saved(const QString& name, const QImage& image) {
        const QString path = dir_ + u'/' + name;
        return pictures::SavePicture({image, false}, path).isEmpty() ? path : QString();
    }
    surface::Result Edit() {
        return painter::EditPicture(
            *Picture1_, editor_, [this](const surface::Result& result) { late_ << result; },
            kQuickPoll);
    }

    QTemporaryDir root_;
    QString dir_;
    std::unique_ptr<QWidget> host_;
    PictureBox* Picture1_ = nullptr;
    QString editor_;
    QList<surface::Result> late_;
    std::unique_ptr<surface::MsgBoxRecorder> messages_;
};

void LateSaveTest::initTestCase() { QVERIFY(root_.isValid()); }

void LateSaveTest::init() {
    dir_ = NewCaseFolder(root_);
    QVERIFY(!dir_.isEmpty());
    UseTempLocation(dir_ + QStringLiteral("/temp"));
    editor_.clear();
    late_.clear();
    messages_ = std::make_unique<surface::MsgBoxRecorder>();
    host_ = std::make_unique<QWidget>();
    Picture1_ = NewSourceBox(host_.get(), Filled(20, 10, kBlue));
}

void LateSaveTest::cleanup() {
    // Every child still waiting goes on and ends.
    for (int i = 1; i <= 3; ++i) WriteAll(Go(i), "go");
    painter::EndLateSaveWatch();
    host_.reset();
    const auto shown = messages_->shown;
    messages_.reset();
    QVERIFY2(shown.isEmpty(), qPrintable(shown.value(0).prompt));
}

void LateSaveTest::laterSavesAreLoadedUntilTheWatchEnds() {
    const QString big = Saved(QStringLiteral("big.bmp"), Filled(37, 23, kRed));
    const QString small = Saved(QStringLiteral("small.bmp"), Filled(8, 6, kGreen));
    editor_ = HandingOnEditor({QStringLiteral("cp %1 \"$1\"").arg(Quoted(big)),
                               QStringLiteral("cp %1 \"$1\"").arg(Quoted(small))});

    QVERIFY(Edit().IsDone());

    // The editor ended without a change: nothing loaded yet, the file kept.
    QVERIFY(SamePixels(Picture1_->Picture().image, Filled(20, 10, kBlue)));
    QVERIFY(painter::WatchingForLateSave());
    QVERIFY(QFileInfo::exists(TempFile()));
    QVERIFY(!painter::PainterWaiting());

    QVERIFY(WriteAll(Go(1), "go"));
    QTRY_VERIFY_WITH_TIMEOUT(SamePixels(Picture1_->Picture().image, Filled(37, 23, kRed)),
                             kLateSaveTimeout);
    QCOMPARE(Picture1_->Width(), 37.0f);
    QCOMPARE(Picture1_->Height(), 23.0f);
    QVERIFY(QFileInfo::exists(TempFile()));  // the editor may save once more
    // Each load is told, so the caller can fit the pane to the new size.
    QCOMPARE(late_.size(), 1);
    QVERIFY(late_.first().IsDone());

    QVERIFY(WriteAll(Go(2), "go"));
    QTRY_VERIFY_WITH_TIMEOUT(SamePixels(Picture1_->Picture().image, Filled(8, 6, kGreen)),
                             kLateSaveTimeout);
    QCOMPARE(late_.size(), 2);
    QVERIFY(late_.last().IsDone());

    // All of it was loaded, so nothing is left behind.
    painter::EndLateSaveWatch();
    QVERIFY(!painter::WatchingForLateSave());
    QVERIFY(!QFileInfo::exists(TempFile()));
    QVERIFY(SamePixels(Picture1_->Picture().image, Filled(8, 6, kGreen)));
}

void LateSaveTest::lateSaveThatIsNoPictureIsReportedAndKept() {
    editor_ = HandingOnEditor({QStringLiteral("printf 'not a picture' > \"$1\"")});
    QVERIFY(Edit().IsDone());
    QVERIFY(WriteAll(Go(1), "go"));

    QTRY_COMPARE_WITH_TIMEOUT(late_.size(), 1, kLateSaveTimeout);
    QVERIFY(late_.first().IsRefused());
    QCOMPARE(late_.first().Reason(), surface::Refusal::Unreadable);
    const QString prompt = late_.first().Message();
    QVERIFY2(prompt.startsWith(kCannotReload) && prompt.contains(TempFile()) &&
                 prompt.contains(kKeptLine),
             qPrintable(prompt));
    QVERIFY(SamePixels(Picture1_->Picture().image, Filled(20, 10, kBlue)));

    painter::EndLateSaveWatch();
    QCOMPARE(ReadAll(TempFile()), QByteArray("not a picture"));
}

void LateSaveTest::swappedEntryIsRefusedAndLeftInPlace_data() {
    QTest::addColumn<QString>("swap");
    QTest::addColumn<bool>("late");  // after the editor ended, or before
    QTest::addColumn<QString>("said");
    const QString link = QStringLiteral("ｼﾝﾎﾞﾘｯｸﾘﾝｸ");
    const QString pipe = QStringLiteral("名前付きﾊﾟｲﾌﾟ");
    QTest::newRow("link to a picture, before the editor ends") << "link" << false << link;
    QTest::newRow("named pipe, before the editor ends") << "pipe" << false << pipe;
    QTest::newRow("link to a picture, after a hand-on") << "link" << true << link;
    QTest::newRow("named pipe, after a hand-on") << "pipe" << true << pipe;
}

void LateSaveTest::swappedEntryIsRefusedAndLeftInPlace() {
    QFETCH(QString, swap);
    QFETCH(bool, late);
    QFETCH(QString, said);
    const QString target = Saved(QStringLiteral("elsewhere.bmp"), Filled(37, 23, kRed));
    const QByteArray targetBytes = ReadAll(target);
    const QString step = swap == "link"
                             ? QStringLiteral("rm -f \"$1\"; ln -s %1 \"$1\"").arg(Quoted(target))
                             : QStringLiteral("rm -f \"$1\"; mkfifo \"$1\"");
    // Swapped in before the editor ends, the refusal is the operation's own;
    // after a hand-on, the watch reports it.
    surface::Result result = surface::Result::NothingToDo();
    if (late) {
        editor_ = HandingOnEditor({step});
        QVERIFY(Edit().IsDone());
        QVERIFY(WriteAll(Go(1), "go"));
        QTRY_COMPARE_WITH_TIMEOUT(late_.size(), 1, kLateSaveTimeout);
        result = late_.first();
    } else {
        editor_ = dir_ + QStringLiteral("/editor");
        QVERIFY(WriteEditor(editor_, step));
        result = Edit();
    }

    QVERIFY(result.IsRefused());
    QCOMPARE(result.Reason(), surface::Refusal::Unreadable);
    const QString prompt = result.Message();
    QVERIFY2(prompt.startsWith(kCannotReload) && prompt.contains(TempFile()) &&
                 prompt.contains(said) && prompt.contains(kKeptLine),
             qPrintable(prompt));
    QVERIFY(SamePixels(Picture1_->Picture().image, Filled(20, 10, kBlue)));
    QCOMPARE(Picture1_->Width(), 20.0f);

    // Left where it is, also when the watch ends; what a link leads to is untouched.
    painter::EndLateSaveWatch();
    QCOMPARE(EntryType(TempFile()), unsigned(swap == "link" ? S_IFLNK : S_IFIFO));
    QCOMPARE(ReadAll(target), targetBytes);
    QCOMPARE(late_.size(), late ? 1 : 0);
}

QTEST_MAIN(LateSaveTest)
#include "tst_latesave.moc"
