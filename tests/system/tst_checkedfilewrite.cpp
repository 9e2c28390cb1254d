#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "system/CheckedFileWrite.h"

using sys::CheckedFileWrite;
using sys::FileKind;
using sys::FileSink;
using sys::WriteResult;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray RandomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& byte : bytes) byte = static_cast<char>(random.generate());
    return bytes;
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

bool IsLink(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

Q_DECLARE_METATYPE(FileKind)

class CheckedFileWriteTest : public QObject {
    Q_OBJECT

private slots:
    void blocksOfAnySizeArriveInOrder_data();
    void blocksOfAnySizeArriveInOrder();
    void contentThatFallsShortChangesNothing_data();
    void contentThatFallsShortChangesNothing();
    void scratchFileIsNeverWrittenThroughWhatIsThere_data();
    void scratchFileIsNeverWrittenThroughWhatIsThere();
    void deviceTakesWhatAToolkitWriterWrites();
    void writeStoppedThroughItsProgressChangesNothing_data();
    void writeStoppedThroughItsProgressChangesNothing();
    void writeStoppedWhileItsSyncRunsChangesNothing_data();
    void writeStoppedWhileItsSyncRunsChangesNothing();

private:
    QTemporaryDir dir_;
};

void CheckedFileWriteTest::blocksOfAnySizeArriveInOrder_data() {
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<bool>("overExisting");
    QTest::newRow("user's file, new") << FileKind::UserFile << false;
    QTest::newRow("user's file over an old one") << FileKind::UserFile << true;
    QTest::newRow("scratch file") << FileKind::ScratchFile << false;
}

void CheckedFileWriteTest::blocksOfAnySizeArriveInOrder() {
    QFETCH(FileKind, kind);
    QFETCH(bool, overExisting);
    static int count = 0;
    const QString path = dir_.filePath(QStringLiteral("blocks %1.bin").arg(++count));
    if (overExisting) QVERIFY(WriteAll(path, RandomBytes(100000, 1)));
    // Empty, tiny, odd and large blocks (a large one as an encoder would hand over).
    const QList<QByteArray> blocks = {RandomBytes(0, 2), RandomBytes(1, 3), RandomBytes(4093, 4),
                                      RandomBytes(3 << 20, 5), RandomBytes(54, 6)};
    QByteArray whole;
    for (const QByteArray& block : blocks) whole += block;

    const WriteResult result = CheckedFileWrite(
        path,
        [&](FileSink& sink) {
            for (const QByteArray& block : blocks)
                if (!sink.Write(block)) return QStringLiteral("refused");
            return sink.Written() == whole.size() ? QString() : QStringLiteral("miscounted");
        },
        {kind, whole.size()});

    QVERIFY2(result.ok(), qPrintable(result.reason));
    QCOMPARE(ReadAll(path), whole);
    const QByteArray inMemory = RandomBytes(777, 7);
    QVERIFY(CheckedFileWrite(path + QStringLiteral(".copy"), inMemory, kind).ok());
    QCOMPARE(ReadAll(path + QStringLiteral(".copy")), inMemory);
}

void CheckedFileWriteTest::contentThatFallsShortChangesNothing_data() {
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("said");  // what the reason must say
    for (const auto& [kind, name] : {std::pair{FileKind::UserFile, "user's file"},
                                     std::pair{FileKind::ScratchFile, "scratch file"}}) {
        QTest::addRow("%s, producer gives up", name) << kind << "gives up"
                                                     << "encoder gave up";
        QTest::addRow("%s, fewer bytes than meant", name) << kind << "short"
                                                          << "100000";
        QTest::addRow("%s, more bytes than meant", name) << kind << "long"
                                                         << "100000";
    }
}

// Whatever stops the content short, a user's file stays byte for byte as it
// was and a scratch file is not left behind; nothing else appears beside.
void CheckedFileWriteTest::contentThatFallsShortChangesNothing() {
    QFETCH(FileKind, kind);
    QFETCH(QString, failure);
    QFETCH(QString, said);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("target"));
    const QByteArray old = RandomBytes(5000, 8);
    if (kind == FileKind::UserFile) QVERIFY(WriteAll(path, old));
    const qint64 meant = 100000;
    const qint64 handed = failure == "short"  ? meant - 1
                          : failure == "long" ? meant + 1
                                              : meant / 2;

    const WriteResult result = CheckedFileWrite(
        path,
        [&](FileSink& sink) {
            sink.Write(RandomBytes(handed, 9));
            return failure == "gives up" ? QStringLiteral("encoder gave up") : QString();
        },
        {kind, meant});

    QVERIFY(!result.ok());
    QVERIFY2(result.reason.contains(said), qPrintable(result.reason));
    if (kind == FileKind::UserFile) {
        QCOMPARE(ReadAll(path), old);
        QCOMPARE(Entries(folder.path()), QStringList{"target"});
    } else {
        QCOMPARE(Entries(folder.path()), QStringList{});
    }
}

void CheckedFileWriteTest::scratchFileIsNeverWrittenThroughWhatIsThere_data() {
    QTest::addColumn<QString>("there");
    QTest::newRow("a file") << "file";
    QTest::newRow("a link to another file") << "link";
    QTest::newRow("a link to nowhere") << "dangling link";
}

// A scratch file is made new: a file or link already at the name is an
// error, and neither it nor what it leads to is touched.
void CheckedFileWriteTest::scratchFileIsNeverWrittenThroughWhatIsThere() {
    QFETCH(QString, there);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("scratch"));
    const QString other = folder.filePath(QStringLiteral("other"));
    const QByteArray otherBytes("someone else's");
    QVERIFY(WriteAll(other, otherBytes));
    if (there == "file") QVERIFY(WriteAll(path, "already here"));
    else QVERIFY(QFile::link(there == "link" ? other : folder.filePath("nowhere"), path));

    const WriteResult result =
        CheckedFileWrite(path, QByteArrayView("new content"), FileKind::ScratchFile);

    QVERIFY(!result.ok());
    QVERIFY(!result.reason.isEmpty());
    QCOMPARE(ReadAll(other), otherBytes);
    if (there == "file") QCOMPARE(ReadAll(path), QByteArray("already here"));
    else QVERIFY(IsLink(path));
    QVERIFY(!QFileInfo::exists(folder.filePath("nowhere")));
}

// The toolkit's image writers write to a device; through the sink they give
// the very bytes they give a buffer in memory.
// (The icon writer leaves the padding of its mask rows as it finds the
// memory, so its picture is a whole number of 32-pixel mask words wide.)
void CheckedFileWriteTest::deviceTakesWhatAToolkitWriterWrites() {
    for (const auto& [format, width] : {std::pair{"bmp", 33}, std::pair{"ico", 32}}) {
        QImage image(width, 17, QImage::Format_RGB32);
        QRandomGenerator random(10);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, random.generate() | 0xff000000u);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(QImageWriter(&buffer, format).write(image));

        const QString path = dir_.filePath(QStringLiteral("picture.") + QLatin1String(format));
        const WriteResult result = CheckedFileWrite(path, [&](FileSink& sink) {
            sys::FileSinkDevice device(sink);
            QImageWriter writer(&device, format);
            return writer.write(image) ? QString() : writer.errorString();
        });
        QVERIFY2(result.ok(), qPrintable(result.reason));
        QCOMPARE(ReadAll(path), buffer.data());
    }
}

// Progress is told the bytes in after each block, of the size meant; when it
// says stop at any block, the last one included, the write is cancelled and
// the target is as it was: the user's old file byte for byte, no scratch
// file, nothing left beside them.
void CheckedFileWriteTest::writeStoppedThroughItsProgressChangesNothing_data() {
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<bool>("overExisting");
    QTest::addColumn<int>("stopAtBlock");
    for (const int block : {1, 3, 8}) {
        QTest::addRow("user's file over an old one, stopped after block %d", block)
            << FileKind::UserFile << true << block;
        QTest::addRow("new user's file, stopped after block %d", block)
            << FileKind::UserFile << false << block;
        QTest::addRow("scratch file, stopped after block %d", block)
            << FileKind::ScratchFile << false << block;
    }
}

void CheckedFileWriteTest::writeStoppedThroughItsProgressChangesNothing() {
    QFETCH(FileKind, kind);
    QFETCH(bool, overExisting);
    QFETCH(int, stopAtBlock);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stopped.bin"));
    const QByteArray old = RandomBytes(5000, 2);
    if (overExisting) QVERIFY(WriteAll(path, old));
    constexpr int kBlocks = 8;
    constexpr qsizetype kBlockBytes = 4096;
    const QByteArray content = RandomBytes(kBlocks * kBlockBytes, 3);

    QList<std::pair<qint64, qint64>> told;
    const WriteResult result = CheckedFileWrite(
        path,
        [&](FileSink& sink) {
            for (int k = 0; k < kBlocks; ++k)
                if (!sink.Write(QByteArrayView(content).sliced(k * kBlockBytes, kBlockBytes)))
                    break;
            return QString();
        },
        {kind, content.size()},
        [&](qint64 done, qint64 total) {
            told.append({done, total});
            return told.size() < stopAtBlock;
        });

    QVERIFY(!result.ok());
    QVERIFY(result.cancelled);
    QCOMPARE(told.size(), stopAtBlock);  // nothing more is taken after a stop
    for (int k = 0; k < told.size(); ++k)
        QCOMPARE(told[k], std::make_pair(qint64(k + 1) * kBlockBytes, qint64(content.size())));
    QCOMPARE(Entries(folder.path()), overExisting ? QStringList{"stopped.bin"} : QStringList{});
    if (overExisting) QCOMPARE(ReadAll(path), old);
}

void CheckedFileWriteTest::writeStoppedWhileItsSyncRunsChangesNothing_data() {
    QTest::addColumn<bool>("overExisting");
    QTest::newRow("over an old file") << true;
    QTest::newRow("new file") << false;
}

// Every block is in and the file is being forced to the disk when the user
// asks to stop: the old file stays byte for byte and the new one is gone.
void CheckedFileWriteTest::writeStoppedWhileItsSyncRunsChangesNothing() {
    QFETCH(bool, overExisting);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("synced.bin"));
    const QByteArray old = RandomBytes(3000, 5);
    if (overExisting) QVERIFY(WriteAll(path, old));
    const QByteArray content = RandomBytes(3 * 4096, 6);

    bool stopAsked = false;
    int syncs = 0;
    sys::SetFileSyncForTesting([&](int descriptor) {
        ++syncs;
        stopAsked = true;  // the user presses Cancel while the sync runs
        return ::fdatasync(descriptor);
    });
    const WriteResult result = CheckedFileWrite(
        path,
        [&](FileSink& sink) {
            for (int k = 0; k < 3; ++k) sink.Write(QByteArrayView(content).sliced(k * 4096, 4096));
            return QString();
        },
        {FileKind::UserFile, content.size()}, [&](qint64, qint64) { return !stopAsked; });
    sys::SetFileSyncForTesting({});

    QCOMPARE(syncs, 1);
    QVERIFY(result.cancelled);
    QVERIFY(!result.ok());
    QCOMPARE(Entries(folder.path()), overExisting ? QStringList{"synced.bin"} : QStringList{});
    if (overExisting) QCOMPARE(ReadAll(path), old);
}

QTEST_GUILESS_MAIN(CheckedFileWriteTest)
#include "tst_checkedfilewrite.moc"
