#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cmath>

#include "MainWindowProbe.h"
#include "app/frmMain.h"
#include "settings/Settings.h"

using app::frmMain;

namespace {

// A picture whose every pixel differs from its neighbours, so that a region
// taken one pixel off shows.
QImage Pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(7 * x & 0xFF, 5 * y & 0xFF, 90));
    return image;
}

}  // namespace

// A selection dragged with the mouse on a screen the desktop scales (run by
// ctest at the scales 1, 1.5 and 2 through QT_SCALE_FACTOR): each picture
// pixel covers several device pixels, and a press or a release on any of
// them means that pixel. The mouse is driven in device pixels through the
// window system's own entry, which turns them into the positions the
// program sees exactly as a desktop's events are turned.
class tst_ScaledSelection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyDevicePixelOfAPixelSelectsThatPixel_data();
    void everyDevicePixelOfAPixelSelectsThatPixel();

private:
    QTemporaryDir dir_;
};

void tst_ScaledSelection::initTestCase() {
    QVERIFY(dir_.isValid());
    settings::SetSettingsFilePathForTesting(dir_.filePath(QStringLiteral("prismule.ini")));
}

void tst_ScaledSelection::everyDevicePixelOfAPixelSelectsThatPixel_data() {
    QTest::addColumn<QPoint>("from");  // the picture pixel pressed on
    QTest::addColumn<QPoint>("to");    // the one released on
    QTest::addColumn<bool>("last");    // the last device pixel of each, else the first
    QTest::newRow("lower right device pixels, even pixels")
        << QPoint(10, 6) << QPoint(30, 20) << true;
    QTest::newRow("lower right device pixels, odd pixels")
        << QPoint(11, 7) << QPoint(31, 23) << true;
    QTest::newRow("upper left device pixels") << QPoint(11, 7) << QPoint(31, 23) << false;
    QTest::newRow("from the first pixel") << QPoint(0, 0) << QPoint(5, 9) << true;
}

void tst_ScaledSelection::everyDevicePixelOfAPixelSelectsThatPixel() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, last);
    const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                            : 1.0;
    frmMain form;
    MainWindowProbe w(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowHandle()->devicePixelRatio(), scale);
    const QImage source = Pattern(60, 40);
    w.Picture1->SetPicture({source, false});
    w.mnuEditRectangle->trigger();

    // The device pixel of the window that lies inside picture pixel `pixel`:
    // its first one, or its last one, whole inside the pixel.
    const QPoint origin = w.Picture1->mapTo(&form, QPoint(0, 0));
    auto device = [&](QPoint pixel) {
        auto along = [&](int at) {
            return last ? std::ceil((at + 1) * scale) - 1 : std::ceil(at * scale);
        };
        return QPointF(along(origin.x() + pixel.x()), along(origin.y() + pixel.y()));
    };
    // The window system's entry takes window positions and scales them to
    // device pixels itself.
    auto send = [&](QEvent::Type type, QPoint pixel, Qt::MouseButtons held) {
        const QPointF at = device(pixel) / scale;
        qt_handleMouseEvent(form.windowHandle(), at, form.mapToGlobal(at), held, Qt::LeftButton,
                            type, Qt::NoModifier, 0);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);

    QCOMPARE(form.StartX, -1.0f);  // the drag has ended
    const QImage work = w.Picture2->Picture().image.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(work.size(), QSize(to.x() - from.x(), to.y() - from.y()));
    QCOMPARE(work, source.copy(QRect(from, to - QPoint(1, 1))));
}

QTEST_MAIN(tst_ScaledSelection)
#include "tst_ScaledSelection.moc"
