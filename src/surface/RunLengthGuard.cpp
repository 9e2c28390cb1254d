#include "surface/RunLengthGuard.h"

namespace surface {

// Zeros first: enough for the longest absolute run (255 pixels and its pad
// byte), an even count, so that what is left of them pairs up as "end of
// line" codes. Depending on where the run left off, the instruction stream
// then meets either the first or the second byte of the tail:
//   00 01            end of picture, or
//   01 00 | 00 01    one pixel of index 0 at the start of a fresh line, then
//                    the end of picture.
QByteArray WithRunLengthGuard(QByteArray bmpFile) {
    constexpr qsizetype kZeros = 258;
    bmpFile.append(kZeros, '\0');
    bmpFile.append("\x00\x01\x00\x00\x01", 5);
    return bmpFile;
}

}  // namespace surface
