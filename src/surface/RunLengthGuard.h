#pragma once

#include <QByteArray>

namespace surface {

// `bmpFile` followed by bytes that finish whatever run-length instruction
// the file leaves unfinished and then end the picture.
//
// The toolkit's RLE4/RLE8 decoder does not check its reads inside an
// instruction: where a file ends after a run's count, inside a delta or
// inside an absolute run, it writes pixels from a byte it never read. Read
// from this data instead, the missing bytes are zeros (palette index 0,
// what the picture was filled with) and the picture ends right after.
QByteArray WithRunLengthGuard(QByteArray bmpFile);

}  // namespace surface
