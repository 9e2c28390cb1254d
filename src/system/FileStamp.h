#pragma once

#include <QString>
#include <QtGlobal>

namespace sys {

// What a file's directory entry says about its last change. Two stamps that
// compare equal mean the entry was not rewritten or replaced, as far as its
// modification and change times at full resolution, its size and its
// identity can tell: the change time moves on every write, also when a
// program sets the modification time back.
struct FileStamp {
    bool exists = false;  // a regular file is there, the entry itself
    unsigned type = 0;    // the entry's kind (S_IFMT bits); 0 when nothing is there
    qint64 seconds = 0;   // last modification, seconds since the epoch
    qint64 nanoseconds = 0;
    qint64 changeSeconds = 0;  // last change of content or attributes
    qint64 changeNanoseconds = 0;
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The last-modified date and time of the entry at `path` at the resolution
// the file system keeps, with its size and identity. A link is looked at
// itself, never followed: `exists` is false unless a regular file is there.
FileStamp FileDateTime(const QString& path);

// Deletes the directory entry at `path`: a link itself, never its target.
// Returns false when nothing was deleted (nothing there, a folder, no right).
bool Kill(const QString& path);

}  // namespace sys
