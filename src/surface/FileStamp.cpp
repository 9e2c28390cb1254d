/*
 * Reads a file's stamp and deletes directory entries through POSIX calls, with paths in Qt's file
 * name encoding.
 */
#include "surface/FileStamp.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace surface {

FileStamp FileDateTime(const QString& path) {
    struct stat info {};
    // stat follows links, so a link to a folder also gives the empty stamp.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return {};
    return {true, static_cast<qint64>(info.st_mtim.tv_sec),
            static_cast<qint64>(info.st_mtim.tv_nsec), static_cast<qint64>(info.st_size)};
}

bool Kill(const QString& path) {
    return !path.isEmpty() && ::unlink(QFile::encodeName(path).constData()) == 0;
}

}  // namespace surface
