#include "system/FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace sys {

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    // The name as given decides hiddenness, as the attribute belongs to the
    // entry the user named, not to the target of a link.
    if (QFileInfo(path).fileName().startsWith(u'.')) return false;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return false;
    return S_ISREG(info.st_mode);
}

}  // namespace sys
