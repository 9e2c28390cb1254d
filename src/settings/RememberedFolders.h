#pragma once

#include <QLatin1String>
#include <QString>

namespace settings {

// Where the open and the save dialogs last started, kept in the settings
// file (SettingsFilePath) in a section of their own, for the next start.
inline constexpr QLatin1String kFoldersSection("Folders");
inline constexpr QLatin1String kOpenFolderKey("Open");
inline constexpr QLatin1String kSaveFolderKey("Save");

struct RememberedFolders {
    QString open;  // the folder of the last picture opened or dropped
    QString save;  // the folder of the last save
};

// What an earlier run kept; empty where nothing usable is kept (no value, or
// one that is not a whole absolute path). Whether the folders still exist is
// for the caller to judge when it uses them.
RememberedFolders ReadRememberedFolders();

// Keeps `folders` for the next start, writing only what changed. A folder
// that the settings file cannot hold whole (a line break in its name, a path
// longer than a value may be) is kept as none, so that no cut or older
// folder comes back in its place. False when the file cannot be written;
// the folders then hold only for this run, and `notKept`, when given,
// receives what the user is to be told: the file, why, and that.
bool KeepRememberedFolders(const RememberedFolders& folders, QString* notKept = nullptr);

}  // namespace settings
