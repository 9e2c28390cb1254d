#include "settings/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace settings {

QString BmpExePath;

namespace {
QString settingsFilePathForTesting;
}

QString SettingsFilePathFor(const QString& executablePath) {
    const QFileInfo program(executablePath);
    return program.absolutePath() + QLatin1Char('/') + program.completeBaseName() +
           QStringLiteral(".ini");
}

QString SettingsFilePath() {
    if (!settingsFilePathForTesting.isEmpty()) return settingsFilePathForTesting;
    return SettingsFilePathFor(QCoreApplication::applicationFilePath());
}

void SetSettingsFilePathForTesting(const QString& path) { settingsFilePathForTesting = path; }

}  // namespace settings
