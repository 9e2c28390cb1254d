#pragma once

#include <QString>

#include <functional>

namespace files {

// Where the open and the save dialogs start, so that they open where the
// user was: the folder of the last picture opened or dropped, and that of
// the last save. Held for the session; what an earlier run left and how to
// keep each change for the next one come from the caller, so this knows
// nothing of the settings file.
class StartFolders {
public:
    // Called with both folders whenever one of them changes.
    using Keep = std::function<void(const QString& openFolder, const QString& saveFolder)>;

    StartFolders() = default;
    // `openFolder` and `saveFolder` as an earlier run left them; either may
    // be empty or gone.
    StartFolders(QString openFolder, QString saveFolder, Keep keep = {});

    // The open dialog's folder: that of the last picture opened or dropped,
    // else FirstStartFolder(). A remembered folder that no longer exists
    // counts as none, so the dialog never falls back to the working folder.
    QString ForOpening() const;
    // The save dialog's folder: that of the last save, else that of the last
    // picture opened, else FirstStartFolder(); folders that are gone skipped.
    QString ForSaving() const;

    // A picture was opened or dropped from the file `path`.
    void Opened(const QString& path);
    // The work picture was saved to the file `path`.
    void Saved(const QString& path);

    // The folders as remembered (for keeping them), empty where none.
    const QString& OpenFolder() const { return open_; }
    const QString& SaveFolder() const { return save_; }

private:
    void Remember(QString& folder, const QString& path);

    QString open_;
    QString save_;
    Keep keep_;
};

// The folder of the very first start: the user's Pictures folder where it
// exists, else the home folder (or the root folder, for a user without one).
QString FirstStartFolder();

}  // namespace files
