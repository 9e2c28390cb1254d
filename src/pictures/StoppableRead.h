#pragma once

#include <QIODevice>

#include "system/LongWork.h"

namespace pictures {

// Reads through to `file` (open, seekable) for a decoder, telling
// `progress` how far into the file each read has come. Once it says stop,
// every further read fails, so the decoder gives up at its next read (a
// JPEG decoder ends its coded data there and finishes early).
class StoppableRead : public QIODevice {
public:
    StoppableRead(QIODevice& file, sys::WorkProgress progress);

    bool Stopped() const { return stopped_; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return file_.size(); }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& file_;
    sys::WorkProgress progress_;
    bool stopped_ = false;
};

}  // namespace pictures
