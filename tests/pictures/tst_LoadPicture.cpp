#include <QBuffer>
#include <QDirIterator>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include "PictureFixtures.h"
#include "pictures/JpegMarkerScan.h"
#include "pictures/Numbers.h"
#include "pictures/PictureFile.h"
#include "system/PixelMemory.h"

using namespace fixtures;
using pictures::LoadPicture;
using pictures::LoadResult;

namespace {

// Memory a reader takes but leaves unwritten holds whatever the heap or the
// program's pixel memory held: load under two different fill patterns of
// freshly allocated memory, and the two pictures differ exactly where pixels
// were left undefined.
LoadResult LoadUnderHeapPattern(const QString& path, int pattern) {
    mallopt(M_PERTURB, pattern);
    sys::SetFreshPixelMemoryPattern(pattern);
    LoadResult result = LoadPicture(path);
    sys::SetFreshPixelMemoryPattern(-1);
    mallopt(M_PERTURB, 0);
    return result;
}

QByteArray ProgressiveJpeg(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return buffer.data();
}

// `bytes` with a run of garbage from `fraction` of its length on.
QByteArray Spoiled(QByteArray bytes, double fraction) {
    const auto from = static_cast<qsizetype>(bytes.size() * fraction);
    for (qsizetype i = from; i < std::min(bytes.size() - 2, from + 64); ++i)
        bytes[i] = static_cast<char>(i * 37 + 11);
    return bytes;
}

[[maybe_unused]] long long AddressSpaceBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

long PeakMemoryKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool CloseTo(QRgb a, QRgb b, int tolerance = 40) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QImage Flat512() {
    QImage image(512, 512, QImage::Format_RGB32);
    image.fill(qRgb(90, 140, 200));
    return image;
}

QString Describe(QRgb c) { return QString::asprintf("#%08x", c); }

// Four blocks of colour, each a whole number of JPEG blocks, so a turn or a
// mirror shows in which block lands where.
QImage Quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixel(x, y,
                           bottom ? (right ? qRgb(255, 255, 0) : qRgb(0, 200, 0))
                                  : (right ? qRgb(0, 0, 255) : qRgb(255, 0, 0)));
        }
    return image;
}

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 200, 0),
           kYellow = qRgb(255, 255, 0), kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0);

QString CorpusDir() { return QStringLiteral(PRISMULE_CORPUS_DIR "/pillow"); }

}  // namespace

class LoadPictureTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Fixture(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        if (!WriteFile(path, bytes)) qFatal("cannot write fixture %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Keep pictures up to 32 MB on the heap, where the fill patterns
        // apply, rather than in fresh (always zero) pages of their own.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    }

    void refusesFilesThatAreNoPicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray bmp = BmpFile(8, 8, 24, kBmpRgb, {}, Bmp24Rows(8, 8, kWhite));
        QTest::newRow("zero bytes") << "empty.bmp" << QByteArray();
        QTest::newRow("text renamed .jpg")
            << "notes.jpg" << QByteArray("Dear diary,\nno picture here.\n");
        QTest::newRow("BMP cut inside its header") << "cut.bmp" << bmp.left(30);
        QTest::newRow("BMP cut before its pixels") << "nopixels.bmp" << bmp.left(54);
        QTest::newRow("JPEG cut after its start")
            << "cut.jpg" << Encoded(Quadrants(16, 16), "jpeg").left(40);
        QTest::newRow("unknown format")
            << "noise.bmp" << QByteArray("\x13\x37\xc0\xde\x00\x01\x02\x03", 8).repeated(64);
        // Its first bytes would read as sides of some 29000 × 25000 pixels.
        QTest::newRow("text that starts with BM")
            << "notes.bmp"
            << QByteArray("BMW service notes: oil changed, tyres checked.\n").repeated(8);
        QByteArray badHeaderSize = bmp;
        badHeaderSize[14] = 52;  // a header version the reader does not take
        QTest::newRow("BMP header of unknown size") << "v2.bmp" << badHeaderSize;
        QByteArray noPlanes = bmp;
        noPlanes[26] = 0;
        QTest::newRow("BMP of no planes") << "planes.bmp" << noPlanes;
        QByteArray oddDepth = bmp;
        oddDepth[28] = 7;
        QTest::newRow("BMP of 7 bits a pixel") << "depth.bmp" << oddDepth;
    }
    void refusesFilesThatAreNoPicture() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const LoadResult result = LoadPicture(Fixture(name, bytes));
        QVERIFY(!result.ok());
        QVERIFY(result.picture.IsEmpty());
        QVERIFY2(result.error.startsWith(QStringLiteral("画像として読み込めません")),
                 qPrintable(result.error));
    }

    void refusesWhatIsNoFile() {
        QVERIFY(!LoadPicture(dir_.path()).ok());
        QVERIFY(!LoadPicture(dir_.filePath("missing.bmp")).ok());
        QVERIFY(!LoadPicture(QString()).ok());
    }

    void refusesFileItMayNotRead() {
        if (geteuid() == 0) QSKIP("permissions do not stop the superuser");
        const QString path = Fixture("private.bmp", Encoded(Quadrants(8, 8), "bmp"));
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        const LoadResult result = LoadPicture(path);
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(QStringLiteral("許可されていません")),
                 qPrintable(result.error));
    }

    // Only the header is there: a reader that believed it would take up to
    // 37 GB, and fill it, before finding the pixels missing.
    void refusesPicturesBeyondTheLimitsBeforeTakingMemory_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("30000 x 30000") << 30000 << 30000;
        QTest::newRow("100000 x 100000") << 100000 << 100000;
        QTest::newRow("side one over") << 32768 << 1;
        QTest::newRow("area just over") << 16385 << 16384;
        QTest::newRow("top-down, too tall") << 10 << -40000;
    }
    void refusesPicturesBeyondTheLimitsBeforeTakingMemory() {
        QFETCH(int, width);
        QFETCH(int, height);
        const QString path =
            Fixture("huge.bmp", BmpFile(width, height, 24, kBmpRgb, {}, QByteArray(64, '\x7f')));
        const long before = PeakMemoryKilobytes();
        const LoadResult result = LoadPicture(path);
        QVERIFY(!result.ok());
        QVERIFY(result.picture.IsEmpty());
        QVERIFY2(result.error.contains(QStringLiteral("大きすぎます")), qPrintable(result.error));
        QVERIFY2(PeakMemoryKilobytes() - before < 64 * 1024,
                 "the refusal took memory for the pixels");
    }

    // Headers that claim a picture within the limits but far more than
    // their file can fill, by format: refused from the header, before a
    // picture of that size is taken (or filled, or decoded).
    void refusesPicturesLargerThanTheirFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray palette = BmpPalette(MarkedPalette());
        const QByteArray deepPng = PngClaiming(16384, 16384, 16, 1 << 20);
        QTest::newRow("24-bit BMP of 16384², 300 bytes")
            << "claim.bmp" << BmpFile(16384, 16384, 24, kBmpRgb, {}, QByteArray(246, '\x7f'));
        QTest::newRow("1-bit BMP of 32767 × 8192, 1 KB")
            << "claim.bmp"
            << BmpFile(32767, 8192, 1, kBmpRgb, BmpPalette({kBlack, kWhite}),
                       QByteArray(962, '\x55'));
        QTest::newRow("24-bit BMP holding less than half its rows")
            << "half.bmp"
            << BmpFile(64, 64, 24, kBmpRgb, {}, Bmp24Rows(64, 64, kWhite).left(31 * 192));
        QTest::newRow("RLE8 BMP of 16384², 70 bytes")
            << "claim.bmp"
            << BmpFile(16384, 16384, 8, kBmpRle8, palette, QByteArray("\xff\x01", 2).repeated(8));
        QTest::newRow("JPEG frame of 16384², 600 bytes")
            << "claim.jpg" << JpegClaiming(Encoded(Quadrants(16, 16), "jpeg", 50), 16384, 16384);
        QTest::newRow("16-bit PNG of 16384², 1 KB of data") << "deep.png" << deepPng;
        QTest::newRow("the same PNG named .bmp") << "deep.bmp" << deepPng;
        QTest::newRow("the same PNG named .ico") << "deep.ico" << deepPng;
        QTest::newRow("icon of 16 × 16 whose PNG is 16384²")
            << "deep.ico" << IconFileOf({{16, 16, 32, deepPng}});
        QTest::newRow("the same icon named .bmp")
            << "deep.bmp" << IconFileOf({{16, 16, 32, deepPng}});
        QByteArray vastBitmap =
            Le32(40) + Le32(16384) + Le32(2 * 16384) + Le16(1) + Le16(32) + QByteArray(24, '\0');
        QTest::newRow("icon whose bitmap header claims 16384²")
            << "vast.ico" << IconFileOf({{0, 0, 32, vastBitmap + QByteArray(512, '\x7f')}});
    }
    void refusesPicturesLargerThanTheirFile() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = Fixture(name, bytes);
        const long before = PeakMemoryKilobytes();
        const LoadResult result = LoadPicture(path);
        QVERIFY(!result.ok());
        QVERIFY(result.picture.IsEmpty());
        QVERIFY2(result.error.startsWith(QStringLiteral("画像が大きすぎます")),
                 qPrintable(result.error));
        QVERIFY2(PeakMemoryKilobytes() - before < 64 * 1024,
                 "the refusal took memory for the pixels");
    }

    // Every scan of a progressive JPEG makes the decoder pass over the
    // picture again: as many passes per block as a valid progression can
    // make load, a file that asks for more, or for more than its data pays
    // for, is refused before the decoder starts.
    void boundsTheScansOfJpeg_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        const QImage picture = Quadrants(64, 48);
        QTest::newRow("as written") << ProgressiveJpegOfScans(picture, 0) << true;
        QTest::newRow("every block read as often as allowed")
            << ProgressiveJpegOfScans(picture, pictures::kMaxJpegPassesPerBlock) << true;
        QTest::newRow("one pass more")
            << ProgressiveJpegOfScans(picture, pictures::kMaxJpegPassesPerBlock + 1) << false;
        QTest::newRow("2,000 scans") << ProgressiveJpegOfScans(picture, 2000) << false;
        QTest::newRow("20,000 scans") << ProgressiveJpegOfScans(picture, 20000) << false;
        // Scans that name no component of the frame pass over nothing, but
        // their count alone is bounded too.
        const QByteArray stray =
            JpegSegment(0xDA, QByteArray("\x01\x09\x00\x00\x3f\x00", 6)) + "\x00\x00";
        const QByteArray plain = Encoded(picture, "jpeg");
        QTest::newRow("scans beyond the count")
            << (plain.chopped(2) + stray.repeated(pictures::kMaxJpegScans + 1) + plain.right(2))
            << false;
        // Within the bounds, but a few bytes a scan for a pass over every
        // block of a larger picture: more work than its data pays for.
        QTest::newRow("800 passes of a flat picture in a few bytes each")
            << ProgressiveJpegOfScans(Flat512(), 800) << false;
    }
    void boundsTheScansOfJpeg() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        const LoadResult result = LoadPicture(Fixture("scans.jpg", bytes));
        QCOMPARE(result.ok(), loads);
        if (loads) {
            QVERIFY(!result.picture.IsEmpty());
        } else {
            QVERIFY(result.picture.IsEmpty());
            QVERIFY2(result.error.contains(QStringLiteral("JPEG のｽｷｬﾝが")) &&
                         result.error.contains(QStringLiteral("多すぎます")),
                     qPrintable(result.error));
        }
    }

    // A picture within the limits that memory cannot hold is refused, not
    // a crash: the process may take only 256 MB more than it has, and the
    // picture, which the file's runs fill, needs 1 GB.
    void refusesPictureThatMemoryCannotHold() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer needs more address space than the cap leaves");
#else
        const QByteArray palette = BmpPalette(MarkedPalette());
        const QString path = Fixture(
            "vast.bmp", BmpFile(16384, 16384, 8, kBmpRle8, palette, Rle8Filled(16384, 16384, 1)));
        const long long used = AddressSpaceBytes();
        QVERIFY(used > 0);
        rlimit saved{};
        getrlimit(RLIMIT_AS, &saved);
        rlimit cap = saved;
        cap.rlim_cur = static_cast<rlim_t>(used + 256LL * 1024 * 1024);
        QVERIFY(setrlimit(RLIMIT_AS, &cap) == 0);
        const LoadResult result = LoadPicture(path);
        setrlimit(RLIMIT_AS, &saved);
        QVERIFY(!result.ok());
        QVERIFY(result.picture.IsEmpty());
        QVERIFY2(result.error.contains(QStringLiteral("ﾒﾓﾘ")), qPrintable(result.error));
#endif
    }

    void loadsPictureAtTheSideLimit() {
        const int side = pictures::kMaxPictureSide;
        const LoadResult result = LoadPicture(
            Fixture("wide.bmp", BmpFile(side, 1, 24, kBmpRgb, {}, Bmp24Rows(side, 1, kRed))));
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.picture.image.size(), QSize(side, 1));
        QCOMPARE(result.picture.image.pixel(side - 1, 0), kRed);
    }

    // Files the BMP reader decodes only in part: what the file does not say
    // comes out as the blank (black, palette entry 0 for paletted files),
    // the same on every load.
    void definesEveryPixelOfFilesThatEndEarly_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("expected");
        const QByteArray palette = BmpPalette(MarkedPalette());

        QImage halfWhite(16, 16, QImage::Format_RGB32);
        halfWhite.fill(kBlack);
        for (int y = 8; y < 16; ++y)
            for (int x = 0; x < 16; ++x) halfWhite.setPixel(x, y, kWhite);
        QTest::newRow("24-bit, half the rows")
            << BmpFile(16, 16, 24, kBmpRgb, {}, Bmp24Rows(16, 16, kWhite)).chopped(8 * 48)
            << halfWhite;

        QByteArray fourRuns;
        for (int row = 0; row < 4; ++row)
            fourRuns += QByteArray("\x10\x01\x00\x00", 4);  // 16 x index 1, end of line
        QImage quarterWhite(16, 16, QImage::Format_RGB32);
        quarterWhite.fill(kBlack);
        for (int y = 12; y < 16; ++y)
            for (int x = 0; x < 16; ++x) quarterWhite.setPixel(x, y, kWhite);
        QTest::newRow("RLE8 ends after four rows")
            << BmpFile(16, 16, 8, kBmpRle8, palette, fourRuns) << quarterWhite;

        // 4 white, jump 8 to the right, 4 white, end of line, end of picture.
        const QByteArray jump("\x04\x01\x00\x02\x08\x00\x04\x01\x00\x00\x00\x01", 12);
        QImage edges(16, 16, QImage::Format_RGB32);
        edges.fill(kBlack);
        for (int x : {0, 1, 2, 3, 12, 13, 14, 15}) edges.setPixel(x, 15, kWhite);
        QTest::newRow("RLE8 jumps and ends")
            << BmpFile(16, 16, 8, kBmpRle8, palette, jump) << edges;

        // Run-length files that end inside an instruction: what the file
        // gives is there, the pixels its last instruction would have given
        // are the blank.
        auto whiteFromLeft = [](int count) {
            QImage image(16, 4, QImage::Format_RGB32);
            image.fill(kBlack);
            for (int x = 0; x < count; ++x)
                image.setPixel(x, 3, kWhite);  // the bottom row comes first
            return image;
        };
        const QByteArray palette16 = BmpPalette(MarkedPalette().mid(0, 16));
        auto rle8 = [&](const char* data, int size) {
            return BmpFile(16, 4, 8, kBmpRle8, palette, QByteArray(data, size));
        };
        auto rle4 = [&](const char* data, int size) {
            return BmpFile(16, 4, 4, kBmpRle4, palette16, QByteArray(data, size));
        };
        QTest::newRow("RLE8 ends after a run's count")
            << rle8("\x04\x01\x05", 3) << whiteFromLeft(4);
        QTest::newRow("RLE8 ends after an escape") << rle8("\x02\x01\x00", 3) << whiteFromLeft(2);
        QTest::newRow("RLE8 ends after a delta's escape")
            << rle8("\x02\x01\x00\x02", 4) << whiteFromLeft(2);
        QTest::newRow("RLE8 ends inside a delta")
            << rle8("\x02\x01\x00\x02\x03", 5) << whiteFromLeft(2);
        QTest::newRow("RLE8 ends inside an odd absolute run")
            << rle8("\x00\x05\x01\x01\x01", 5) << whiteFromLeft(3);
        QTest::newRow("RLE8 absolute run without its pad byte")
            << rle8("\x00\x03\x01\x01\x01", 5) << whiteFromLeft(3);
        QTest::newRow("RLE4 ends after a run's count")
            << rle4("\x04\x11\x05", 3) << whiteFromLeft(4);
        QTest::newRow("RLE4 ends inside a delta")
            << rle4("\x02\x11\x00\x02\x03", 5) << whiteFromLeft(2);
        QTest::newRow("RLE4 ends inside an odd absolute run")
            << rle4("\x00\x05\x11\x11", 4) << whiteFromLeft(4);
        QTest::newRow("RLE4 odd absolute run without its pad byte")
            << rle4("\x00\x03\x11\x10", 4) << whiteFromLeft(3);
    }
    void definesEveryPixelOfFilesThatEndEarly() {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, expected);
        // A byte the decoder failed to read keeps what the previous file
        // left there: load a file of another colour first, so such a byte
        // shows.
        const quint32 compression = qFromLittleEndian<quint32>(bytes.constData() + 30);
        if (compression == kBmpRle8 || compression == kBmpRle4) {
            const bool rle8 = compression == kBmpRle8;
            const QByteArray row = QByteArray(rle8 ? "\x10\x02\x00\x00" : "\x10\x22\x00\x00", 4);
            const QByteArray primer =
                BmpFile(16, 4, rle8 ? 8 : 4, compression,
                        BmpPalette(MarkedPalette().mid(0, rle8 ? 256 : 16)), row.repeated(4));
            QVERIFY(LoadPicture(Fixture("primer.bmp", primer)).ok());
        }
        const QString path = Fixture("early.bmp", bytes);
        const LoadResult first = LoadUnderHeapPattern(path, 0x5a);
        const LoadResult second = LoadUnderHeapPattern(path, 0xc3);
        QVERIFY2(first.ok(), qPrintable(first.error));
        QVERIFY2(second.ok(), qPrintable(second.error));
        QCOMPARE(first.picture.image.format(), QImage::Format_RGB32);
        QCOMPARE(first.picture.image, expected);
        QCOMPARE(second.picture.image, expected);
    }

    // BMP files as the toolkit's encoder writes them, cut short: the rows
    // the file still holds are there, the rest blank, and the user is told
    // how many of the picture's rows the file held; a whole file tells
    // nothing.
    void tellsHowManyRowsAFileThatEndsEarlyHeld_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<double>("share");  // of the pixel data kept; 1: the whole file
        // Kept beyond that share; -1: the padding after the last row's
        // pixels left out.
        QTest::addColumn<int>("extraBytes");
        const QImage photo = Photo(QSize(37, 50));
        const QImage palette = photo.convertToFormat(QImage::Format_Indexed8);
        const QImage mono = photo.convertToFormat(QImage::Format_Mono);
        for (const auto& [name, picture] :
             {std::pair{"24-bit", photo}, std::pair{"8-bit", palette}, std::pair{"1-bit", mono}}) {
            QTest::addRow("%s, whole", name) << picture << 1.0 << 0;
            QTest::addRow("%s, whole but the last row's padding", name) << picture << 1.0 << -1;
            QTest::addRow("%s, 60 %% of the rows", name) << picture << 0.6 << 0;
            QTest::addRow("%s, 60 %% of the rows and part of one", name) << picture << 0.6 << 3;
            QTest::addRow("%s, one row short", name) << picture << 49.0 / 50 << 0;
            QTest::addRow("%s, half the rows, the least that loads", name) << picture << 0.5 << 0;
        }
    }
    void tellsHowManyRowsAFileThatEndsEarlyHeld() {
        QFETCH(QImage, picture);
        QFETCH(double, share);
        QFETCH(int, extraBytes);
        QBuffer encoded;
        encoded.open(QIODevice::WriteOnly);
        QVERIFY(QImageWriter(&encoded, "bmp").write(picture));
        const QByteArray whole = encoded.data();
        const qint64 pixelsBegin = qFromLittleEndian<quint32>(whole.constData() + 10);
        const int height = picture.height();
        const qint64 rowBytes = (whole.size() - pixelsBegin) / height;
        const int bits = qFromLittleEndian<quint16>(whole.constData() + 28);
        // The reader drops a row of more than 8 bits a pixel that lacks its
        // padding.
        const int rows = static_cast<int>(height * share + 1e-9) - (extraBytes < 0 && bits > 8);
        const qint64 padding = rowBytes - (picture.width() * bits + 7) / 8;
        QVERIFY(extraBytes >= 0 || padding > 0);
        const QByteArray kept = extraBytes < 0
                                    ? whole.chopped(padding)
                                    : whole.left(pixelsBegin + rows * rowBytes + extraBytes);

        const LoadResult loaded = LoadPicture(Fixture("cut.bmp", kept));

        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        const QImage expected = picture.convertToFormat(QImage::Format_RGB32);
        // Rows are stored bottom first: the file holds the picture's last rows.
        for (int y = height - rows; y < height; ++y)
            QCOMPARE(loaded.picture.image.copy(0, y, picture.width(), 1),
                     expected.copy(0, y, picture.width(), 1));
        if (rows == height) {
            QCOMPARE(loaded.notice, QString());
        } else {
            QVERIFY2(loaded.notice.contains(QStringLiteral("%1 行のうち").arg(height)),
                     qPrintable(loaded.notice));
            QVERIFY2(loaded.notice.contains(QStringLiteral("%1 行だけ").arg(rows)),
                     qPrintable(loaded.notice));
        }
    }

    void loadsGoodPicturesAtTheirOwnSize_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fromIcon");
        QTest::addColumn<QRgb>("topLeft");
        QTest::addColumn<QRgb>("bottomRight");
        const QImage quads = Quadrants(48, 32);
        QTest::newRow("BMP") << "a.bmp" << Encoded(quads, "bmp") << QSize(48, 32) << false << kRed
                             << kYellow;
        QTest::newRow("JPEG") << "a.jpg" << Encoded(quads, "jpeg", 95) << QSize(48, 32) << false
                              << kRed << kYellow;
        QTest::newRow("icon") << "a.ico" << IconFile({Quadrants(32, 24)}) << QSize(32, 24) << true
                              << kRed << kYellow;
        QTest::newRow("PNG named .bmp")
            << "png.bmp" << Encoded(quads, "png") << QSize(48, 32) << false << kRed << kYellow;
        QTest::newRow("BMP named .jpg")
            << "bmp.jpg" << Encoded(quads, "bmp") << QSize(48, 32) << false << kRed << kYellow;
        QByteArray topDown =
            Bmp24Rows(5, 1, kRed) + Bmp24Rows(5, 2, kWhite) + Bmp24Rows(5, 1, kBlue);
        QTest::newRow("top-down BMP") << "down.bmp" << BmpFile(5, -4, 24, kBmpRgb, {}, topDown)
                                      << QSize(5, 4) << false << kRed << kBlue;
        QTest::newRow("8-bit BMP")
            << "pal.bmp" << Encoded(quads.convertToFormat(QImage::Format_Indexed8), "bmp")
            << QSize(48, 32) << false << kRed << kYellow;
        // 8 bytes a pixel while decoding: the reader's allowance counts them.
        QTest::newRow("16-bit PNG")
            << "deep.png" << Encoded(quads.convertToFormat(QImage::Format_RGBX64), "png")
            << QSize(48, 32) << false << kRed << kYellow;
        QTest::newRow("icon holding a PNG")
            << "png.ico"
            << IconFileOf(
                   {{48, 32, 32, Encoded(quads.convertToFormat(QImage::Format_ARGB32), "png")}})
            << QSize(48, 32) << true << kRed << kYellow;
    }
    void loadsGoodPicturesAtTheirOwnSize() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(bool, fromIcon);
        QFETCH(QRgb, topLeft);
        QFETCH(QRgb, bottomRight);
        const LoadResult result = LoadPicture(Fixture(name, bytes));
        QVERIFY2(result.ok(), qPrintable(result.error));
        const QImage& image = result.picture.image;
        QCOMPARE(image.size(), size);
        QCOMPARE(result.picture.fromIcon, fromIcon);
        QCOMPARE(image.format(),
                 fromIcon ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        const QRgb first = image.pixel(0, 0),
                   last = image.pixel(size.width() - 1, size.height() - 1);
        QVERIFY2(CloseTo(first, topLeft), qPrintable(Describe(first)));
        QVERIFY2(CloseTo(last, bottomRight), qPrintable(Describe(last)));
    }

    void iconLoadsItsLargestImage_data() {
        QTest::addColumn<QList<QImage>>("images");
        QTest::addColumn<QList<int>>("bits");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRgb>("colour");
        auto solid = [](int side, QRgb colour) {
            QImage image(side, side, QImage::Format_ARGB32);
            image.fill(colour);
            return image;
        };
        QTest::newRow("small first")
            << QList<QImage>{solid(16, kRed), solid(48, kBlue), solid(32, kGreen)} << QList<int>{}
            << QSize(48, 48) << kBlue;
        QTest::newRow("large first")
            << QList<QImage>{solid(48, kBlue), solid(16, kRed), solid(32, kGreen)} << QList<int>{}
            << QSize(48, 48) << kBlue;
        QTest::newRow("same size, richer colours win")
            << QList<QImage>{solid(32, kRed), solid(32, kBlue)} << QList<int>{8, 32}
            << QSize(32, 32) << kBlue;
    }
    void iconLoadsItsLargestImage() {
        QFETCH(QList<QImage>, images);
        QFETCH(QList<int>, bits);
        QFETCH(QSize, size);
        QFETCH(QRgb, colour);
        const LoadResult result = LoadPicture(Fixture("many.ico", IconFile(images, bits)));
        QVERIFY2(result.ok(), qPrintable(result.error));
        QVERIFY(result.picture.fromIcon);
        QCOMPARE(result.picture.image.size(), size);
        QCOMPARE(result.picture.image.pixel(size.width() / 2, size.height() / 2), colour);
    }

    // 32-bit BMPs whose version 4 or 5 header has an alpha mask: the reader
    // announces one pixel format and decodes into another, and the picture
    // still comes out with every pixel defined, alpha kept.
    void loadsBmpWithAlphaMask_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("expected");
        QImage picture(6, 4, QImage::Format_ARGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                picture.setPixel(x, y, qRgba(40 * x, 60 * y, 200, x == 0 ? 0 : 255 - 30 * y));
        const QByteArray rows = Bmp32Rows(picture);
        QTest::newRow("version 4, no compression")
            << BmpV4File(108, 6, 4, kBmpRgb, rows) << picture;
        QTest::newRow("version 5, no compression")
            << BmpV4File(124, 6, 4, kBmpRgb, rows) << picture;
        QTest::newRow("version 5, bit fields")
            << BmpV4File(124, 6, 4, kBmpBitFields, rows) << picture;
        // The bottom three rows are in the file; the top one is transparent.
        QImage cut = picture;
        for (int x = 0; x < 6; ++x) cut.setPixel(x, 0, 0);
        QTest::newRow("version 5, cut after three rows")
            << BmpV4File(124, 6, 4, kBmpRgb, rows.left(3 * 24)) << cut;
    }
    void loadsBmpWithAlphaMask() {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, expected);
        const QString path = Fixture("alpha.bmp", bytes);
        const LoadResult first = LoadUnderHeapPattern(path, 0x5a);
        const LoadResult second = LoadUnderHeapPattern(path, 0xc3);
        QVERIFY2(first.ok(), qPrintable(first.error));
        QCOMPARE(first.picture.image,
                 expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        QCOMPARE(second.picture.image, first.picture.image);
    }

    // An icon whose largest image cannot be read shows the next largest
    // that can, as other programs do; only an icon of no readable image is
    // refused.
    void iconFallsBackToAnImageThatReads_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");  // empty: refused
        auto solid = [](int side, QRgb colour) {
            QImage image(side, side, QImage::Format_ARGB32);
            image.fill(colour);
            return image;
        };
        const QByteArray good = IconFile({solid(48, kRed), solid(32, kBlue), solid(16, kGreen)});
        // The three directory entries: 6 bytes of header, 16 bytes each.
        auto withEntryField = [&](int entry, int field, quint32 value) {
            QByteArray bytes = good;
            qToLittleEndian(value, bytes.data() + 6 + 16 * entry + field);
            return bytes;
        };
        const quint32 firstBody = 6 + 3 * 16;
        auto withHeaderField = [&](int field, quint16 value) {
            QByteArray bytes = good;
            qToLittleEndian(value, bytes.data() + firstBody + field);
            return bytes;
        };
        QTest::newRow("all good") << good << QSize(48, 48);
        QTest::newRow("largest points beyond the file")
            << withEntryField(0, 12, 0x7fff0000u) << QSize(32, 32);
        QTest::newRow("largest of 7 bits a pixel") << withHeaderField(14, 7) << QSize(32, 32);
        QByteArray overfullPalette = IconFile({solid(48, kRed), solid(32, kBlue)}, {8, 32});
        qToLittleEndian(quint32{300}, overfullPalette.data() + 6 + 2 * 16 + 32);
        QTest::newRow("largest claims a palette of 300 colours")
            << overfullPalette << QSize(32, 32);
        // Images in the file in the order small, middle, large, the file
        // cut inside the large one.
        const QByteArray reversed =
            IconFile({solid(16, kGreen), solid(32, kBlue), solid(48, kRed)});
        QTest::newRow("largest cut short") << reversed.chopped(200) << QSize(32, 32);
        QTest::newRow("largest a PNG that is no PNG")
            << IconFileOf({{48, 48, 32, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x')},
                           {16, 16, 32, IconFile({solid(16, kGreen)}).mid(22)}})
            << QSize(16, 16);
        QTest::newRow("every image broken")
            << IconFile({solid(16, kGreen), solid(32, kBlue)}).left(30) << QSize();
    }
    void iconFallsBackToAnImageThatReads() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const LoadResult result = LoadPicture(Fixture("broken.ico", bytes));
        if (size.isEmpty()) {
            QVERIFY(!result.ok());
            QVERIFY(result.picture.IsEmpty());
            QVERIFY2(!result.error.isEmpty(), "a refusal says why");
            return;
        }
        QVERIFY2(result.ok(), qPrintable(result.error));
        QVERIFY(result.picture.fromIcon);
        QCOMPARE(result.picture.image.size(), size);
        const QRgb colour = size.width() == 48 ? kRed : size.width() == 32 ? kBlue : kGreen;
        QCOMPARE(result.picture.image.pixel(size.width() / 2, size.height() / 2), colour);
    }

    // 16-bit icon images, which the toolkit's icon reader turns down: the
    // colours as their bits give them, transparent where the mask says.
    void loadsHighColourIcon_data() {
        QTest::addColumn<bool>("sixForGreen");
        QTest::addColumn<bool>("depthInDirectoryOnly");
        QTest::newRow("5-5-5") << false << false;
        QTest::newRow("5-6-5 with colour masks") << true << false;
        QTest::newRow("5-5-5, depth in the directory only") << false << true;
    }
    void loadsHighColourIcon() {
        QFETCH(bool, sixForGreen);
        QFETCH(bool, depthInDirectoryOnly);
        QImage picture(9, 5, QImage::Format_ARGB32);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x)
                picture.setPixel(x, y,
                                 (x + y) % 4 == 0 ? qRgba(0, 0, 0, 0)
                                                  : qRgb(255 - 28 * x, 60 * y, 8 * x + 16 * y));
        QByteArray body = Icon16Body(picture, sixForGreen);
        if (depthInDirectoryOnly) qToLittleEndian(quint16{0}, body.data() + 14);
        const QByteArray icon = IconFileOf({{9, 5, 16, body}});
        const LoadResult result = LoadPicture(Fixture("high.ico", icon));
        QVERIFY2(result.ok(), qPrintable(result.error));
        QVERIFY(result.picture.fromIcon);
        const QImage& image = result.picture.image;
        QCOMPARE(image.size(), picture.size());
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x) {
                const QRgb want = picture.pixel(x, y), got = image.pixel(x, y);
                QCOMPARE(qAlpha(got), qAlpha(want));
                if (qAlpha(want) != 0)
                    QVERIFY2(CloseTo(got, want, 8),
                             qPrintable(
                                 QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(Describe(got))));
            }
    }

    // Photo editors put an XMP packet in an APP1 segment of its own, often
    // before the Exif one: the orientation is found wherever the Exif
    // segment is.
    void findsOrientationBehindOtherSegments_data() {
        QTest::addColumn<QByteArray>("segments");
        QTest::addColumn<bool>("turned");
        QTest::newRow("Exif alone") << ExifOrientationSegment(6) << true;
        QTest::newRow("XMP, then Exif") << (XmpSegment() + ExifOrientationSegment(6)) << true;
        QTest::newRow("Exif, then XMP") << (ExifOrientationSegment(6) + XmpSegment()) << true;
        QTest::newRow("two XMP packets, then Exif")
            << (XmpSegment() + XmpSegment() + ExifOrientationSegment(6)) << true;
        QTest::newRow("the first Exif segment counts")
            << (ExifOrientationSegment(1) + ExifOrientationSegment(6)) << false;
        QTest::newRow("XMP only") << XmpSegment() << false;
    }
    void findsOrientationBehindOtherSegments() {
        QFETCH(QByteArray, segments);
        QFETCH(bool, turned);
        const QByteArray jpeg = JpegWithSegments(Encoded(Quadrants(32, 16), "jpeg", 95), segments);
        const LoadResult result = LoadPicture(Fixture("xmp.jpg", jpeg));
        QVERIFY2(result.ok(), qPrintable(result.error));
        const QImage& image = result.picture.image;
        QCOMPARE(image.size(), turned ? QSize(16, 32) : QSize(32, 16));
        // Turned a quarter clockwise, the stored bottom-left block is at the top left.
        QVERIFY2(CloseTo(image.pixel(4, 4), turned ? kGreen : kRed),
                 qPrintable(Describe(image.pixel(4, 4))));
    }

    // Photos are shown upright, as every viewer shows them: the colours of
    // the four blocks of the stored picture land where the tag says.
    void appliesJpegOrientation_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QRgb>>("corners");  // top left, top right, bottom left, bottom right
        const QSize wide(32, 16), tall(16, 32);
        QTest::newRow("1 as stored") << 1 << wide << QList<QRgb>{kRed, kBlue, kGreen, kYellow};
        QTest::newRow("2 mirrored") << 2 << wide << QList<QRgb>{kBlue, kRed, kYellow, kGreen};
        QTest::newRow("3 turned 180") << 3 << wide << QList<QRgb>{kYellow, kGreen, kBlue, kRed};
        QTest::newRow("4 flipped") << 4 << wide << QList<QRgb>{kGreen, kYellow, kRed, kBlue};
        QTest::newRow("5 transposed") << 5 << tall << QList<QRgb>{kRed, kGreen, kBlue, kYellow};
        QTest::newRow("6 turned 90") << 6 << tall << QList<QRgb>{kGreen, kRed, kYellow, kBlue};
        QTest::newRow("7 transversed") << 7 << tall << QList<QRgb>{kYellow, kBlue, kGreen, kRed};
        QTest::newRow("8 turned 270") << 8 << tall << QList<QRgb>{kBlue, kYellow, kRed, kGreen};
    }
    void appliesJpegOrientation() {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(QList<QRgb>, corners);
        const QString path =
            Fixture("turned.jpg", JpegWithOrientation(Quadrants(32, 16), orientation));
        const LoadResult result = LoadPicture(path);
        QVERIFY2(result.ok(), qPrintable(result.error));
        const QImage& image = result.picture.image;
        QCOMPARE(image.size(), size);
        const int w = size.width(), h = size.height();
        const QList<QPoint> probes{
            {w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(
                CloseTo(image.pixel(probes[i]), corners[i]),
                qPrintable(
                    QStringLiteral("corner %1: %2").arg(i).arg(Describe(image.pixel(probes[i])))));

        // Pixel for pixel what the toolkit's own orientation gives.
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QCOMPARE(image, reader.read().convertToFormat(QImage::Format_RGB32));
    }

    void loadsLargePhoto() {
        const QString path = dir_.filePath("photo.jpg");
        {
            QImage photo(8000, 8000, QImage::Format_RGB32);
            photo.fill(qRgb(90, 140, 200));
            QImageWriter writer(path, "jpeg");
            QVERIFY2(writer.write(photo), qPrintable(writer.errorString()));
        }
        const qsizetype before = sys::LivePixelMemoryBytes();
        const LoadResult result = LoadPicture(path);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.picture.image.size(), QSize(8000, 8000));
        // Decoded straight into the program's pixel memory, kept as it is.
        QVERIFY(sys::LivePixelMemoryBytes() - before >= result.picture.image.sizeInBytes());
        QVERIFY(CloseTo(result.picture.image.pixel(7999, 7999), qRgb(90, 140, 200), 8));
    }

    // JPEG and PNG are decoded into memory that is not filled first: their
    // decoders write every pixel or refuse the file. Damaged files, small
    // pictures (their memory from the heap) and large ones (from the
    // program's pixel memory), load the same under any state of memory, and
    // a JPEG that ends early still loads.
    void damagedJpegAndPngLoadTheSameUnderAnyMemory_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("mustLoad");
        for (const QSize size : {QSize(120, 90), QSize(701, 503)}) {
            const QImage photo = Photo(size);
            const QByteArray baseline = Encoded(photo, "jpeg", 90);
            const QByteArray progressive = ProgressiveJpeg(photo);
            const QByteArray grey =
                Encoded(photo.convertToFormat(QImage::Format_Grayscale8), "jpeg");
            const QByteArray png = Encoded(photo, "png");
            const auto cut = [](const QByteArray& bytes, double fraction) {
                return bytes.left(static_cast<qsizetype>(bytes.size() * fraction));
            };
            const int w = size.width(), h = size.height();
            for (const double fraction : {0.3, 0.6, 0.95}) {
                QTest::addRow("%dx%d baseline JPEG cut at %.2f", w, h, fraction)
                    << cut(baseline, fraction) << true;
                QTest::addRow("%dx%d progressive JPEG cut at %.2f", w, h, fraction)
                    << cut(progressive, fraction) << true;
            }
            QTest::addRow("%dx%d grey JPEG cut at half", w, h) << cut(grey, 0.5) << true;
            QTest::addRow("%dx%d baseline JPEG with garbage", w, h)
                << Spoiled(baseline, 0.5) << false;
            QTest::addRow("%dx%d progressive JPEG with garbage", w, h)
                << Spoiled(progressive, 0.5) << false;
            QTest::addRow("%dx%d PNG cut at half", w, h) << cut(png, 0.5) << false;
            QTest::addRow("%dx%d PNG with garbage", w, h) << Spoiled(png, 0.5) << false;
        }
    }
    void damagedJpegAndPngLoadTheSameUnderAnyMemory() {
        QFETCH(QByteArray, file);
        QFETCH(bool, mustLoad);
        const QString path = Fixture(QStringLiteral("damaged"), file);
        const LoadResult first = LoadUnderHeapPattern(path, 0x5a);
        const LoadResult second = LoadUnderHeapPattern(path, 0xc3);
        QCOMPARE(second.ok(), first.ok());
        if (mustLoad) QVERIFY2(first.ok(), qPrintable(first.error));
        if (!first.ok()) return;
        QCOMPARE(first.picture.image, second.picture.image);
    }

    // Pictures of another project's test suite, good, questionable and bad:
    // each one either loads, the same under any state of memory, or is
    // refused with a reason.
    void corpusFilesLoadWithEveryPixelDefinedOrAreRefused() {
        if (!QFileInfo(CorpusDir()).isDir())
            QSKIP(qPrintable(QStringLiteral("no test pictures at %1").arg(CorpusDir())));
        QStringList files;
        for (QDirIterator it(CorpusDir(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next();
        files.sort();
        QVERIFY(!files.isEmpty());
        int loaded = 0;
        for (const QString& path : files) {
            const QString name = QDir(CorpusDir()).relativeFilePath(path);
            const LoadResult first = LoadUnderHeapPattern(path, 0x5a);
            const LoadResult second = LoadUnderHeapPattern(path, 0xc3);
            QVERIFY2(first.ok() == second.ok(), qPrintable(name));
            if (!first.ok()) {
                QVERIFY2(!first.error.trimmed().isEmpty(), qPrintable(name));
                QVERIFY2(first.picture.IsEmpty(), qPrintable(name));
                qInfo("refused %s: %s", qPrintable(name),
                      qPrintable(QString(first.error).replace('\n', ' ')));
                continue;
            }
            ++loaded;
            const QImage& image = first.picture.image;
            QVERIFY2(image.format() == QImage::Format_RGB32 ||
                         image.format() == QImage::Format_ARGB32_Premultiplied,
                     qPrintable(name));
            QVERIFY2(pictures::FitsPictureLimits(image.width(), image.height()), qPrintable(name));
            QVERIFY2(image == second.picture.image,
                     qPrintable(name + QStringLiteral(": pixels left undefined")));
            // A file is said to end early exactly where bytes added at its
            // end change the picture: whole files never read them. (Run-length
            // files are not told: which rows they reach needs their stream.)
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            bool readsPadding = false;
            for (const char fill : {'\xff', '\x55', '\x0f'}) {  // a palette may repeat colours
                const LoadResult padded = LoadPicture(
                    Fixture(QStringLiteral("padded"), bytes + QByteArray(1 << 16, fill)));
                readsPadding = readsPadding || !padded.ok() || padded.picture.image != image;
            }
            const bool runLength = bytes.startsWith("BM") && bytes.size() >= 34 &&
                                   qFromLittleEndian<quint32>(bytes.constData() + 14) >= 40 &&
                                   (qFromLittleEndian<quint32>(bytes.constData() + 30) == 1 ||
                                    qFromLittleEndian<quint32>(bytes.constData() + 30) == 2);
            if (!first.notice.isEmpty()) {
                qInfo("ends early %s: %s", qPrintable(name),
                      qPrintable(QString(first.notice).replace('\n', ' ')));
                QVERIFY2(readsPadding, qPrintable(name));
            } else if (bytes.startsWith("BM") && !runLength) {
                QVERIFY2(!readsPadding, qPrintable(name));
            }
        }
        QVERIFY2(loaded > files.size() / 2, "most of the test pictures are good ones");
    }
};

QTEST_GUILESS_MAIN(LoadPictureTest)
#include "tst_LoadPicture.moc"
