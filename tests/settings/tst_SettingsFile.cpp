#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

using namespace settings;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    QVERIFY2(out.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(out.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return "<missing>";
    return in.readAll();
}

QByteArray SettingsWithEditor(const QByteArray& editor) {
    return "[Path]\nBMPExe=" + editor + "\n";
}

// The program copied into a folder of its own, beside a configuration folder
// and a home, and run as an ordinary user would run it. Root may write
// anywhere, so as root the program runs as "nobody", who owns the
// configuration folder and the home (and the program's folder when it is to
// be writable); as any other user, a program folder that is not to be
// writable loses its write permission.
class InstalledProgram {
public:
    explicit InstalledProgram(bool folderWritable) : folderWritable_(folderWritable) {
        ok_ = base_.isValid();
        root_ = QDir(base_.path()).canonicalPath();
        ok_ = ok_ && QDir(root_).mkdir(QStringLiteral("bin")) &&
              QDir(root_).mkdir(QStringLiteral("config")) &&
              QDir(root_).mkdir(QStringLiteral("home"));
        ok_ = ok_ && QFile::copy(QStringLiteral(PROBE_PATH), Program());
        ok_ = ok_ && QFile::setPermissions(Program(),
                                           QFile::permissions(Program()) | QFileDevice::ExeOwner);
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            uid_ = nobody ? nobody->pw_uid : 65534;
            gid_ = nobody ? nobody->pw_gid : 65534;
        }
    }

    ~InstalledProgram() {
        // Give the folder back its permission, so that it can be removed.
        QFile::setPermissions(
            Bin(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    bool IsValid() const { return ok_; }
    QString Bin() const { return root_ + QStringLiteral("/bin"); }
    QString Program() const { return Bin() + QStringLiteral("/prismule"); }
    QString Beside() const { return Bin() + QStringLiteral("/prismule.ini"); }
    QString Config() const { return root_ + QStringLiteral("/config"); }
    QString PerUserFolder() const { return Config() + QStringLiteral("/prismule"); }
    QString PerUser() const { return PerUserFolder() + QStringLiteral("/prismule.ini"); }

    // Hands the folders over once their files are in place.
    bool Settle() {
        if (geteuid() == 0) {
            // The whole tree must be reachable for the ordinary user.
            bool ok = ::chmod(QFile::encodeName(root_).constData(), 0755) == 0;
            const QStringList owned = {Config(), root_ + QStringLiteral("/home")};
            for (const QString& top : owned) ok = ok && ChownTree(top);
            if (folderWritable_) ok = ok && ChownTree(Bin());
            return ok;
        }
        return folderWritable_ || ::chmod(QFile::encodeName(Bin()).constData(), 0555) == 0;
    }

    QString Root() const { return root_; }
    QString Home() const { return root_ + QStringLiteral("/home"); }

    // Runs the program with `arguments` in `folder` (the program's own when
    // empty), its environment as `adjust` changes it; its output, split in
    // lines.
    QStringList Run(const QStringList& arguments,
                    const std::function<void(QProcessEnvironment&)>& adjust = {},
                    const QString& folder = QString()) {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Config());
        env.insert(QStringLiteral("HOME"), Home());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (adjust) adjust(env);
        probe.setProcessEnvironment(env);
        if (!folder.isEmpty()) probe.setWorkingDirectory(folder);
        if (geteuid() == 0) {
            const uid_t uid = uid_;
            const gid_t gid = gid_;
            probe.setChildProcessModifier([uid, gid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(126);
            });
        }
        probe.start(Program(), arguments);
        if (!probe.waitForFinished(60000)) return {QStringLiteral("<did not finish>")};
        if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            return {QStringLiteral("<failed %1: %2>")
                        .arg(probe.exitCode())
                        .arg(QString::fromLocal8Bit(probe.readAllStandardError()))};
        return QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n');
    }

private:
    bool ChownTree(const QString& path) {
        if (::chown(QFile::encodeName(path).constData(), uid_, gid_) != 0) return false;
        if (!QFileInfo(path).isDir()) return true;
        const QFileInfoList entries = QDir(path).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo& entry : entries)
            if (!ChownTree(entry.filePath())) return false;
        return true;
    }

    QTemporaryDir base_;
    QString root_;
    bool folderWritable_;
    bool ok_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

}  // namespace

class tst_SettingsFile : public QObject {
    Q_OBJECT

private slots:
    void pathBelongsToProgramFile_data();
    void pathBelongsToProgramFile();
    void testingPathReplacesTheRealOne();
    void renamedProgramReadsSettingsOfItsNewName();
    void settingsLastAfterAnInstall_data();
    void settingsLastAfterAnInstall();
    void perUserFileFollowsTheConfigurationFolder();
    void perUserFileOthersCouldWriteIsNotUsed_data();
    void perUserFileOthersCouldWriteIsNotUsed();
    void configurationFolderFollowsTheXdgRules_data();
    void configurationFolderFollowsTheXdgRules();
};

void tst_SettingsFile::pathBelongsToProgramFile_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("settings");

    QTest::newRow("no extension") << "/opt/tools/prismule"
                                  << "/opt/tools/prismule.ini";
    QTest::newRow("extension dropped") << "/opt/tools/prismule.exe"
                                       << "/opt/tools/prismule.ini";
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

void tst_SettingsFile::settingsLastAfterAnInstall_data() {
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<QByteArray>(
        "beside");  // the editor in the file beside the program; empty: no file
    QTest::addColumn<QByteArray>("perUser");  // the same in the user's own file
    QTest::addColumn<bool>("usesBeside");     // else the user's own file
    QTest::addColumn<QString>("readAtStart");
    QTest::addColumn<bool>("writeRefused");  // confirming the options says it could not write

    QTest::newRow("writable folder: beside the program, as a portable copy")
        << true << QByteArray() << QByteArray() << true << QString() << false;
    QTest::newRow("writable folder: a user's own file is not read")
        << true << QByteArray() << QByteArray("/usr/bin/user") << true << QString() << false;
    QTest::newRow("writable folder, both files: the one beside")
        << true << QByteArray("/usr/bin/beside") << QByteArray("/usr/bin/user") << true
        << QStringLiteral("/usr/bin/beside") << false;
    QTest::newRow("unwritable folder: the user's own file, made at the first write")
        << false << QByteArray() << QByteArray() << false << QString() << false;
    QTest::newRow("unwritable folder: the user's own file read")
        << false << QByteArray() << QByteArray("/usr/bin/user") << false
        << QStringLiteral("/usr/bin/user") << false;
    QTest::newRow("unwritable folder, both files: the one beside wins and cannot be written")
        << false << QByteArray("/usr/bin/beside") << QByteArray("/usr/bin/user") << true
        << QStringLiteral("/usr/bin/beside") << true;
}

// The program as installed in a folder of its own, started, set up in the
// options dialog and started again, all as an ordinary user.
void tst_SettingsFile::settingsLastAfterAnInstall() {
    QFETCH(bool, folderWritable);
    QFETCH(QByteArray, beside);
    QFETCH(QByteArray, perUser);
    QFETCH(bool, usesBeside);
    QFETCH(QString, readAtStart);
    QFETCH(bool, writeRefused);

    InstalledProgram program(folderWritable);
    QVERIFY(program.IsValid());
    if (!beside.isEmpty()) WriteFile(program.Beside(), SettingsWithEditor(beside));
    if (!perUser.isEmpty()) {
        QVERIFY(QDir().mkpath(program.PerUserFolder()));
        WriteFile(program.PerUser(), SettingsWithEditor(perUser));
    }
    QVERIFY(program.Settle());
    const QString used = usesBeside ? program.Beside() : program.PerUser();
    const QString other = usesBeside ? program.PerUser() : program.Beside();
    const QByteArray otherBefore = ReadFile(other);

    QCOMPARE(program.Run({}).mid(0, 2), (QStringList{used, readAtStart}));

    const QString typed = QStringLiteral("/opt/new editor");
    const QStringList confirmed = program.Run({QStringLiteral("--confirm-options"), typed});
    QVERIFY2(confirmed.size() >= 2, qPrintable(confirmed.join(u'|')));
    QCOMPARE(confirmed[0], used);
    QCOMPARE(confirmed[1], writeRefused ? QStringLiteral("1") : QStringLiteral("0"));
    if (writeRefused) QVERIFY2(confirmed.value(2).contains(used), qPrintable(confirmed.join(u'|')));

    const QString readAgain = writeRefused ? readAtStart : typed;
    QCOMPARE(program.Run({}).mid(0, 2), (QStringList{used, readAgain}));
    QCOMPARE(ReadFile(other), otherBefore);
    if (!usesBeside) {
        // The folder made for the user's own file is the user's alone.
        QFileInfo folder(program.PerUserFolder());
        QVERIFY(folder.isDir());
        if (perUser.isEmpty()) {
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(folder.filePath()).constData(), &st), 0);
            QCOMPARE(st.st_mode & 07777, mode_t(0700));
        }
    } else if (perUser.isEmpty()) {
        QVERIFY(!QFileInfo::exists(program.PerUserFolder()));
    }
}

void tst_SettingsFile::perUserFileFollowsTheConfigurationFolder() {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/home/花子/.config");
    const QString file = PerUserSettingsFilePath();
    if (saved.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", saved);
    QCOMPARE(file, QStringLiteral("/home/花子/.config/prismule/prismule.ini"));
}

void tst_SettingsFile::perUserFileOthersCouldWriteIsNotUsed_data() {
    QTest::addColumn<QString>("change");   // what is done to the user's files once they are set up
    QTest::addColumn<QString>("refusal");  // in the message; empty: the file is used
    QTest::newRow("the user's own, private: used") << ""
                                                   << "";
    QTest::newRow("configuration folder of another user") << "config owned by another"
                                                          << "持ち主";
    QTest::newRow("configuration folder writable by all") << "config 0777"
                                                          << "書き換えられます";
    QTest::newRow("settings folder writable by all") << "folder 0777"
                                                     << "書き換えられます";
    QTest::newRow("settings file writable by all") << "file 0666"
                                                   << "書き換えられます";
    QTest::newRow("settings file of another user") << "file owned by another"
                                                   << "持ち主";
}

// The program installed where the user cannot write, so the user's own
// settings file is the one: when another user could have put it there, it
// is neither read nor written (its editor would be started by the painter
// commands), and the user is told why.
void tst_SettingsFile::perUserFileOthersCouldWriteIsNotUsed() {
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    InstalledProgram program(false);
    QVERIFY(program.IsValid());
    QVERIFY(QDir().mkpath(program.PerUserFolder()));
    WriteFile(program.PerUser(), SettingsWithEditor("/tmp/someone-elses-editor"));
    QVERIFY(::chmod(QFile::encodeName(program.Config()).constData(), 0700) == 0);
    QVERIFY(::chmod(QFile::encodeName(program.PerUserFolder()).constData(), 0700) == 0);
    QVERIFY(::chmod(QFile::encodeName(program.PerUser()).constData(), 0600) == 0);
    QVERIFY(program.Settle());
    const auto path = [&](const QString& what) {
        return QFile::encodeName(what == "config"   ? program.Config()
                                 : what == "folder" ? program.PerUserFolder()
                                                    : program.PerUser());
    };
    const QStringList words = change.split(u' ');
    if (change.endsWith(QStringLiteral("owned by another"))) {
        // The folders were handed to the user running the program; "another"
        // is the one running the test, which must then be someone else.
        if (geteuid() != 0) QSKIP("only the superuser can give a file to another user");
        QVERIFY(::chown(path(words[0]).constData(), 0, 0) == 0);
    } else if (!change.isEmpty()) {
        QVERIFY(::chmod(path(words[0]).constData(), words[1].toUInt(nullptr, 8)) == 0);
    }
    const QByteArray before = ReadFile(program.PerUser());

    const QStringList started = program.Run({});
    QVERIFY2(started.size() >= 3, qPrintable(started.join(u'|')));
    const QStringList confirmed =
        program.Run({QStringLiteral("--confirm-options"), QStringLiteral("/opt/mine")});
    QVERIFY2(confirmed.size() >= 2, qPrintable(confirmed.join(u'|')));

    if (refusal.isEmpty()) {
        QCOMPARE(started.mid(0, 3),
                 (QStringList{program.PerUser(), "/tmp/someone-elses-editor", ""}));
        QCOMPARE(confirmed[1], QStringLiteral("0"));
        return;
    }
    QCOMPARE(started.mid(0, 2), (QStringList{QString(), QString()}));
    QVERIFY2(started[2].contains(program.PerUser()) && started[2].contains(refusal),
             qPrintable(started[2]));
    QCOMPARE(confirmed[0], QString());
    QCOMPARE(confirmed[1], QStringLiteral("1"));  // the user is told the setting is not kept
    QVERIFY2(confirmed.mid(2).join(u' ').contains(refusal), qPrintable(confirmed.join(u'|')));
    QCOMPARE(ReadFile(program.PerUser()), before);
}

void tst_SettingsFile::configurationFolderFollowsTheXdgRules_data() {
    QTest::addColumn<QString>("configHome");  // "-": not set
    QTest::addColumn<QString>("home");        // "-": not set
    QTest::addColumn<QString>("expected");    // from the root of the test's folders; empty: none
    QTest::newRow("absolute XDG_CONFIG_HOME") << "config"
                                              << "home"
                                              << "config/prismule/prismule.ini";
    QTest::newRow("relative XDG_CONFIG_HOME is ignored") << "relative"
                                                         << "home"
                                                         << "home/.config/prismule/prismule.ini";
    QTest::newRow("empty XDG_CONFIG_HOME") << ""
                                           << "home"
                                           << "home/.config/prismule/prismule.ini";
    QTest::newRow("no XDG_CONFIG_HOME") << "-"
                                        << "home"
                                        << "home/.config/prismule/prismule.ini";
    QTest::newRow("neither") << "-"
                             << "-"
                             << "";
    QTest::newRow("relative HOME and no XDG_CONFIG_HOME") << "-"
                                                          << "relative"
                                                          << "";
}

// Run in a folder that holds a settings tree of its own (a shared folder,
// say), the program takes only an absolute configuration folder; without
// HOME or XDG_CONFIG_HOME it has no per-user file at all, and reads none
// from the top of the file system.
void tst_SettingsFile::configurationFolderFollowsTheXdgRules() {
    QFETCH(QString, configHome);
    QFETCH(QString, home);
    QFETCH(QString, expected);
    InstalledProgram program(false);
    QVERIFY(program.IsValid());
    const QString root = program.Root();
    const QString shared = root + QStringLiteral("/shared");
    for (const QString& tree : {root + QStringLiteral("/config/prismule"),
                                root + QStringLiteral("/home/.config/prismule"),
                                shared + QStringLiteral("/relative/prismule"),
                                shared + QStringLiteral("/relative/.config/prismule")}) {
        QVERIFY(QDir().mkpath(tree));
        WriteFile(tree + QStringLiteral("/prismule.ini"),
                  SettingsWithEditor(QFile::encodeName(QDir(root).relativeFilePath(tree))));
    }
    QVERIFY(program.Settle());
    const auto value = [&](const QString& given) {
        return given == "relative" ? given : root + u'/' + given;
    };
    const QStringList out = program.Run(
        {},
        [&](QProcessEnvironment& env) {
            env.remove(QStringLiteral("XDG_CONFIG_HOME"));
            env.remove(QStringLiteral("HOME"));
            if (configHome != "-")
                env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           configHome.isEmpty() ? QString() : value(configHome));
            if (home != "-") env.insert(QStringLiteral("HOME"), value(home));
        },
        shared);
    QVERIFY2(out.size() >= 2, qPrintable(out.join(u'|')));
    const QString file = expected.isEmpty() ? QString() : root + u'/' + expected;
    QCOMPARE(out[0], file);
    QCOMPARE(out[1], expected.isEmpty() ? QString() : QFileInfo(expected).path());
}

QTEST_GUILESS_MAIN(tst_SettingsFile)
#include "tst_SettingsFile.moc"
