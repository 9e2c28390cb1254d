#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <functional>

// A PNG encoder for large pictures: 8-bit RGB, or RGBA where the picture
// has an alpha channel, not interlaced. Each row gets the filter whose output
// has the smallest sum of absolute differences; the filtered rows are
// compressed in bands on all threads (system/ParallelRows.h), each band a
// deflate stream of its own ended with a full flush, so that the bands in
// order form one zlib stream, whose Adler-32 is combined from the bands'.
// The bytes differ from the toolkit's writer's; the pixels read back are the
// same (unpremultiplied, where the picture is premultiplied).
namespace pictures {

// Takes the file's next bytes and the number of the picture's rows that are
// in the file with them; false stops the encoding (a write that failed, a
// save that was cancelled). Called in file order, one call at a time, on
// any of the encoding threads.
using PngSink = std::function<bool(QByteArrayView bytes, int rowsDone)>;

enum class PngEncoding {
    Written,      // every byte went to the sink
    Unsupported,  // a null picture
    Stopped,      // the sink said stop
    NoMemory,     // the compressor could not have its memory
};

// How the bands are compressed. Photographs compress about as well with
// runs alone (zlib's run-length strategy) as with zlib's usual search for
// matches, several times faster; drawings and smooth pictures need the
// matches. `Chosen` tries both on a few sample bands of a large picture and
// takes the runs unless the matches come out clearly smaller; a small
// picture gets the matches at zlib's usual level.
enum class PngDeflate { Chosen, Runs, Matches };

struct PngOptions {
    PngDeflate deflate = PngDeflate::Chosen;
    // Rows in each band; 0: about half a megabyte of filtered rows.
    int bandRows = 0;
};

PngEncoding EncodePng(const QImage& image, const PngSink& sink, const PngOptions& options = {});

// The whole file in memory (what the clipboard offers); empty for a null
// picture.
QByteArray EncodePngBytes(const QImage& image, const PngOptions& options = {});

}  // namespace pictures
