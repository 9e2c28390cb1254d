/*
 * Runs one load and one save operation on real paths in a temporary folder and compares the
 * returned result with the outcome named in each data row. initTestCase fills that folder once,
 * before the data-driven tests, with a bitmap, a text file and a subfolder; the rows refer to
 * these by name. Both tests also hold a message recorder that must end empty, so a failure has to
 * reach the caller through the result alone.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "files/FileCommands.h"
#include "files/LoadPictureFile.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "surface/Result.h"

using surface::Refusal;

Q_DECLARE_METATYPE(surface::Refusal)

namespace {

// Colours depend on position, so a shifted or flipped picture compares unequal: pixel (2, 1) is
// red 18, green 13, blue 77.
QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(9 * x, 13 * y, 77));
    return image;
}

enum class Outcome { Done, NothingToDo, Refused };

Outcome OutcomeOf(const surface::Result& result) {
    if (result.IsDone()) return Outcome::Done;
    return result.IsRefused() ? Outcome::Refused : Outcome::NothingToDo;
}

}  // namespace

// The macro specializes a global Qt template, so it stands outside the unnamed namespace; the
// outcome column needs it.
Q_DECLARE_METATYPE(Outcome)

// Opening and saving as operations: they report what happened and show
// nothing themselves.
class tst_FileOperations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loadReports_data();
    void loadReports();
    void saveReports_data();
    void saveReports();

private:
    QString In(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    QTemporaryDir dir_;
    QImage picture_ = Gradient(12, 7);
};

void tst_FileOperations::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(picture_.save(In("picture.bmp"), "BMP"));
    QFile notes(In("notes.jpg"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    // The file opens and reads normally, so only decoding can fail.
    notes.write("these are notes, not a picture\n");
    QVERIFY(QDir(dir_.path()).mkdir("folder.bmp"));
}

void tst_FileOperations::loadReports_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("a picture") << "picture.bmp" << Outcome::Done;
    QTest::newRow("no such file") << "missing.bmp" << Outcome::NothingToDo;
    QTest::newRow("a folder") << "folder.bmp" << Outcome::NothingToDo;
    QTest::newRow("no name at all") << "" << Outcome::NothingToDo;
    QTest::newRow("text named .jpg") << "notes.jpg" << Outcome::Refused;
}

void tst_FileOperations::loadReports() {
    QFETCH(QString, name);
    QFETCH(Outcome, outcome);
    surface::MsgBoxRecorder messages;
    QWidget host;
    auto* box = new surface::PictureBox(&host);
    box->SetAutoSize(true);
    // A 3 x 4 picture cannot be mistaken for the 12 x 7 one in the file, so the later comparison
    // shows whether the box changed.
    const QImage before = Gradient(3, 4);
    box->SetPicture({before, false});
    // In("") would name the temporary folder itself and repeat the folder case.
    const QString path = name.isEmpty() ? QString() : In(name);

    const surface::Result result = files::LoadPictureFile(path, *box);

    QCOMPARE(OutcomeOf(result), outcome);
    QCOMPARE(box->Picture().image, outcome == Outcome::Done ? picture_ : before);
    if (outcome == Outcome::Refused) {
        QCOMPARE(result.Reason(), Refusal::Unreadable);
        // The file on the first line, then the reason.
        const QStringList lines = result.Message().split(u'\n');
        QCOMPARE(lines.first(), path);
        QVERIFY2(lines.size() > 1 && !lines[1].trimmed().isEmpty(), qPrintable(result.Message()));
    }
    QVERIFY(messages.shown.isEmpty());
}

void tst_FileOperations::saveReports_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::newRow("a new file") << "saved.bmp" << true;
    QTest::newRow("in a folder that is not there") << "no folder/saved.bmp" << false;
    // initTestCase made this folder, so the path exists but cannot be opened as a file.
    QTest::newRow("over a folder") << "folder.bmp" << false;
}

void tst_FileOperations::saveReports() {
    QFETCH(QString, name);
    QFETCH(bool, written);
    surface::MsgBoxRecorder messages;
    const QString path = In(name);

    const surface::Result result = files::SavePictureFile({picture_, false}, path);

    QCOMPARE(OutcomeOf(result), written ? Outcome::Done : Outcome::Refused);
    if (written) {
        QImage back;
        QVERIFY(back.load(path, "bmp"));
        // QImage equality includes the pixel format, and the reader may choose another one for a
        // bitmap.
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32), picture_);
    } else {
        QCOMPARE(result.Reason(), Refusal::NotWritten);
        const QStringList lines = result.Message().split(u'\n');
        QCOMPARE(lines.first(), path);
        QVERIFY2(lines.size() > 1 && !lines[1].trimmed().isEmpty(), qPrintable(result.Message()));
    }
    QVERIFY(messages.shown.isEmpty());
}

QTEST_MAIN(tst_FileOperations)
#include "tst_FileOperations.moc"
