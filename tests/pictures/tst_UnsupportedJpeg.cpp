#include <QBuffer>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>

#include "PictureFixtures.h"
#include "pictures/ClipboardData.h"
#include "pictures/PictureFile.h"
#include "system/PixelMemory.h"

using namespace fixtures;
using pictures::LoadResult;

namespace {

// A photo-like picture, so the coded data is no trivial stream.
QImage Photo() {
    QImage image(48, 40, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 5 + y) & 0xff, (y * 6) & 0xff, (x ^ y) * 4 & 0xff));
    return image;
}

// Where the first frame header of `jpeg` starts (its 0xFF).
qsizetype FrameAt(const QByteArray& jpeg) {
    for (qsizetype at = 2; at + 4 < jpeg.size();) {
        const auto marker = static_cast<quint8>(jpeg[at + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) return at;
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    }
    return -1;
}

// The coded data of a real encoder under another frame header: `marker`
// and a sample precision of `bits`. An extended-sequential frame of 12
// bits holds such data as a valid 12-bit picture (its codes and
// magnitudes are within what 12 bits allow).
QByteArray WithFrame(QByteArray jpeg, quint8 marker, quint8 bits) {
    const qsizetype at = FrameAt(jpeg);
    jpeg[at + 1] = static_cast<char>(marker);
    jpeg[at + 4] = static_cast<char>(bits);
    return jpeg;
}

// A frame whose first component has sampling factors of 0: the decoder
// refuses the header, which gives no size or pixel format then.
QByteArray WithoutSampling(QByteArray jpeg) {
    jpeg[FrameAt(jpeg) + 11] = 0;
    return jpeg;
}

QByteArray WithTwoFrames(const QByteArray& jpeg) {
    const qsizetype at = FrameAt(jpeg);
    const qsizetype length = 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    return jpeg.left(at + length) + jpeg.mid(at, length) + jpeg.mid(at + length);
}

// Fresh memory, the program's and the heap's, holds `pattern` while the
// picture is read.
template <typename Read>
LoadResult UnderPattern(int pattern, Read read) {
    mallopt(M_PERTURB, pattern);
    sys::SetFreshPixelMemoryPattern(pattern);
    LoadResult result = read();
    sys::SetFreshPixelMemoryPattern(-1);
    mallopt(M_PERTURB, 0);
    return result;
}

}  // namespace

// JPEG files whose frame the decoder cannot take: a sample precision of 12
// bits (a broken baseline frame, and a valid extended one), the lossless
// process, a second frame header, sampling factors of 0. The decoder gives
// up on them in its header, before any pixel; they are refused with what is
// wrong where the program can tell it, opened
// from a file or pasted from the clipboard's bytes, whatever fresh memory
// holds.
class UnsupportedJpegTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void refusedWithTheReasonByBothPaths_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("fromClipboard");
        QTest::addColumn<int>("pattern");
        const QByteArray jpeg = Encoded(Photo(), "jpeg", 90);
        QVERIFY(FrameAt(jpeg) > 0);
        const struct {
            const char* name;
            QByteArray bytes;
            QString reason;
        } kinds[] = {
            {"baseline frame of 12 bits", WithFrame(jpeg, 0xC0, 12), QStringLiteral("12 ﾋﾞｯﾄ精度")},
            {"extended 12-bit picture", WithFrame(jpeg, 0xC1, 12), QStringLiteral("12 ﾋﾞｯﾄ精度")},
            {"lossless frame", WithFrame(jpeg, 0xC3, 8), QStringLiteral("ﾛｽﾚｽ")},
            {"two frame headers", WithTwoFrames(jpeg), QStringLiteral("ﾌﾚｰﾑ見出しが複数")},
            {"header the decoder refuses", WithoutSampling(jpeg), QString()},
        };
        for (const auto& kind : kinds) {
            for (const bool clipboard : {false, true}) {
                for (const int pattern : {0x5a, 0xc3}) {
                    QTest::addRow("%s, %s, memory 0x%02x", kind.name,
                                  clipboard ? "clipboard bytes" : "file", pattern)
                        << kind.bytes << kind.reason << clipboard << pattern;
                }
            }
        }
    }
    void refusedWithTheReasonByBothPaths() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QFETCH(bool, fromClipboard);
        QFETCH(int, pattern);
        const QString path = dir_.filePath(QStringLiteral("frame.jpg"));
        QVERIFY(WriteFile(path, bytes));
        QMimeData data;
        data.setData(QStringLiteral("image/jpeg"), bytes);

        const LoadResult result = UnderPattern(pattern, [&] {
            return fromClipboard ? pictures::ReadPictureFromClipboardData(&data)
                                 : pictures::LoadPicture(path);
        });

        QVERIFY(!result.ok());
        QVERIFY(result.picture.IsEmpty());
        QVERIFY2(result.error.startsWith(QStringLiteral("画像として読み込めません")),
                 qPrintable(result.error));
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
    }

    // The same coded data under its own frame loads, by both paths: the
    // refusals above are the frame's.
    void theSameDataUnderItsOwnFrameLoads() {
        const QByteArray jpeg = Encoded(Photo(), "jpeg", 90);
        const QString path = dir_.filePath(QStringLiteral("good.jpg"));
        QVERIFY(WriteFile(path, jpeg));
        QMimeData data;
        data.setData(QStringLiteral("image/jpeg"), jpeg);
        for (const bool clipboard : {false, true}) {
            const LoadResult first = UnderPattern(0x5a, [&] {
                return clipboard ? pictures::ReadPictureFromClipboardData(&data)
                                 : pictures::LoadPicture(path);
            });
            const LoadResult second = UnderPattern(0xc3, [&] {
                return clipboard ? pictures::ReadPictureFromClipboardData(&data)
                                 : pictures::LoadPicture(path);
            });
            QVERIFY2(first.ok(), qPrintable(first.error));
            QCOMPARE(first.picture.image.size(), Photo().size());
            QCOMPARE(first.picture.image, second.picture.image);
        }
    }
};

QTEST_MAIN(UnsupportedJpegTest)
#include "tst_UnsupportedJpeg.moc"
