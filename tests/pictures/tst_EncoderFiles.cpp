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
    mallopt(M_PERTURB, pattern);
    sys::SetFreshPixelMemoryPattern(pattern);
    LoadResult result = pictures::LoadPicture(path);
    sys::SetFreshPixelMemoryPattern(-1);
    mallopt(M_PERTURB, 0);
    return result;
}

// Runs an encoder; empty when it ran and ended well, else what went wrong.
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return program + QStringLiteral(": ") +
               QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}

struct PngHeader {
    int bitDepth = 0;
    int colourType = -1;
    bool interlaced = false;
    bool transparentColour = false;  // a tRNS chunk
};

PngHeader ReadPngHeader(const QByteArray& png) {
    PngHeader header;
    if (png.size() < 33 || !png.startsWith("\x89PNG")) return header;
    header.bitDepth = static_cast<quint8>(png[24]);
    header.colourType = static_cast<quint8>(png[25]);
    header.interlaced = png[28] != 0;
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "tRNS") header.transparentColour = true;
        if (type == "IDAT") break;
        at += 12 + length;
    }
    return header;
}

}  // namespace

// Files of the layouts real encoders write, made here by them: every one
// loads with every pixel defined, whatever fresh memory held.
class EncoderFilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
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
        if (colourType == 4 || colourType == 6)
            arguments << QStringLiteral("-alpha") << QStringLiteral("set")
                      << QStringLiteral("-channel") << QStringLiteral("A") << QStringLiteral("-fx")
                      << QStringLiteral("i/w") << QStringLiteral("+channel");
        if (transparentColour) arguments << QStringLiteral("-transparent") << back;
        arguments << QStringLiteral("-interlace")
                  << (interlaced ? QStringLiteral("PNG") : QStringLiteral("None"));
        const QString path = dir_.filePath(QStringLiteral("layout.png"));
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

        const LoadResult first = LoadUnderPattern(path, 0x5a);
        const LoadResult second = LoadUnderPattern(path, 0xc3);
        QVERIFY2(first.ok(), qPrintable(first.error));
        QVERIFY2(second.ok(), qPrintable(second.error));
        QCOMPARE(first.picture.image.size(), QSize(24, 20));
        QVERIFY2(first.picture.image == second.picture.image, "pixels left undefined");
    }
};

QTEST_MAIN(EncoderFilesTest)
#include "tst_EncoderFiles.moc"
