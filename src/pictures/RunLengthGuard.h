#pragma once

#include <QByteArray>
#include <QIODevice>

#include <memory>

namespace pictures {

// The first bytes of a run-length BMP file, followed by bytes that finish
// whatever instruction the file leaves unfinished and then end the picture.
//
// The toolkit's RLE4/RLE8 decoder does not check its reads inside an
// instruction: where a file ends after a run's count, inside a delta or
// inside an absolute run, it writes pixels from a byte it never read. Read
// from this data instead, the missing bytes are zeros (palette index 0,
// what the picture was filled with) and the picture ends right after.
class RunLengthGuardedData {
public:
    enum class Outcome { Read, NoMemory, ReadFailed };

    // Reads `length` bytes from the start of `file`; memory that cannot be
    // had is an outcome, not an exception.
    Outcome Read(QIODevice& file, qint64 length);

    // The data, for a QBuffer; valid while this object lives.
    const QByteArray& Bytes() const { return bytes_; }

private:
    std::unique_ptr<char[]> storage_;
    QByteArray bytes_;
};

}  // namespace pictures
