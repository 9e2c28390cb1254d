/*
 * Turns one row of pixels into the bytes a PNG holds and filters it, keeping no state between
 * calls. PixelsToBytes lays the pixels out as bytes; FilterRow then measures the five filters in
 * one pass over the row and writes only the cheapest. The current and the prior row must each have
 * a pixel's worth of readable bytes before their start.
 */
#include "pictures/PngEncoderRows.h"

#include <cstring>

// Compiled with full vectorisation (see CMakeLists.txt) and in a second
// version for AVX2 where the processor has it: each filter reads only the
// unfiltered rows, so every byte of a row is worked independently.
namespace pictures::png_rows {

namespace {

inline int Magnitude(int value) { return value < 0 ? -value : value; }

// The neighbour Paeth predicts from: left (a), above (b) or above-left (c),
// whichever is nearest to a + b - c, in that order of preference.
inline int Paeth(int a, int b, int c) {
    // With p = a + b - c these are the distances of p from a, b and c, one term cancelled in the
    // first two. For a = 10, b = 20, c = 15 they are 5, 5 and 0, so c is taken.
    const int pa = Magnitude(b - c), pb = Magnitude(a - c), pc = Magnitude(b - c + a - c);
    const int bc = pb <= pc ? b : c;
    // A PNG reader settles ties in this same order, so turning a <= into < would change the
    // decoded pixels.
    return pa <= pb && pa <= pc ? a : bc;
}

// A filtered byte seen as a signed difference, its size.
inline unsigned Cost(int difference) {
    // The cast keeps the low byte: x = 2 after a = 250 gives -248, which is stored as 8 and costs
    // 8.
    return static_cast<unsigned>(Magnitude(static_cast<signed char>(difference)));
}

template <int bpp>
__attribute__((target_clones("avx2", "default"))) void Sums(const uchar* __restrict row,
                                                            const uchar* __restrict prior,
                                                            qsizetype bytes, unsigned sums[5]) {
    unsigned none = 0, sub = 0, up = 0, average = 0, paeth = 0;
    for (qsizetype i = 0; i < bytes; ++i) {
        // For i < bpp the left neighbours come from the margin before the row, which must be zero
        // there.
        const int x = row[i], a = row[i - bpp], b = prior[i], c = prior[i - bpp];
        none += Cost(x);
        sub += Cost(x - a);
        up += Cost(x - b);
        average += Cost(x - ((a + b) >> 1));
        paeth += Cost(x - Paeth(a, b, c));
    }
    sums[0] = none;
    sums[1] = sub;
    sums[2] = up;
    sums[3] = average;
    sums[4] = paeth;
}

template <int bpp>
__attribute__((target_clones("avx2", "default"))) void Apply(const uchar* __restrict row,
                                                             const uchar* __restrict prior,
                                                             qsizetype bytes, int filter,
                                                             uchar* __restrict out) {
    switch (filter) {
        case 0:
            std::memcpy(out, row, static_cast<std::size_t>(bytes));
            break;
        case 1:
            for (qsizetype i = 0; i < bytes; ++i)
                out[i] = static_cast<uchar>(row[i] - row[i - bpp]);
            break;
        case 2:
            for (qsizetype i = 0; i < bytes; ++i) out[i] = static_cast<uchar>(row[i] - prior[i]);
            break;
        case 3:
            // The sum is taken as int, so 200 + 100 halves to 150 without losing its carry.
            for (qsizetype i = 0; i < bytes; ++i)
                out[i] = static_cast<uchar>(row[i] - ((row[i - bpp] + prior[i]) >> 1));
            break;
        default:
            for (qsizetype i = 0; i < bytes; ++i)
                out[i] = static_cast<uchar>(row[i] - Paeth(row[i - bpp], prior[i], prior[i - bpp]));
            break;
    }
}

template <int bpp>
void Filter(const uchar* row, const uchar* prior, qsizetype bytes, uchar* out) {
    unsigned sums[5];
    Sums<bpp>(row, prior, bytes, sums);
    int best = 0;
    // The strict < leaves a tie to the lower filter number.
    for (int f = 1; f < 5; ++f)
        if (sums[f] < sums[best]) best = f;
    // The reader needs the filter's number first, so out must hold bytes + 1.
    out[0] = static_cast<uchar>(best);
    Apply<bpp>(row, prior, bytes, best, out + 1);
}

}  // namespace

void PixelsToBytes(const quint32* pixels, int width, bool alpha, uchar* out) {
    if (alpha) {
        // 0x80FF4020 becomes FF 40 20 80.
        for (int x = 0; x < width; ++x, out += 4) {
            const quint32 p = pixels[x];
            out[0] = static_cast<uchar>(p >> 16);
            out[1] = static_cast<uchar>(p >> 8);
            out[2] = static_cast<uchar>(p);
            out[3] = static_cast<uchar>(p >> 24);
        }
        return;
    }
    for (int x = 0; x < width; ++x, out += 3) {
        const quint32 p = pixels[x];
        out[0] = static_cast<uchar>(p >> 16);
        out[1] = static_cast<uchar>(p >> 8);
        out[2] = static_cast<uchar>(p);
    }
}

void FilterRow(const uchar* row, const uchar* prior, qsizetype bytes, int bpp, uchar* out) {
    if (bpp == 4) Filter<4>(row, prior, bytes, out);
    else Filter<3>(row, prior, bytes, out);
}

}  // namespace pictures::png_rows
