/*
 * Reads a path's own entry with lstat or removes it with unlink, so both act on a symbolic link
 * itself.
 */
#include "system/FileStamp.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace sys {

FileStamp FileDateTime(const QString& path) {
    struct stat info {};
    // Every lstat failure, not just a missing entry, gives the default stamp, so two failed looks
    // compare equal.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0) return {};
    return {S_ISREG(info.st_mode),
            static_cast<unsigned>(info.st_mode & S_IFMT),
            static_cast<qint64>(info.st_mtim.tv_sec),
            static_cast<qint64>(info.st_mtim.tv_nsec),
            static_cast<qint64>(info.st_ctim.tv_sec),
            static_cast<qint64>(info.st_ctim.tv_nsec),
            static_cast<qint64>(info.st_size),
            static_cast<quint64>(info.st_dev),
            static_cast<quint64>(info.st_ino)};
}

bool Kill(const QString& path) {
    return !path.isEmpty() && ::unlink(QFile::encodeName(path).constData()) == 0;
}

}  // namespace sys
