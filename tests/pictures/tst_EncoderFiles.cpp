/*
 * Picture files are made by real encoders (ImageMagick's convert, jpegtran and Qt) or assembled by
 * hand, written to a temporary directory and read back through LoadPicture. Most are loaded twice
 * while fresh memory holds two different byte patterns, so a pixel the reader never wrote differs
 * between the results. The loaded pixels are then compared with a reference: convert's own
 * decoding, the plain JPEG the file came from, or the source image. Tests that need an external
 * program skip themselves when it is not installed. The last test covers the progress callback,
 * through which a caller can stop a read.
 */
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>

#include "PictureFixtures.h"
#include "pictures/PictureFile.h"
#include "system/PixelMemory.h"

using namespace fixtures;
using pictures::LoadResult;

namespace {

// Loads `path` while fresh memory, the program's and the heap's, holds
// `pattern`: a pixel the reader leaves unwritten shows as a difference
// between two patterns.
LoadResult LoadUnderPattern(const QString& path, int pattern) {
    // glibc fills newly allocated blocks with the complement of this byte, so 0x5a shows as 0xa5
    // and 0xc3 as 0x3c, and freed blocks with the byte itself. The setting holds for the whole
    // process until it is changed.
    mallopt(M_PERTURB, pattern);
    sys::SetFreshPixelMemoryPattern(pattern);
    LoadResult result = pictures::LoadPicture(path);
    // Both fills are put back before returning, so that loads made directly through LoadPicture
    // run without a pattern.
    sys::SetFreshPixelMemoryPattern(-1);
    mallopt(M_PERTURB, 0);
    return result;
}

// Runs an encoder; empty when it ran and ended well, else what went wrong.
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start, runs longer than a minute, crashes or returns a non-zero code
    // counts as failed. The text begins with the program's name, so it is not empty even when
    // nothing was written to standard error.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return program + QStringLiteral(": ") +
               QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}

// The defaults match no real file: colour type -1 keeps an unreadable header from passing as grey,
// which is type 0.
struct PngHeader {
    int bitDepth = 0;
    int colourType = -1;
    bool interlaced = false;
    bool transparentColour = false;  // a tRNS chunk
};

PngHeader ReadPngHeader(const QByteArray& png) {
    PngHeader header;
    // 33 bytes are the 8-byte signature and the whole IHDR chunk: length, type, 13 bytes of data
    // and CRC. This makes the fixed offsets below valid: IHDR data starts at 16, and after two
    // 4-byte sides the bit depth is at 24.
    if (png.size() < 33 || !png.startsWith("\x89PNG")) return header;
    header.bitDepth = static_cast<quint8>(png[24]);
    header.colourType = static_cast<quint8>(png[25]);
    header.interlaced = png[28] != 0;
    // Walks the chunks from the end of the signature. Each takes 12 bytes besides its data
    // (length, type, CRC), so IHDR leads from 8 to 8 + 12 + 13 = 33. The walk can end at IDAT
    // because PNG requires tRNS to come before it.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "tRNS") header.transparentColour = true;
        if (type == "IDAT") break;
        at += 12 + length;
    }
    return header;
}

// Scan scripts for jpegtran, for pictures of `components` (1 or 3).
// Every script sends every coefficient of every component.
QStringList OneCoefficientScans(int components) {
    // Each script line names the components, then the first and last coefficient, then the
    // previous and the new point transform. The DC scan may interleave all components, but
    // progressive JPEG allows just one component in an AC scan.
    QStringList scans{components == 3 ? QStringLiteral("0,1,2: 0-0, 0, 0;")
                                      : QStringLiteral("0: 0-0, 0, 0;")};
    // Luma gets 63 scans of one coefficient each, while each chroma component gets all its AC in
    // one. That makes 66 scans for colour and 64 for grey.
    for (int k = 1; k < 64; ++k) scans << QStringLiteral("0: %1-%1, 0, 0;").arg(k);
    for (int c = 1; c < components; ++c) scans << QStringLiteral("%1: 1-63, 0, 0;").arg(c);
    return scans;
}

QStringList SixteenBandsEach(int components) {
    QStringList scans{components == 3 ? QStringLiteral("0,1,2: 0-0, 0, 0;")
                                      : QStringLiteral("0: 0-0, 0, 0;")};
    // Bands of four coefficients: band 0 is 1-4 and band 14 is 57-60. Band 15 would be 61-64, so
    // it is cut at 63, the last coefficient. With the DC scan this gives 49 scans for colour and
    // 17 for grey.
    for (int c = 0; c < components; ++c)
        for (int band = 0; band < 16; ++band)
            scans << QStringLiteral("%1: %2-%3, 0, 0;")
                         .arg(c)
                         .arg(1 + 4 * band)
                         .arg(std::min(4 + 4 * band, 63));
    return scans;
}

// The DC and the luma AC sent a bit at a time, from a point transform of
// 10 bits down: 22 successive-approximation steps.
QStringList BitByBit(int components) {
    const QString dc = components == 3 ? QStringLiteral("0,1,2") : QStringLiteral("0");
    // The first scan sends the DC without its low ten bits. Each refinement then names the
    // previous point transform and one less, 10 to 9 down to 1 to 0, and so adds exactly one bit.
    // Skipping a step would break the progressive rules, and stopping before 0 would lose low bits
    // and change the pixels.
    QStringList scans{dc + QStringLiteral(": 0-0, 0, 10;")};
    for (int al = 9; al >= 0; --al)
        scans << dc + QStringLiteral(": 0-0, %1, %2;").arg(al + 1).arg(al);
    // The luma AC goes through the same steps after the DC, since a component's AC scans may not
    // come before its first DC scan. The chroma AC follows in one full-precision scan each, giving
    // 24 scans for colour.
    scans << QStringLiteral("0: 1-63, 0, 10;");
    for (int al = 9; al >= 0; --al) scans << QStringLiteral("0: 1-63, %1, %2;").arg(al + 1).arg(al);
    for (int c = 1; c < components; ++c) scans << QStringLiteral("%1: 1-63, 0, 0;").arg(c);
    return scans;
}

// A single colour has no AC detail, so the AC scans of its JPEG carry almost no data, the opposite
// case to Photo.
QImage Flat(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(90, 140, 200));
    return image;
}

// An icon file of one 32-bit image, its colour rows bottom-up, with or
// without the rows of the transparency mask after them.
QByteArray Icon32(const QImage& argb, bool maskRows) {
    const int w = argb.width(), h = argb.height();
    QByteArray rows;
    // Bottom row first, as in a BMP. Four bytes a pixel keep every row a multiple of four, so no
    // padding is needed.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = argb.pixel(x, y);
            rows += char(qBlue(c));
            rows += char(qGreen(c));
            rows += char(qRed(c));
            rows += char(qAlpha(c));
        }
    // One bit a pixel, each row padded to 32 bits: 24 pixels take 4 bytes, so 16 rows take 64.
    // Zero bits mark nothing as transparent, which leaves the alpha channel to decide.
    if (maskRows) rows += QByteArray(((w + 31) / 32) * 4 * h, '\0');
    // The height is doubled to count the mask rows, as icon images do, even when `maskRows` is
    // false. The header then announces rows that the data does not have, which is the case being
    // tried.
    const QByteArray image = Le32(40) + Le32(w) + Le32(2 * h) + Le16(1) + Le16(32) + Le32(0) +
                             Le32(static_cast<quint32>(rows.size())) + QByteArray(16, '\0') + rows;
    // The image starts at 22, right after the 6-byte file header and the single 16-byte directory
    // entry.
    return Le16(0) + Le16(1) + Le16(1) + QByteArray(1, char(w)) + QByteArray(1, char(h)) +
           QByteArray(2, '\0') + Le16(1) + Le16(32) + Le32(static_cast<quint32>(image.size())) +
           Le32(22) + image;
}

}  // namespace

// Files of the layouts real encoders write, made here by them: every one
// loads with every pixel defined, whatever fresh memory held.
class EncoderFilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Path of ImageMagick's convert, looked up once before the tests; empty when it is not
    // installed, and then the PNG rows skip.
    QString convert_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        convert_ = QStandardPaths::findExecutable(QStringLiteral("convert"));
    }

    // Every colour type at every bit depth it allows, with and without a
    // transparent colour where it may have one, plain and interlaced.
    void pngOfEveryLayoutLoadsWithEveryPixelDefined_data() {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<bool>("transparentColour");
        QTest::addColumn<bool>("interlaced");
        // The loops below turn this table into 44 rows. PNG forbids a tRNS chunk where each pixel
        // already has alpha, so types 4 and 6 get no transparent rows.
        const struct {
            int colourType;
            QList<int> depths;
            bool mayHaveTransparentColour;
        } layouts[] = {
            {0, {1, 2, 4, 8, 16}, true},  // grey
            {2, {8, 16}, true},           // colour
            {3, {2, 4, 8}, true},         // palette
            {4, {8, 16}, false},          // grey and alpha
            {6, {8, 16}, false},          // colour and alpha
        };
        for (const auto& layout : layouts) {
            for (const int depth : layout.depths) {
                for (const bool transparent : {false, true}) {
                    if (transparent && !layout.mayHaveTransparentColour) continue;
                    // The encoder writes a palette with a transparent entry at 8 bits.
                    if (transparent && layout.colourType == 3 && depth != 8) continue;
                    for (const bool interlaced : {false, true}) {
                        QTest::addRow("type %d, %d bits%s%s", layout.colourType, depth,
                                      transparent ? ", transparent colour" : "",
                                      interlaced ? ", interlaced" : "")
                            << layout.colourType << depth << transparent << interlaced;
                    }
                }
            }
        }
    }
    void pngOfEveryLayoutLoadsWithEveryPixelDefined() {
        QFETCH(int, colourType);
        QFETCH(int, bitDepth);
        QFETCH(bool, transparentColour);
        QFETCH(bool, interlaced);
        if (convert_.isEmpty()) QSKIP("ImageMagick's convert is not installed");
        // Below 8 bits the greys are pure black and white, because these exist at every depth: 1
        // bit has no value for a middle grey, and rounding would change the picture.
        const bool grey = colourType == 0 || colourType == 4;
        const QString back =
            grey ? (bitDepth < 8 ? QStringLiteral("black") : QStringLiteral("gray40"))
                 : QStringLiteral("rgb(20%,40%,60%)");
        const QString front = grey ? QStringLiteral("white") : QStringLiteral("rgb(80%,10%,30%)");
        QStringList arguments{QStringLiteral("-size"),
                              QStringLiteral("24x20"),
                              QStringLiteral("xc:") + back,
                              QStringLiteral("-fill"),
                              front,
                              QStringLiteral("-draw"),
                              QStringLiteral("rectangle 5,4 17,15")};
        // Alpha rises with the column as i / 24: column 0 is fully clear, column 1 has about 11 of
        // 255 and column 23 about 244. No pixel is fully opaque, so the encoder has a real reason
        // to keep the alpha channel.
        if (colourType == 4 || colourType == 6)
            arguments << QStringLiteral("-alpha") << QStringLiteral("set")
                      << QStringLiteral("-channel") << QStringLiteral("A") << QStringLiteral("-fx")
                      << QStringLiteral("i/w") << QStringLiteral("+channel");
        // Makes the background colour transparent, so everything outside the rectangle turns clear
        // and the rectangle stays opaque.
        if (transparentColour) arguments << QStringLiteral("-transparent") << back;
        arguments << QStringLiteral("-interlace")
                  << (interlaced ? QStringLiteral("PNG") : QStringLiteral("None"));
        const QString path = dir_.filePath(QStringLiteral("layout.png"));
        // The PNG8 prefix asks for a palette file by itself, so colour type and depth are given
        // only in the other branch.
        if (colourType == 3 && transparentColour) {
            arguments << QStringLiteral("PNG8:") + path;
        } else {
            arguments << QStringLiteral("-define")
                      << QStringLiteral("png:color-type=%1").arg(colourType)
                      << QStringLiteral("-define")
                      << QStringLiteral("png:bit-depth=%1").arg(bitDepth)
                      << QStringLiteral("PNG:") + path;
        }
        const QString failed = Run(convert_, arguments);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The encoder wrote the layout this row is about.
        const PngHeader header = ReadPngHeader(ReadFile(path));
        QCOMPARE(header.colourType, colourType);
        QCOMPARE(header.bitDepth, bitDepth);
        QCOMPARE(header.transparentColour, transparentColour);
        QCOMPARE(header.interlaced, interlaced);

        // The same file is read under two fills. Equal images show that no pixel depends on what
        // memory held before, which a single correct-looking load could not prove.
        const LoadResult first = LoadUnderPattern(path, 0x5a);
        const LoadResult second = LoadUnderPattern(path, 0xc3);
        QVERIFY2(first.ok(), qPrintable(first.error));
        QVERIFY2(second.ok(), qPrintable(second.error));
        QCOMPARE(first.picture.image.size(), QSize(24, 20));
        QVERIFY2(first.picture.image == second.picture.image, "pixels left undefined");

        // And the pixels are the file's, as the encoder itself reads them
        // back at 8 bits a channel (rounding apart).
        QProcess decode;
        decode.start(convert_, {path, QStringLiteral("-depth"), QStringLiteral("8"),
                                QStringLiteral("RGBA:-")});
        QVERIFY(decode.waitForFinished(60000));
        const QByteArray rgba = decode.readAllStandardOutput();
        // Four bytes for each of 24 x 20 pixels, 1920 in all. The exit code is not looked at here,
        // so this is also what catches a decode that failed, and it keeps the indexing below
        // within the data.
        QCOMPARE(rgba.size(), 24 * 20 * 4);
        // Brought to plain ARGB32 because the reference bytes are not premultiplied either.
        const QImage loaded = first.picture.image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x) {
                // Rows follow each other without padding: pixel (5, 4) starts at 4 * (24 * 4 + 5)
                // = 404, in the order red, green, blue, alpha.
                const auto* c = reinterpret_cast<const uchar*>(rgba.constData()) + 4 * (24 * y + x);
                const QRgb got = loaded.pixel(x, y);
                const auto near = [](int a, int b, int by) { return std::abs(a - b) <= by; };
                // Premultiplied, a faint pixel keeps little of its colour.
                const int by = c[3] == 255 ? 1 : 1 + 255 / std::max<int>(c[3], 1);
                const bool same =
                    near(qAlpha(got), c[3], 1) &&
                    (c[3] == 0 || (near(qRed(got), c[0], by) && near(qGreen(got), c[1], by) &&
                                   near(qBlue(got), c[2], by)));
                QVERIFY2(same, qPrintable(QStringLiteral("pixel (%1, %2): #%3 loaded, the encoder "
                                                         "reads %4 %5 %6 %7")
                                              .arg(x)
                                              .arg(y)
                                              .arg(got, 8, 16, QLatin1Char('0'))
                                              .arg(c[0])
                                              .arg(c[1])
                                              .arg(c[2])
                                              .arg(c[3])));
            }
    }
    // Progressive files that jpegtran writes with scan scripts of its own:
    // many scans, one coefficient each, every component in sixteen bands,
    // the coefficients sent a bit at a time. Every one opens, with the very
    // pixels of the plain file it was made from (the coefficients are the
    // same).
    void progressiveFilesOfScanScriptsOpen_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<QStringList>("script");
        // 96 x 80 divides evenly into 16-pixel blocks, while 333 x 251 leaves partly filled blocks
        // at the right and bottom edges.
        const struct {
            const char* name;
            QImage picture;
        } pictures[] = {{"photo 96 x 80", Photo({96, 80})},
                        {"photo 333 x 251", Photo({333, 251})},
                        {"flat 256 x 256", Flat({256, 256})}};
        for (const auto& picture : pictures) {
            for (const bool grey : {false, true}) {
                // The script has to fit the file: a grey JPEG has component 0 alone, and jpegtran
                // refuses a script that names components the file lacks.
                const int components = grey ? 1 : 3;
                const struct {
                    const char* name;
                    QStringList scans;
                } scripts[] = {{"one coefficient a scan", OneCoefficientScans(components)},
                               {"sixteen bands each", SixteenBandsEach(components)},
                               {"bit by bit", BitByBit(components)}};
                for (const auto& script : scripts)
                    QTest::addRow("%s%s, %s (%d scans)", picture.name, grey ? ", grey" : "",
                                  script.name, int(script.scans.size()))
                        << picture.picture << grey << script.scans;
            }
        }
    }
    void progressiveFilesOfScanScriptsOpen() {
        QFETCH(QImage, picture);
        QFETCH(bool, grey);
        QFETCH(QStringList, script);
        const QString jpegtran = QStandardPaths::findExecutable(QStringLiteral("jpegtran"));
        if (jpegtran.isEmpty()) QSKIP("jpegtran (libjpeg-turbo-progs) is not installed");
        const QString plain = dir_.filePath(QStringLiteral("plain.jpg"));
        const QString scripted = dir_.filePath(QStringLiteral("scripted.jpg"));
        const QString scans = dir_.filePath(QStringLiteral("scans.txt"));
        // The grey picture is converted first so that Qt writes a one-component JPEG, matching the
        // grey scripts.
        QVERIFY(WriteFile(
            plain, Encoded(grey ? picture.convertToFormat(QImage::Format_Grayscale8) : picture,
                           "jpeg", 90)));
        QVERIFY(WriteFile(scans, script.join(u'\n').toUtf8() + '\n'));
        const QString failed = Run(jpegtran, {QStringLiteral("-scans"), scans,
                                              QStringLiteral("-outfile"), scripted, plain});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // Counts the start-of-scan markers to show that jpegtran followed the script. Inside coded
        // data an FF byte is followed by a stuffed zero or a restart marker, so image data adds no
        // false matches.
        QCOMPARE(ReadFile(scripted).count("\xFF\xDA"), script.size());

        // jpegtran rearranges coefficients without decoding them, so the plain file gives the
        // exact pixels expected and no tolerance is needed. This load uses no memory pattern.
        const LoadResult expected = pictures::LoadPicture(plain);
        const LoadResult first = LoadUnderPattern(scripted, 0x5a);
        const LoadResult second = LoadUnderPattern(scripted, 0xc3);
        QVERIFY2(expected.ok(), qPrintable(expected.error));
        QVERIFY2(first.ok(), qPrintable(first.error));
        QCOMPARE(first.picture.image, expected.picture.image);
        QCOMPARE(second.picture.image, expected.picture.image);
    }

    // A 32-bit icon image carries its transparency in its alpha; without
    // the mask rows after it, it opens as with them.
    void iconOf32BitsWithoutMaskRowsOpens() {
        QImage argb(24, 16, QImage::Format_ARGB32);
        // Two pixels in three are opaque and the rest have an alpha of x * 9, from 0 to 207. (3,
        // 0) gets 27 and (0, 0) is clear, so a reader that dropped or replaced the alpha would be
        // noticed.
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                argb.setPixel(x, y, qRgba(x * 10, y * 15, 200, (x + y) % 3 ? 255 : (x * 9) & 0xff));
        const QString without = dir_.filePath(QStringLiteral("nomask.ico"));
        const QString with = dir_.filePath(QStringLiteral("mask.ico"));
        QVERIFY(WriteFile(without, Icon32(argb, false)));
        QVERIFY(WriteFile(with, Icon32(argb, true)));

        // The file without mask rows is the one loaded under both patterns, because a reader that
        // used the absent rows anyway would take them from unwritten memory.
        const LoadResult first = LoadUnderPattern(without, 0x5a);
        const LoadResult second = LoadUnderPattern(without, 0xc3);
        const LoadResult masked = pictures::LoadPicture(with);
        QVERIFY2(first.ok(), qPrintable(first.error));
        QVERIFY2(masked.ok(), qPrintable(masked.error));
        QVERIFY(first.picture.fromIcon);
        QCOMPARE(first.picture.image, second.picture.image);
        QCOMPARE(first.picture.image, masked.picture.image);
        // QImage's comparison covers the format as well as the pixels, so this also fixes that the
        // icon loads as premultiplied ARGB32.
        QCOMPARE(first.picture.image, argb.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // A read told to stop gives up at its next read of the file: no
    // picture, no reason, for every format; told nothing, it reads to the
    // file's end.
    void readStopsWhenToldTo_data() {
        QTest::addColumn<QByteArray>("file");
        const QImage photo = Photo({200, 150});
        QTest::newRow("BMP") << Encoded(photo, "bmp");
        QTest::newRow("JPEG") << Encoded(photo, "jpeg");
        // Asking for 0 scans adds no repeats, so this is the progressive file just as Qt writes
        // it, in colour.
        QTest::newRow("progressive JPEG") << ProgressiveJpegOfScans(photo, 0, true);
        QTest::newRow("PNG") << Encoded(photo, "png");
    }
    void readStopsWhenToldTo() {
        QFETCH(QByteArray, file);
        const QString path = dir_.filePath(QStringLiteral("stopped"));
        QVERIFY(WriteFile(path, file));
        qint64 furthest = 0;
        // The callback gets the bytes read so far and the file's size, and returns true to go on.
        // A wrong total returns false, which stops the load and fails the check that follows.
        const LoadResult whole = pictures::LoadPicture(path, [&](qint64 done, qint64 total) {
            furthest = std::max(furthest, done);
            return total == file.size();
        });
        QVERIFY2(whole.ok(), qPrintable(whole.error));
        QVERIFY(!whole.stopped);
        QCOMPARE(furthest, file.size());

        // Refuses at the third call, or sooner once half the file has been read. The second
        // condition covers a reader that takes the file in a few large pieces and might not ask
        // three times.
        int asked = 0;
        const LoadResult stopped = pictures::LoadPicture(
            path, [&](qint64 done, qint64) { return ++asked < 3 && done < file.size() / 2; });
        // A stopped load is told apart from a broken file only by `stopped`: ok() is false for
        // both, and there is no error text to show.
        QVERIFY(stopped.stopped);
        QVERIFY(!stopped.ok());
        QVERIFY(stopped.picture.IsEmpty());
        QVERIFY(stopped.error.isEmpty());
    }
};

// The class is declared in this source file, so the moc output included below it has to be
// compiled here, after the declaration. Without it the class's meta-object is undefined at link
// time.
QTEST_MAIN(EncoderFilesTest)
#include "tst_EncoderFiles.moc"
