/*
 * Passes a decoder's reads and seeks through to another device and turns a stop from the progress
 * callback into a lasting read failure.
 */
#include "pictures/StoppableRead.h"

namespace pictures {

StoppableRead::StoppableRead(QIODevice& file, sys::WorkProgress progress)
    : file_(file), progress_(std::move(progress)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool StoppableRead::seek(qint64 pos) { return file_.seek(pos) && QIODevice::seek(pos); }

qint64 StoppableRead::readData(char* data, qint64 maxSize) {
    if (stopped_) return -1;
    // The file keeps its own position, so it is brought in line with this device's before reading.
    if (file_.pos() != pos() && !file_.seek(pos())) return -1;
    const qint64 read = file_.read(data, maxSize);
    if (progress_ && !progress_(pos() + std::max<qint64>(read, 0), file_.size())) {
        stopped_ = true;
        return -1;
    }
    return read;
}

}  // namespace pictures
