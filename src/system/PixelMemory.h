#pragma once

#include <QImage>
#include <QSize>

// Memory for large pictures. A fresh buffer of hundreds of megabytes costs
// one page fault per 4 KiB page the first time it is written, each clearing
// its page on one thread, which takes several times as long as writing the
// pixels. Large buffers therefore ask for the system's transparent huge pages
// (2 MiB each, where the system offers them; silently without otherwise) and
// have their pages brought in by all threads at once, before the caller
// writes them.
namespace sys {

// A picture of `size` and `format` whose pixels the caller sets itself (their
// contents are undefined), with the usual sharing: copies share the memory
// until one is written. The memory goes back to the system when the last copy
// goes. Null when the memory cannot be had (also where a memory cgroup has no
// room for it, see MemoryRoom.h) or the size is empty. The rows of a
// large picture start on 64-byte cache lines (up to 60 bytes of padding after
// each row); small ones have the usual rows.
//
// A decoder that fills the picture it is given, or a kernel that sets every
// pixel, writes each byte once: nothing is filled beforehand.
QImage NewPixelImage(QSize size, QImage::Format format = QImage::Format_RGB32);

// Whether large buffers ask for huge pages (on by default). Tests and
// benchmarks turn it off to compare; the pixels never depend on it.
bool HugePagesWanted();
void SetHugePagesWanted(bool on);

// For tests that show which pixels a writer leaves as it found them: from
// now on the memory of every new picture holds `byte` everywhere instead of
// the system's zeros (large ones) or what the heap held (small ones); -1
// goes back to those.
void SetFreshPixelMemoryPattern(int byte);

// Bytes of the large pictures made by NewPixelImage (those that do not come
// from the heap) still held somewhere: for tests and benchmarks that check
// that nothing large is kept after a command.
qsizetype LivePixelMemoryBytes();

}  // namespace sys
