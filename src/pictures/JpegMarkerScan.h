#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

namespace pictures {

// A JPEG file's layout as its markers give it, found without decoding a
// pixel: the frame, how many scans follow and how much coded data they
// carry, and the Exif block that holds the orientation tag.
struct JpegLayout {
    struct Component {
        int id = 0;
        qint64 blocks = 0;  // 8 × 8 blocks at its sampling; 0 where the sampling is invalid
    };

    long long width = 0;
    long long height = 0;
    int frameMarker = 0;   // of the first frame header; 0 without one
    int precision = 0;     // bits a sample, as the frame header says
    int frames = 0;        // frame headers met
    bool huffman = false;  // coded with Huffman tables: baseline, extended or progressive
    QList<Component> components;
    int scans = 0;
    qint64 blockPasses = 0;     // blocks the decoder passes over, summed over the scans
    bool tooManyScans = false;  // counting stopped past one of the bounds below
    qint64 codedBytes = 0;      // entropy-coded data of all scans
    QByteArray exif;            // the TIFF data of the first APP1 segment that is Exif

    qint64 Blocks() const;
    // The least coded data the frame needs: every block of every component
    // carries its DC value with at least one bit of Huffman code.
    qint64 MinimumCodedBits() const { return Blocks(); }
};

// Each scan of a progressive file makes the decoder pass over every block
// of the components it names again. The bounds are what a valid
// progression can ask for: each of a block's 64 coefficients in a first
// scan and in up to 13 refinement scans (a point transform of at most 13
// bits), for each of up to four components.
inline constexpr int kMaxJpegPassesPerBlock = 64 * 14;
inline constexpr int kMaxJpegScans = 4 * kMaxJpegPassesPerBlock;
// Within them, a scan of a few bytes can still make the decoder pass over
// every block, so a small file of many scans would hold the window for
// minutes. The work a file may ask for grows with its coded data: every
// block as often as a progression of one coefficient a scan passes over it,
// and more passes for each byte of coded data. Real encoders' files of any
// scan script stay far below it.
inline constexpr int kFreeJpegPassesPerBlock = 64;
inline constexpr int kJpegPassesPerCodedByte = 256;

// Reads the markers of the JPEG data at the device's start, skipping the
// coded data between them; stops at the end of the picture, at the end of
// the data, or as soon as the scans exceed one of the bounds above.
JpegLayout ScanJpegMarkers(QIODevice& device);

// Empty when the picture may be decoded; else why not, for a file of
// `fileBytes`: a frame the decoder cannot take (a sample precision other
// than 8 bits, the lossless or hierarchical processes, a second frame
// header), more scans than the format allows, more work than the coded
// data pays for, or less coded data than its frame needs.
QString JpegRefusal(const JpegLayout& layout, qint64 fileBytes);

}  // namespace pictures
