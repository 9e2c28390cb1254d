/*
 * Puts a generated picture on the clipboard with surface::PutPictureOnClipboard and reads it back
 * through Qt's QMimeData. The PNG bytes must equal those of pictures::EncodePngBytes and decode to
 * the same pixels, while the picture itself stays readable as an image. The data rows give a size
 * and a format, and Picture() makes the pixels for them.
 */
#include <QtTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "pictures/PngEncoder.h"
#include "surface/Clipboard.h"

namespace {

QImage Picture(QSize size, QImage::Format format) {
    // Alpha is 40 + (x + y) % 200, which is 40 to 98 at 37x23: it is never 0, so the colours still
    // count, and it varies, so wrong alpha is seen.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7, y * 11, (x ^ y) & 0xff, 40 + (x + y) % 200));
    return image.convertToFormat(format);
}

}  // namespace

class ClipboardOfferTest : public QObject {
    Q_OBJECT

private slots:
    void pngOfferIsTheProgramsEncoding_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("1x1 opaque") << QSize(1, 1) << QImage::Format_RGB32;
        QTest::newRow("opaque") << QSize(37, 23) << QImage::Format_RGB32;
        QTest::newRow("with alpha") << QSize(37, 23) << QImage::Format_ARGB32_Premultiplied;
    }
    // Another program that asks for PNG gets the program's encoder's bytes,
    // whose pixels are the picture's; the picture itself stays on offer.
    void pngOfferIsTheProgramsEncoding() {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        const QImage picture = Picture(size, format);
        surface::PutPictureOnClipboard(picture);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QVERIFY(data->hasImage());
        const QByteArray png = data->data(QStringLiteral("image/png"));
        QCOMPARE(png, pictures::EncodePngBytes(picture));
        const QImage read = QImage::fromData(png, "png");
        // The PNG reader chooses the format of what it returns, so both sides are brought to one
        // format before the pixels are compared.
        const QImage::Format plain =
            picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        QCOMPARE(read.convertToFormat(plain), picture.convertToFormat(plain));
        QCOMPARE(qvariant_cast<QImage>(data->imageData()), picture);
    }
};

QTEST_MAIN(ClipboardOfferTest)
#include "tst_clipboardoffer.moc"
