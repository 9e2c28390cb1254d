#pragma once

#include <QImage>
#include <QSize>

namespace imaging {

// A new RGB32 picture of `size` whose pixels the caller sets itself (the
// contents are undefined); null when the memory cannot be had.
//
// Large pictures take their memory from a one-slot store of the last large
// picture let go, when it is big enough and not much bigger: a fresh buffer
// of hundreds of megabytes costs several times a copy of it in page faults,
// and the commands mostly trade one work picture for another of the same
// size. An unused slot is given back to the system after a few seconds.
QImage NewPixelBuffer(QSize size);

// Gives the kept memory back to the system at once.
void ReleaseSparePixelMemory();

// Bytes kept for reuse now (for tests and benchmarks).
qsizetype SparePixelMemoryBytes();

}  // namespace imaging
