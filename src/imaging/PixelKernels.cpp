#include "imaging/PixelKernels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace imaging::kernels {

namespace {

using Pixel = std::uint32_t;

// A result at least this large does not stay in the caches anyway: storing
// it around them spares reading every destination line before writing it.
constexpr std::size_t kStreamingBytes = std::size_t(8) << 20;

bool IsAligned(const void* p, std::uintptr_t bytes) {
    return (reinterpret_cast<std::uintptr_t>(p) & (bytes - 1)) == 0;
}

bool Streams(const Pixels& d) {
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
inline void FinishStreaming() { _mm_sfence(); }
#else
inline void FinishStreaming() {}
#endif

// d[k] = s[k] for k < n.
void CopyRow(Pixel* d, const Pixel* s, int n, bool stream) {
#if defined(__SSE2__)
    if (stream) {
        int k = 0;
        for (; k < n && !IsAligned(d + k, 16); ++k) d[k] = s[k];
        for (; k + 16 <= n; k += 16) {
            const Vec a = Load(s + k), b = Load(s + k + 4), c = Load(s + k + 8),
                      e = Load(s + k + 12);
            Store<true>(d + k, a);
            Store<true>(d + k + 4, b);
            Store<true>(d + k + 8, c);
            Store<true>(d + k + 12, e);
        }
        for (; k + 4 <= n; k += 4) Store<true>(d + k, Load(s + k));
        for (; k < n; ++k) d[k] = s[k];
        return;
    }
#endif
    (void)stream;
    std::memcpy(d, s, std::size_t(n) * sizeof(Pixel));
}

// d[k] = s[n - 1 - k] for k < n.
template <bool Stream>
void ReverseRowWith(Pixel* d, const Pixel* s, int n) {
    int k = 0;
#if defined(__SSE2__)
    if constexpr (Stream)
        for (; k < n && !IsAligned(d + k, 16); ++k) d[k] = s[n - 1 - k];
    for (; k + 16 <= n; k += 16) {
        const Pixel* from = s + n - k;
        const Vec a = Load(from - 4), b = Load(from - 8), c = Load(from - 12), e = Load(from - 16);
        Store<Stream>(d + k, Reversed(a));
        Store<Stream>(d + k + 4, Reversed(b));
        Store<Stream>(d + k + 8, Reversed(c));
        Store<Stream>(d + k + 12, Reversed(e));
    }
    for (; k + 4 <= n; k += 4) Store<Stream>(d + k, Reversed(Load(s + n - k - 4)));
#endif
    for (; k < n; ++k) d[k] = s[n - 1 - k];
}

void ReverseRow(Pixel* d, const Pixel* s, int n, bool stream) {
    if (stream) ReverseRowWith<true>(d, s, n);
    else ReverseRowWith<false>(d, s, n);
}

// Writes the doubled row `row` into destination rows y and 2h - 1 - y:
// the row, then the row reversed.
void EmitDoubledRow(const Pixel* row, int w, int y, int h, const Pixels& d, bool stream) {
    for (const int target : {y, 2 * h - 1 - y}) {
        Pixel* out = d.Row(target);
        CopyRow(out, row, w, stream);
        ReverseRow(out + w, row, w, stream);
    }
}

// Destination (i, j) = source (x(j), y(i)) on an h x w destination, where
// x(j) = w - 1 - j when flipX, else j, and y(i) = h - 1 - i when flipY, else
// i. Worked in square tiles that fit the first-level cache, each tile in 4 x 4
// register transposes; the tile loop runs along source rows so each source
// row is read front to back.
constexpr int kTile = 64;

template <bool Stream>
void TransposeWith(ConstPixels s, Pixels d, bool flipX, bool flipY) {
    const int w = s.width, h = s.height;
#if defined(__SSE2__)
    const int w4 = w & ~3, h4 = h & ~3;
#else
    const int w4 = 0, h4 = 0;
#endif
    auto sourceRow = [&](int i) { return s.Row(flipY ? h - 1 - i : i); };
#if defined(__SSE2__)
    for (int i0 = 0; i0 < h4; i0 += kTile) {
        const int i1 = std::min(h4, i0 + kTile);
        for (int j0 = 0; j0 < w4; j0 += kTile) {
            const int j1 = std::min(w4, j0 + kTile);
            for (int j = j0; j < j1; j += 4) {
                // Source columns of destination rows j .. j + 3, leftmost first.
                const int column = flipX ? w - 4 - j : j;
                Pixel* out0 = d.Row(j);
                Pixel* out1 = d.Row(j + 1);
                Pixel* out2 = d.Row(j + 2);
                Pixel* out3 = d.Row(j + 3);
                for (int i = i0; i < i1; i += 4) {
                    Vec r0 = Load(sourceRow(i) + column);
                    Vec r1 = Load(sourceRow(i + 1) + column);
                    Vec r2 = Load(sourceRow(i + 2) + column);
                    Vec r3 = Load(sourceRow(i + 3) + column);
                    if (flipX) {
                        r0 = Reversed(r0);
                        r1 = Reversed(r1);
                        r2 = Reversed(r2);
                        r3 = Reversed(r3);
                    }
                    const Vec t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
                    const Vec t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
                    Store<Stream>(out0 + i, _mm_unpacklo_epi64(t0, t1));
                    Store<Stream>(out1 + i, _mm_unpackhi_epi64(t0, t1));
                    Store<Stream>(out2 + i, _mm_unpacklo_epi64(t2, t3));
                    Store<Stream>(out3 + i, _mm_unpackhi_epi64(t2, t3));
                }
            }
        }
    }
#endif
    // The edges that do not fill a 4 x 4 block.
    for (int j = 0; j < w; ++j) {
        const int x = flipX ? w - 1 - j : j;
        Pixel* out = d.Row(j);
        for (int i = (j < w4 ? h4 : 0); i < h; ++i) out[i] = sourceRow(i)[x];
    }
}

// Tile row r, column c takes source row x0 + c, column y0 + r: the block at
// (x0, y0) of the source mirrored across its main diagonal.
void TransposeBlock(ConstPixels s, int x0, int y0, Pixel* tile, int stride, int rows, int columns) {
    int r = 0;
#if defined(__SSE2__)
    for (; r + 4 <= rows; r += 4) {
        int c = 0;
        for (; c + 4 <= columns; c += 4) {
            const Vec r0 = Load(s.Row(x0 + c) + y0 + r), r1 = Load(s.Row(x0 + c + 1) + y0 + r);
            const Vec r2 = Load(s.Row(x0 + c + 2) + y0 + r), r3 = Load(s.Row(x0 + c + 3) + y0 + r);
            const Vec t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
            const Vec t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
            Store<false>(tile + (r + 0) * stride + c, _mm_unpacklo_epi64(t0, t1));
            Store<false>(tile + (r + 1) * stride + c, _mm_unpackhi_epi64(t0, t1));
            Store<false>(tile + (r + 2) * stride + c, _mm_unpacklo_epi64(t2, t3));
            Store<false>(tile + (r + 3) * stride + c, _mm_unpackhi_epi64(t2, t3));
        }
        for (; c < columns; ++c)
            for (int q = r; q < r + 4; ++q) tile[q * stride + c] = s.Row(x0 + c)[y0 + q];
    }
#endif
    for (; r < rows; ++r)
        for (int c = 0; c < columns; ++c) tile[r * stride + c] = s.Row(x0 + c)[y0 + r];
}

void Transpose(ConstPixels s, Pixels d, bool flipX, bool flipY) {
    // Streaming 16-byte stores need aligned rows; whole lines get written
    // together only when every row starts on a line.
    const bool stream = Streams(d) && IsAligned(d.bits, 64) && d.stride % 16 == 0;
    if (stream) TransposeWith<true>(s, d, flipX, flipY);
    else TransposeWith<false>(s, d, flipX, flipY);
    FinishStreaming();
}

}  // namespace

ConstPixels View(const QImage& image) {
    return {reinterpret_cast<const Pixel*>(image.constBits()),
            static_cast<std::ptrdiff_t>(image.bytesPerLine() / 4), image.width(), image.height()};
}

Pixels View(QImage& image) {
    // bits() on an image nobody shares hands out its own memory.
    return {reinterpret_cast<Pixel*>(image.bits()),
            static_cast<std::ptrdiff_t>(image.bytesPerLine() / 4), image.width(), image.height()};
}

void FlipLeftRight(ConstPixels s, Pixels d) {
    const bool stream = Streams(d);
    for (int y = 0; y < s.height; ++y) ReverseRow(d.Row(y), s.Row(y), s.width, stream);
    FinishStreaming();
}

void FlipTopBottom(ConstPixels s, Pixels d) {
    const bool stream = Streams(d);
    for (int y = 0; y < s.height; ++y) CopyRow(d.Row(y), s.Row(s.height - 1 - y), s.width, stream);
    FinishStreaming();
}

void Turn180(ConstPixels s, Pixels d) {
    const bool stream = Streams(d);
    for (int y = 0; y < s.height; ++y)
        ReverseRow(d.Row(y), s.Row(s.height - 1 - y), s.width, stream);
    FinishStreaming();
}

void Turn90(ConstPixels s, Pixels d) { Transpose(s, d, false, true); }
void Turn270(ConstPixels s, Pixels d) { Transpose(s, d, true, false); }
void SwapXY(ConstPixels s, Pixels d) { Transpose(s, d, false, false); }

void TilePattern(ConstPixels s, Pixels d) {
    const bool stream = Streams(d);
    for (int y = 0; y < s.height; ++y) EmitDoubledRow(s.Row(y), s.width, y, s.height, d, stream);
    FinishStreaming();
}

void MirrorPattern(ConstPixels s, Pixels d) {
    const int w = s.width, h = s.height, m = std::min(w, h);
    const bool stream = Streams(d);
    // The folded picture is made a square tile at a time, in a buffer that
    // stays in the first-level cache, and each tile row goes straight to its
    // four places in the result: every result pixel is written once, and the
    // tiles above the diagonal read their mirror tile below it as whole lines.
    constexpr int kSide = 64;
    alignas(64) Pixel tile[kSide * kSide];
    for (int y0 = 0; y0 < h; y0 += kSide) {
        const int rows = std::min(kSide, h - y0);
        for (int x0 = 0; x0 < w; x0 += kSide) {
            const int columns = std::min(kSide, w - x0);
            // Folded where y < x < m; the tile is all folded, all kept, or mixed.
            const bool anyFolded = x0 < m && std::min(x0 + columns, m) - 1 > y0;
            const bool allFolded = x0 > y0 + rows - 1 && x0 + columns <= m;
            const Pixel* rowsOut[kSide];
            if (!anyFolded) {
                for (int r = 0; r < rows; ++r) rowsOut[r] = s.Row(y0 + r) + x0;
            } else if (allFolded) {
                TransposeBlock(s, x0, y0, tile, kSide, rows, columns);
                for (int r = 0; r < rows; ++r) rowsOut[r] = tile + r * kSide;
            } else {
                for (int r = 0; r < rows; ++r) {
                    const int y = y0 + r;
                    Pixel* out = tile + r * kSide;
                    for (int c = 0; c < columns; ++c) {
                        const int x = x0 + c;
                        out[c] = (y < x && x < m) ? s.Row(x)[y] : s.Row(y)[x];
                    }
                    rowsOut[r] = out;
                }
            }
            for (int r = 0; r < rows; ++r) {
                for (const int target : {y0 + r, 2 * h - 1 - (y0 + r)}) {
                    Pixel* out = d.Row(target);
                    CopyRow(out + x0, rowsOut[r], columns, stream);
                    ReverseRow(out + 2 * w - x0 - columns, rowsOut[r], columns, stream);
                }
            }
        }
    }
    FinishStreaming();
}

}  // namespace imaging::kernels
