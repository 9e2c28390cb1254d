#pragma once

#include <QLatin1String>
#include <QString>

namespace settings {

// The configured external image editor; empty means the system's paint
// program. Read once at start-up, replaced when the options are confirmed.
extern QString BmpExePath;

// Where the editor path lives in the settings file.
inline constexpr QLatin1String kSettingsSection("Path");
inline constexpr QLatin1String kBmpExeKey("BMPExe");

// The settings file: the program's folder, the program file's name without
// its extension, ".ini". Built afresh on every call from the name the program
// runs under, so a renamed program uses a settings file of its new name.
QString SettingsFilePath();

// The settings file that belongs to the program file `executablePath`.
QString SettingsFilePathFor(const QString& executablePath);

// For tests only: while `path` is not empty, SettingsFilePath() returns it
// instead, so tests never touch the file beside the test program.
void SetSettingsFilePathForTesting(const QString& path);

}  // namespace settings
