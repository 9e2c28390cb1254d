/*
 * Checks how one value is read from and written to a settings file, using real files in a
 * temporary folder that is renewed for each case. The read table pairs file content with the
 * expected value. The write table pairs the bytes before and after a write and then reads the
 * value back, which ties both functions to the same format rules. Other tests cover files that
 * cannot be used: a read must then give the default, and a write must return 0 and leave the disk
 * as it was.
 */
#include "settings/mdlIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using mdlIni::ReadIniString;
using mdlIni::WriteIniString;

namespace {

QByteArray Repeated(char c, int count) { return QByteArray(count, c); }

// Bytes that are no text at all: NULs, stray UTF-8 continuation bytes, control
// characters, a lone CR. Fixed, so every run reads the same file.
QByteArray BinaryGarbage() {
    QByteArray bytes;
    // The type has to be unsigned so that the multiplication wraps at 32 bits in a defined way on
    // every platform.
    quint32 state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        // Takes the top byte, because the low bits of such a generator repeat after a few steps.
        // The first state is 3554416254, which gives the byte 0xD3.
        bytes.append(static_cast<char>(state >> 24));
    }
    return bytes;
}

// Overwrites an existing file. A failed check leaves this helper but not the calling test, which
// continues although it is marked as failed.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    QVERIFY2(out.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(out.write(bytes), bytes.size());
}

// Garbage without "[" or CR, so it holds no section and does not choose the
// line ending of what is added to it.
QByteArray GarbageWithoutSections() { return BinaryGarbage().replace('[', 'x').replace('\r', 'x'); }

QByteArray ReadBytes(const QString& path) {
    QFile in(path);
    // The marker keeps an unreadable file from passing as an empty one in a comparison.
    if (!in.open(QIODevice::ReadOnly)) return "<unreadable>";
    return in.readAll();
}

}  // namespace

class tst_mdlIni : public QObject {
    Q_OBJECT

private slots:
    // A fresh folder for every case, so no case sees another's files.
    void init() {
        // The assignment destroys the previous object, and with it the previous folder and its
        // files.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void readsValue_data();
    void readsValue();
    void missingOrUnusableFileReadsAsDefault();
    void unreadableFileReadsAsDefault();
    void defaultIsHeldToTheReadLimit();
    void fileOfManyLinesIsReadToTheBound_data();
    void fileOfManyLinesIsReadToTheBound();

    void writeKeepsOtherLines_data();
    void writeKeepsOtherLines();
    void writeKeepsPermissions();
    void writeThroughLinkUpdatesTarget();

    void failedWriteChangesNothing_data();
    void failedWriteChangesNothing();
    void writeToUnreadableFileFails();
    void writeIntoMissingFolderFails();
    void writeOverFolderFails();

private:
    // Only builds the path and creates nothing, so a test can leave the file out or put a folder
    // or a link in its place.
    QString IniPath() const { return dir->filePath(QStringLiteral("prismule.ini")); }
    std::unique_ptr<QTemporaryDir> dir;
};

// A row that expects D means that no value was found; a row that expects an empty string means
// that the key was found with nothing behind it. The two must stay distinct.
void tst_mdlIni::readsValue_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString P = QStringLiteral("Path");
    const QString K = QStringLiteral("BMPExe");
    // Must be the same text that readsValue passes as the default, or the rows for missing values
    // would fail.
    const QString D = QStringLiteral("<default>");

    QTest::newRow("plain") << QByteArray("[Path]\nBMPExe=/usr/bin/gimp\n") << P << K
                           << QStringLiteral("/usr/bin/gimp");
    // Case is ignored for sections and keys, whichever side spells them differently, as this row
    // and the next show.
    QTest::newRow("names in other case") << QByteArray("[pATH]\nbmpexe=x\n") << P << K << "x";
    QTest::newRow("asked in other case") << QByteArray("[Path]\nBMPExe=x\n") << "PATH"
                                         << "bmpEXE"
                                         << "x";
    QTest::newRow("blanks around key and value")
        << QByteArray("[Path]\n \t BMPExe \t=  \t/opt/my tool/x  \t\n") << P << K
        << QStringLiteral("/opt/my tool/x");
    QTest::newRow("indented section header") << QByteArray("  [Path]\nBMPExe=x\n") << P << K << "x";
    QTest::newRow("CRLF line endings")
        << QByteArray("[Other]\r\nA=1\r\n[Path]\r\nBMPExe=x\r\n") << P << K << "x";
    QTest::newRow("no final line ending") << QByteArray("[Path]\nBMPExe=x") << P << K << "x";
    // Were the mark not skipped, the first line would not start with "[" and its section would be
    // missed.
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBF[Path]\nBMPExe=x\n") << P << K << "x";
    QTest::newRow("empty value is not the default")
        << QByteArray("[Path]\nBMPExe=\n") << P << K << "";
    QTest::newRow("blank value is empty") << QByteArray("[Path]\nBMPExe=   \n") << P << K << "";
    // The first match wins. The write table relies on the same rule when it replaces only the
    // first of two equal keys.
    QTest::newRow("first of two equal keys")
        << QByteArray("[Path]\nBMPExe=one\nbmpexe=two\n") << P << K << "one";
    // The line is split at the first "=", so any later one belongs to the value.
    QTest::newRow("value holds = ") << QByteArray("[Path]\nBMPExe=a=b\n") << P << K << "a=b";
    QTest::newRow("multi-byte value") << QByteArray("[Path]\nBMPExe=/home/花子/ﾂｰﾙ/画像.bin\n") << P
                                      << K << QStringLiteral("/home/花子/ﾂｰﾙ/画像.bin");

    QTest::newRow("double quotes dropped")
        << QByteArray("[Path]\nBMPExe=\"/opt/my app/x\"\n") << P << K << "/opt/my app/x";
    QTest::newRow("single quotes dropped")
        << QByteArray("[Path]\nBMPExe='/opt/x'\n") << P << K << "/opt/x";
    // Blanks are trimmed before the quotes are dropped and not again afterwards, so quotes are the
    // way to keep outer blanks.
    QTest::newRow("blanks inside quotes kept")
        << QByteArray("[Path]\nBMPExe = \"  x  \" \n") << P << K << "  x  ";
    // One quote goes from each end and the inner pair stays: two quotes, x, two quotes becomes x
    // in single pairs of quotes.
    QTest::newRow("only one pair dropped")
        << QByteArray("[Path]\nBMPExe=\"\"x\"\"\n") << P << K << "\"x\"";
    QTest::newRow("empty quotes") << QByteArray("[Path]\nBMPExe=\"\"\n") << P << K << "";
    QTest::newRow("mismatched quotes kept")
        << QByteArray("[Path]\nBMPExe=\"x'\n") << P << K << "\"x'";
    QTest::newRow("opening quote only kept")
        << QByteArray("[Path]\nBMPExe=\"x\n") << P << K << "\"x";
    // A single quote character is both the first and the last of the value, but it is no pair and
    // must not be dropped.
    QTest::newRow("lone quote kept") << QByteArray("[Path]\nBMPExe=\"\n") << P << K << "\"";
    QTest::newRow("quotes inside kept")
        << QByteArray("[Path]\nBMPExe=a \"b\" c\n") << P << K << "a \"b\" c";

    QTest::newRow("comment line skipped")
        << QByteArray("[Path]\n;BMPExe=commented\nBMPExe=real\n") << P << K << "real";
    QTest::newRow("indented comment only")
        << QByteArray("[Path]\n   ; BMPExe=commented\n") << P << K << D;
    // A semicolon starts a comment only as the first non-blank character of a line. Further along
    // it is ordinary text, which matters for file paths.
    QTest::newRow("semicolon inside value kept")
        << QByteArray("[Path]\nBMPExe=a;b ; c\n") << P << K << "a;b ; c";
    QTest::newRow("commented section header") << QByteArray(";[Path]\nBMPExe=x\n") << P << K << D;

    QTest::newRow("empty file") << QByteArray() << P << K << D;
    QTest::newRow("section missing") << QByteArray("[Other]\nBMPExe=x\n") << P << K << D;
    QTest::newRow("key missing") << QByteArray("[Path]\nOther=x\n") << P << K << D;
    // A section ends at the next header, so a matching key further down does not count.
    QTest::newRow("key in the next section")
        << QByteArray("[Path]\nA=1\n[Other]\nBMPExe=x\n") << P << K << D;
    QTest::newRow("key before any section") << QByteArray("BMPExe=x\n[Path]\n") << P << K << D;
    QTest::newRow("line without =") << QByteArray("[Path]\nBMPExe\n") << P << K << D;
    // Without the closing bracket the line is no header, and the key below it belongs to no
    // section.
    QTest::newRow("header without ]") << QByteArray("[Path\nBMPExe=x\n") << P << K << D;
    QTest::newRow("section name is not trimmed")
        << QByteArray("[ Path ]\nBMPExe=x\n") << P << K << D;
    QTest::newRow("prefix of the key") << QByteArray("[Path]\nBMPExe2=x\n") << P << K << D;
    QTest::newRow("binary garbage") << BinaryGarbage() << P << K << D;
    QTest::newRow("garbage does not hide a later section")
        << (QByteArray::fromHex("009fc3016a756e6b000a") + "[Path]\nBMPExe=x\n") << P << K << "x";

    // The limit is 255 bytes of UTF-8, not 255 characters. The rows from here on sit on both sides
    // of it.
    const QByteArray a255 = Repeated('a', 255);
    QTest::newRow("255 bytes read whole")
        << ("[Path]\nBMPExe=" + a255 + "\n") << P << K << QString::fromLatin1(a255);
    QTest::newRow("256 bytes cut to 255")
        << ("[Path]\nBMPExe=" + a255 + "b\n") << P << K << QString::fromLatin1(a255);
    // The limit applies after the quotes are gone: the raw value is 257 bytes long, yet all 255
    // inside are returned.
    QTest::newRow("255 bytes inside quotes read whole")
        << ("[Path]\nBMPExe=\"" + a255 + "\"\n") << P << K << QString::fromLatin1(a255);
    // "あ" is three bytes in UTF-8.
    QTest::newRow("multi-byte character ends at byte 255")
        << ("[Path]\nBMPExe=" + Repeated('a', 252) + "あ\n") << P << K
        << (QString(252, u'a') + QStringLiteral("あ"));
    // A character that does not fit is left out whole rather than split: 253 + 3 = 256 is one byte
    // too many, so 253 remain. In the row before, 252 + 3 = 255 just fits.
    QTest::newRow("multi-byte character across byte 255 left out")
        << ("[Path]\nBMPExe=" + Repeated('a', 253) + "あ\n") << P << K << QString(253, u'a');
    QTest::newRow("multi-byte character starting at byte 255 left out")
        << ("[Path]\nBMPExe=" + Repeated('a', 254) + "あ\n") << P << K << QString(254, u'a');
}

void tst_mdlIni::readsValue() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    WriteBytes(IniPath(), content);
    QCOMPARE(ReadIniString(IniPath(), section, key, QStringLiteral("<default>")), expected);
}

// An absent file, an empty path, a missing folder and a folder in place of the file all have to
// behave like a missing key: the caller gets its default and no other sign of trouble.
void tst_mdlIni::missingOrUnusableFileReadsAsDefault() {
    const QString d = QStringLiteral("dflt");
    QCOMPARE(ReadIniString(dir->filePath(QStringLiteral("absent.ini")), "Path", "BMPExe", d), d);
    QCOMPARE(ReadIniString(QString(), "Path", "BMPExe", d), d);
    QCOMPARE(ReadIniString(QStringLiteral("/no/such/folder/x.ini"), "Path", "BMPExe", d), d);
    // A folder where the file should be.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("prismule.ini")));
    QCOMPARE(ReadIniString(IniPath(), "Path", "BMPExe", d), d);
    QCOMPARE(ReadIniString(IniPath(), "Path", "BMPExe", QString()), QString());
    // A device that never ends must not be read forever.
    QCOMPARE(ReadIniString(QStringLiteral("/dev/zero"), "Path", "BMPExe", d), d);
}

void tst_mdlIni::unreadableFileReadsAsDefault() {
    if (geteuid() == 0) QSKIP("root reads every file");
    WriteBytes(IniPath(), "[Path]\nBMPExe=x\n");
    // The file is written first and then loses its read permission, so it exists with a valid
    // value that must not come back.
    QVERIFY(QFile::setPermissions(IniPath(), QFileDevice::WriteOwner));
    QCOMPARE(ReadIniString(IniPath(), "Path", "BMPExe", "dflt"), QStringLiteral("dflt"));
}

void tst_mdlIni::defaultIsHeldToTheReadLimit() {
    // The default is cut by the same rule as a value from the file: 254 + 3 = 257 bytes exceed
    // 255, so the last character is dropped and 254 remain.
    const QString longDefault = QString(254, u'x') + QStringLiteral("あ");
    QCOMPARE(
        ReadIniString(dir->filePath(QStringLiteral("absent.ini")), "Path", "BMPExe", longDefault),
        QString(254, u'x'));
}

// Settings files hold a few short lines; a file beyond 1 MB is taken for no
// settings file: it reads as missing and is not rewritten, whatever it
// holds. Up to the bound every line is read, however many there are.
void tst_mdlIni::fileOfManyLinesIsReadToTheBound_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("isSettingsFile");

    // The entry is 20 bytes long and the bound is 1048576, so 1048556 bytes of empty lines fill
    // the file exactly. The length has to stay even, or the two-byte CRLF lines would miss the
    // bound by one.
    const QByteArray entry("[Path]\nBMPExe=found\n");
    const qsizetype bound = 1 << 20;
    QTest::newRow("empty lines up to the bound, then the value")
        << (Repeated('\n', bound - entry.size()) + entry) << true;
    QTest::newRow("CRLF lines up to the bound, then the value")
        << (QByteArray("\r\n").repeated((bound - entry.size()) / 2) + entry) << true;
    // One more line feed makes 1048577 bytes, the smallest size that is refused.
    QTest::newRow("one byte over the bound")
        << (Repeated('\n', bound - entry.size() + 1) + entry) << false;
    QTest::newRow("50 MB of empty lines") << (Repeated('\n', 50 << 20) + entry) << false;
}

void tst_mdlIni::fileOfManyLinesIsReadToTheBound() {
    QFETCH(QByteArray, content);
    QFETCH(bool, isSettingsFile);
    WriteBytes(IniPath(), content);
    QCOMPARE(ReadIniString(IniPath(), "Path", "BMPExe", "dflt"),
             isSettingsFile ? QStringLiteral("found") : QStringLiteral("dflt"));
    if (isSettingsFile) return;
    // Reading such a file as missing must not lead a write to create it anew, which would wipe out
    // its content.
    QCOMPARE(WriteIniString(IniPath(), "Path", "BMPExe", "new"), 0);
    // Compared with == so that a failure prints this sentence and not a dump of the bytes.
    QVERIFY2(ReadBytes(IniPath()) == content, "a file that is no settings file was changed");
}

void tst_mdlIni::writeKeepsOtherLines_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("readBack");

    // The marker is never written to disk: writeKeepsOtherLines sees it and leaves the file
    // uncreated, unlike the next row, where the file exists but is empty.
    QTest::newRow("new file") << QByteArray("<missing>") << "/usr/bin/gimp"
                              << QByteArray("[Path]\nBMPExe=/usr/bin/gimp\n") << "/usr/bin/gimp";
    QTest::newRow("empty file") << QByteArray() << "x" << QByteArray("[Path]\nBMPExe=x\n") << "x";
    // Only the value changes. The indent, the spelling of the key and the blank after "=" stay,
    // while blanks behind the old value go: "  bmpexe = old  " becomes "  bmpexe = new".
    QTest::newRow("replace in place")
        << QByteArray("; top\n[A]\nk = v \n\n[path]\n  bmpexe = old  \nZ=1\n\n[B]\nq=\n") << "new"
        << QByteArray("; top\n[A]\nk = v \n\n[path]\n  bmpexe = new\nZ=1\n\n[B]\nq=\n") << "new";
    QTest::newRow("replace in place, CRLF")
        << QByteArray("[Path]\r\nBMPExe=old\r\nZ=1\r\n") << "new"
        << QByteArray("[Path]\r\nBMPExe=new\r\nZ=1\r\n") << "new";
    // The file had no final line ending, and replacing a value does not add one.
    QTest::newRow("replace the last line without ending")
        << QByteArray("[Path]\nBMPExe=old") << "new" << QByteArray("[Path]\nBMPExe=new") << "new";
    // The second key stays as it was. Since reading takes the first, the new value is still the
    // one that comes back.
    QTest::newRow("replace only the first of two keys")
        << QByteArray("[Path]\nBMPExe=one\nBMPExe=two\n") << "new"
        << QByteArray("[Path]\nBMPExe=new\nBMPExe=two\n") << "new";
    // A new key goes behind the last entry of its section, ahead of closing blank lines and
    // comments. Here that is after A=1, so the comment about B stays next to its section.
    QTest::newRow("add key at end of section")
        << QByteArray("[Path]\nA=1\n\n; about B\n[B]\nx=2\n") << "v"
        << QByteArray("[Path]\nA=1\nBMPExe=v\n\n; about B\n[B]\nx=2\n") << "v";
    QTest::newRow("add key after a header alone")
        << QByteArray("[Path]\n[B]\nx=2\n") << "v" << QByteArray("[Path]\nBMPExe=v\n[B]\nx=2\n")
        << "v";
    // A line ending has to be put after the header first, or the key would join it on one line.
    // The new last line then has none, just as the old one had none.
    QTest::newRow("add key to a header without ending")
        << QByteArray("[A]\nx=1\n[Path]") << "v" << QByteArray("[A]\nx=1\n[Path]\nBMPExe=v") << "v";
    // The comment stands between two entries here, so the new key goes after B=2. In the next row
    // no entry follows the header, and the key goes directly below it, before the comment.
    QTest::newRow("commented key is not replaced")
        << QByteArray("[Path]\nA=1\n;BMPExe=old\nB=2\n") << "v"
        << QByteArray("[Path]\nA=1\n;BMPExe=old\nB=2\nBMPExe=v\n") << "v";
    QTest::newRow("add key before comments that end the section")
        << QByteArray("[Path]\n;BMPExe=old\n") << "v"
        << QByteArray("[Path]\nBMPExe=v\n;BMPExe=old\n") << "v";
    // Added lines take over the line ending the file already uses, so the file does not end up
    // with a mix.
    QTest::newRow("add key, CRLF") << QByteArray("[Path]\r\nA=1\r\n") << "v"
                                   << QByteArray("[Path]\r\nA=1\r\nBMPExe=v\r\n") << "v";
    QTest::newRow("add section at end")
        << QByteArray("[A]\nx=1\n\n") << "v" << QByteArray("[A]\nx=1\n\n[Path]\nBMPExe=v\n") << "v";
    // The unfinished last line is ended before the new section starts. Unlike a key added to a
    // last header without an ending, a new section does end with one.
    QTest::newRow("add section after a last line without ending")
        << QByteArray("[A]\nx=1") << "v" << QByteArray("[A]\nx=1\n[Path]\nBMPExe=v\n") << "v";
    QTest::newRow("add section, CRLF") << QByteArray("[A]\r\nx=1\r\n") << "v"
                                       << QByteArray("[A]\r\nx=1\r\n[Path]\r\nBMPExe=v\r\n") << "v";
    // The expected bytes depend on how the garbage ends: a line feed is added only where it is
    // missing, so that the header starts a line of its own.
    QTest::newRow("garbage kept byte for byte")
        << GarbageWithoutSections() << "v"
        << (GarbageWithoutSections() + (GarbageWithoutSections().endsWith('\n') ? "" : "\n") +
            "[Path]\nBMPExe=v\n")
        << "v";
    QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBF[Path]\nBMPExe=old\n") << "v"
                                          << QByteArray("\xEF\xBB\xBF[Path]\nBMPExe=v\n") << "v";

    // Written exactly as given; reading applies the usual rules.
    QTest::newRow("blanks and quotes written as given")
        << QByteArray("[Path]\nBMPExe=old\n") << "  \"/opt/my app/x\"  "
        << QByteArray("[Path]\nBMPExe=  \"/opt/my app/x\"  \n") << "/opt/my app/x";
    QTest::newRow("empty text") << QByteArray("[Path]\nBMPExe=old\n") << ""
                                << QByteArray("[Path]\nBMPExe=\n") << "";
    QTest::newRow("semicolon in text")
        << QByteArray() << "a;b" << QByteArray("[Path]\nBMPExe=a;b\n") << "a;b";
    QTest::newRow("multi-byte text")
        << QByteArray() << "/home/花子/ﾍﾟｲﾝﾄ" << QByteArray("[Path]\nBMPExe=/home/花子/ﾍﾟｲﾝﾄ\n")
        << "/home/花子/ﾍﾟｲﾝﾄ";
}

void tst_mdlIni::writeKeepsOtherLines() {
    QFETCH(QByteArray, before);
    QFETCH(QString, text);
    QFETCH(QByteArray, after);
    QFETCH(QString, readBack);
    if (before != "<missing>") WriteBytes(IniPath(), before);

    // Any non-zero result counts as success; the tests for failure compare with exactly 0.
    QVERIFY(WriteIniString(IniPath(), QStringLiteral("Path"), QStringLiteral("BMPExe"), text) != 0);
    // The whole file is compared, so a changed byte in any other line fails the test.
    QCOMPARE(ReadBytes(IniPath()), after);
    QCOMPARE(ReadIniString(IniPath(), "Path", "BMPExe", "<default>"), readBack);
    // Only the settings file itself is left in the folder: no temporary file.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("prismule.ini")});
}

void tst_mdlIni::writeKeepsPermissions() {
    WriteBytes(IniPath(), "[Path]\nBMPExe=old\n");
    // This is mode 0640, which a newly created file would not usually get, so a write that puts a
    // new file in place without copying the permissions is noticed.
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(IniPath(), mode));
    QVERIFY(WriteIniString(IniPath(), "Path", "BMPExe", "new") != 0);
    // The "user" bits say what this process may do, not what the file says.
    const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(QFile::permissions(IniPath()) & ~userBits, mode);
}

void tst_mdlIni::writeThroughLinkUpdatesTarget() {
    const QString target = dir->filePath(QStringLiteral("real.ini"));
    WriteBytes(target, "[Path]\nBMPExe=old\n");
    QVERIFY(QFile::link(target, IniPath()));
    QVERIFY(WriteIniString(IniPath(), "Path", "BMPExe", "new") != 0);
    // Renaming a new file over the link would turn it into a regular file and leave the target
    // with the old value. This check and the next catch both halves of that.
    QVERIFY(QFileInfo(IniPath()).isSymLink());
    QCOMPARE(ReadBytes(target), QByteArray("[Path]\nBMPExe=new\n"));
}

void tst_mdlIni::failedWriteChangesNothing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("read-only file") << QStringLiteral("new") << true;
    // Written as given, this text would end the value early and add a section of its own, so the
    // write has to refuse it rather than cut or escape it.
    QTest::newRow("line break in text") << QStringLiteral("new\n[Other]\nk=v") << false;
    QTest::newRow("carriage return in text") << QStringLiteral("new\rx") << false;
    QTest::newRow("NUL in text") << (QStringLiteral("new") + QChar(u'\0') + QStringLiteral("x"))
                                 << false;
}

void tst_mdlIni::failedWriteChangesNothing() {
    QFETCH(QString, text);
    QFETCH(bool, readOnly);
    const QByteArray before("; kept\n[Path]\nBMPExe=old\n");
    WriteBytes(IniPath(), before);
    if (readOnly) {
        // The folder stays writable, so replacing the file by a rename would still succeed. The
        // write has to respect the permissions of the file itself.
        QVERIFY(QFile::setPermissions(
            IniPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    QCOMPARE(WriteIniString(IniPath(), "Path", "BMPExe", text), 0);
    QCOMPARE(ReadBytes(IniPath()), before);
    // A failed attempt must not leave a temporary file behind either.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("prismule.ini")});
}

void tst_mdlIni::writeToUnreadableFileFails() {
    // Writing would mean replacing lines that could not be read.
    if (geteuid() == 0) QSKIP("root reads every file");
    WriteBytes(IniPath(), "[Other]\nk=v\n");
    QVERIFY(QFile::setPermissions(IniPath(), QFileDevice::WriteOwner));
    QCOMPARE(WriteIniString(IniPath(), "Path", "BMPExe", "x"), 0);
    // Read permission is given back only to let the test look at the content.
    QVERIFY(QFile::setPermissions(IniPath(), QFileDevice::ReadOwner));
    QCOMPARE(ReadBytes(IniPath()), QByteArray("[Other]\nk=v\n"));
}

void tst_mdlIni::writeIntoMissingFolderFails() {
    // A regular file where the folder should be: no one can create a file in it.
    const QString notAFolder = dir->filePath(QStringLiteral("plain"));
    WriteBytes(notAFolder, "plain file\n");
    // The path runs through a regular file, so the write has to fail, and the check below makes
    // sure that file was not replaced by a folder.
    QCOMPARE(WriteIniString(notAFolder + QStringLiteral("/prismule.ini"), "Path", "BMPExe", "x"),
             0);
    QCOMPARE(ReadBytes(notAFolder), QByteArray("plain file\n"));
    QCOMPARE(
        WriteIniString(dir->filePath(QStringLiteral("absent/prismule.ini")), "Path", "BMPExe", "x"),
        0);
    // The write must not create the missing folder on its own.
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("absent"))));
}

void tst_mdlIni::writeOverFolderFails() {
    // The folder is not empty, so it could not be swapped for a file by a plain rename or removal.
    // Both levels must still be there afterwards.
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("prismule.ini/inside")));
    QCOMPARE(WriteIniString(IniPath(), "Path", "BMPExe", "x"), 0);
    QVERIFY(QFileInfo(IniPath()).isDir());
    QVERIFY(QFileInfo(IniPath() + QStringLiteral("/inside")).isDir());
}

// Needs no window system, because nothing here creates a widget.
QTEST_GUILESS_MAIN(tst_mdlIni)
#include "tst_mdlIni.moc"
