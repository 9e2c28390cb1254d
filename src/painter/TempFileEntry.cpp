/*
 * Opens a path for reading only when a regular file stands there, and otherwise keeps the reason
 * as text. Open() looks at the name, opens it and compares the two results, so a swap in between
 * is noticed. The object owns the descriptor until it is destroyed or moved from.
 */
#include "painter/TempFileEntry.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "system/ErrorReasons.h"

namespace painter {

namespace {

QString NotARegularFile(mode_t mode) {
    if (S_ISLNK(mode)) return QStringLiteral("ｼﾝﾎﾞﾘｯｸﾘﾝｸに置き換えられています");
    if (S_ISFIFO(mode)) return QStringLiteral("名前付きﾊﾟｲﾌﾟに置き換えられています");
    if (S_ISDIR(mode)) return QStringLiteral("ﾌｫﾙﾀﾞに置き換えられています");
    return QStringLiteral("通常のﾌｧｲﾙではないものに置き換えられています");
}

}  // namespace

TempFileEntry TempFileEntry::Open(const QString& path) {
    TempFileEntry entry;
    const QByteArray name = QFile::encodeName(path);
    struct stat seen {};
    if (path.isEmpty() || ::lstat(name.constData(), &seen) != 0) {
        // An empty path counts as gone without lstat being called, so errno is not consulted for
        // it.
        entry.gone_ = path.isEmpty() || errno == ENOENT;
        entry.refusal_ = entry.gone_ ? QStringLiteral("ﾌｧｲﾙが削除または移動されています")
                                     : sys::ErrnoReason(errno);
        return entry;
    }
    if (!S_ISREG(seen.st_mode)) {
        entry.refusal_ = NotARegularFile(seen.st_mode);
        return entry;
    }
    // Not blocking: should a pipe be put there after the look, opening it
    // must not wait for a writer.
    const int descriptor =
        ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        // With O_NOFOLLOW, a link put there since the lstat makes open fail with ELOOP.
        entry.refusal_ = errno == ELOOP ? NotARegularFile(S_IFLNK) : sys::ErrnoReason(errno);
        return entry;
    }
    struct stat opened {};
    // Device and inode together identify a file: inode 7 at the lstat and 9 here means another
    // file took the name.
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        ::close(descriptor);
        entry.refusal_ = QStringLiteral("読み込む間に別のものに置き換えられました");
        return entry;
    }
    entry.descriptor_ = descriptor;
    return entry;
}

TempFileEntry::TempFileEntry(TempFileEntry&& other) noexcept
    : descriptor_(other.descriptor_), gone_(other.gone_), refusal_(std::move(other.refusal_)) {
    // Otherwise both destructors would close the same descriptor number.
    other.descriptor_ = -1;
}

TempFileEntry::~TempFileEntry() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

QString TempFileEntry::NameOfOpenedFile() const {
    // The name works only while this object keeps the descriptor open.
    return IsOpen() ? QStringLiteral("/proc/self/fd/%1").arg(descriptor_) : QString();
}

}  // namespace painter
