#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace settings;

class tst_SettingsFile : public QObject {
    Q_OBJECT

private slots:
    void pathBelongsToProgramFile_data();
    void pathBelongsToProgramFile();
    void testingPathReplacesTheRealOne();
    void renamedProgramReadsSettingsOfItsNewName();
};

void tst_SettingsFile::pathBelongsToProgramFile_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("settings");

    QTest::newRow("no extension") << "/opt/tools/prismule" << "/opt/tools/prismule.ini";
    QTest::newRow("extension dropped") << "/opt/tools/prismule.exe" << "/opt/tools/prismule.ini";
    QTest::newRow("only the last extension dropped") << "/opt/tools/my.tool.bin"
                                                     << "/opt/tools/my.tool.ini";
    QTest::newRow("blanks and multi-byte names") << "/home/花子/my tools/ﾌﾟﾘｽﾞﾑ"
                                                 << "/home/花子/my tools/ﾌﾟﾘｽﾞﾑ.ini";
}

void tst_SettingsFile::pathBelongsToProgramFile() {
    QFETCH(QString, program);
    QFETCH(QString, settings);
    QCOMPARE(SettingsFilePathFor(program), settings);
}

void tst_SettingsFile::testingPathReplacesTheRealOne() {
    const QString real = SettingsFilePathFor(QCoreApplication::applicationFilePath());
    QCOMPARE(SettingsFilePath(), real);
    SetSettingsFilePathForTesting(QStringLiteral("/tmp/elsewhere.ini"));
    QCOMPARE(SettingsFilePath(), QStringLiteral("/tmp/elsewhere.ini"));
    SetSettingsFilePathForTesting(QString());
    QCOMPARE(SettingsFilePath(), real);
}

void tst_SettingsFile::renamedProgramReadsSettingsOfItsNewName() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString renamed = dir.filePath(QStringLiteral("renamed-tool"));
    QVERIFY(QFile::copy(QStringLiteral(PROBE_PATH), renamed));
    QVERIFY(QFile::setPermissions(renamed, QFile::permissions(renamed) | QFileDevice::ExeOwner));

    auto writeSettings = [](const QString& path, const QByteArray& value) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[Path]\nBMPExe=" + value + "\n");
    };
    // The file of the old name lies beside it and must not be read.
    writeSettings(dir.filePath(QFileInfo(QStringLiteral(PROBE_PATH)).completeBaseName() + ".ini"),
                  "old name");
    writeSettings(dir.filePath(QStringLiteral("renamed-tool.ini")), "/usr/bin/new name");

    QProcess probe;
    probe.start(renamed, {});
    QVERIFY2(probe.waitForFinished(60000), qPrintable(probe.errorString()));
    QCOMPARE(probe.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n');
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines[0], QDir(dir.path()).canonicalPath() + QStringLiteral("/renamed-tool.ini"));
    QCOMPARE(lines[1], QStringLiteral("/usr/bin/new name"));
}

QTEST_GUILESS_MAIN(tst_SettingsFile)
#include "tst_SettingsFile.moc"
