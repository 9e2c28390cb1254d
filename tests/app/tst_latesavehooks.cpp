#include <QAction>
#include <QDialog>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

#include "app/frmMain.h"
#include "painter/LateSaveWatch.h"
#include "painter/PainterCommands.h"
#include "painter/mdlFunction.h"
#include "settings/Settings.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"

namespace {

QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void Drop(QWidget* target, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

}  // namespace

// After an editor ended without changing the file, the file is watched for a
// later save; opening or dropping another picture ends the watch, so that no
// late save replaces the picture the user chose, and the file goes.
class LateSaveHooksTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void openingOrDroppingEndsTheWatch_data();
    void openingOrDroppingEndsTheWatch();

private:
    QTemporaryDir root_;
    QString editor_;
};

void LateSaveHooksTest::initTestCase() {
    QVERIFY(root_.isValid());
    QVERIFY(QDir().mkpath(root_.filePath(QStringLiteral("temp"))));
    qputenv("TMPDIR", QFile::encodeName(root_.filePath(QStringLiteral("temp"))));
    const QString editor = root_.filePath(QStringLiteral("idle editor"));
    QFile script(editor);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 0\n");
    script.close();
    QVERIFY(::chmod(QFile::encodeName(editor).constData(), 0755) == 0);
    editor_ = editor;
    SetSettingsFilePathForTesting(root_.filePath(QStringLiteral("no settings.ini")));
}

void LateSaveHooksTest::openingOrDroppingEndsTheWatch_data() {
    QTest::addColumn<bool>("drop");
    QTest::newRow("a picture dropped on the source") << true;
    QTest::newRow("the open command, cancelled") << false;
}

void LateSaveHooksTest::openingOrDroppingEndsTheWatch() {
    QFETCH(bool, drop);
    const QString dropped = root_.filePath(QStringLiteral("dropped.bmp"));
    QVERIFY(Filled(30, 20, qRgb(0, 200, 0)).save(dropped, "BMP"));
    const QString tempFile =
        mdlFunction::GetTempFolder() + QString::fromUtf16(painter::kTempFileName);
    surface::MsgBoxRecorder messages;
    frmMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Picture1->SetPicture({Filled(20, 10, qRgb(0, 0, 255)), false});
    BmpExePath = editor_;

    form.mnuFilePaint->trigger();
    QVERIFY(painter::WatchingForLateSave());
    QVERIFY(QFileInfo::exists(tempFile));

    if (drop) {
        Drop(form.Picture1, dropped);
        QCOMPARE(form.Picture1->Picture().image, Filled(30, 20, qRgb(0, 200, 0)));
    } else {
        QTimer canceller;
        connect(&canceller, &QTimer::timeout, this, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        canceller.start(20);
        form.mnuFileOpen->trigger();
    }

    QVERIFY(!painter::WatchingForLateSave());
    QVERIFY(!QFileInfo::exists(tempFile));
    QCOMPARE(messages.shown.size(), 0);
}

QTEST_MAIN(LateSaveHooksTest)
#include "tst_latesavehooks.moc"
