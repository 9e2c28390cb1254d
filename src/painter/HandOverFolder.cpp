#include "painter/HandOverFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <sys/stat.h>

#include <optional>

#include "painter/TempFileEntry.h"

namespace painter {

namespace {

struct Left {
    QString path;
    WrittenFile written;
};
std::optional<Left> leftAsWritten;

// A regular file of its own (a second name of another file is only a name:
// removing it loses nothing) that this program did not leave as written.
bool MayHoldUnloadedSave(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return false;
    return !leftAsWritten || leftAsWritten->path != path ||
           EditorSaved(leftAsWritten->written, path);
}

}  // namespace

FolderEntries ReadFolderEntries(const QString& folder) {
    FolderEntries entries;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        const sys::FileStamp stamp = sys::FileDateTime(dir.filePath(name));
        if (stamp.exists) entries.insert(name, stamp);
    }
    return entries;
}

QStringList NewOrChanged(const FolderEntries& before, const FolderEntries& now,
                         const QString& except) {
    QStringList names;
    for (auto entry = now.cbegin(); entry != now.cend(); ++entry) {
        if (entry.key() == except) continue;
        const auto was = before.constFind(entry.key());
        if (was == before.cend() || *was != entry.value()) names << entry.key();
    }
    names.sort();
    return names;
}

bool HoldsPicture(const QString& path) {
    const TempFileEntry entry = TempFileEntry::Open(path);
    if (!entry.IsOpen()) return false;
    QFile file;
    if (!file.open(entry.Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return false;
    QImageReader reader(&file);
    return reader.canRead();
}

QString HandOverPath(const QString& folder, const QString& usualName) {
    constexpr int kNames = 100;
    const QFileInfo usual(usualName);
    for (int n = 1; n <= kNames; ++n) {
        const QString path = n == 1 ? folder + usualName
                                    : folder + QStringLiteral("%1-%2.%3")
                                                   .arg(usual.completeBaseName())
                                                   .arg(n)
                                                   .arg(usual.suffix());
        if (MayHoldUnloadedSave(path)) continue;
        if (leftAsWritten && leftAsWritten->path == path) leftAsWritten.reset();
        return path;
    }
    return {};
}

void LeftAsWritten(const QString& path, const WrittenFile& written) {
    leftAsWritten = Left{path, written};
}

}  // namespace painter
