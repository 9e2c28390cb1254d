#include "pictures/RunLengthGuard.h"

#include <cstring>
#include <new>

namespace pictures {

namespace {

// Zeros first: enough for the longest absolute run (255 pixels and its pad
// byte), an even count, so that what is left of them pairs up as "end of
// line" codes. Depending on where the run left off, the instruction stream
// then meets either the first or the second byte of the tail:
//   00 01            end of picture, or
//   01 00 | 00 01    one pixel of index 0 at the start of a fresh line, then
//                    the end of picture.
constexpr qint64 kZeros = 258;
constexpr char kTail[] = {0x00, 0x01, 0x00, 0x00, 0x01};
constexpr qint64 kGuardBytes = kZeros + sizeof kTail;

}  // namespace

RunLengthGuardedData::Outcome RunLengthGuardedData::Read(QIODevice& file, qint64 length) {
    bytes_.clear();
    storage_.reset(new (std::nothrow) char[length + kGuardBytes]);
    if (!storage_) return Outcome::NoMemory;
    if (!file.seek(0) || file.read(storage_.get(), length) != length) {
        storage_.reset();
        return Outcome::ReadFailed;
    }
    std::memset(storage_.get() + length, 0, kZeros);
    std::memcpy(storage_.get() + length + kZeros, kTail, sizeof kTail);
    bytes_ = QByteArray::fromRawData(storage_.get(), length + kGuardBytes);
    return Outcome::Read;
}

}  // namespace pictures
