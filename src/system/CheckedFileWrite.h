#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <functional>

#include "system/LongWork.h"

namespace sys {

// What a file is for decides how it is written.
enum class FileKind {
    // The user's own file (a saved picture, the settings file): written
    // beside the target, forced to the disk, and moved over the old file only
    // once every byte is there, so a failure leaves the old file byte for byte.
    UserFile,
    // A file the program makes for a moment and reads back soon (the file
    // handed to the editor): made new at its name, where nothing may be yet,
    // so no link or other file there is ever written through; not forced to
    // the disk; removed again when the write fails.
    ScratchFile,
};

// Takes a file's content block by block and writes every block whole. After
// the first failure it takes nothing more, and the write as a whole fails
// with that failure's reason. After each block it tells `progress` how many
// bytes are in of `total`; when that says stop, the write is cancelled and
// fails as well.
class FileSink {
public:
    explicit FileSink(int descriptor, WorkProgress progress = {}, qint64 total = 0)
        : descriptor_(descriptor), progress_(std::move(progress)), total_(total) {}
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // False when the block could not be written whole (or an earlier one
    // could not).
    bool Write(QByteArrayView block);

    // Asks the progress once more whether the write is still wanted (after
    // the last block, before the file is put in place); a stop cancels the
    // write as one after a block does.
    bool StillWanted();

    bool Failed() const { return !reason_.isEmpty(); }
    bool Cancelled() const { return cancelled_; }
    const QString& Reason() const { return reason_; }
    qint64 Written() const { return written_; }

private:
    int descriptor_;
    WorkProgress progress_;
    qint64 total_;
    qint64 written_ = 0;
    QString reason_;
    bool cancelled_ = false;
};

// A sink seen as a write-only sequential device, for the toolkit's writers
// that write to a device (the image writers). A write the sink refuses
// fails on the device as well.
class FileSinkDevice : public QIODevice {
public:
    explicit FileSinkDevice(FileSink& sink);
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    FileSink& sink_;
};

struct WriteResult {
    QString reason;          // empty when every byte is in the file; else why not, for the user
    bool cancelled = false;  // the write was stopped through its progress
    bool ok() const { return reason.isEmpty(); }
};

struct WriteOptions {
    FileKind kind = FileKind::UserFile;
    // The size the content must come to, when the producer knows it ahead;
    // -1 when only the bytes it hands over count.
    qint64 expectedSize = -1;
};

// Hands the file's content to the sink, in blocks of any size. Returns
// empty, or why the content could not be made (a failure of the sink
// itself need not be repeated: it is reported in any case).
using ContentProducer = std::function<QString(FileSink&)>;

// Writes the file at `path` with what `produce` hands the sink. It counts
// as written only when every block went in whole, the file holds exactly
// the bytes handed over (and `expectedSize` of them, when given), a user's
// file reached the disk and the file could be put in place; otherwise the
// result says why (or that the write was cancelled), and the target is as
// it was before (see FileKind). `progress` is told the bytes written after
// each block, of expectedSize (0 when that is not known); when it says
// stop, the write is cancelled.
WriteResult CheckedFileWrite(const QString& path, const ContentProducer& produce,
                             const WriteOptions& options = {}, const WorkProgress& progress = {});

// The same for content already in memory.
WriteResult CheckedFileWrite(const QString& path, QByteArrayView content,
                             FileKind kind = FileKind::UserFile);

// For tests: a user's file is forced to the disk through `sync` (which
// returns 0 or -1 with errno set, as fdatasync does) instead of fdatasync,
// so that a test can hold the sync back; empty goes back to fdatasync.
void SetFileSyncForTesting(std::function<int(int descriptor)> sync);

}  // namespace sys
