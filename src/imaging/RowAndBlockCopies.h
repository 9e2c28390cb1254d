#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imaging/PixelKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The pieces the kernels are built from: a row copied, a row reversed, a
// block transposed. Each writes only the pixels it names, so kernels can hand
// disjoint rows or blocks to different threads.
namespace imaging::kernels::parts {

using Pixel = std::uint32_t;

// A result at least this large does not stay in the caches anyway: storing
// it around them spares reading every destination line before writing it.
inline constexpr std::size_t kStreamingBytes = std::size_t(8) << 20;

inline constexpr std::size_t kCacheLine = 64;

inline bool RowsStartOnLines(const Pixels& d) {
    return reinterpret_cast<std::uintptr_t>(d.bits) % kCacheLine == 0 &&
           (std::size_t(d.stride) * sizeof(Pixel)) % kCacheLine == 0;
}

inline bool Streams(const Pixels& d) {
    return std::size_t(d.height) * std::size_t(d.stride) * sizeof(Pixel) >= kStreamingBytes;
}

#if defined(__SSE2__)
using Vec = __m128i;
inline Vec Load(const Pixel* p) { return _mm_loadu_si128(reinterpret_cast<const Vec*>(p)); }
inline Vec Reversed(Vec v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)); }
template <bool Stream>
inline void Store(Pixel* p, Vec v) {
    if constexpr (Stream) _mm_stream_si128(reinterpret_cast<Vec*>(p), v);
    else _mm_storeu_si128(reinterpret_cast<Vec*>(p), v);
}
// Streaming stores are weakly ordered: each thread that made some fences
// them before its part of a loop counts as done.
inline void FinishStreaming() { _mm_sfence(); }
#else
inline void FinishStreaming() {}
#endif

// Streamed stores go to whole cache lines only: a line streamed in parts
// costs a memory round trip for each part. The pixels before the first line
// boundary and after the last are stored the usual way; the next block's
// store completes such a line in the cache.
struct LineSpan {
    int head, body;  // pixels before the first whole line, pixels in whole lines
};

inline LineSpan WholeLines(const Pixel* d, int n) {
    constexpr int kPixelsPerLine = int(kCacheLine / sizeof(Pixel));
    const int misalignment =
        int((reinterpret_cast<std::uintptr_t>(d) % kCacheLine) / sizeof(Pixel));
    const int head = std::min(n, misalignment == 0 ? 0 : kPixelsPerLine - misalignment);
    return {head, (n - head) / kPixelsPerLine * kPixelsPerLine};
}

// d[k] = s[k] for k < n.
inline void CopyRow(Pixel* d, const Pixel* s, int n, bool stream) {
#if defined(__SSE2__)
    if (stream) {
        const LineSpan span = WholeLines(d, n);
        std::memcpy(d, s, std::size_t(span.head) * sizeof(Pixel));
        for (int k = span.head; k < span.head + span.body; k += 16) {
            const Vec a = Load(s + k), b = Load(s + k + 4), c = Load(s + k + 8),
                      e = Load(s + k + 12);
            Store<true>(d + k, a);
            Store<true>(d + k + 4, b);
            Store<true>(d + k + 8, c);
            Store<true>(d + k + 12, e);
        }
        const int done = span.head + span.body;
        std::memcpy(d + done, s + done, std::size_t(n - done) * sizeof(Pixel));
        return;
    }
#endif
    (void)stream;
    std::memcpy(d, s, std::size_t(n) * sizeof(Pixel));
}

// d[k] = s[n - 1 - k] for k < n.
template <bool Stream>
inline void ReverseRowWith(Pixel* d, const Pixel* s, int n) {
    int k = 0;
    int end = n;
#if defined(__SSE2__)
    if constexpr (Stream) {
        const LineSpan span = WholeLines(d, n);
        for (; k < span.head; ++k) d[k] = s[n - 1 - k];
        end = span.head + span.body;
    }
    for (; k + 16 <= end; k += 16) {
        const Pixel* from = s + n - k;
        const Vec a = Load(from - 4), b = Load(from - 8), c = Load(from - 12), e = Load(from - 16);
        Store<Stream>(d + k, Reversed(a));
        Store<Stream>(d + k + 4, Reversed(b));
        Store<Stream>(d + k + 8, Reversed(c));
        Store<Stream>(d + k + 12, Reversed(e));
    }
    if constexpr (!Stream)
        for (; k + 4 <= n; k += 4) Store<false>(d + k, Reversed(Load(s + n - k - 4)));
#endif
    (void)end;
    for (; k < n; ++k) d[k] = s[n - 1 - k];
}

inline void ReverseRow(Pixel* d, const Pixel* s, int n, bool stream) {
    if (stream) ReverseRowWith<true>(d, s, n);
    else ReverseRowWith<false>(d, s, n);
}

// A block of the source read across its rows and written down a small
// buffer's rows: out[r * outStride + c] = source row R(c), column C(r), for
// r < outRows and c < outColumns, where R(c) = firstRow - c when rowsUpward,
// else firstRow + c, and C(r) = firstColumn - r when columnsLeftward, else
// firstColumn + r.
//
// Four source rows are read at a time along the whole block, so each source
// line is fetched once and used at once: rows that lie a power of two apart
// fall into the same cache sets, and a block that came back to them for
// every few columns would find them evicted.
struct BlockOrder {
    int firstRow;
    bool rowsUpward;
    int firstColumn;
    bool columnsLeftward;
};

// The column direction is a template parameter so that the inner loop has no
// branch: the kernels spend their time here.
template <bool Leftward>
inline void TransposeBlockWith(const ConstPixels& s, BlockOrder order, Pixel* out,
                               std::ptrdiff_t outStride, int outRows, int outColumns) {
    const std::ptrdiff_t rowStep = order.rowsUpward ? -s.stride : s.stride;
    const Pixel* firstRow = s.Row(order.firstRow);
    // Source row R(c), from its pixel at column C(0).
    auto row = [&](int c) { return firstRow + rowStep * c + order.firstColumn; };
    int c = 0;
#if defined(__SSE2__)
    for (; c + 4 <= outColumns; c += 4) {
        const Pixel* in0 = row(c);
        const Pixel* in1 = row(c + 1);
        const Pixel* in2 = row(c + 2);
        const Pixel* in3 = row(c + 3);
        int r = 0;
        for (; r + 4 <= outRows; r += 4) {
            // The four columns C(r) .. C(r + 3), leftmost first in memory.
            const int left = Leftward ? -r - 3 : r;
            Vec v0 = Load(in0 + left), v1 = Load(in1 + left), v2 = Load(in2 + left),
                v3 = Load(in3 + left);
            if constexpr (Leftward) {
                v0 = Reversed(v0);
                v1 = Reversed(v1);
                v2 = Reversed(v2);
                v3 = Reversed(v3);
            }
            const Vec t0 = _mm_unpacklo_epi32(v0, v1), t1 = _mm_unpacklo_epi32(v2, v3);
            const Vec t2 = _mm_unpackhi_epi32(v0, v1), t3 = _mm_unpackhi_epi32(v2, v3);
            Pixel* o = out + r * outStride + c;
            Store<false>(o, _mm_unpacklo_epi64(t0, t1));
            Store<false>(o + outStride, _mm_unpackhi_epi64(t0, t1));
            Store<false>(o + 2 * outStride, _mm_unpacklo_epi64(t2, t3));
            Store<false>(o + 3 * outStride, _mm_unpackhi_epi64(t2, t3));
        }
        for (; r < outRows; ++r) {
            const int x = Leftward ? -r : r;
            Pixel* o = out + r * outStride + c;
            o[0] = in0[x];
            o[1] = in1[x];
            o[2] = in2[x];
            o[3] = in3[x];
        }
    }
#endif
    for (; c < outColumns; ++c) {
        const Pixel* in = row(c);
        for (int r = 0; r < outRows; ++r) out[r * outStride + c] = in[Leftward ? -r : r];
    }
}

inline void TransposeBlock(const ConstPixels& s, BlockOrder order, Pixel* out,
                           std::ptrdiff_t outStride, int outRows, int outColumns) {
    if (order.columnsLeftward)
        TransposeBlockWith<true>(s, order, out, outStride, outRows, outColumns);
    else TransposeBlockWith<false>(s, order, out, outStride, outRows, outColumns);
}

}  // namespace imaging::kernels::parts
