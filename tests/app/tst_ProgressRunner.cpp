#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <optional>
#include <semaphore>
#include <stdexcept>

#include <unistd.h>

#include "app/ProgressRunner.h"
#include "files/ClipboardCommands.h"
#include "files/FileCommands.h"
#include "files/LoadPictureFile.h"
#include "pictures/StoredPicture.h"
#include "surface/MousePointer.h"
#include "surface/PictureBox.h"
#include "system/CheckedFileWrite.h"

using namespace std::chrono_literals;

namespace {

QImage Picture(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * seed, y * 3, (x ^ y) & 0xff));
    return image;
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window behind the dialog, counting its paints.
class Window : public QWidget {
public:
    Window() {
        resize(200, 150);
        show();
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Calls `seen` with each progress dialog as it shows, once the command
// that shows it is waiting in its loop.
class DialogWatch : public QObject {
public:
    explicit DialogWatch(std::function<void(QProgressDialog&)> seen) : seen_(std::move(seen)) {
        qApp->installEventFilter(this);
    }
    ~DialogWatch() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QProgressDialog*>(watched)) {
                ++shown;
                QPointer<QProgressDialog> guarded(dialog);
                QTimer::singleShot(0, this, [this, guarded] {
                    if (guarded) seen_(*guarded);
                });
            }
        return false;
    }

private:
    std::function<void(QProgressDialog&)> seen_;
};

// A window and its runner, the dialog shown at once. Through Held(), the
// work waits until the test lets it go: a slow file, as far as the dialog
// can tell, whatever the machine's speed.
struct Fixture {
    Window window;
    surface::WindowPointer pointer;
    app::ProgressRunner runner{&window, pointer};
    std::binary_semaphore go{0};

    Fixture() { runner.SetDialogDelay(0ms); }

    sys::WorkRunner Held() {
        return [this](const sys::LongWork& work) {
            runner.Run({work.label, work.cancellable, [this, &work](const sys::WorkProgress& p) {
                            go.acquire();
                            work.run(p);
                        }});
        };
    }
};

}  // namespace

class ProgressRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void quickWorkRunsOffTheWindowsThreadWithoutADialog();
    void slowWorkShowsTheDialogWhileTheWindowRepaints_data();
    void slowWorkShowsTheDialogWhileTheWindowRepaints();
    void cancelledSaveLeavesTheOldFile_data();
    void cancelledSaveLeavesTheOldFile();
    void saveCancelledDuringItsSyncLeavesTheOldFile();
    void cancelledOpenKeepsTheOldPicture_data();
    void cancelledOpenKeepsTheOldPicture();
    void pasteRunsBehindTheDialogAndCanBeStopped_data();
    void pasteRunsBehindTheDialogAndCanBeStopped();
    void failureOfTheWorkReachesTheCaller();
};

void ProgressRunnerTest::quickWorkRunsOffTheWindowsThreadWithoutADialog() {
    Window window;
    surface::WindowPointer pointer;
    app::ProgressRunner runner(&window, pointer);
    QCOMPARE(runner.DialogDelay(), app::ProgressRunner::kDialogDelay);
    DialogWatch watch([](QProgressDialog&) {});
    QThread* ranOn = nullptr;
    bool goOn = false;
    runner.Run({QStringLiteral("x"), true, [&](const sys::WorkProgress& progress) {
                    ranOn = QThread::currentThread();
                    goOn = progress(1, 2);
                }});
    QVERIFY(goOn);
    QVERIFY(ranOn != nullptr);
    QVERIFY(ranOn != QThread::currentThread());
    QCOMPARE(watch.shown, 0);
}

void ProgressRunnerTest::slowWorkShowsTheDialogWhileTheWindowRepaints_data() {
    QTest::addColumn<bool>("saving");
    QTest::newRow("save") << true;
    QTest::newRow("open") << false;
}

// The save and the open as the window runs them, each held until the
// dialog has been seen: the dialog names the work in Japanese, is modal,
// offers Cancel for both and shows under the default pointer; the
// window repaints behind it; afterwards the file is written or the picture
// loaded, and the hourglass is back.
void ProgressRunnerTest::slowWorkShowsTheDialogWhileTheWindowRepaints() {
    QFETCH(bool, saving);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("work.bmp"));
    const QImage picture = Picture(37, 23, 5);
    if (!saving) QVERIFY(QImageWriter(path, "bmp").write(picture));

    Fixture f;

    QString label;
    bool modal = false, hasCancel = false, visibleCancel = false, hourglass = true,
         repainted = false;
    DialogWatch watch([&](QProgressDialog& dialog) {
        label = dialog.labelText();
        modal = dialog.isModal() && dialog.isVisible();
        const QPushButton* cancel = dialog.findChild<QPushButton*>();
        hasCancel = cancel != nullptr;
        visibleCancel = cancel && cancel->isVisible() && cancel->text() == QStringLiteral("ｷｬﾝｾﾙ");
        const QCursor* cursor = QGuiApplication::overrideCursor();
        hourglass = cursor && cursor->shape() == Qt::WaitCursor;
        const int before = f.window.paints;
        f.window.update();
        repainted = QTest::qWaitFor([&] { return f.window.paints > before; }, 5000);
        f.go.release();
    });

    surface::PictureBox box(&f.window);
    box.SetAutoSize(true);
    surface::Result result = surface::Result::NothingToDo();
    {
        const surface::BusyPointer busy(f.pointer);
        result = saving ? files::SavePictureFile({picture, false}, path, files::SaveFormat::Bmp,
                                                 f.Held())
                        : files::LoadPictureFile(path, box, f.Held());
        QCOMPARE(f.pointer.MousePointer(), int(surface::vbHourglass));
    }

    QVERIFY(result.IsDone());
    QCOMPARE(watch.shown, 1);
    QCOMPARE(label, saving ? QStringLiteral("画像を保存しています…")
                           : QStringLiteral("画像を読み込んでいます…"));
    QVERIFY(modal);
    QVERIFY(hasCancel);
    QVERIFY(visibleCancel);
    QVERIFY2(!hourglass, "the dialog shows under the default pointer");
    QVERIFY2(repainted, "the window repaints behind the dialog");
    if (saving) QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), picture);
    else QCOMPARE(box.Picture().image, picture);
}

void ProgressRunnerTest::cancelledSaveLeavesTheOldFile_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("close box") << "close";
}

// Cancelled in its dialog, the save stops at its next block: the old file
// stays byte for byte with nothing beside it, nothing is told, and the
// dialog stays, its Cancel button disabled, until the save has stopped.
void ProgressRunnerTest::cancelledSaveLeavesTheOldFile() {
    QFETCH(QString, how);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.bmp"));
    QVERIFY(QImageWriter(path, "bmp").write(Picture(10, 10, 9)));
    const QByteArray old = Contents(path);

    Fixture f;
    bool stayed = false, buttonDisabled = false;
    DialogWatch watch([&](QProgressDialog& dialog) {
        QPushButton* cancel = dialog.findChild<QPushButton*>();
        if (how == "button" && cancel) QTest::mouseClick(cancel, Qt::LeftButton);
        else if (how == "escape") QTest::keyClick(&dialog, Qt::Key_Escape);
        else if (how == "close") dialog.close();
        stayed = dialog.isVisible();
        buttonDisabled = cancel && !cancel->isEnabled();
        f.go.release();
    });

    const surface::Result result = files::SavePictureFile({Picture(300, 200, 3), false}, path,
                                                          files::SaveFormat::Bmp, f.Held());

    QCOMPARE(watch.shown, 1);
    QVERIFY(result.IsNothingToDo());
    QVERIFY(stayed);
    QVERIFY(buttonDisabled);
    QCOMPARE(Contents(path), old);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.bmp"});
}

// Cancel pressed while the file is forced to the disk, after its last
// block: the dialog said it stops, so the old file stays and the new one
// is gone.
void ProgressRunnerTest::saveCancelledDuringItsSyncLeavesTheOldFile() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.bmp"));
    QVERIFY(QImageWriter(path, "bmp").write(Picture(10, 10, 9)));
    const QByteArray old = Contents(path);

    std::binary_semaphore syncing{0}, syncGo{0};
    sys::SetFileSyncForTesting([&](int descriptor) {
        syncing.release();
        syncGo.acquire();
        return ::fdatasync(descriptor);
    });
    Fixture f;
    bool syncReached = false;
    QString label;
    DialogWatch watch([&](QProgressDialog& dialog) {
        syncReached = syncing.try_acquire_for(30s);
        if (QPushButton* cancel = dialog.findChild<QPushButton*>())
            QTest::mouseClick(cancel, Qt::LeftButton);
        label = dialog.labelText();
        syncGo.release();
    });

    const surface::Result result = files::SavePictureFile(
        {Picture(300, 200, 3), false}, path, files::SaveFormat::Bmp, f.runner.Runner());
    sys::SetFileSyncForTesting({});

    QVERIFY(syncReached);
    QCOMPARE(label, QStringLiteral("取り消しています…"));
    QVERIFY(result.IsNothingToDo());
    QCOMPARE(Contents(path), old);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.bmp"});
}

void ProgressRunnerTest::cancelledOpenKeepsTheOldPicture_data() {
    cancelledSaveLeavesTheOldFile_data();
}

// Cancelled in its dialog, the open stops at its next read of the file: the
// source picture shown before stays, nothing is told, and the dialog stays,
// its Cancel button disabled, until the read has stopped.
void ProgressRunnerTest::cancelledOpenKeepsTheOldPicture() {
    QFETCH(QString, how);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("source.bmp"));
    QVERIFY(QImageWriter(path, "bmp").write(Picture(31, 17, 4)));
    Fixture f;
    bool stayed = false, buttonDisabled = false;
    DialogWatch watch([&](QProgressDialog& dialog) {
        QPushButton* cancel = dialog.findChild<QPushButton*>();
        if (how == "button" && cancel) QTest::mouseClick(cancel, Qt::LeftButton);
        else if (how == "escape") QTest::keyClick(&dialog, Qt::Key_Escape);
        else if (how == "close") dialog.close();
        stayed = dialog.isVisible();
        buttonDisabled = cancel && !cancel->isEnabled();
        f.go.release();
    });
    surface::PictureBox box(&f.window);
    box.SetAutoSize(true);
    const QImage old = Picture(12, 9, 7);
    box.SetPicture({old, false});

    const surface::Result result = files::LoadPictureFile(path, box, f.Held());

    QCOMPARE(watch.shown, 1);
    QVERIFY(result.IsNothingToDo());
    QVERIFY(stayed);
    QVERIFY(buttonDisabled);
    QCOMPARE(box.Picture().image, old);
}

void ProgressRunnerTest::pasteRunsBehindTheDialogAndCanBeStopped_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("let run") << false;
    QTest::newRow("cancelled") << true;
}

// A paste is read and decoded as an open is: as work behind the progress
// dialog, named in Japanese and with Cancel; cancelled, it leaves the
// source picture as it was and tells nothing.
void ProgressRunnerTest::pasteRunsBehindTheDialogAndCanBeStopped() {
    QFETCH(bool, cancel);
    const QImage offered = Picture(41, 29, 7);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(offered.save(&buffer, "png"));
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);

    Fixture f;
    surface::PictureBox box(&f.window);
    box.SetAutoSize(true);
    const QImage before = Picture(5, 5, 1);
    box.SetPicture({before, false});
    QString label;
    bool hasCancel = false;
    DialogWatch watch([&](QProgressDialog& dialog) {
        label = dialog.labelText();
        QPushButton* button = dialog.findChild<QPushButton*>();
        hasCancel = button != nullptr;
        if (cancel && button) QTest::mouseClick(button, Qt::LeftButton);
        f.go.release();
    });

    const surface::Result result = files::PastePictureFromClipboard(box, f.Held());
    QGuiApplication::clipboard()->clear();

    QCOMPARE(watch.shown, 1);
    QCOMPARE(label, QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの画像を読み込んでいます…"));
    QVERIFY(hasCancel);
    if (cancel) {
        QVERIFY(result.IsNothingToDo());
        QCOMPARE(box.Picture().image, before);
    } else {
        QVERIFY(result.IsDone());
        QCOMPARE(box.Picture().image, offered);
    }
}

// What the work throws on its thread comes out of the runner on the
// window's, as it would if the work had run there.
void ProgressRunnerTest::failureOfTheWorkReachesTheCaller() {
    Window window;
    surface::WindowPointer pointer;
    app::ProgressRunner runner(&window, pointer);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             runner.Run({QStringLiteral("x"), false, [](const sys::WorkProgress&) {
                                             throw std::runtime_error("no");
                                         }}));
}

QTEST_MAIN(ProgressRunnerTest)
#include "tst_ProgressRunner.moc"
