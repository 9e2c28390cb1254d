#pragma once

#include <QImage>

#include <functional>

// A BMP encoder that writes exactly the bytes the toolkit's BMP writer
// writes for the same picture (a 54-byte header, then 24-bit rows from the
// bottom up, each padded with zeros to a multiple of 4 bytes), converting the
// rows on all threads and handing them on in large blocks.
namespace pictures {

// Takes the file's next bytes; false stops the encoding (a write that failed,
// a save that was cancelled).
using ByteSink = std::function<bool(const char* bytes, qsizetype size)>;

enum class BmpEncoding {
    Written,      // every byte went to the sink
    Unsupported,  // not a picture this encoder writes (see EncodesAsBmp)
    Stopped,      // the sink said stop
};

// The pixel formats the toolkit writes as 24-bit rows: every format of more
// than 8 bits a pixel. Palette and grey formats are written with a palette
// and are left to the toolkit.
bool EncodesAsBmp(QImage::Format format);

// The size of the file EncodeBmp writes for a picture of `size`; 0 when that
// is beyond what the format's 32-bit sizes can say.
qint64 BmpFileSize(QSize size);

// The block size EncodeBmp uses unless told: half a megabyte for each worker
// thread (system/ParallelRows.h), which each converts into its own cache,
// from where the sink takes the block; large enough that a write costs
// little per byte.
qsizetype BmpBlockBytes();

// Writes `image` to `sink`: the header and the first rows in the first block,
// then blocks of whole rows, each at most `blockBytes` (0: BmpBlockBytes())
// or one row. The sink sees the bytes in file order, on the calling thread.
BmpEncoding EncodeBmp(const QImage& image, const ByteSink& sink, qsizetype blockBytes = 0);

}  // namespace pictures
