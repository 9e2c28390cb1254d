#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <functional>

namespace surface {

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
// with that failure's reason.
class FileSink {
public:
    explicit FileSink(int descriptor) : descriptor_(descriptor) {}
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // False when the block could not be written whole (or an earlier one
    // could not).
    bool Write(QByteArrayView block);

    bool Failed() const { return !reason_.isEmpty(); }
    const QString& Reason() const { return reason_; }
    qint64 Written() const { return written_; }

private:
    int descriptor_;
    qint64 written_ = 0;
    QString reason_;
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
    QString reason;  // empty when every byte is in the file; else why not, for the user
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
// result says why, and the target is as it was before (see FileKind).
WriteResult CheckedFileWrite(const QString& path, const ContentProducer& produce,
                             const WriteOptions& options = {});

// The same for content already in memory.
WriteResult CheckedFileWrite(const QString& path, QByteArrayView content,
                             FileKind kind = FileKind::UserFile);

}  // namespace surface
