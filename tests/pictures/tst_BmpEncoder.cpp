/*
 * Each picture is encoded twice, by EncodeBmp and by Qt's own BMP writer, and the two byte streams
 * must be equal, so Qt's writer serves as the reference. Encode passes EncodeBmp a sink that joins
 * the blocks into one file and notes their sizes, which lets the tests compare both the content
 * and the way it was cut up. Random but seeded pixels make a failure repeatable. The remaining
 * tests cover a sink that stops, formats and empty pictures that are turned down, and sizes too
 * large for a BMP. The worker thread count is the state shared between tests, and it is set back
 * after each row.
 */
#include <QtTest>

#include <QBuffer>
#include <QImageWriter>
#include <QRandomGenerator>

#include "PictureFixtures.h"
#include "pictures/BmpEncoder.h"
#include "system/ParallelRows.h"
#include "system/PixelMemory.h"

using fixtures::FormatName;

namespace {

// Random colours and alpha, so that premultiplied pixels and pixels the
// conversions round differently show.
QImage RandomPicture(QSize size, QImage::Format format, quint32 seed) {
    // The fixed seed gives the same pixels on every run, so a failing row can be run again and
    // fail in the same way.
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) row[x] = random.generate();
    }
    return image.convertToFormat(format);
}

// Gives an empty array when Qt cannot write the picture, so a caller can tell a missing reference
// from a wrong encoding.
QByteArray ToolkitBmp(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(image)) return {};
    return buffer.data();
}

// What the sink received: all bytes in the order of the calls, and the size of each call's block,
// which the joined bytes alone would not show.
struct Collected {
    QByteArray bytes;
    QList<qsizetype> blocks;
};

// The sink returns true to ask for more. With `blockBytes` at 0 the encoder uses the size that
// BmpBlockBytes() gives.
pictures::BmpEncoding Encode(const QImage& image, Collected& out, qsizetype blockBytes = 0) {
    return pictures::EncodeBmp(
        image,
        [&](const char* bytes, qsizetype size) {
            out.bytes.append(bytes, size);
            out.blocks.append(size);
            return true;
        },
        blockBytes);
}

}  // namespace

class BmpEncoderTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row, a failed one too, so a thread count set by the
    // large-picture test does not leak into later rows.
    void cleanup() { sys::SetWorkerThreads(0); }

    void bytesAreTheToolkitWritersBytes_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<int>("dotsPerMeter");
        // Every padding of a row (widths 1 to 9), odd and single-row heights,
        // in the formats a work picture can have.
        for (const QImage::Format format :
             {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied})
            for (int width = 1; width <= 9; ++width)
                for (const int height : {1, 2, 3, 7})
                    QTest::addRow("%s %dx%d", FormatName(format), width, height)
                        << QSize(width, height) << format << 3937;
        // Other formats the toolkit writes as 24-bit rows after converting.
        for (const QImage::Format format :
             {QImage::Format_RGB16, QImage::Format_RGB888, QImage::Format_RGBA8888,
              QImage::Format_RGBX8888, QImage::Format_A2BGR30_Premultiplied, QImage::Format_RGBA64,
              QImage::Format_Grayscale16})
            for (const QSize size : {QSize(1, 1), QSize(5, 3), QSize(6, 7)})
                QTest::addRow("%s %dx%d", FormatName(format), size.width(), size.height())
                    << size << format << 3937;
        QTest::newRow("1 x 1000, 1 pixel wide") << QSize(1, 1000) << QImage::Format_RGB32 << 3937;
        QTest::newRow("1000 x 1, 1 pixel tall") << QSize(1000, 1) << QImage::Format_RGB32 << 3937;
        QTest::newRow("other resolution") << QSize(5, 3) << QImage::Format_RGB32 << 2835;
        QTest::newRow("no resolution") << QSize(5, 3) << QImage::Format_RGB32 << 0;
    }
    void bytesAreTheToolkitWritersBytes() {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(int, dotsPerMeter);
        // The heights used with widths 1 to 9 stay below 17, so each of those sizes has its own
        // seed: 5x3 gives 17 * 5 + 3 = 88.
        QImage image = RandomPicture(size, format, 17u * size.width() + size.height());
        image.setDotsPerMeterX(dotsPerMeter);
        // One more than the horizontal value, so that a header with the two resolutions swapped
        // differs from the expected bytes.
        image.setDotsPerMeterY(dotsPerMeter + 1);
        const QByteArray expected = ToolkitBmp(image);
        QVERIFY(!expected.isEmpty());
        QVERIFY(pictures::EncodesAsBmp(format));
        Collected out;
        QCOMPARE(Encode(image, out), pictures::BmpEncoding::Written);
        QCOMPARE(out.bytes.size(), expected.size());
        QCOMPARE(out.bytes, expected);
        QCOMPARE(pictures::BmpFileSize(size), qint64(expected.size()));
        // Even the largest of these files, 1x1000 with 4-byte rows, is only 4054 bytes, so
        // everything comes in a single call with the header.
        QCOMPARE(out.blocks.size(), 1);
    }

    // Large pictures, rows converted on several threads and handed on in
    // blocks of whole rows; the picture in the program's own memory, whose
    // rows are padded, or in the toolkit's.
    void largePicturesInBlocksOnAnyThreadCount_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<int>("threads");
        QTest::addColumn<qsizetype>("blockBytes");
        QTest::addColumn<bool>("ownMemory");
        for (const int threads : {1, 2, sys::MachineThreads()}) {
            for (const bool own : {true, false}) {
                QTest::addRow(
                    "1001x701 RGB32, blocks as the thread count gives, %d threads, own memory %d",
                    threads, own)
                    << QSize(1001, 701) << QImage::Format_RGB32 << threads << qsizetype(0) << own;
                QTest::addRow("1001x701 RGB32 in 64 KiB blocks, %d threads, own memory %d", threads,
                              own)
                    << QSize(1001, 701) << QImage::Format_RGB32 << threads << qsizetype(64 << 10)
                    << own;
                QTest::addRow("1023x1025 ARGB32 premultiplied, %d threads, own memory %d", threads,
                              own)
                    << QSize(1023, 1025) << QImage::Format_ARGB32_Premultiplied << threads
                    << qsizetype(1 << 20) << own;
            }
            QTest::addRow("3x40001 RGB16 in blocks of one row, %d threads", threads)
                << QSize(3, 40001) << QImage::Format_RGB16 << threads << qsizetype(1) << false;
        }
    }
    void largePicturesInBlocksOnAnyThreadCount() {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(int, threads);
        QFETCH(qsizetype, blockBytes);
        QFETCH(bool, ownMemory);
        QImage image = RandomPicture(size, format, 5);
        if (ownMemory) {
            QImage own = sys::NewPixelImage(size, format);
            // Copied row by row because the strides differ, which the check below confirms. With
            // equal strides this row would not show whether the encoder steps by bytesPerLine() or
            // by width.
            for (int y = 0; y < size.height(); ++y)
                std::memcpy(own.scanLine(y), image.constScanLine(y),
                            static_cast<std::size_t>(image.bytesPerLine()));
            QVERIFY(own.bytesPerLine() != image.bytesPerLine());
            image = own;
        }
        const QByteArray expected = ToolkitBmp(image);
        sys::SetWorkerThreads(threads);
        Collected out;
        QCOMPARE(Encode(image, out, blockBytes), pictures::BmpEncoding::Written);
        QCOMPARE(out.bytes, expected);
        // Whole rows, as many as fit a block, the header in the first.
        if (blockBytes == 0) {
            // Must be read after SetWorkerThreads, since the default grows with the thread count:
            // 512 KiB for each, so 1 MiB for two.
            blockBytes = pictures::BmpBlockBytes();
            QCOMPARE(blockBytes, qsizetype(threads) * (512 << 10));
        }
        // Three bytes a pixel, rounded up to a multiple of four: 1001 pixels take 3003 bytes,
        // stored as 3004.
        const qsizetype rowBytes = (qsizetype(size.width()) * 3 + 3) / 4 * 4;
        // The 54 header bytes are taken off for every block, not just the first. 64 KiB gives
        // (65536 - 54) / 3004 = 21 rows. A block size of 1 gives a negative quotient, which is
        // raised to one row, so a row is never split.
        const qsizetype rowsPerBlock = std::max<qsizetype>(1, (blockBytes - 54) / rowBytes);
        QCOMPARE(out.blocks.first(),
                 54 + std::min<qsizetype>(rowsPerBlock, size.height()) * rowBytes);
        // The last block is left out because it may be shorter: 701 rows in blocks of 21 leave 8
        // for the 34th. Its size still follows from the total and the number of blocks.
        for (int k = 1; k + 1 < out.blocks.size(); ++k)
            QCOMPARE(out.blocks[k], rowsPerBlock * rowBytes);
        QCOMPARE(out.blocks.size(), int((size.height() + rowsPerBlock - 1) / rowsPerBlock));
    }

    void sinkThatSaysStopGetsNoMore() {
        // Rows are 300 bytes, so a block of 1000 holds three and the whole picture would take 34
        // calls. The sink refuses on the second, and a third call would raise the count.
        const QImage image = RandomPicture({100, 100}, QImage::Format_RGB32, 3);
        int calls = 0;
        const auto result = pictures::EncodeBmp(
            image, [&](const char*, qsizetype) { return ++calls < 2; }, 1000);
        QCOMPARE(result, pictures::BmpEncoding::Stopped);
        QCOMPARE(calls, 2);
    }

    void paletteAndGreyPicturesAreLeftToTheToolkit_data() {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("indexed") << QImage::Format_Indexed8;
        QTest::newRow("mono") << QImage::Format_Mono;
        QTest::newRow("mono LSB") << QImage::Format_MonoLSB;
        QTest::newRow("grey") << QImage::Format_Grayscale8;
        QTest::newRow("alpha") << QImage::Format_Alpha8;
    }
    void paletteAndGreyPicturesAreLeftToTheToolkit() {
        QFETCH(QImage::Format, format);
        // The format query and the encoder must agree: a format that is denied here also ends as
        // Unsupported, before the sink gets a byte.
        QVERIFY(!pictures::EncodesAsBmp(format));
        Collected out;
        QCOMPARE(Encode(RandomPicture({5, 3}, format, 1), out), pictures::BmpEncoding::Unsupported);
        QVERIFY(out.bytes.isEmpty());
    }

    void emptyPictureIsNotEncoded() {
        Collected out;
        QCOMPARE(Encode(QImage(), out), pictures::BmpEncoding::Unsupported);
        QVERIFY(out.bytes.isEmpty());
        QCOMPARE(pictures::BmpFileSize(QSize(0, 5)), qint64(0));
    }

    void sizeBeyondThirtyTwoBitsIsNoFile() {
        // About 805 MB, which still fits the 32-bit size field of a BMP header. The next picture
        // needs 40000 * 3 * 40000 = 4.8 billion bytes, above the limit of 4294967295, and is
        // answered with 0.
        QCOMPARE(pictures::BmpFileSize(QSize(16384, 16384)),
                 qint64(54) + qint64(16384) * 3 * 16384);
        QCOMPARE(pictures::BmpFileSize(QSize(40000, 40000)), qint64(0));
    }
};

QTEST_MAIN(BmpEncoderTest)
#include "tst_BmpEncoder.moc"
