/*
 * Saves pictures to temporary folders and checks the result on disk, by loading it again or by
 * comparing it with the bytes of Qt's own BMP writer. Pictures are filled with random pixels
 * seeded from their size, so each run sees the same ones. The failure tests set up one obstacle at
 * a time, such as a file size limit or missing permissions, and then check that a reason comes
 * back and the folder is unchanged. That limit and the permissions outlast the save call, so they
 * are undone before the checks run.
 */
#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>

#include "PictureFixtures.h"
#include "pictures/PictureFile.h"
#include "system/PixelMemory.h"

using namespace fixtures;
using pictures::LoadPicture;
using pictures::SavePicture;
using pictures::StoredPicture;

namespace {

QImage RandomPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(width * 7919 + height);
    // RGB32 expects 0xff in its top byte, which the random value would otherwise fill.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

// Random colours (and alpha where the format has it), in `format`; in the
// program's own memory when asked, whose large pictures have padded rows.
QImage RandomPicture(QSize size, QImage::Format format, bool ownMemory) {
    // Pixels are drawn as 32-bit values, so any format other than RGB32 starts as ARGB32 with
    // random alpha and is converted at the end.
    const QImage::Format drawn = format == QImage::Format_RGB32 ? format : QImage::Format_ARGB32;
    QImage image = ownMemory ? sys::NewPixelImage(size, drawn) : QImage(size, drawn);
    const quint32 opaque = drawn == QImage::Format_RGB32 ? 0xff000000u : 0;
    QRandomGenerator random(size.width() * 31 + size.height());
    for (int y = 0; y < size.height(); ++y) {
        // Each row is asked for by its number, because padded rows do not follow one another
        // directly.
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) row[x] = random.generate() | opaque;
    }
    return image.format() == format ? image : image.convertToFormat(format);
}

// An empty result means that the toolkit could not write the picture.
QByteArray ToolkitBmp(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    return writer.write(image) ? buffer.data() : QByteArray();
}

quint16 BitsPerPixelOfBmp(const QByteArray& file) {
    // The bit count lies 14 bytes into the info header, which follows the file header of 14 bytes.
    // Reading its two bytes takes a file of at least 30; a shorter one gives 0, which no caller
    // accepts.
    return file.size() < 30 ? 0 : qFromLittleEndian<quint16>(file.constData() + 28);
}

// Writes beyond `bytes` fail as on a full disk (EFBIG instead of ENOSPC),
// for as long as this lives.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. It is ignored before the limit drops, so that a
        // write beyond the limit returns an error instead.
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = saved_;
        // Only the soft limit changes. The hard one stays, so the destructor may raise the soft
        // limit again without special rights.
        cap.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap() {
        // The reverse of the constructor's order: the limit goes up before the signal gets its old
        // handler back, so there is no moment with both the low limit and the default action.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
    }
    // A copy would restore the limit and the handler a second time, perhaps while another cap is
    // in force.
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};

enum class Failure {
    FileSizeCap,
    LastByteMissing,
    NameIsFolder,
    EmptyPicture,
    PictureBeyondLimits,
    IconTooLarge,
    ReadOnlyFile,
    ReadOnlyFolder
};

}  // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template, which must be
// done at global scope. The test data columns carry values of these types.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(sys::FileKind)

class SavePictureTest : public QObject {
    Q_OBJECT

private slots:
    // Odd widths need row padding in the file; the picture must come back
    // exactly, as a 24-bit BMP, under the very name it was given.
    void writesBmpWhateverTheName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // At 3 bytes a pixel, 37 pixels take 111 bytes and one of padding, 16 take 48 and none,
        // and 1001 take 3003 and one.
        QTest::newRow(".bmp") << "work.bmp" << QSize(37, 23);
        QTest::newRow(".jpg") << "work.jpg" << QSize(37, 23);
        QTest::newRow("no extension") << "work" << QSize(16, 9);
        QTest::newRow("one pixel") << "dot.bmp" << QSize(1, 1);
        QTest::newRow("one row, wide") << "row.bmp" << QSize(1001, 1);
    }
    void writesBmpWhateverTheName() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const QImage picture = RandomPicture(size.width(), size.height());
        QCOMPARE(SavePicture({picture, false}, path), QString());
        // Hidden files are listed too, so a temporary file left by the save would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        const QByteArray file = ReadFile(path);
        QVERIFY(file.startsWith("BM"));
        QCOMPARE(BitsPerPixelOfBmp(file), quint16(24));
        const pictures::LoadResult back = LoadPicture(path);
        QVERIFY2(back.ok(), qPrintable(back.error));
        QVERIFY(!back.picture.fromIcon);
        QCOMPARE(back.picture.image, picture);
    }

    // The file holds exactly the bytes the toolkit's BMP writer writes for
    // the same picture: every row padding, one row or one column, the
    // formats a work picture and a loaded picture come in (and one the
    // writer converts), rows padded in memory, the editor's file as well.
    void savedBytesAreTheToolkitWritersBytes_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("ownMemory");
        QTest::addColumn<sys::FileKind>("kind");
        const auto user = sys::FileKind::UserFile;
        for (int width = 1; width <= 4; ++width)
            for (const int height : {1, 3})
                QTest::addRow("%d x %d, %d padding bytes", width, height, (4 - width * 3 % 4) % 4)
                    << QSize(width, height) << QImage::Format_RGB32 << false << user;
        QTest::newRow("one column") << QSize(1, 1000) << QImage::Format_RGB32 << false << user;
        QTest::newRow("one row") << QSize(1001, 1) << QImage::Format_RGB32 << false << user;
        QTest::newRow("premultiplied alpha")
            << QSize(13, 7) << QImage::Format_ARGB32_Premultiplied << false << user;
        QTest::newRow("alpha") << QSize(6, 5) << QImage::Format_ARGB32 << false << user;
        QTest::newRow("16 bits a pixel") << QSize(7, 3) << QImage::Format_RGB16 << false << user;
        QTest::newRow("large, rows padded in memory")
            << QSize(1030, 301) << QImage::Format_RGB32 << true << user;
        QTest::newRow("the editor's file")
            << QSize(1031, 300) << QImage::Format_RGB32 << true << sys::FileKind::ScratchFile;
    }
    void savedBytesAreTheToolkitWritersBytes() {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(bool, ownMemory);
        QFETCH(sys::FileKind, kind);
        const QImage picture = RandomPicture(size, format, ownMemory);
        // Makes sure the row really tests the format it is named after.
        QCOMPARE(picture.format(), format);
        QTemporaryDir dir;
        const QString path = dir.filePath("work.bmp");
        QCOMPARE(SavePicture({picture, false}, path, kind), QString());
        const QByteArray expected = ToolkitBmp(picture);
        // Without this, a failure of the toolkit's writer would look like a wrong file from the
        // save.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(ReadFile(path), expected);
    }

    void replacesAnExistingFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("old.bmp");
        // The old content is longer than the new file, which has 54 bytes of headers and 10 rows
        // of 60, so the save has to shorten it as well as overwrite it.
        QVERIFY(WriteFile(path, QByteArray(5000, 'x')));
        const QImage picture = RandomPicture(20, 10);
        QCOMPARE(SavePicture({picture, false}, path), QString());
        QCOMPARE(LoadPicture(path).picture.image, picture);
    }

    // A picture that came from an icon file goes back in icon form,
    // whatever the name.
    void writesIconPicturesInIconForm() {
        QTemporaryDir dir;
        QImage icon(24, 24, QImage::Format_ARGB32);
        icon.fill(qRgba(0, 0, 255, 255));
        for (int i = 0; i < 24; ++i) icon.setPixel(i, i, qRgba(255, 0, 0, 255));
        const QString source = dir.filePath("source.ico");
        QVERIFY(WriteFile(source, IconFile({icon})));
        const pictures::LoadResult loaded = LoadPicture(source);
        QVERIFY2(loaded.ok() && loaded.picture.fromIcon, qPrintable(loaded.error));

        const QString path = dir.filePath("copy.bmp");
        QCOMPARE(SavePicture(loaded.picture, path), QString());
        // The length is given because the bytes contain zeros, which would end a plain string at
        // once. They are the start of an icon file: a reserved 0, then type 1, both little-endian.
        // The .bmp name must not change that.
        QVERIFY(ReadFile(path).startsWith(QByteArray("\0\0\1\0", 4)));
        const pictures::LoadResult back = LoadPicture(path);
        QVERIFY2(back.ok(), qPrintable(back.error));
        QVERIFY(back.picture.fromIcon);
        QCOMPARE(back.picture.image, loaded.picture.image);
    }

    // Pictures with alpha that did not come from an icon are still written
    // as BMP, which has none: the colours are kept, opaque.
    void writesAlphaPicturesAsOpaqueBmp() {
        QTemporaryDir dir;
        QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
        // Full alpha keeps the premultiplied green at 200, so the colour read back can be compared
        // exactly.
        picture.fill(qRgba(0, 200, 0, 255));
        const QString path = dir.filePath("alpha.bmp");
        QCOMPARE(SavePicture({picture, false}, path), QString());
        QVERIFY(ReadFile(path).startsWith("BM"));
        const pictures::LoadResult back = LoadPicture(path);
        QVERIFY2(back.ok(), qPrintable(back.error));
        QCOMPARE(back.picture.image.format(), QImage::Format_RGB32);
        QCOMPARE(back.picture.image.pixel(3, 3), qRgb(0, 200, 0));
    }

    // Whatever stops the save, the file that was there stays byte for byte,
    // no stray file is left beside it, and the reason comes back.
    void failedSaveLeavesTheExistingFileAsItWas_data() {
        QTest::addColumn<Failure>("failure");
        QTest::newRow("disk full while writing") << Failure::FileSizeCap;
        QTest::newRow("disk full at the last byte") << Failure::LastByteMissing;
        QTest::newRow("name of a folder") << Failure::NameIsFolder;
        QTest::newRow("empty picture") << Failure::EmptyPicture;
        QTest::newRow("picture beyond the limits") << Failure::PictureBeyondLimits;
        QTest::newRow("icon larger than the icon form holds") << Failure::IconTooLarge;
        QTest::newRow("read-only file") << Failure::ReadOnlyFile;
        QTest::newRow("read-only folder") << Failure::ReadOnlyFolder;
    }
    void failedSaveLeavesTheExistingFileAsItWas() {
        QFETCH(Failure, failure);
        const bool root = geteuid() == 0;
        // Decided before any permission is changed, since root could write in spite of them and
        // the save would succeed.
        if (root && (failure == Failure::ReadOnlyFile || failure == Failure::ReadOnlyFolder))
            QSKIP("permissions do not stop the superuser");

        QTemporaryDir dir;
        const QString path = dir.filePath("kept.bmp");
        const QByteArray before = Encoded(RandomPicture(10, 10), "bmp");
        QVERIFY(WriteFile(path, before));

        // As a 24-bit BMP this takes 54 + 300 * 900 = 270,054 bytes, well above the 64 KiB cap
        // used below.
        StoredPicture picture{RandomPicture(300, 300), false};
        QString target = path;
        // Optional, so that only the two disk cases set a limit and it can be lifted before the
        // end of the test.
        std::optional<FileSizeCap> cap;
        switch (failure) {
            case Failure::FileSizeCap:
                cap.emplace(64 * 1024);
                break;
            case Failure::LastByteMissing:
                // One byte less than the whole file, so everything but the very last byte fits. An
                // error that shows up only at the end of writing must be noticed too.
                cap.emplace(ToolkitBmp(picture.image).size() - 1);
                break;
            case Failure::NameIsFolder:
                target = dir.path();
                break;
            case Failure::EmptyPicture:
                picture = pictures::LoadPicture();
                break;
            case Failure::PictureBeyondLimits:
                // One pixel high, so the width alone is what goes beyond the limits.
                picture.image = QImage(32768, 1, QImage::Format_RGB32);
                break;
            case Failure::IconTooLarge:
                // An icon entry stores each side in one byte, with 0 meaning 256, so 300 x 300
                // does not fit.
                picture.fromIcon = true;
                break;
            case Failure::ReadOnlyFile:
                // The folder stays writable, so the system would allow a rename over this file.
                // The save still has to refuse.
                QFile::setPermissions(path, QFile::ReadOwner);
                break;
            case Failure::ReadOnlyFolder:
                QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
                break;
        }
        const QString reason = SavePicture(picture, target);
        // The limit holds for the whole process, and the checks below return early on failure.
        // Both it and the folder's permissions are therefore put back first, which also lets
        // QTemporaryDir delete its content.
        cap.reset();
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QVERIFY2(!reason.isEmpty(), "the failure is reported");
        QCOMPARE(ReadFile(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.bmp"});
    }

    void failedSaveToAMissingFolderWritesNothing() {
        QTemporaryDir dir;
        const QString reason =
            SavePicture({RandomPicture(4, 4), false}, dir.filePath("missing/work.bmp"));
        QVERIFY(!reason.isEmpty());
        // Shows that the save did not create the missing folder on its own.
        QVERIFY(QDir(dir.path()).isEmpty());
        QVERIFY(!SavePicture({RandomPicture(4, 4), false}, QString()).isEmpty());
    }
};

// Needs no display, as QImage works under QCoreApplication.
QTEST_GUILESS_MAIN(SavePictureTest)
#include "tst_SavePicture.moc"
