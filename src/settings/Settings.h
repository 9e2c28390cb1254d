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

// The settings file of this run; empty when there is none (see
// PerUserSettingsFilePath). The file beside the program comes first:
// while it exists, or while the program's folder can take a new file, it is
// the one read and written (a portable copy keeps its settings with it).
// Otherwise, for a program installed into a folder the user cannot write,
// it is the user's own file (PerUserSettingsFilePath). Decided afresh on
// every call, from the name the program runs under, so a renamed program
// uses a settings file of its new name.
QString SettingsFilePath();

// SettingsFilePath() for a write: when that is the user's own file, its
// folder is made first (readable by the user alone), so the write can
// succeed. A folder that cannot be made is left to the write to report.
QString SettingsFileForWriting();

// The settings file that belongs to the program file `executablePath`: its
// folder, its name without the extension, ".ini".
QString SettingsFilePathFor(const QString& executablePath);

// The user's own settings file: prismule/prismule.ini in the user's
// configuration folder ($XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config); empty with neither. It is used only while it, its folder
// and the configuration folder are the user's and no one else may write
// them: another user's file could name any program for the painter to
// start. Otherwise SettingsFilePath() is empty (nothing read or written)
// and SettingsFileRefusal() says why.
QString PerUserSettingsFilePath();

// Why the user's own settings file is not used, for the user, naming the
// file and what is wrong with it; empty when nothing is wrong.
QString SettingsFileRefusal();

// For a write to an empty SettingsFileForWriting(): why there is no file,
// for the user.
QString NoSettingsFileReason();

// For tests only: while `path` is not empty, SettingsFilePath() and
// SettingsFileForWriting() return it instead, so tests never touch the file
// beside the test program nor the user's own.
void SetSettingsFilePathForTesting(const QString& path);

}  // namespace settings
