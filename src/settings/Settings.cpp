#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace settings {

QString BmpExePath;

namespace {

QString settingsFilePathForTesting;

// A new file can be made in `folder` by this user: writing into a folder
// takes both the write and the search permission. access() answers for the
// real user, so root is told yes almost everywhere, as the system would.
bool CanMakeFileIn(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    return ::access(native.constData(), W_OK | X_OK) == 0;
}

// Makes `folder` and the missing folders above it, each readable by the
// user alone: a settings file may name the user's programs and folders.
void MakePrivateFolder(const QString& folder) {
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(absolute).isDir()) return;
    MakePrivateFolder(QFileInfo(absolute).absolutePath());
    const QByteArray native = QFile::encodeName(absolute);
    ::mkdir(native.constData(), S_IRWXU);
}

// The user's configuration folder as the XDG rules give it: an absolute
// $XDG_CONFIG_HOME (a relative one is ignored), else $HOME/.config; none
// without either.
QString ConfigurationFolder() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(configured)) return QDir::cleanPath(configured);
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home)) return QDir(QDir::cleanPath(home)).filePath(".config");
    return {};
}

// A group that others share: any but the user's own private group (named
// as the user and listing no one else).
bool SharedGroup(gid_t group) {
    if (group != ::getegid()) return true;
    const passwd* user = ::getpwuid(::geteuid());
    const struct group* entry = ::getgrgid(group);
    if (!user || !entry || std::strcmp(user->pw_name, entry->gr_name) != 0) return true;
    for (char** member = entry->gr_mem; member && *member; ++member)
        if (std::strcmp(*member, user->pw_name) != 0) return true;
    return false;
}

// Why the file or folder at `path` may hold what another user put there;
// empty when it is the user's own or is not there.
QString Untrusted(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
    const QString shown = QDir::toNativeSeparators(path);
    if (info.st_uid != ::geteuid())
        return QStringLiteral("%1 の持ち主がほかのﾕｰｻﾞｰです").arg(shown);
    if ((info.st_mode & S_IWOTH) || ((info.st_mode & S_IWGRP) && SharedGroup(info.st_gid)))
        return QStringLiteral("%1 はほかのﾕｰｻﾞｰも書き換えられます").arg(shown);
    return {};
}

// Why the user's own settings file `file` is not to be used: it, its
// folder or the configuration folder above could have been written by
// another user, and a settings file names the program the painter starts.
QString PerUserFileRefusal(const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    for (const QString& path : {QFileInfo(folder).absolutePath(), folder, file})
        if (QString why = Untrusted(path); !why.isEmpty()) return why;
    return {};
}

// The file beside the program, when that is the one to use.
QString FileBesideTheProgram() {
    const QString beside = SettingsFilePathFor(QCoreApplication::applicationFilePath());
    const QFileInfo besideInfo(beside);
    if (besideInfo.exists() || besideInfo.isSymLink() || CanMakeFileIn(besideInfo.absolutePath()))
        return beside;
    return {};
}

}  // namespace

QString SettingsFilePathFor(const QString& executablePath) {
    const QFileInfo program(executablePath);
    return program.absolutePath() + QLatin1Char('/') + program.completeBaseName() +
           QStringLiteral(".ini");
}

QString PerUserSettingsFilePath() {
    const QString config = ConfigurationFolder();
    // Without a home there is no such file (an empty path reads as missing
    // and is never written), rather than one at the top of the file system.
    if (config.isEmpty()) return {};
    return config + QStringLiteral("/prismule/prismule.ini");
}

QString SettingsFilePath() {
    if (!settingsFilePathForTesting.isEmpty()) return settingsFilePathForTesting;
    if (QString beside = FileBesideTheProgram(); !beside.isEmpty()) return beside;
    const QString own = PerUserSettingsFilePath();
    if (own.isEmpty() || !PerUserFileRefusal(own).isEmpty()) return {};
    return own;
}

QString SettingsFileForWriting() {
    const QString file = SettingsFilePath();
    if (settingsFilePathForTesting.isEmpty() && !file.isEmpty() &&
        file == PerUserSettingsFilePath()) {
        MakePrivateFolder(QFileInfo(file).absolutePath());
        // What was made is checked as what was there.
        if (!PerUserFileRefusal(file).isEmpty()) return {};
    }
    return file;
}

QString SettingsFileRefusal() {
    if (!settingsFilePathForTesting.isEmpty() || !FileBesideTheProgram().isEmpty()) return {};
    const QString own = PerUserSettingsFilePath();
    if (own.isEmpty()) return {};
    const QString why = PerUserFileRefusal(own);
    if (why.isEmpty()) return {};
    return QStringLiteral("設定ﾌｧｲﾙ %1 は読み書きしません。\n(%2)")
        .arg(QDir::toNativeSeparators(own), why);
}

QString NoSettingsFileReason() {
    if (QString refusal = SettingsFileRefusal(); !refusal.isEmpty()) return refusal;
    return QStringLiteral(
        "設定ﾌｧｲﾙの置き場所がありません。\n"
        "(環境変数 HOME も XDG_CONFIG_HOME も絶対ﾊﾟｽで設定されていません)");
}

void SetSettingsFilePathForTesting(const QString& path) { settingsFilePathForTesting = path; }

}  // namespace settings
