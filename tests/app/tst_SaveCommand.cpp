#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "DialogDriver.h"
#include "MainWindowProbe.h"
#include "app/frmMain.h"
#include "files/mdlDialog.h"
#include "settings/Settings.h"
#include "surface/MousePointer.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"

using mdlDialog::kSaveDialogName;
using surface::PictureBox;

namespace {

QImage WorkPicture() {
    QImage image(5, 4, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 * x, 60 * y, 255 - 20 * x - 10 * y));
    return image;
}

// Odd sides and every channel random, so a lossy or shifted write shows.
QImage RandomPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(width * 131 + height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xff000000u | random.bounded(0x1000000u));
    return image;
}

// The save dialog's file types, in their order.
enum FileType { kBmpType = 0, kPngType = 1, kAllFilesType = 2 };

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes a file or folder refuse every change, also to root (which passes
// over permission bits): the immutable flag for root, the permission bits
// otherwise. Undone on destruction, so the fixture can be removed.
class Unwritable {
public:
    explicit Unwritable(const QString& path) : path_(QFile::encodeName(path)) {
        if (::geteuid() == 0) {
            applied_ = SetImmutable(true);
        } else {
            struct stat info {};
            if (::stat(path_.constData(), &info) != 0) return;
            mode_ = info.st_mode & 07777;
            applied_ = ::chmod(path_.constData(), mode_ & ~0222) == 0;
        }
    }
    ~Unwritable() {
        if (!applied_) return;
        if (::geteuid() == 0) SetImmutable(false);
        else ::chmod(path_.constData(), mode_);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    bool Applied() const { return applied_; }

private:
    bool SetImmutable(bool on) {
        const int fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QByteArray path_;
    mode_t mode_ = 0;
    bool applied_ = false;
};

// Chooses `name` in `folder` in the save dialog, under the file type
// `type`; `replace` answers the question about an existing file with yes.
void ChooseInSaveDialog(DialogDriver& driver, const QString& folder, const QString& name,
                        bool replace, int type = kBmpType) {
    driver.Then(
        "save dialog", [](QWidget* w) { return AsFileDialog(w, kSaveDialogName); },
        [=](QWidget* w) {
            QFileDialog* dialog = AsFileDialog(w, kSaveDialogName);
            dialog->setDirectory(folder);
            ChooseFileType(dialog, type);
            TypeName(dialog, name);
            ClickAccept(dialog);
        });
    if (replace) {
        driver.Then(
            "replace question", [](QWidget* w) { return AsMessageBox(w); },
            [](QWidget* w) { AsMessageBox(w)->button(QMessageBox::Yes)->click(); });
    }
}

}  // namespace

// Saving the work picture.
class tst_SaveCommand : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writesBmpUnderThatName_data();
    void writesBmpUnderThatName();
    void emptyWorkPictureShowsNoDialog();
    void cancelWritesNothing();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void writesTheFormOfTheChosenType_data();
    void writesTheFormOfTheChosenType();
    void pngTypeOffersAPngName();

private:
    // Chooses "名前をつけて保存" as the user does.
    void Save() { MainWindowProbe(*form_).mnuFileSaveas->trigger(); }
    int Pointer() const { return form_->MousePointer(); }

    QTemporaryDir settingsFolder_;
    std::unique_ptr<app::frmMain> form_;
    PictureBox* Picture2_ = nullptr;
    QImage picture_;
};

void tst_SaveCommand::init() {
    // The folders the dialogs start in are kept here, away from the saves.
    settings::SetSettingsFilePathForTesting(
        settingsFolder_.filePath(QStringLiteral("prismule.ini")));
    form_ = std::make_unique<app::frmMain>();
    Picture2_ = MainWindowProbe(*form_).Picture2;
    picture_ = WorkPicture();
    Picture2_->SetPicture({picture_, false});
}

void tst_SaveCommand::cleanup() {
    Picture2_ = nullptr;
    form_.reset();
    settings::SetSettingsFilePathForTesting(QString());
}

void tst_SaveCommand::writesBmpUnderThatName_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("bitmap name") << "pattern.bmp";
    QTest::newRow("JPEG name") << "pattern.jpg";
    QTest::newRow("no extension") << "pattern";
    QTest::newRow("Japanese name") << "模様.bmp";
}

// Whatever the name, a BMP file is written under exactly that name, with
// the work picture's pixels; the pointer ends at the default.
void tst_SaveCommand::writesBmpUnderThatName() {
    QFETCH(QString, name);
    QTemporaryDir folder;
    surface::MsgBoxRecorder messages;
    DialogDriver driver;
    ChooseInSaveDialog(driver, folder.path(), name, false);
    Save();
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    const QString path = QDir(folder.path()).filePath(name);
    QVERIFY(Contents(path).startsWith("BM"));
    QImage written;
    QVERIFY(written.load(path, "bmp"));
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32), picture_);
    QCOMPARE(Pointer(), int(surface::vbDefault));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(Picture2_->Picture().image, picture_);
}

// The command checks the picture itself, whatever the menu shows.
void tst_SaveCommand::emptyWorkPictureShowsNoDialog() {
    Picture2_->SetPicture({});
    surface::MsgBoxRecorder messages;
    DialogDriver driver;  // expects nothing: any window shown is a fault
    Save();
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(Pointer(), int(surface::vbDefault));
}

void tst_SaveCommand::cancelWritesNothing() {
    QTemporaryDir folder;
    surface::MsgBoxRecorder messages;
    int pointerDuringDialog = -1;
    DialogDriver driver;
    driver.Then(
        "save dialog", [](QWidget* w) { return AsFileDialog(w, kSaveDialogName); },
        [&](QWidget* w) {
            pointerDuringDialog = Pointer();
            QFileDialog* dialog = AsFileDialog(w, kSaveDialogName);
            dialog->setDirectory(folder.path());
            TypeName(dialog, QStringLiteral("pattern.bmp"));
            dialog->reject();
        });
    Save();
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QCOMPARE(pointerDuringDialog, int(surface::vbDefault));
    QCOMPARE(Pointer(), int(surface::vbDefault));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_SaveCommand::failedSaveChangesNothing_data() {
    QTest::addColumn<bool>("overExisting");
    QTest::addColumn<int>("type");
    QTest::newRow("over an existing file") << true << int(kBmpType);
    QTest::newRow("new file in a folder that takes none") << false << int(kBmpType);
    QTest::newRow("PNG over an existing file") << true << int(kPngType);
    QTest::newRow("PNG in a folder that takes none") << false << int(kPngType);
}

// A write that fails leaves the folder byte for byte as it was (no stray
// temporary file either), says which file and why, and the pointer and the
// work picture are as before.
void tst_SaveCommand::failedSaveChangesNothing() {
    QFETCH(bool, overExisting);
    QFETCH(int, type);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("keep.bmp");
    if (overExisting) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("original bytes");
    }
    Unwritable locked(overExisting ? path : folder.path());
    if (!locked.Applied()) QSKIP("this file system cannot make a file unwritable");

    surface::MsgBoxRecorder messages;
    DialogDriver driver;
    ChooseInSaveDialog(driver, folder.path(), QStringLiteral("keep.bmp"), overExisting, type);
    Save();
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));

    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             overExisting ? QStringList{"keep.bmp"} : QStringList{});
    if (overExisting) QCOMPARE(Contents(path), QByteArray("original bytes"));
    QCOMPARE(messages.shown.size(), 1);
    const surface::MsgBoxRecorder::Shown& shown = messages.shown.first();
    QCOMPARE(shown.style, int(surface::vbCritical));
    QCOMPARE(shown.title, QStringLiteral("Prismule"));
    // The file on the first line, then the reason.
    const QStringList lines = shown.prompt.split(u'\n');
    QCOMPARE(lines.first(), path);
    QVERIFY2(lines.size() > 1 && !lines[1].trimmed().isEmpty(), qPrintable(shown.prompt));
    // Said in Japanese: after the file's name, no word of the toolkit's English.
    QCOMPARE(lines[1], QStringLiteral("ﾌｧｲﾙに保存できません"));
    const QString reason = lines.mid(2).join(u'\n');
    QVERIFY2(!reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(reason));
    // The pointer was back to the default before the message.
    QVERIFY(!shown.underHourglass);
    QCOMPARE(Pointer(), int(surface::vbDefault));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(Picture2_->Picture().image, picture_);
}

void tst_SaveCommand::writesTheFormOfTheChosenType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("PNG type, PNG name") << int(kPngType) << "pattern.png" << QByteArray("png");
    QTest::newRow("PNG type, bitmap name") << int(kPngType) << "pattern.bmp" << QByteArray("png");
    QTest::newRow("PNG type, no extension") << int(kPngType) << "pattern" << QByteArray("png");
    QTest::newRow("bitmap type, PNG name") << int(kBmpType) << "pattern.png" << QByteArray("bmp");
    QTest::newRow("all files, PNG name")
        << int(kAllFilesType) << "pattern.png" << QByteArray("bmp");
}

// The file type chosen decides the form, the name plays no part; a PNG file
// reads back as exactly the work picture.
void tst_SaveCommand::writesTheFormOfTheChosenType() {
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    picture_ = RandomPicture(13, 7);
    Picture2_->SetPicture({picture_, false});
    QTemporaryDir folder;
    surface::MsgBoxRecorder messages;
    DialogDriver driver;
    ChooseInSaveDialog(driver, folder.path(), name, false, type);
    Save();
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    const QString path = QDir(folder.path()).filePath(name);
    QVERIFY(Contents(path).startsWith(format == "png" ? QByteArray("\x89PNG\r\n\x1a\n")
                                                      : QByteArray("BM")));
    QImage written;
    QVERIFY(written.load(path, format.constData()));
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32), picture_);
    QCOMPARE(Pointer(), int(surface::vbDefault));
}

// Choosing the PNG type turns the offered name into a PNG name, which the
// user can confirm as it stands.
void tst_SaveCommand::pngTypeOffersAPngName() {
    QTemporaryDir folder;
    QString offered;
    DialogDriver driver;
    driver.Then(
        "save dialog", [](QWidget* w) { return AsFileDialog(w, kSaveDialogName); },
        [&](QWidget* w) {
            QFileDialog* dialog = AsFileDialog(w, kSaveDialogName);
            dialog->setDirectory(folder.path());
            ChooseFileType(dialog, kPngType);
            offered = NameField(dialog);
            ClickAccept(dialog);
        });
    Save();
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QCOMPARE(offered, QStringLiteral("untitled.png"));
    const QString path = QDir(folder.path()).filePath(QStringLiteral("untitled.png"));
    QVERIFY(Contents(path).startsWith("\x89PNG"));
}

QTEST_MAIN(tst_SaveCommand)
#include "tst_SaveCommand.moc"
