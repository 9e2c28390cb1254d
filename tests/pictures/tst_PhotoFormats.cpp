/*
 * Builds WebP, TIFF and TGA bytes, passes them through a temporary file to LoadPicture, and
 * compares the resulting pixels or error text with what was expected. Inputs come from three
 * sources: Qt's image writers, an external encoder run as a process, and bytes assembled by hand
 * where a header must lie or take an exact form. Each test is a pair, in which the _data slot
 * fills rows of inputs and expectations and the slot of the same name runs once per row. The rows
 * share one temporary directory, so files are overwritten from row to row.
 */
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "pictures/PictureFile.h"
#include "pictures/PictureReader.h"

using pictures::LoadPicture;

namespace {

// Every pixel differs from its neighbours; with alpha, in steps.
QImage Pattern(int width, int height, bool alpha) {
    // Both formats hold unpremultiplied colour, so setPixel stores the values exactly as computed.
    // Alpha steps through 255, 215, 175, 135, 95 and 55 as x + y grows, and never reaches 0, where
    // premultiplying would erase the colour and hide a wrong pixel.
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgba((31 * x + 7 * y) & 0xFF, (17 * y + 3 * x) & 0xFF, (x ^ y) & 0xFF,
                                 alpha ? (255 - 40 * ((x + y) % 6)) : 255));
    return image;
}

// The two bytes at `at` must already exist, since nothing here grows the array. Values above 65535
// lose their high bits.
void PutLe16(QByteArray& bytes, qsizetype at, int value) {
    qToLittleEndian<quint16>(static_cast<quint16>(value), bytes.data() + at);
}

// A TGA file written as the format says: 18-byte header, pixels as BGR(A)
// rows (bottom row first unless `topDown`), and the TGA 2.0 footer.
QByteArray Tga(const QImage& image, int depth, bool topDown, bool footer = true, int type = 2) {
    QByteArray bytes(18, '\0');
    bytes[2] = static_cast<char>(type);
    PutLe16(bytes, 12, image.width());
    PutLe16(bytes, 14, image.height());
    bytes[16] = static_cast<char>(depth);
    // Bit 0x20 says the first row is the top one, and the low bits count the alpha bits per pixel.
    // A top-down 32-bit file gets 0x28, a bottom-up 24-bit one 0.
    bytes[17] = static_cast<char>((topDown ? 0x20 : 0) | (depth == 32 ? 8 : depth == 16 ? 1 : 0));
    for (int row = 0; row < image.height(); ++row) {
        // With three rows stored bottom first, row 0 of the file is y = 2 of the image. This must
        // agree with the 0x20 bit above, or the picture opens upside down.
        const int y = topDown ? row : image.height() - 1 - row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (depth == 16) {
                // One alpha bit and five bits for each colour, red highest. Opaque pure red gives
                // 0x8000 | 31 << 10 = 0xFC00, stored as 00 FC because the low byte goes first.
                const int v = (qAlpha(p) >= 128 ? 0x8000 : 0) | (qRed(p) >> 3) << 10 |
                              (qGreen(p) >> 3) << 5 | (qBlue(p) >> 3);
                bytes.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8));
                continue;
            }
            bytes.append(static_cast<char>(qBlue(p)))
                .append(static_cast<char>(qGreen(p)))
                .append(static_cast<char>(qRed(p)));
            if (depth == 32) bytes.append(static_cast<char>(qAlpha(p)));
        }
    }
    // The footer is 26 bytes: two zero offsets of four bytes each, the 17-character signature and
    // a closing zero. The zero offsets mean that no extension or developer area exists.
    if (footer) bytes.append(QByteArray(8, '\0')).append("TRUEVISION-XFILE.", 17).append('\0');
    return bytes;
}

// The picture as the program holds it, for comparing pixels.
QImage Held(const QImage& image) {
    // Images of different formats compare unequal even when they look the same, so both sides of a
    // comparison go through this conversion first.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A negative quality or compression leaves the writer's default in place. Failure to encode gives
// an empty array, which filesOpenExactly checks for before it loads anything.
QByteArray Encoded(const QImage& image, const char* format, int quality = -1,
                   int compression = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    if (compression >= 0) writer.setCompression(compression);
    return writer.write(image) ? bytes : QByteArray();
}

}  // namespace

// WebP, TIFF and TGA files, read by the toolkit's image-format plugins
// behind the program's own header checks: files real encoders make open
// exactly; headers that claim too much are refused from the header alone,
// with the messages of the other formats.
class tst_PhotoFormats : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void filesOpenExactly_data();
    void filesOpenExactly();
    void filesOfAnotherEncoderOpenExactly_data();
    void filesOfAnotherEncoderOpenExactly();
    void claimsBeyondTheLimitsAreRefusedFromTheHeader_data();
    void claimsBeyondTheLimitsAreRefusedFromTheHeader();

private:
    // Returns an empty path if the file can't be opened or is written short. An existing file of
    // the same name is replaced. The QFile is destroyed on return, which flushes and closes it
    // before the caller reads the path.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
        return path;
    }
    // Removed with its contents when the test object is destroyed, so no test has to clean up its
    // files.
    QTemporaryDir dir_;
};

// QtTest runs this before the other slots, and a failure here stops them from running. A missing
// plugin is thus reported once, by name, and not as a failure in row after row.
void tst_PhotoFormats::initTestCase() {
    QVERIFY(dir_.isValid());
    for (const char* format : {"webp", "tiff", "tga"})
        QVERIFY2(QImageReader::supportedImageFormats().contains(format),
                 "the toolkit's image-format plugins (qt6-image-formats-plugins) are missing");
}

void tst_PhotoFormats::filesOpenExactly_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected");
    struct Shape {
        int width, height;
    };
    // The shapes cover a single pixel, rows whose byte length is no multiple of four (37 × 3 =
    // 111), and a width and a height above 255, which need the second byte of a TGA size field.
    for (Shape shape : {Shape{1, 1}, Shape{37, 23}, Shape{300, 7}, Shape{5, 260}}) {
        const QString size = QStringLiteral("%1x%2").arg(shape.width).arg(shape.height);
        const QImage opaque = Pattern(shape.width, shape.height, false);
        const QImage alpha = Pattern(shape.width, shape.height, true);
        // Quality 100 makes the WebP writer lossless, so the source itself can be the expected
        // picture.
        QTest::addRow("webp lossless %s", qPrintable(size))
            << "a.webp" << Encoded(opaque, "webp", 100) << opaque;
        QTest::addRow("webp lossless with alpha %s", qPrintable(size))
            << "a.webp" << Encoded(alpha, "webp", 100) << alpha;
        QTest::addRow("tiff %s", qPrintable(size)) << "a.tif" << Encoded(opaque, "tiff") << opaque;
        QTest::addRow("tiff LZW with alpha %s", qPrintable(size))
            << "a.tif" << Encoded(alpha, "tiff", -1, 1) << alpha;
        // Widening each channel from 8 to 16 bits loses nothing, so the 8-bit original is still
        // what should come back.
        QTest::addRow("tiff 16 bits a channel %s", qPrintable(size))
            << "a.tif" << Encoded(opaque.convertToFormat(QImage::Format_RGBX64), "tiff") << opaque;
        // Grey conversion does lose colour, so the expected picture is the same grey image that
        // was given to the encoder.
        QTest::addRow("tiff grey %s", qPrintable(size))
            << "a.tif" << Encoded(opaque.convertToFormat(QImage::Format_Grayscale8), "tiff")
            << opaque.convertToFormat(QImage::Format_Grayscale8);
        QTest::addRow("tga 24 bits, bottom row first %s", qPrintable(size))
            << "a.tga" << Tga(opaque, 24, false) << opaque;
        QTest::addRow("tga 32 bits, top row first %s", qPrintable(size))
            << "a.tga" << Tga(alpha, 32, true) << alpha;
    }
    // A lossy WebP opens as the toolkit decodes it.
    const QByteArray lossy = Encoded(Pattern(64, 48, false), "webp", 70);
    // Lossy coding changes the pixels, so the source can't be the expected picture; decoding the
    // same bytes directly with Qt supplies it.
    QTest::newRow("webp lossy") << "b.webp" << lossy << QImage::fromData(lossy, "webp");
}

void tst_PhotoFormats::filesOpenExactly() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(!expected.isNull());
    const QString path = Write(name, bytes);
    const pictures::LoadResult loaded = LoadPicture(path);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    QCOMPARE(loaded.picture.image.size(), expected.size());
    QCOMPARE(Held(loaded.picture.image), Held(expected));
    // Named otherwise, the file opens the same: by its content.
    const QString renamed = Write(QStringLiteral("picture.bin"), bytes);
    // If this second load failed, its null image would differ from `expected`, which was checked
    // above not to be null, so the comparison also covers failure.
    QCOMPARE(Held(LoadPicture(renamed).picture.image), Held(expected));
}

// Files made by another program's encoders (ImageMagick, which the test
// command installs for the real-window tests), in forms the toolkit's
// writer does not make: big-endian and BigTIFF, palette TIFF, a TGA with
// an identification field.
void tst_PhotoFormats::filesOfAnotherEncoderOpenExactly_data() {
    // Written as coder:file. The part before the colon makes ImageMagick use that coder whatever
    // the extension, and the part after it is the file name. Each row has its own file name, so a
    // file left by one row can't pass for the output of another.
    QTest::addColumn<QString>("output");  // ImageMagick's output name
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("fewColours");  // no more than a palette holds
    QTest::newRow("tiff big-endian") << "TIFF:m.tif" << QStringList{"-endian", "MSB"} << false;
    QTest::newRow("tiff little-endian, zip")
        << "TIFF:z.tif" << QStringList{"-compress", "zip"} << false;
    QTest::newRow("bigtiff") << "TIFF64:b.tif" << QStringList{} << false;
    QTest::newRow("tiff palette") << "TIFF:p.tif" << QStringList{"-type", "Palette"} << true;
    QTest::newRow("webp lossless")
        << "WEBP:l.webp" << QStringList{"-define", "webp:lossless=true"} << false;
}

void tst_PhotoFormats::filesOfAnotherEncoderOpenExactly() {
    QFETCH(QString, output);
    QFETCH(QStringList, options);
    QFETCH(bool, fewColours);
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) QSKIP("ImageMagick's convert is not installed");
    QImage source = Pattern(41, 29, false);
    // The 41 × 29 pattern has 1189 pixels and may need more colours than a 256-entry palette
    // holds, which would force the encoder to approximate. This replacement has 4 × 4 = 16
    // colours, so a palette keeps it exact.
    if (fewColours)
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, qRgb(60 * (x % 4), 60 * (y % 4), 90));
    const QString png = dir_.filePath(QStringLiteral("source.png"));
    QVERIFY(source.save(png, "png"));
    const QString target = dir_.filePath(output.section(u':', 1));
    QProcess encoder;
    // For "TIFF64:b.tif" the last argument becomes "TIFF64:" followed by the full path of b.tif.
    // Arguments go to the program as a list, without a shell, so a path with spaces needs no
    // quoting.
    encoder.start(convert, QStringList{png} + options +
                               QStringList{output.section(u':', 0, 0) + u':' + target});
    // An encoder that can't start or runs beyond a minute fails the test. One that finishes with
    // an error or writes no file merely skips the row, since builds of ImageMagick differ in the
    // formats they support.
    QVERIFY(encoder.waitForFinished(60000));
    if (encoder.exitCode() != 0 || !QFile::exists(target))
        QSKIP(qPrintable(QStringLiteral("this ImageMagick does not write %1").arg(output)));
    const pictures::LoadResult loaded = LoadPicture(target);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    QCOMPARE(Held(loaded.picture.image), Held(source));
}

void tst_PhotoFormats::claimsBeyondTheLimitsAreRefusedFromTheHeader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString tooLarge = QStringLiteral(
        "画像が大きすぎます (%1 × %2 ﾋﾟｸｾﾙ)\n"
        "読み込める大きさは1辺32767ﾋﾟｸｾﾙ、全体で268435456"
        "ﾋﾟｸｾﾙまでです");
    // The third placeholder is the size of the whole file in bytes, so rows using this text must
    // take it from the finished array.
    const QString largerThanFile = QStringLiteral(
        "画像が大きすぎます (%1 × %2 ﾋﾟｸｾﾙ)\nﾌｧｲﾙ (%3 ﾊﾞｲﾄ) に収まる大きさではありません");
    const QString tgaKinds = QStringLiteral(
        "画像として読み込めません\n(読み込めるTGAﾌｧｲﾙは、圧縮していない24・32ﾋﾞｯﾄのﾌﾙｶﾗｰで"
        "TGA 2.0形式のもの (8192 × 8192 ﾋﾟｸｾﾙまで) です)");

    // An extended WebP's canvas (VP8X), 24 bits a side less one.
    auto webpCanvas = [](int width, int height) {
        // The result is 30 bytes: 12 of RIFF header, 8 of chunk header, and a payload of 10 (0x0a)
        // made of four flag bytes and two 3-byte sides. A width of 40000 is stored as 39999, which
        // is 3F 9C 00.
        QByteArray bytes = QByteArray("RIFF") + QByteArray(4, '\0') + "WEBPVP8X";
        bytes += QByteArray("\x0a\0\0\0", 4) + QByteArray(4, '\0');
        for (int side : {width - 1, height - 1})
            for (int shift : {0, 8, 16}) bytes.append(static_cast<char>((side >> shift) & 0xFF));
        // The RIFF size leaves out the first eight bytes, so it is 22 here. It is filled in last,
        // once the length is known.
        qToLittleEndian<quint32>(static_cast<quint32>(bytes.size() - 8), bytes.data() + 4);
        return bytes;
    };
    // This row breaks the side limit alone, having just 400000 pixels. The next keeps both sides
    // under 32767 but has 400000000 pixels, above the total of 268435456, so each limit is tested
    // separately.
    QTest::newRow("webp canvas too wide") << webpCanvas(40000, 10) << tooLarge.arg(40000).arg(10);
    QTest::newRow("webp canvas too large")
        << webpCanvas(20000, 20000) << tooLarge.arg(20000).arg(20000);

    // A little-endian TIFF whose one directory claims `width` × `height`.
    auto tiff = [](quint32 width, quint32 height, quint16 compression) {
        // The length is given explicitly because the literal contains zero bytes, at which the
        // array would otherwise end. The last four bytes are the offset of the directory, 8, right
        // after this header.
        QByteArray bytes("II*\0\x08\0\0\0", 8);
        const quint16 entries = 4;
        // Two bytes for the entry count, twelve for each entry and four for the offset of a next
        // directory, which stays zero to say there is none. The file is 62 bytes in all.
        bytes.append(QByteArray(2 + entries * 12 + 4, '\0'));
        qToLittleEndian<quint16>(entries, bytes.data() + 8);
        // Each row is tag, value type and value. Tags must stay in ascending order, as TIFF
        // requires of a directory.
        const quint32 fields[][3] = {
            {256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, compression}};
        for (int i = 0; i < entries; ++i) {
            char* entry = bytes.data() + 10 + i * 12;
            qToLittleEndian<quint16>(static_cast<quint16>(fields[i][0]), entry);
            qToLittleEndian<quint16>(static_cast<quint16>(fields[i][1]), entry + 2);
            qToLittleEndian<quint32>(1, entry + 4);
            // Type 3 is a 16-bit value and fills the first two bytes of the four-byte value field;
            // type 4 is 32-bit and fills all four. Each entry holds one value, hence the count of
            // 1.
            if (fields[i][1] == 3)
                qToLittleEndian<quint16>(static_cast<quint16>(fields[i][2]), entry + 8);
            else qToLittleEndian<quint32>(fields[i][2], entry + 8);
        }
        return bytes;
    };
    QTest::newRow("tiff too wide") << tiff(100000, 2, 5) << tooLarge.arg(100000).arg(2);
    QTest::newRow("tiff too large") << tiff(30000, 30000, 5) << tooLarge.arg(30000).arg(30000);
    // 4000 × 3000 is within both the side and the total limit, so what refuses it is the
    // comparison with its 62 bytes. That comparison is possible because compression 1 means none,
    // so the size of the pixel data follows from the dimensions.
    const QByteArray uncompressed = tiff(4000, 3000, 1);
    QTest::newRow("tiff uncompressed beyond its file")
        << uncompressed << largerThanFile.arg(4000).arg(3000).arg(uncompressed.size());

    const QImage small = Pattern(4, 3, false);
    QByteArray claimsMore = Tga(small, 24, false);
    // The header now claims 3000 × 2000 pixels at three bytes each, 18000000 bytes, while the file
    // still has 18 + 36 + 26 = 80. Type, depth and footer stay acceptable, so the size is the
    // reason for refusal.
    PutLe16(claimsMore, 12, 3000);
    PutLe16(claimsMore, 14, 2000);
    QTest::newRow("tga beyond its file")
        << claimsMore << largerThanFile.arg(3000).arg(2000).arg(claimsMore.size());
    QTest::newRow("tga run-length") << Tga(small, 24, false, true, 10) << tgaKinds;
    QTest::newRow("tga without the TGA 2.0 footer") << Tga(small, 24, false, false) << tgaKinds;
    // The toolkit's reader would leave the five-bit channels unscaled.
    QTest::newRow("tga 16 bits") << Tga(small, 16, false) << tgaKinds;
}

// Each claim is refused before anything is decoded, in the words of the
// other formats; the files hold no pixels for most of what they claim.
void tst_PhotoFormats::claimsBeyondTheLimitsAreRefusedFromTheHeader() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // The neutral extension gives no hint of the format, so the loader must recognise each file by
    // its bytes.
    const QString path = Write(QStringLiteral("claim.bin"), bytes);
    const pictures::LoadResult loaded = LoadPicture(path);
    QVERIFY(!loaded.ok());
    QVERIFY(loaded.picture.image.isNull());
    QCOMPARE(loaded.error, message);
}

// The class is declared with Q_OBJECT in a source file, so the moc output has to be included
// below, after the class definition it refers to.
QTEST_MAIN(tst_PhotoFormats)
#include "tst_PhotoFormats.moc"
