#include "settings/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>

QString BmpExePath;

QString SettingsFilePath() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return program.absolutePath() + QLatin1Char('/') + program.completeBaseName() +
           QStringLiteral(".ini");
}
