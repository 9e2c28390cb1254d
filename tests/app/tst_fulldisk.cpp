/*
 * Runs three writers, the picture save, the settings dialog and the temporary file for the editor,
 * in a folder with room for none to three more blocks. SmallDisk makes the shortage, either with a
 * tiny tmpfs or with a limit on file size. The order matters: old files are written first, then
 * Limit() takes the room away, the writer runs, and Lift() follows before the results are
 * examined. The test then compares the folder's entries, the bytes of the files and the recorded
 * messages.
 */
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <csignal>
#include <memory>

#include "PainterTestKit.h"
#include "app/CommandRunner.h"
#include "painter/LateSaveWatch.h"
#include "painter/PainterCommands.h"
#include "painter/mdlFunction.h"
#include "pictures/PictureFile.h"
#include "settings/Settings.h"
#include "settings/frmOption.h"
#include "settings/mdlIni.h"
#include "surface/MousePointer.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"

using namespace painter_test;
using settings::frmOption;

namespace {

// Has to match the block size of the tmpfs; Limit() refuses to go on if the file system reports
// another one.
constexpr int kBlock = 4096;
// Every file written below needs three blocks.
constexpr int kBlocksNeeded = 3;

// Tmpfs bounds the total of what the mount holds. FileSizeLimit bounds the size of one file at a
// time, and does so for the whole process, in whichever folder it writes.
enum class Room { Tmpfs, FileSizeLimit };

// A folder where only `blocks` more blocks can be written: a tmpfs left with
// that much room (where the system lets this process mount one), or any
// folder under a limit on the size of a file of that many blocks, the signal
// of that limit ignored so that a write beyond it fails as on a full disk.
// The writers work in Folder().
class SmallDisk {
public:
    SmallDisk(Room room, const QString& mountPoint)
        : room_(room), folder_(QFile::encodeName(mountPoint)) {
        if (room_ == Room::Tmpfs) {
            // Mounting normally needs privileges. A refusal just leaves mounted_ false, which
            // Ready() reports and the test turns into a skip. The starting size of 1m leaves room
            // for the old files that are written before Limit() shrinks it.
            mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                               "size=1m") == 0;
            // A tmpfs of size 0 has no limit at all: a block of ballast
            // keeps the size given below above 0.
            if (mounted_)
                WriteAll(mountPoint + QStringLiteral("/ballast"), QByteArray(kBlock, 'b'));
        }
        // Created after the mount, as a folder made earlier would be hidden beneath it. Being a
        // subfolder, it also keeps the ballast out of the listings the test compares.
        QDir().mkpath(Folder());
    }
    QString Folder() const { return QFile::decodeName(folder_) + QStringLiteral("/disk"); }
    ~SmallDisk() {
        // Also runs when a failed check leaves the test early, so the size limit does not reach
        // into the next row. MNT_DETACH takes the mount away even if something still has a file
        // open on it.
        Lift();
        if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Ready() const { return room_ == Room::FileSizeLimit || mounted_; }

    // From now on, room for `blocks` more blocks beyond what the folder holds.
    bool Limit(int blocks) {
        if (room_ == Room::Tmpfs) {
            struct statvfs disk {};
            if (::statvfs(folder_.constData(), &disk) != 0 || disk.f_frsize != kBlock) return false;
            // Used blocks plus the wanted free ones: with 2 blocks in use and blocks = 1 the size
            // becomes 3 * 4096 = 12288 bytes. The remount below changes the size and keeps the
            // files.
            const QByteArray size =
                "size=" +
                QByteArray::number(qint64(disk.f_blocks - disk.f_bfree + blocks) * kBlock);
            return ::mount("tmpfs", folder_.constData(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV,
                           size.constData()) == 0;
        }
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so Lift() can raise the
        // soft one again without privileges.
        cap.rlim_cur = rlim_t(blocks) * kBlock;
        capped_ = ::setrlimit(RLIMIT_FSIZE, &cap) == 0;
        return capped_;
    }

    void Lift() {
        // capped_ is set by the file size limit alone, so for a tmpfs this does nothing and the
        // mount stays small until it is removed. It also makes a second call harmless, as when the
        // destructor follows the test's own call.
        if (!capped_) return;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
        capped_ = false;
    }

private:
    Room room_;
    QByteArray folder_;
    bool mounted_ = false;
    bool capped_ = false;
    rlimit saved_{};
    void (*savedHandler_)(int) = SIG_DFL;
};

QImage Striped(int width, int height, QRgb a, QRgb b) {
    QImage image(width, height, QImage::Format_RGB32);
    // Pixels where x + y is a multiple of 3 get b, the others a, which gives diagonal stripes; a
    // shifted or cut-off picture then differs from the original.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, (x + y) % 3 ? a : b);
    return image;
}

// A settings file with much besides the editor path, to be kept whole.
QByteArray LargeSettingsFile() {
    QByteArray bytes = "; hand-written notes\r\n[Other]\r\n";
    // Stops at 9692 bytes or just above. With the closing section added, the file is still well
    // between two blocks (8192) and three (12288), as the test verifies.
    for (int i = 0; bytes.size() < 2 * kBlock + 1500; ++i)
        bytes += "key" + QByteArray::number(i) + " = a value worth keeping " +
                 QByteArray::number(i) + "\r\n";
    return bytes + "[Path]\r\nBMPExe=/usr/bin/old editor\r\n";
}

QStringList EntriesUnder(const QString& folder) {
    QStringList found;
    // Hidden entries are included so that a leftover temporary file with a leading dot is seen as
    // well. The iterator promises no order, hence the sort.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

}  // namespace

// Lets Room travel through the data table. The macro specialises a Qt template and so has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Room)

// Each of the program's writers on a disk with too little room: the old
// file stays byte for byte, the user is told why, and the editor is not
// started on a cut-off file. With just room enough, each write succeeds.
class FullDiskTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void writesCheckedToTheLastByte_data();
    void writesCheckedToTheLastByte();

private:
    QTemporaryDir root_;
};

void FullDiskTest::initTestCase() { QVERIFY(root_.isValid()); }

void FullDiskTest::cleanup() {
    // The editor rows pass EditPicture a callback that refers to a runner local to the test, so
    // the watch must not go on into the next row.
    painter::EndLateSaveWatch();
    settings::SetSettingsFilePathForTesting(QString());
}

void FullDiskTest::writesCheckedToTheLastByte_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<Room>("room");
    QTest::addColumn<int>("blocksFree");
    // Four amounts of room, two ways of limiting it and three writers make 24 rows.
    const std::pair<int, const char*> spaces[] = {
        {0, "no room"},
        {1, "a third of the room"},
        {kBlocksNeeded - 1, "one block short"},
        {kBlocksNeeded, "just room enough"},
    };
    for (const char* writer : {"picture", "settings", "editor's file"}) {
        for (const auto& [room, how] : {std::pair{Room::Tmpfs, "small tmpfs"},
                                        std::pair{Room::FileSizeLimit, "file size limit"}}) {
            for (const auto& [blocks, space] : spaces)
                QTest::addRow("%s, %s, %s", writer, how, space) << writer << room << blocks;
        }
    }
}

void FullDiskTest::writesCheckedToTheLastByte() {
    QFETCH(QString, writer);
    QFETCH(Room, room);
    QFETCH(int, blocksFree);
    const bool fits = blocksFree >= kBlocksNeeded;
    static int count = 0;
    // A fresh folder for each row, so that no row meets the files or the mount of an earlier one.
    const QString outside = root_.filePath(QStringLiteral("case %1").arg(++count));
    const QString mountPoint = outside + QStringLiteral("/small disk");
    QVERIFY(QDir().mkpath(mountPoint));
    SmallDisk small(room, mountPoint);
    if (!small.Ready()) QSKIP("no tmpfs can be mounted here");
    const QString disk = small.Folder();

    surface::MsgBoxRecorder messages;
    // The system reports the two limits differently, a full tmpfs as ENOSPC and an oversized file
    // as EFBIG, so the expected reason differs too.
    const QString reason = room == Room::Tmpfs ? QStringLiteral("ﾃﾞｨｽｸの空きが足りません")
                                               : QStringLiteral("ﾌｧｲﾙが大きすぎます");
    const QImage picture = Striped(60, 60, qRgb(200, 30, 30), qRgb(10, 220, 90));
    // 54 bytes of headers and 60 rows of 60 * 3 = 180 bytes, already a multiple of 4 and so
    // without padding: 10854 bytes, which need three blocks.
    const qint64 bmpSize = 54 + 60 * 60 * 3;
    QVERIFY(bmpSize > (kBlocksNeeded - 1) * kBlock && bmpSize <= kBlocksNeeded * kBlock);

    if (writer == "picture") {
        const QString path = disk + QStringLiteral("/work.bmp");
        QVERIFY(
            pictures::SavePicture({Striped(9, 7, qRgb(0, 0, 255), qRgb(255, 255, 0)), false}, path)
                .isEmpty());
        const QByteArray before = ReadAll(path);
        QVERIFY(small.Limit(blocksFree));
        const QString error = pictures::SavePicture({picture, false}, path);
        // The file size limit holds for whatever this process writes, including a test log sent to
        // a file, so it goes before any check can report.
        small.Lift();
        // Expected after success and failure alike: no temporary file may stay beside the picture.
        QCOMPARE(EntriesUnder(disk), QStringList{"work.bmp"});
        if (fits) {
            QCOMPARE(error, QString());
            QCOMPARE(QFileInfo(path).size(), bmpSize);
            QVERIFY(SamePixels(pictures::LoadPicture(path).picture.image, picture));
        } else {
            QVERIFY2(error.contains(reason), qPrintable(error));
            QCOMPARE(ReadAll(path), before);
        }
    } else if (writer == "settings") {
        const QString path = disk + QStringLiteral("/prismule.ini");
        const QByteArray before = LargeSettingsFile();
        QVERIFY(WriteAll(path, before));
        QVERIFY(before.size() > (kBlocksNeeded - 1) * kBlock &&
                before.size() <= kBlocksNeeded * kBlock);
        settings::SetSettingsFilePathForTesting(path);
        frmOption dialog;
        dialog.cmbBmpApp->setText(QStringLiteral("/opt/new editor/paint"));
        QVERIFY(small.Limit(blocksFree));
        dialog.cmdOK->click();
        small.Lift();
        QCOMPARE(EntriesUnder(disk), QStringList{"prismule.ini"});
        if (fits) {
            QCOMPARE(messages.shown.size(), 0);
            QByteArray expected = before;
            // Just the editor path may change; the comment line, the other section and the CRLF
            // line ends have to come through untouched.
            expected.replace("/usr/bin/old editor", "/opt/new editor/paint");
            QCOMPARE(ReadAll(path), expected);
        } else {
            QCOMPARE(messages.shown.size(), 1);
            const QString& prompt = messages.shown.first().prompt;
            QVERIFY2(prompt.contains(path) && prompt.contains(reason), qPrintable(prompt));
            QCOMPARE(messages.shown.first().style, int(surface::vbCritical));
            QCOMPARE(ReadAll(path), before);
        }
    } else {
        UseTempLocation(disk);
        // The marker and the editor script lie outside the small disk. Lack of room cannot stop
        // the marker from being created, so its absence means that the editor was not started.
        const QString started = outside + QStringLiteral("/editor started");
        const QString editor = outside + QStringLiteral("/editor");
        QVERIFY(WriteEditor(editor, QStringLiteral("touch %1").arg(Quoted(started))));
        QWidget host;
        auto* Picture1 = new surface::PictureBox(&host);
        Picture1->SetAutoSize(true);
        Picture1->SetPicture({picture, false});
        // Run as the window runs it, the refusal shown by the command runner.
        surface::WindowPointer pointer;
        app::CommandRunner runner(pointer);
        // Asked for before the room is limited. The path lies under disk because of
        // UseTempLocation above, and after a failed write that folder is all the listing may show.
        const QString file =
            mdlFunction::GetTempFolder() + QString::fromUtf16(painter::kTempFileName);
        QVERIFY(small.Limit(blocksFree));
        runner.Run({.needs = Picture1, .busy = true}, [&] {
            return painter::EditPicture(
                *Picture1, editor, [&runner](const surface::Result& late) { runner.Report(late); },
                kQuickPoll);
        });
        small.Lift();
        QCOMPARE(pointer.MousePointer(), int(surface::vbDefault));
        QVERIFY(SamePixels(Picture1->Picture().image, picture));
        if (fits) {
            QCOMPARE(messages.shown.size(), 0);
            // Checked without waiting, so Run() must not return before the editor has done its
            // work.
            QVERIFY(QFileInfo::exists(started));
            QCOMPARE(QFileInfo(file).size(), bmpSize);
        } else {
            QCOMPARE(messages.shown.size(), 1);
            const QString& prompt = messages.shown.first().prompt;
            QVERIFY2(prompt.startsWith(QStringLiteral("一時ﾌｧｲﾙを作成できません")) &&
                         prompt.contains(file) && prompt.contains(reason),
                     qPrintable(prompt));
            QVERIFY(!QFileInfo::exists(started));
            // Nothing cut off is left at the name for anyone to open.
            QCOMPARE(EntriesUnder(disk), QStringList{QFileInfo(QFileInfo(file).path()).fileName()});
        }
    }
}

QTEST_MAIN(FullDiskTest)
#include "tst_fulldisk.moc"
