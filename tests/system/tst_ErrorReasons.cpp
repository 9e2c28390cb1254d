/*
 * Provokes real failures from Qt's picture reader, picture writer and file classes, and from errno
 * values, and compares the Japanese reason made from each with the expected one. Each test
 * function takes its rows from the _data function of the same name. The picture and file tests
 * first demand that the operation fails, then hand its error code and text to the function that
 * words the reason. The input pictures are written once into a shared temporary folder before the
 * first test. One case may leave a file locked against root, so cleanup() unlocks it before the
 * next row or the removal of the folder.
 */
#include "system/ErrorReasons.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

using sys::ErrnoReason;
using sys::FileErrorReason;
using sys::ImageReadReason;
using sys::ImageWriteReason;

namespace {

// The fixed seed gives the same picture on each run. Noise hardly compresses, so the 96 x 96
// pixels stay many kilobytes of pixel data; cutting the file in half, or changing bytes a little
// way into the data, then hits the pixels and not the header.
QByteArray PngBytes() {
    QImage image(96, 96, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random.generate());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// The same picture with bytes in the middle of its pixel data changed, so
// that the data's check fails while the rest of the file is still there.
QByteArray DamagedPng() {
    QByteArray bytes = PngBytes();
    // This finds the chunk's four-letter type, and the data begins 4 bytes later. The first
    // changed byte is therefore byte 96 of the pixel data, and 40 bytes are changed in all.
    const qsizetype data = bytes.indexOf("IDAT");
    for (qsizetype i = data + 100; i < data + 140; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    return bytes;
}

// Sets or clears the flag that keeps even root from changing a file.
bool SetImmutable(const QString& path, bool on) {
    // Opening for reading is enough for the flag calls, and it still works when the file is
    // already immutable, which opening for writing would not.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first so that the file's other flags survive. If that fails, ok
    // stays false and the unknown flags are not written back. A false result also covers file
    // systems without such flags and processes without the right to set them.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// A copy of a file's error that outlives the file object, which is local to its branch in
// fileRefusals(). The NoError default lets the checks at the end notice a branch that recorded
// nothing.
struct Failure {
    QFileDevice::FileError error = QFileDevice::NoError;
    QString text;
};

// Taking the common base class lets QFile and QSaveFile share it.
Failure Of(const QFileDevice& file) { return {file.error(), file.errorString()}; }

}  // namespace

class tst_ErrorReasons : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests, and cleanup() after each data row, even one that
    // failed or was skipped.
    void initTestCase();
    void cleanup();

    void pictureReadRefusals_data();
    void pictureReadRefusals();
    void pictureWriteRefusals_data();
    void pictureWriteRefusals();
    void fileRefusals_data();
    void fileRefusals();
    void systemErrors_data();
    void systemErrors();

private:
    QString In(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    // Returns void because QVERIFY and QCOMPARE leave the function with a plain return on failure.
    // The file is closed, and so fully written, when out goes out of scope.
    void Write(const QString& name, const QByteArray& bytes) {
        QFile out(In(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
    }

    // Deletes the folder and its contents when the test object goes; an immutable file in it could
    // not be deleted.
    QTemporaryDir dir_;
    // Path of the file whose immutable flag has to be cleared, empty when there is none.
    QString immutable_;
};

void tst_ErrorReasons::initTestCase() {
    QVERIFY(dir_.isValid());
    const QByteArray png = PngBytes();
    Write(QStringLiteral("notes.txt"), "just some words, no picture\n");
    // Half the bytes keep the PNG signature and header, so the reader knows the format and fails
    // only when the pixel data runs out.
    Write(QStringLiteral("cut.png"), png.left(png.size() / 2));
    Write(QStringLiteral("damaged.png"), DamagedPng());
    Write(QStringLiteral("whole.png"), png);
}

void tst_ErrorReasons::cleanup() {
    if (!immutable_.isEmpty()) SetImmutable(immutable_, false);
    immutable_.clear();
}

void tst_ErrorReasons::pictureReadRefusals_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");

    // No file of this name is ever written by initTestCase().
    QTest::newRow("not found") << "missing.png"
                               << "ﾌｧｲﾙが見つかりません";
    QTest::newRow("not a picture") << "notes.txt"
                                   << "対応していない画像形式です";
    QTest::newRow("cut short") << "cut.png"
                               << "画像のﾃﾞｰﾀが途中で終わっています";
    QTest::newRow("damaged") << "damaged.png"
                             << "画像のﾃﾞｰﾀが壊れています";
}

// The reader's own refusal of a real file, as the loader meets it.
void tst_ErrorReasons::pictureReadRefusals() {
    QFETCH(QString, file);
    QFETCH(QString, reason);
    QImageReader reader(In(file));
    // The format is judged by the bytes and not by the file name's suffix.
    reader.setDecideFormatFromContent(true);
    QVERIFY(reader.read().isNull());
    // Must be taken after read(), as it asks how far the reader got. The position helps tell a
    // picture that ends too early from one that is damaged with bytes still to come.
    const bool reachedEnd = reader.device() && reader.device()->atEnd();
    QCOMPARE(ImageReadReason(reader.error(), reader.errorString(), reachedEnd), reason);
}

void tst_ErrorReasons::pictureWriteRefusals_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("writableDevice");
    QTest::addColumn<bool>("emptyPicture");
    QTest::addColumn<QString>("reason");

    // Each row breaks exactly one thing: the device, the format or the picture. The other two are
    // valid, so the reason can have only one cause.
    QTest::newRow("device not writable")
        << QByteArray("bmp") << false << false << "ﾌｧｲﾙに書き込めません";
    QTest::newRow("unknown format")
        << QByteArray("no-such-format") << true << false << "対応していない画像形式です";
    QTest::newRow("empty picture")
        << QByteArray("bmp") << true << true << "この画像は保存できません";
}

void tst_ErrorReasons::pictureWriteRefusals() {
    QFETCH(QByteArray, format);
    QFETCH(bool, writableDevice);
    QFETCH(bool, emptyPicture);
    QFETCH(QString, reason);
    QBuffer buffer;
    QVERIFY(buffer.open(writableDevice ? QIODevice::WriteOnly : QIODevice::ReadOnly));
    QImageWriter writer(&buffer, format);
    // A default QImage is null and has no pixels to write, while the 4 x 4 one is valid; its unset
    // contents don't matter because the other rows fail before it is stored.
    const QImage picture = emptyPicture ? QImage() : QImage(4, 4, QImage::Format_RGB32);
    QVERIFY(!writer.write(picture));
    QCOMPARE(ImageWriteReason(writer.error(), writer.errorString()), reason);
}

void tst_ErrorReasons::fileRefusals_data() {
    QTest::addColumn<QString>("what");    // the failure brought about, see fileRefusals()
    QTest::addColumn<QString>("reason");  // "<as the toolkit says>": the toolkit's own text

    QTest::newRow("open a missing file") << "missing"
                                         << "ﾌｧｲﾙまたはﾌｫﾙﾀﾞが見つかりません";
    QTest::newRow("save into a missing folder") << "missing folder"
                                                << "ﾌｧｲﾙまたはﾌｫﾙﾀﾞが見つかりません";
    QTest::newRow("no permission") << "no permission"
                                   << "ｱｸｾｽが許可されていません";
    // QSaveFile itself checks whether the existing target is writable, before it makes its
    // temporary file. The failure thus differs from the plain refusal in the row above, and so
    // does the reason.
    QTest::newRow("replace a file that may not be written")
        << "read-only file"
        << "ﾌｧｲﾙへの書き込みが許可されていません";
    QTest::newRow("disk full") << "disk full"
                               << "ﾃﾞｨｽｸの空きが足りません";
    QTest::newRow("open a folder") << "folder"
                                   << "同じ名前のﾌｫﾙﾀﾞがあります";
    QTest::newRow("save over a folder") << "save over folder"
                                        << "同じ名前のﾌｫﾙﾀﾞがあります";
    QTest::newRow("name too long") << "long name"
                                   << "ﾌｧｲﾙ名が長すぎます";
    QTest::newRow("unexpected: kept as the toolkit says") << "running program"
                                                          << "<as the toolkit says>";
}

void tst_ErrorReasons::fileRefusals() {
    QFETCH(QString, what);
    QFETCH(QString, reason);
    // Root passes the ordinary permission bits, so two of the cases below need another way to be
    // refused.
    const bool root = ::geteuid() == 0;

    Failure failure;
    if (what == u"missing") {
        QFile file(In(QStringLiteral("missing.bmp")));
        QVERIFY(!file.open(QIODevice::ReadOnly));
        failure = Of(file);
    } else if (what == u"missing folder") {
        QSaveFile file(In(QStringLiteral("no folder/a.bmp")));
        QVERIFY(!file.open(QIODevice::WriteOnly));
        failure = Of(file);
    } else if (what == u"no permission") {
        // Root may write any ordinary file, not a read-only system file.
        QString path = QStringLiteral("/sys/kernel/uevent_seqnum");
        if (!root) {
            path = In(QStringLiteral("locked"));
            Write(QStringLiteral("locked"), "x");
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        }
        QFile file(path);
        QVERIFY(!file.open(QIODevice::WriteOnly));
        failure = Of(file);
    } else if (what == u"read-only file") {
        const QString path = In(QStringLiteral("kept.bmp"));
        Write(QStringLiteral("kept.bmp"), "x");
        if (root) {
            if (!SetImmutable(path, true)) QSKIP("this file system keeps no file from root");
            // Noted only after the flag was really set, so cleanup() undoes it even if a later
            // check returns early.
            immutable_ = path;
        } else {
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        }
        QSaveFile file(path);
        QVERIFY(!file.open(QIODevice::WriteOnly));
        failure = Of(file);
    } else if (what == u"disk full") {
        // Linux lets this device be opened but answers writes with ENOSPC. QFile may hold data in
        // its buffer and report success from write(), so flush() counts as part of the attempt.
        QFile file(QStringLiteral("/dev/full"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const bool written = file.write(QByteArray(64 * 1024, 'x')) == 64 * 1024 && file.flush();
        QVERIFY(!written);
        failure = Of(file);
    } else if (what == u"folder") {
        QFile file(dir_.path());
        QVERIFY(!file.open(QIODevice::WriteOnly));
        failure = Of(file);
    } else if (what == u"save over folder") {
        QSaveFile file(dir_.path());
        QVERIFY(!file.open(QIODevice::WriteOnly));
        failure = Of(file);
    } else if (what == u"long name") {
        // Common Linux file systems allow 255 bytes in a name; 300 letters exceed that.
        QFile file(In(QString(300, u'a')));
        QVERIFY(!file.open(QIODevice::WriteOnly));
        failure = Of(file);
    } else if (what == u"running program") {
        QFile file(QCoreApplication::applicationFilePath());
        // Linux refuses to open a running program for writing with ETXTBSY. Append matters because
        // WriteOnly alone would also ask for the file to be emptied.
        QVERIFY(!file.open(QIODevice::WriteOnly | QIODevice::Append));
        failure = Of(file);
    } else {
        // Catches a row whose name matches no branch, for instance after a spelling change on one
        // side only.
        QFAIL(qPrintable(what));
    }

    QVERIFY(failure.error != QFileDevice::NoError);
    QVERIFY(!failure.text.isEmpty());
    // The marker row expects the text to come back unchanged, whatever wording or language the
    // toolkit used.
    const QString expected = reason == u"<as the toolkit says>" ? failure.text : reason;
    QCOMPARE(FileErrorReason(failure.error, failure.text), expected);
}

void tst_ErrorReasons::systemErrors_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");  // empty: the system's own text

    // EACCES and EPERM share one reason; the last row has no wording of its own and must fall back
    // to the system's text.
    QTest::newRow("ENOENT") << ENOENT << "ﾌｧｲﾙまたはﾌｫﾙﾀﾞが見つかりません";
    QTest::newRow("EACCES") << EACCES << "ｱｸｾｽが許可されていません";
    QTest::newRow("EPERM") << EPERM << "ｱｸｾｽが許可されていません";
    QTest::newRow("EROFS") << EROFS << "読み取り専用のﾃﾞｨｽｸです";
    QTest::newRow("ENOSPC") << ENOSPC << "ﾃﾞｨｽｸの空きが足りません";
    QTest::newRow("EDQUOT") << EDQUOT << "ﾃﾞｨｽｸの使用量の上限を超えています";
    QTest::newRow("EFBIG") << EFBIG << "ﾌｧｲﾙが大きすぎます";
    QTest::newRow("EIO") << EIO << "ﾃﾞｨｽｸの読み書きに失敗しました";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "ﾌｧｲﾙ名が長すぎます";
    QTest::newRow("EISDIR") << EISDIR << "同じ名前のﾌｫﾙﾀﾞがあります";
    QTest::newRow("ENOMEM") << ENOMEM << "ﾒﾓﾘが足りません";
    QTest::newRow("ENOTDIR") << ENOTDIR << "ﾌｫﾙﾀﾞではないものがﾊﾟｽの途中にあります";
    QTest::newRow("EEXIST") << EEXIST << "同じ名前のものが既にあります";
    QTest::newRow("ETXTBSY, unexpected") << ETXTBSY << QString();
}

// As errno and as the system's text that a file carries, the same reason.
void tst_ErrorReasons::systemErrors() {
    QFETCH(int, error);
    QFETCH(QString, reason);
    const QString systemText = QString::fromLocal8Bit(std::strerror(error));
    const QString expected = reason.isEmpty() ? systemText : reason;
    QCOMPARE(ErrnoReason(error), expected);
    // The code is WriteError in each row, so only the text can tell the rows apart. For ENOSPC,
    // the text of strerror(ENOSPC) must lead to the same reason as the number itself.
    QCOMPARE(FileErrorReason(QFileDevice::WriteError, systemText), expected);
}

// No window system is needed, but an application object is: applicationFilePath() above relies on
// it.
QTEST_GUILESS_MAIN(tst_ErrorReasons)
#include "tst_ErrorReasons.moc"
