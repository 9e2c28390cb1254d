/*
 * Records a file's stamp and a hash of its content, and later tells whether either differs. The
 * stamp is compared first, so the content is read again only when the stamp is unchanged.
 */
#include "painter/WrittenFile.h"

#include <QCryptographicHash>
#include <QFile>

#include "painter/TempFileEntry.h"

namespace painter {

namespace {

QByteArray ContentDigest(const QString& path) {
    const TempFileEntry entry = TempFileEntry::Open(path);
    if (!entry.IsOpen()) return {};
    QFile file;
    // `entry` closes the descriptor itself, so QFile must not.
    if (!file.open(entry.Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file)) return {};
    return hash.result();
}

}  // namespace

WrittenFile WrittenFile::Read(const QString& path) {
    return {sys::FileDateTime(path), ContentDigest(path)};
}

bool EditorSaved(const WrittenFile& written, const QString& path) {
    const sys::FileStamp now = sys::FileDateTime(path);
    if (!now.exists || now != written.stamp) return true;
    const QByteArray digest = ContentDigest(path);
    // Without the empty check, a file unreadable both times would pass for unchanged.
    return digest.isEmpty() || digest != written.digest;
}

}  // namespace painter
