#include "system/CheckedFileWrite.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "system/ErrorReasons.h"

namespace sys {

namespace {

std::function<int(int)> syncForTesting;

int SyncData(int descriptor) {
    return syncForTesting ? syncForTesting(descriptor) : ::fdatasync(descriptor);
}

// Whether the file behind `descriptor` holds exactly what was handed over,
// and as much as was meant.
QString SizeProblem(int descriptor, qint64 handed, qint64 expected) {
    if (expected >= 0 && handed != expected)
        return QStringLiteral("書き込む内容の大きさが違います (%1 ﾊﾞｲﾄのはずが %2 ﾊﾞｲﾄ)")
            .arg(expected)
            .arg(handed);
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return ErrnoReason(errno);
    if (info.st_size != handed)
        return QStringLiteral("ﾌｧｲﾙに書き込めたのは %1 ﾊﾞｲﾄのうち %2 ﾊﾞｲﾄだけです")
            .arg(handed)
            .arg(static_cast<qint64>(info.st_size));
    return {};
}

// The first failure counts: a producer that gives up because the sink
// refused a block has nothing better to say than the sink.
QString ContentProblem(const FileSink& sink, const QString& producerReason) {
    if (sink.Failed()) return sink.Reason();
    return producerReason;
}

WriteResult WriteUserFile(const QString& path, const ContentProducer& produce,
                          const WriteOptions& options, const WorkProgress& progress) {
    const qint64 expected = options.expectedSize;
    QSaveFile file(path);
    // Unbuffered: every block goes straight to the file, so no failure can
    // wait in a buffer for the close, where the toolkit would pass over it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {FileErrorReason(file.error(), file.errorString())};
    const int descriptor = static_cast<int>(file.handle());
    if (descriptor < 0) {
        file.cancelWriting();
        return {ErrnoReason(EBADF)};
    }
    FileSink sink(descriptor, progress, std::max<qint64>(0, expected));
    QString reason = ContentProblem(sink, produce(sink));
    if (reason.isEmpty()) reason = SizeProblem(descriptor, sink.Written(), expected);
    // The toolkit syncs on commit too but passes over a failure; a file that
    // did not reach the disk must not replace the old one.
    if (reason.isEmpty() && SyncData(descriptor) != 0 && errno != EINVAL)
        reason = ErrnoReason(errno);
    // The sync of a large file on a slow disk takes long, and the user may
    // stop the save meanwhile: a stop asked for before the old file is
    // replaced keeps the old file.
    if (reason.isEmpty() && !sink.StillWanted()) reason = sink.Reason();
    if (!reason.isEmpty()) {
        file.cancelWriting();
        return {reason, sink.Cancelled()};
    }
    if (!file.commit()) return {FileErrorReason(file.error(), file.errorString())};
    return {};
}

WriteResult WriteScratchFile(const QString& path, const ContentProducer& produce,
                             const WriteOptions& options, const WorkProgress& progress) {
    const qint64 expected = options.expectedSize;
    const QByteArray name = QFile::encodeName(path);
    const int descriptor =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) return {ErrnoReason(errno)};
    FileSink sink(descriptor, progress, std::max<qint64>(0, expected));
    QString reason = ContentProblem(sink, produce(sink));
    if (reason.isEmpty()) reason = SizeProblem(descriptor, sink.Written(), expected);
    // Some file systems report a failed write only when the file is closed.
    if (::close(descriptor) != 0 && reason.isEmpty()) reason = ErrnoReason(errno);
    if (!reason.isEmpty()) {
        ::unlink(name.constData());
        return {reason, sink.Cancelled()};
    }
    return {};
}

}  // namespace

bool FileSink::Write(QByteArrayView block) {
    if (Failed()) return false;
    const char* data = block.data();
    qsizetype left = block.size();
    while (left > 0) {
        const ssize_t count = ::write(descriptor_, data, static_cast<size_t>(left));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // A regular file that takes nothing without saying why is full.
            reason_ = ErrnoReason(count < 0 ? errno : ENOSPC);
            return false;
        }
        data += count;
        left -= count;
        written_ += count;
    }
    return StillWanted();
}

bool FileSink::StillWanted() {
    if (Failed()) return false;
    if (progress_ && !progress_(written_, total_)) {
        cancelled_ = true;
        reason_ = QStringLiteral("保存を取り消しました");
        return false;
    }
    return true;
}

void SetFileSyncForTesting(std::function<int(int descriptor)> sync) {
    syncForTesting = std::move(sync);
}

FileSinkDevice::FileSinkDevice(FileSink& sink) : sink_(sink) {
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 FileSinkDevice::writeData(const char* data, qint64 size) {
    return sink_.Write(QByteArrayView(data, size)) ? size : -1;
}

WriteResult CheckedFileWrite(const QString& path, const ContentProducer& produce,
                             const WriteOptions& options, const WorkProgress& progress) {
    if (path.isEmpty()) return {QStringLiteral("ﾌｧｲﾙ名がありません")};
    return options.kind == FileKind::UserFile ? WriteUserFile(path, produce, options, progress)
                                              : WriteScratchFile(path, produce, options, progress);
}

WriteResult CheckedFileWrite(const QString& path, QByteArrayView content, FileKind kind) {
    const ContentProducer whole = [content](FileSink& sink) {
        sink.Write(content);
        return QString();
    };
    return CheckedFileWrite(path, whole, {kind, content.size()});
}

}  // namespace sys
