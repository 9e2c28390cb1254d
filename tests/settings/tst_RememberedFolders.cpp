/*
 * Checks that the folders last used for opening and saving survive a round trip through the
 * settings file. KeepRememberedFolders writes the pair and ReadRememberedFolders reads it back,
 * with an empty string standing for no folder. Each test works on a settings file in a temporary
 * folder of its own, which init() sets up and cleanup() lets go of. Besides the values themselves,
 * the tests cover what else is in the file, needless writes and writes that fail.
 */
#include "settings/RememberedFolders.h"
#include "settings/Settings.h"
#include "settings/mdlIni.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace settings;
using mdlIni::ReadIniString;

namespace {

// The marker tells a file that cannot be opened from one that is empty.
QByteArray ReadBytes(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return "<missing>";
    return in.readAll();
}

// Replaces any earlier content. A failed check here is recorded but returns only from this helper,
// so the calling test runs on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    QVERIFY2(out.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(out.write(bytes), bytes.size());
}

// An absolute path of exactly `bytes` bytes of UTF-8.
QString PathOfBytes(int bytes) {
    // One-byte characters only, so characters and bytes count the same. A slash at every fiftieth
    // position keeps the folder names short; for 254 the last slash is at index 250 and three
    // letters follow.
    QString path = QStringLiteral("/");
    while (path.toUtf8().size() < bytes) path += path.size() % 50 == 0 ? u'/' : u'f';
    return path;
}

}  // namespace

class tst_RememberedFolders : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keptFoldersComeBack_data();
    void keptFoldersComeBack();
    void noFileNoFolders();
    void valuesEditedByHandThatNameNoFolder_data();
    void valuesEditedByHandThatNameNoFolder();
    void otherSettingsStay();
    void onlyChangesAreWritten();
    void unwritableFileIsReported();

private:
    // Assigning a new folder in init() deletes the previous test's folder with its files.
    std::unique_ptr<QTemporaryDir> dir_;
    QString file_;
};

void tst_RememberedFolders::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    file_ = dir_->filePath(QStringLiteral("prismule.ini"));
    // From here on the settings functions use this file, which does not exist yet, instead of the
    // one belonging to the test program.
    SetSettingsFilePathForTesting(file_);
}

// An empty path ends the redirection.
void tst_RememberedFolders::cleanup() { SetSettingsFilePathForTesting(QString()); }

void tst_RememberedFolders::keptFoldersComeBack_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("readBack");  // empty: kept as none

    QTest::newRow("plain") << "/home/user/Pictures"
                           << "/home/user/Pictures";
    QTest::newRow("blanks inside") << "/home/user/my pictures"
                                   << "/home/user/my pictures";
    QTest::newRow("blank at the end") << "/home/user/trip "
                                      << "/home/user/trip ";
    QTest::newRow("quotes") << "/home/user/\"best\" 'ones'"
                            << "/home/user/\"best\" 'ones'";
    QTest::newRow("ends in a quote") << "/home/user/say \""
                                     << "/home/user/say \"";
    QTest::newRow("semicolon and equals") << "/home/user/a;b=c"
                                          << "/home/user/a;b=c";
    QTest::newRow("Japanese") << "/home/花子/画像/ﾀｲﾙ"
                              << "/home/花子/画像/ﾀｲﾙ";
    // This row and the next mark the limit: 254 bytes come back whole, while 255 come back as no
    // folder rather than as a shortened path that names another one.
    QTest::newRow("longest kept whole") << PathOfBytes(254) << PathOfBytes(254);
    QTest::newRow("too long to come back whole") << PathOfBytes(255) << QString();
    QTest::newRow("line break") << "/home/user/two\nlines" << QString();
    QTest::newRow("relative") << "pictures" << QString();
    QTest::newRow("none") << QString() << QString();
}

void tst_RememberedFolders::keptFoldersComeBack() {
    QFETCH(QString, folder);
    QFETCH(QString, readBack);
    // Something kept before must not come back when the new folder cannot.
    QVERIFY(KeepRememberedFolders({QStringLiteral("/old/open"), QStringLiteral("/old/save")}));

    // The folder under test is first the one for opening and then the one for saving. Its partner
    // is valid each time and must come back unharmed.
    QVERIFY(KeepRememberedFolders({folder, QStringLiteral("/srv/saved")}));
    RememberedFolders read = ReadRememberedFolders();
    QCOMPARE(read.open, readBack);
    QCOMPARE(read.save, QStringLiteral("/srv/saved"));

    QVERIFY(KeepRememberedFolders({QStringLiteral("/srv/opened"), folder}));
    read = ReadRememberedFolders();
    QCOMPARE(read.open, QStringLiteral("/srv/opened"));
    QCOMPARE(read.save, readBack);
}

void tst_RememberedFolders::noFileNoFolders() {
    const RememberedFolders read = ReadRememberedFolders();
    QVERIFY(read.open.isEmpty());
    QVERIFY(read.save.isEmpty());
    // Nothing to keep makes no file.
    QVERIFY(KeepRememberedFolders({}));
    // Keeping two empty folders still reports success above, although nothing was written.
    QVERIFY(!QFile::exists(file_));
}

void tst_RememberedFolders::valuesEditedByHandThatNameNoFolder_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("open");

    // Quotes are optional for a value typed by hand.
    QTest::newRow("unquoted absolute path") << QByteArray("Open=/home/user/x") << "/home/user/x";
    QTest::newRow("relative path") << QByteArray("Open=user/x") << QString();
    QTest::newRow("unmatched quote") << QByteArray("Open=\"/home/user/x") << QString();
    // A 300-byte path is longer than can be read back whole. The part that is read still looks
    // like an absolute path, but must not be taken for the folder.
    QTest::newRow("cut at the read limit")
        << "Open=\"" + PathOfBytes(300).toUtf8() + '"' << QString();
    QTest::newRow("empty") << QByteArray("Open=") << QString();
}

void tst_RememberedFolders::valuesEditedByHandThatNameNoFolder() {
    QFETCH(QByteArray, line);
    QFETCH(QString, open);
    WriteBytes(file_, "[Folders]\n" + line + "\n");
    QCOMPARE(ReadRememberedFolders().open, open);
}

void tst_RememberedFolders::otherSettingsStay() {
    const QByteArray before = "; mine\n[Path]\nBMPExe=/usr/bin/editor\n";
    WriteBytes(file_, before);
    QVERIFY(KeepRememberedFolders({QStringLiteral("/a"), QStringLiteral("/b")}));
    const QByteArray after = ReadBytes(file_);
    // The old bytes, comment line included, must still open the file unchanged; the folders may
    // only be added after them.
    QVERIFY2(after.startsWith(before), after.constData());
    QCOMPARE(ReadIniString(file_, kSettingsSection, kBmpExeKey, QString()),
             QStringLiteral("/usr/bin/editor"));
}

void tst_RememberedFolders::onlyChangesAreWritten() {
    QVERIFY(KeepRememberedFolders({QStringLiteral("/a"), QString()}));
    const QByteArray kept = ReadBytes(file_);
    // A file nobody may write shows whether a write was tried.
    QVERIFY(QFile::setPermissions(file_, QFileDevice::ReadOwner));
    // The same values again: this succeeds on a read-only file because nothing needs writing.
    QVERIFY(KeepRememberedFolders({QStringLiteral("/a"), QString()}));
    QCOMPARE(ReadBytes(file_), kept);
    // A changed folder does need a write, so the failure shows in the result, and the earlier
    // content stays whole.
    QVERIFY(!KeepRememberedFolders({QStringLiteral("/a"), QStringLiteral("/b")}));
    QCOMPARE(ReadBytes(file_), kept);
}

void tst_RememberedFolders::unwritableFileIsReported() {
    // This path runs through file_ as if it were a folder. The next line makes file_ an ordinary
    // file, so no folder can be created there and the write has to fail.
    SetSettingsFilePathForTesting(file_ + QStringLiteral("/under/a/file.ini"));
    WriteBytes(file_, "x");
    QVERIFY(!KeepRememberedFolders({QStringLiteral("/a"), QStringLiteral("/b")}));
}

// No widgets are used here, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(tst_RememberedFolders)
#include "tst_RememberedFolders.moc"
