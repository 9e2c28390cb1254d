/*
 * Remembers the opening and saving folders separately and tests them only when a dialog needs one,
 * so a folder that vanishes and comes back is used again.
 */
#include "files/StartFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace files {

namespace {

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

StartFolders::StartFolders(QString openFolder, QString saveFolder, Keep keep)
    : open_(std::move(openFolder)), save_(std::move(saveFolder)), keep_(std::move(keep)) {}

QString StartFolders::ForOpening() const { return IsFolder(open_) ? open_ : FirstStartFolder(); }

QString StartFolders::ForSaving() const {
    if (IsFolder(save_)) return save_;
    return ForOpening();
}

void StartFolders::Opened(const QString& path) { Remember(open_, path); }

void StartFolders::Saved(const QString& path) { Remember(save_, path); }

void StartFolders::Remember(QString& folder, const QString& path) {
    if (path.isEmpty()) return;
    // Absolute and tidied, so "/a/b/../c.bmp" is remembered as "/a" and compares equal to the same
    // folder reached directly.
    const QString parent = QDir::cleanPath(QFileInfo(path).absolutePath());
    if (parent == folder) return;
    folder = parent;
    // `folder` refers to open_ or save_, so both members are already current here; an unchanged
    // folder has returned above without a call.
    if (keep_) keep_(open_, save_);
}

QString FirstStartFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (IsFolder(pictures)) return pictures;
    const QString home = QDir::homePath();
    if (IsFolder(home)) return home;
    return QDir::rootPath();
}

}  // namespace files
