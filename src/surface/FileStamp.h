#pragma once

#include <QString>
#include <QtGlobal>

namespace surface {

// What a file's directory entry says about its last change. Two stamps that
// compare equal mean the file was not rewritten, as far as its modification
// time at full resolution and its size can tell.
struct FileStamp {
    bool exists = false;  // a regular file is there (a link is followed)
    qint64 seconds = 0;   // last modification, seconds since the epoch
    qint64 nanoseconds = 0;
    qint64 size = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The file's last-modified date and time at the resolution the file system
// keeps, with its size; `exists` is false when no regular file is there.
FileStamp FileDateTime(const QString& path);

// Deletes the directory entry at `path`: a link itself, never its target.
// Returns false when nothing was deleted (nothing there, a folder, no right).
bool Kill(const QString& path);

}  // namespace surface
