#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

QString SettingsFilePathFor(const QString& executablePath) {
    const QFileInfo program(executablePath);
    return program.absolutePath() + QLatin1Char('/') + program.completeBaseName() +
           QStringLiteral(".ini");
}

QString PerUserSettingsFilePath() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Without a home there is no such file (an empty path reads as missing
    // and is never written), rather than one at the top of the file system.
    if (config.isEmpty()) return {};
    return config + QStringLiteral("/prismule/prismule.ini");
}

QString SettingsFilePath() {
    if (!settingsFilePathForTesting.isEmpty()) return settingsFilePathForTesting;
    const QString beside = SettingsFilePathFor(QCoreApplication::applicationFilePath());
    const QFileInfo besideInfo(beside);
    if (besideInfo.exists() || besideInfo.isSymLink() || CanMakeFileIn(besideInfo.absolutePath()))
        return beside;
    return PerUserSettingsFilePath();
}

QString SettingsFileForWriting() {
    const QString file = SettingsFilePath();
    if (settingsFilePathForTesting.isEmpty() && !file.isEmpty() &&
        file == PerUserSettingsFilePath())
        MakePrivateFolder(QFileInfo(file).absolutePath());
    return file;
}

void SetSettingsFilePathForTesting(const QString& path) { settingsFilePathForTesting = path; }

}  // namespace settings
