/*
 * Checks the PNG encoder from several sides with pictures whose pixels follow from a seed, so a
 * failure repeats on the next run. One list of cases feeds both the toolkit's reader and the
 * outside readers; each time the encoded bytes are decoded again and compared with the pixels of
 * the source picture. A small chunk parser looks at the file structure itself, and further tests
 * refuse blocks midway or go through the save to disk. The worker thread count is process-wide
 * state that some tests change, so it is set back after each test.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <set>

#include "PictureFixtures.h"
#include "pictures/PictureFile.h"
#include "pictures/PngEncoder.h"
#include "system/ParallelRows.h"
#include "system/PixelMemory.h"

using fixtures::FormatName;
using pictures::PngDeflate;
using pictures::PngEncoding;
using pictures::PngOptions;

namespace {

// Rows of five kinds in turn, so that every filter wins somewhere: noise
// (none), a ramp across (sub), the row above shifted in value (up), smooth
// in both directions (average) and a diagonal with steps (Paeth); random
// alpha where the format has it.
QImage MixedPicture(QSize size, QImage::Format format, quint32 seed) {
    // The seed alone decides the pixels: two calls with the same size and seed draw the same ARGB
    // picture, whatever format it is converted to at the end.
    QRandomGenerator random(seed);
    QImage image = sys::NewPixelImage(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        const auto* above =
            y > 0 ? reinterpret_cast<const quint32*>(image.constScanLine(y - 1)) : nullptr;
        // Drawn once for each row, also for the kinds that do not use it, as the start value of a
        // ramp or the low bits of a diagonal.
        const quint32 offset = random.generate();
        for (int x = 0; x < size.width(); ++x) {
            quint32 p = 0;
            switch (y % 5) {
                case 0:
                    p = random.generate();
                    break;
                case 1:
                    // Each step to the right adds 3 to red, 5 to green and 7 to blue. The sum is
                    // unsigned, so it wraps, and a channel that overflows carries into the next
                    // one.
                    p = offset + quint32(x) * 0x030507u;
                    break;
                case 2:
                    // Row 0 is always noise, so this kind first occurs at row 2 and has a row
                    // above it. Reading that row back works because rows are filled from the top
                    // down.
                    p = above ? above[x] + 0x010101u : offset;
                    break;
                case 3:
                    // Grey that changes by 3 across and 5 down: at x = 10, y = 3 the value is 30 +
                    // 15 = 45, giving 0x2d2d2d.
                    p = quint32((x * 3 + y * 5) & 0xff) * 0x010101u;
                    break;
                default:
                    // The value rises once every three pixels along x + y: at x = 5, y = 4 it is 9
                    // / 3 = 3, giving 0x030609 plus the row's offset of 0 to 15.
                    p = quint32(((x + y) / 3) & 0xff) * 0x010203u + (offset & 0x0f);
                    break;
            }
            // The sums above may have spilled into the top byte, so it is cleared before the
            // random alpha goes in. A format without alpha loses that byte in the conversion
            // below.
            row[x] = (p & 0x00ffffffu) | (random.bounded(256u) << 24);
        }
    }
    return image.convertToFormat(format, Qt::ThresholdDither);
}

// What a reader must see: the pixels unpremultiplied, opaque where the
// picture has no alpha.
QImage Expected(const QImage& image) {
    // Works on the picture in its final format, so colour lost by premultiplying or by a palette
    // is already gone here and does not count against the encoder.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

QByteArray Encode(const QImage& image, const PngOptions& options) {
    return pictures::EncodePngBytes(image, options);
}

// Compares alpha as well as colour. Rows are compared one by one over width * 4 bytes, because a
// scan line can be longer than its pixels. Two null pictures count as the same, so callers rule
// out a failed read first.
bool SamePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32),
                 y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row)
        if (std::memcmp(x.constScanLine(row), y.constScanLine(row), size_t(x.width()) * 4) != 0)
            return false;
    return true;
}

struct Chunk {
    QByteArray type, data;
};

// The file's chunks, or none where its structure is broken.
QList<Chunk> Chunks(const QByteArray& png) {
    QList<Chunk> chunks;
    // The first chunk follows the signature of 8 bytes. A chunk takes 12 bytes besides its data:
    // length, type and CRC of 4 bytes each. A header with 13 data bytes thus fills 25, and the
    // next chunk starts at 33.
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        // A length that reaches past the end gives an empty list, which callers see as a failure.
        if (at + 12 + qsizetype(length) > png.size()) return {};
        chunks.append({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    // Bytes left over after the last whole chunk also make the list empty.
    return at == png.size() ? chunks : QList<Chunk>{};
}

// The filtered rows: the IDAT data joined, inflated.
QByteArray FilteredRows(const QByteArray& png, qsizetype expectedBytes) {
    QByteArray stream;
    for (const Chunk& chunk : Chunks(png))
        if (chunk.type == "IDAT") stream += chunk.data;
    // qUncompress wants the expected size as four big-endian bytes before the zlib stream, which a
    // PNG does not store. Damaged data gives an empty array, so the caller still compares the size
    // of the result.
    QByteArray sized(4, '\0');
    qToBigEndian(quint32(expectedBytes), sized.data());
    return qUncompress(sized + stream);
}

// Debian's interpreter, which has Debian's Pillow.
QString PythonWithPillow() {
    // The system folders come before the search path, where another python3 without Pillow may
    // stand first. With no interpreter at all the result is empty, and the caller fails on it.
    for (const QString& folder : {QStringLiteral("/usr/bin"), QStringLiteral("/bin")}) {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {folder});
        if (!python.isEmpty()) return python;
    }
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

const char* DeflateName(PngDeflate deflate) {
    switch (deflate) {
        case PngDeflate::Runs:
            return "runs";
        case PngDeflate::Matches:
            return "matches";
        default:
            return "chosen";
    }
}

struct Case {
    QSize size;
    QImage::Format format;
    int bandRows;
    PngDeflate deflate;
};

// Sizes that meet the encoder's edges: one pixel, odd widths of both pixel
// sizes, a band of one row, bands that end one row before the picture or
// exactly at it, a last band of one row, pictures with enough bands for the
// trial, the widest picture.
QList<Case> Cases() {
    // The order is fixed and each call builds the same list, since the outside readers' test finds
    // a case again by its index. There are 3 * 2 * 8 + 5 * 2 + 3 = 61 cases.
    QList<Case> cases;
    for (const PngDeflate deflate : {PngDeflate::Chosen, PngDeflate::Runs, PngDeflate::Matches}) {
        for (const QImage::Format format :
             {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            // With 10 rows, bands of 3 leave a last band of one row, bands of 9 end one row before
            // the picture, and bands of 10 end exactly with it. 64 rows in bands of 4 make 16
            // bands.
            cases << Case{{1, 1}, format, 0, deflate} << Case{{3, 5}, format, 0, deflate}
                  << Case{{333, 7}, format, 1, deflate} << Case{{17, 10}, format, 3, deflate}
                  << Case{{17, 10}, format, 9, deflate} << Case{{17, 10}, format, 10, deflate}
                  << Case{{101, 64}, format, 4, deflate} << Case{{16384, 3}, format, 0, deflate};
        }
    }
    // Formats other than the two above, each with a single pixel and with 41 rows in bands of 4,
    // which leaves one row over.
    for (const QImage::Format format :
         {QImage::Format_ARGB32, QImage::Format_RGB888, QImage::Format_Indexed8,
          QImage::Format_Grayscale8, QImage::Format_RGBA64})
        cases << Case{{1, 1}, format, 0, PngDeflate::Chosen}
              << Case{{29, 41}, format, 4, PngDeflate::Chosen};
    cases << Case{{1, 999}, QImage::Format_RGB32, 100, PngDeflate::Chosen}
          << Case{{999, 1}, QImage::Format_RGB32, 0, PngDeflate::Chosen}
          << Case{{1001, 701}, QImage::Format_RGB32, 0, PngDeflate::Chosen};
    return cases;
}

// Names the test rows and the failures. All of the case's fields go in, so cases that differ only
// in band height or deflate kind can be told apart.
QByteArray CaseName(const Case& c) {
    return QStringLiteral("%1x%2 %3, bands of %4, %5")
        .arg(c.size.width())
        .arg(c.size.height())
        .arg(QLatin1String(FormatName(c.format)))
        .arg(c.bandRows)
        .arg(QLatin1String(DeflateName(c.deflate)))
        .toLatin1();
}

QImage CasePicture(const Case& c) {
    // The seed comes from the size only (17 x 10 gives 17 * 31 + 10 = 537), so cases of one size
    // start from the same pixels in every format, band height and deflate kind.
    return MixedPicture(c.size, c.format, quint32(c.size.width() * 31 + c.size.height()));
}

}  // namespace

class PngEncoderTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each data row, also after one that failed. A failed check returns at
    // once from the test, so resetting the thread count at the end of the test body would be
    // skipped.
    void cleanup() { sys::SetWorkerThreads(0); }

    void toolkitReadsThePixelsBack_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<int>("bandRows");
        QTest::addColumn<PngDeflate>("deflate");
        for (const Case& c : Cases())
            QTest::newRow(CaseName(c).constData()) << c.size << c.format << c.bandRows << c.deflate;
    }
    // The same bytes on every thread count, and the toolkit's reader sees
    // the picture's pixels in them.
    void toolkitReadsThePixelsBack() {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(int, bandRows);
        QFETCH(PngDeflate, deflate);
        const QImage picture = CasePicture({size, format, bandRows, deflate});
        QByteArray first;
        for (const int threads : {1, 2, sys::MachineThreads()}) {
            sys::SetWorkerThreads(threads);
            const QByteArray png = Encode(picture, {deflate, bandRows});
            QVERIFY2(!png.isEmpty(), qPrintable(QString::number(threads)));
            // The file made on one thread is the reference for the other counts. As all must equal
            // it, decoding this one below is enough.
            if (first.isEmpty()) first = png;
            QVERIFY2(png == first, qPrintable(QStringLiteral("%1 threads").arg(threads)));
        }
        const QImage read = QImage::fromData(first, "png");
        QVERIFY(!read.isNull());
        // Checked apart from the pixels: the comparison below turns both sides into ARGB32, where
        // an opaque alpha channel would look the same as none.
        QCOMPARE(read.hasAlphaChannel(), picture.hasAlphaChannel());
        QVERIFY(SamePixels(read, Expected(picture)));
    }

    // The file's layout: one header, data chunks of one zlib stream whose
    // inflated rows each start with a filter number, the end; every filter
    // is used on a picture made to need each.
    void chunksFormOneStreamOfFilteredRows_data() {
        QTest::addColumn<PngDeflate>("deflate");
        QTest::addColumn<int>("bandRows");
        // 50 rows in bands of 7 make seven full bands and a last one of a single row.
        QTest::newRow("runs, bands of 7 rows") << PngDeflate::Runs << 7;
        QTest::newRow("matches, bands of 1 row") << PngDeflate::Matches << 1;
        QTest::newRow("chosen, one band") << PngDeflate::Chosen << 0;
    }
    void chunksFormOneStreamOfFilteredRows() {
        QFETCH(PngDeflate, deflate);
        QFETCH(int, bandRows);
        const QImage picture = MixedPicture(QSize(63, 50), QImage::Format_RGB32, 5);
        const QByteArray png = Encode(picture, {deflate, bandRows});
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QList<Chunk> chunks = Chunks(png);
        // Header, at least one data chunk and the end. This also catches the empty list of a
        // broken file before first() and last() are called on it.
        QVERIFY(chunks.size() >= 3);
        QCOMPARE(chunks.first().type, QByteArray("IHDR"));
        QCOMPARE(chunks.last().type, QByteArray("IEND"));
        for (qsizetype k = 1; k + 1 < chunks.size(); ++k)
            QCOMPARE(chunks[k].type, QByteArray("IDAT"));
        // One filter byte and 63 pixels of 3 bytes make 190 bytes a row, so 50 rows inflate to
        // 9500.
        const qsizetype rowBytes = 1 + 63 * 3;
        const QByteArray rows = FilteredRows(png, rowBytes * 50);
        QCOMPARE(rows.size(), rowBytes * 50);
        std::set<int> filters;
        // The filter number is the first byte of each row, at 0, 190, 380 and so on. The set must
        // then hold exactly 0 to 4: a filter never used fails as much as an unknown number.
        for (int y = 0; y < 50; ++y) filters.insert(uchar(rows[y * rowBytes]));
        QCOMPARE(filters, (std::set<int>{0, 1, 2, 3, 4}));
    }

    // Outside readers: Pillow reads the same pixels and pngcheck finds
    // nothing wrong, for every case above on the machine's threads.
    void pillowAndPngcheckAgree() {
        const QString pngcheck = QStandardPaths::findExecutable(QStringLiteral("pngcheck"));
        const QString python = PythonWithPillow();
        // A missing tool fails the test instead of skipping it, so the comparison cannot drop out
        // unnoticed.
        if (pngcheck.isEmpty() || python.isEmpty())
            QFAIL("pngcheck or python3 missing: scripts/install-packages.sh pngcheck python3-pil");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QStringList files;
        QList<QImage> expected;
        // Both lists grow by one for each case, so index k means the same case in files, in
        // expected and in Cases().
        for (const Case& c : Cases()) {
            const QImage picture = CasePicture(c);
            const QString path = folder.filePath(QStringLiteral("%1.png").arg(files.size()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // An empty encoding writes 0 bytes and fails here, before the outside readers start.
            QVERIFY(file.write(Encode(picture, {c.deflate, c.bandRows})) > 0);
            file.close();
            files << path;
            // RGBA8888 lies in memory as red, green, blue, alpha on any byte order, the same order
            // as Pillow's RGBA bytes.
            expected << Expected(picture).convertToFormat(QImage::Format_RGBA8888);
        }

        QProcess check;
        check.start(pngcheck, QStringList{QStringLiteral("-q")} + files);
        // Also false if the program could not be started, so the exit code is read only after a
        // real run.
        QVERIFY(check.waitForFinished(120000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());

        // Pillow writes each file's pixels as RGBA bytes beside it.
        const QString script = QStringLiteral(
            "import sys\n"
            "from PIL import Image\n"
            "for name in sys.argv[1:]:\n"
            "    with Image.open(name) as im:\n"
            "        open(name + '.rgba', 'wb').write(im.convert('RGBA').tobytes())\n"
            "        print(name, im.mode, im.size[0], im.size[1])\n");
        QProcess pillow;
        pillow.start(python, QStringList{QStringLiteral("-c"), script} + files);
        QVERIFY(pillow.waitForFinished(120000));
        QVERIFY2(pillow.exitCode() == 0, pillow.readAllStandardError().constData());
        for (qsizetype k = 0; k < files.size(); ++k) {
            QFile raw(files[k] + QStringLiteral(".rgba"));
            QVERIFY(raw.open(QIODevice::ReadOnly));
            const QByteArray bytes = raw.readAll();
            const QImage& want = expected[k];
            // Pillow's output has no padding between rows, so only width * 4 bytes of each scan
            // line are joined.
            QByteArray wanted;
            for (int y = 0; y < want.height(); ++y)
                wanted.append(reinterpret_cast<const char*>(want.constScanLine(y)),
                              qsizetype(want.width()) * 4);
            QVERIFY2(bytes == wanted, qPrintable(CaseName(Cases()[k])));
        }
    }

    // A sink that says stop gets nothing more, at any block and thread count.
    void stopsWhereTheSinkSaysStop_data() {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("stopAt");
        for (const int threads : {1, 2, sys::MachineThreads()})
            for (const int stopAt : {0, 1, 5, 40})
                QTest::addRow("%d threads, stop at block %d", threads, stopAt) << threads << stopAt;
    }
    void stopsWhereTheSinkSaysStop() {
        QFETCH(int, threads);
        QFETCH(int, stopAt);
        sys::SetWorkerThreads(threads);
        // 100 rows in bands of 2 make 50 bands, so even the stop at block 40 falls among the
        // picture data.
        const QImage picture = MixedPicture(QSize(200, 100), QImage::Format_RGB32, 9);
        // lastRows starts below zero so that a first block reporting 0 rows counts as ordered.
        int calls = 0, lastRows = -1;
        bool ordered = true;
        const PngEncoding result = pictures::EncodePng(picture,
                                                       [&](QByteArrayView, int rowsDone) {
                                                           ordered =
                                                               ordered && rowsDone >= lastRows;
                                                           lastRows = rowsDone;
                                                           // Blocks count from 0: with stopAt = 5 the sixth
                                                           // call returns false and leaves calls at 6. A call
                                                           // after that would raise the count and fail the
                                                           // check below.
                                                           return calls++ != stopAt;
                                                       },
                                                       {PngDeflate::Runs, 2});
        QCOMPARE(result, PngEncoding::Stopped);
        QCOMPARE(calls, stopAt + 1);
        QVERIFY(ordered);
    }

    void nullPictureIsNotEncoded() {
        // The sink accepts everything, so the refusal can only come from the picture.
        QCOMPARE(pictures::EncodePng(QImage(), [](QByteArrayView, int) { return true; }),
                 PngEncoding::Unsupported);
        QVERIFY(pictures::EncodePngBytes(QImage()).isEmpty());
    }

    // The save: the file holds the encoder's bytes; the progress counts
    // rows up to the whole picture; stopped at any block, the old file stays.
    void saveWritesTheEncodersBytesWithItsProgress() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("pattern.png"));
        const QImage picture = MixedPicture(QSize(300, 2000), QImage::Format_RGB32, 3);
        qint64 last = -1, total = 0;
        int calls = 0;
        bool rising = true;
        const QString error =
            pictures::SavePictureAsPng({picture, false}, path, [&](qint64 done, qint64 all) {
                // Equal values are allowed, as a block need not complete further rows.
                rising = rising && done >= last;
                last = done;
                total = all;
                ++calls;
                return true;
            });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The save takes no PNG options here, so its bytes must be those of the default options.
        QCOMPARE(file.readAll(), Encode(picture, {}));
        QVERIFY(rising);
        QVERIFY(calls > 2);
        // The progress is measured in bytes of colour, 300 * 3 for each row without its filter
        // byte: 1,800,000 for the whole picture.
        QCOMPARE(total, qint64(300) * 3 * 2000);
        QCOMPARE(last, total);
    }

    void stoppedSaveLeavesTheOldFile_data() {
        QTest::addColumn<int>("stopAt");
        // Stops at the header, the first band, the third band and the end chunk, the last after
        // all picture data has been handed over.
        for (const int stopAt : {0, 1, 3, 5}) QTest::addRow("stop at block %d", stopAt) << stopAt;
    }
    void stoppedSaveLeavesTheOldFile() {
        QFETCH(int, stopAt);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("pattern.png"));
        {
            // The inner scope closes the file, so its text is on disk before the save begins.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old file");
        }
        // Six blocks: the header, four bands, the end.
        const QImage picture = MixedPicture(QSize(300, 2000), QImage::Format_RGB32, 4);
        int calls = 0;
        const QString error = pictures::SavePictureAsPng(
            {picture, false}, path, [&](qint64, qint64) { return calls++ != stopAt; });
        QVERIFY(!error.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the old file"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"pattern.png"});
    }
};

// Runs under QCoreApplication, so the tests need no display. The .moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(PngEncoderTest)
#include "tst_PngEncoder.moc"
