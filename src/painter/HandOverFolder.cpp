/*
 * Chooses a name for handing a picture to an editor without overwriting a save that was not
 * loaded, and finds what an editor left in the folder. LeftAsWritten records a file known to be
 * untouched, and HandOverPath uses that record to take its name again. For saves under other
 * names, two ReadFolderEntries snapshots are compared by NewOrChanged, and HoldsPicture tells
 * pictures from other files.
 */
#include "painter/HandOverFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <sys/stat.h>

#include <optional>

#include "painter/TempFileEntry.h"

namespace painter {

namespace {

struct Left {
    QString path;
    WrittenFile written;
};
// Holds one file for the life of the process: a later call replaces it, and the earlier file then
// counts as one that may hold a save.
std::optional<Left> leftAsWritten;

// A regular file of its own (a second name of another file is only a name:
// removing it loses nothing) that this program did not leave as written.
bool MayHoldUnloadedSave(const QString& path) {
    // lstat looks at a symbolic link itself, so a link is not a regular file here and its name
    // counts as free.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return false;
    return !leftAsWritten || leftAsWritten->path != path ||
           EditorSaved(leftAsWritten->written, path);
}

// The n-th name to hand over under: the usual one, then "-2", "-3" ...
// before its extension.
QString HandOverName(int n) {
    const QString usual = QString::fromUtf16(kTempFileName);
    if (n == 1) return usual;
    const QFileInfo parts(usual);
    return QStringLiteral("%1-%2.%3").arg(parts.completeBaseName()).arg(n).arg(parts.suffix());
}

// Accepts any number, not just those HandOverName gives: "prismuletmp-500.bmp" matches,
// "prismuletmp-a.bmp" does not.
bool IsHandOverName(const QString& name) {
    static const QRegularExpression pattern = [] {
        const QFileInfo parts(QString::fromUtf16(kTempFileName));
        return QRegularExpression(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(parts.completeBaseName()) + QStringLiteral("(-[0-9]+)?\\.") +
            QRegularExpression::escape(parts.suffix())));
    }();
    return pattern.match(name).hasMatch();
}

}  // namespace

FolderEntries ReadFolderEntries(const QString& folder) {
    FolderEntries entries;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        const sys::FileStamp stamp = sys::FileDateTime(dir.filePath(name));
        // A file may vanish between the listing and this look.
        if (stamp.exists) entries.insert(name, stamp);
    }
    return entries;
}

QStringList NewOrChanged(const FolderEntries& before, const FolderEntries& now) {
    QStringList names;
    // Walks `now` only, so a file deleted since `before` is not reported.
    for (auto entry = now.cbegin(); entry != now.cend(); ++entry) {
        if (IsHandOverName(entry.key())) continue;
        const auto was = before.constFind(entry.key());
        if (was == before.cend() || *was != entry.value()) names << entry.key();
    }
    // QHash has no fixed order; sorting makes the result repeatable.
    names.sort();
    return names;
}

bool HoldsPicture(const QString& path) {
    const TempFileEntry entry = TempFileEntry::Open(path);
    if (!entry.IsOpen()) return false;
    QFile file;
    // The descriptor stays the entry's, so `entry` has to outlive `file`.
    if (!file.open(entry.Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return false;
    QImageReader reader(&file);
    return reader.canRead();
}

QString HandOverPath(const QString& folder) {
    constexpr int kNames = 100;
    for (int n = 1; n <= kNames; ++n) {
        const QString path = folder + HandOverName(n);
        if (MayHoldUnloadedSave(path)) continue;
        // The record serves once: the caller is about to write new content here, which the old
        // record no longer describes.
        if (leftAsWritten && leftAsWritten->path == path) leftAsWritten.reset();
        return path;
    }
    return {};
}

void LeftAsWritten(const QString& path, const WrittenFile& written) {
    leftAsWritten = Left{path, written};
}

}  // namespace painter
