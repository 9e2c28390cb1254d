#pragma once

// What the benchmarks share: the test picture, the memcpy references and the
// picture boxes the commands run on.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "surface/PictureBox.h"
#include "system/ParallelRows.h"
#include "system/PixelMemory.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

template <class Work>
double Time(const Work& work) {
    const auto start = Clock::now();
    work();
    benchmark::ClobberMemory();
    return Seconds(start, Clock::now());
}

// A picture in the program's own memory, as every work picture is (the
// region copy and every command make theirs there).
inline QImage TestPicture(int width, int height) {
    QImage image = sys::NewPixelImage(QSize(width, height));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = 0xff000000u | ((x * 2654435761u) ^ (y * 40503u));
    }
    return image;
}

// A photograph-like picture: smooth gradients with some grain, so a JPEG of
// it has the size of a real one.
inline QImage Photograph(int side) {
    QImage image = TestPicture(side, side);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const unsigned grain = (x * 2654435761u ^ y * 40503u) >> 29;
            row[x] = 0xff000000u | (((x * 255 / side + grain) & 0xff) << 16) |
                     (((y * 255 / side + grain) & 0xff) << 8) | (((x + y) * 127 / side) & 0xff);
        }
    }
    return image;
}

// A photograph with a sensor's grain: the smooth photograph above with
// every channel moved by up to 4 either way, by a hash of the place. PNG
// writers meet it as they meet real photographs: the toolkit's takes about
// as long for it (1.5 s for 2048 x 2048) and makes files as large (about
// half the pixels' bytes).
inline QImage GrainyPhotograph(int side) {
    QImage image = Photograph(side);
    sys::ParallelRows(side, qsizetype(side) * 4, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            for (int x = 0; x < side; ++x) {
                std::uint32_t h = (x * 2654435761u) ^ (y * 2246822519u);
                h ^= h >> 15;
                h *= 2246822519u;
                h ^= h >> 13;
                std::uint32_t pixel = 0xff000000u;
                for (int c = 0; c < 3; ++c) {
                    const int value = static_cast<int>((row[x] >> (8 * c)) & 0xff) +
                                      static_cast<int>(((h >> (8 * c)) & 0xff) * 9 / 256) - 4;
                    pixel |= static_cast<std::uint32_t>(std::clamp(value, 0, 255)) << (8 * c);
                }
                row[x] = pixel;
            }
        }
    });
    return image;
}

// memcpy of a whole picture's rows, on the worker threads as they are set.
inline void CopyPicture(const QImage& from, QImage& to) {
    const qsizetype rowBytes = from.bytesPerLine();
    const uchar* source = from.constBits();
    uchar* destination = to.bits();
    sys::ParallelRows(from.height(), rowBytes, [&](int first, int last) {
        std::memcpy(destination + first * rowBytes, source + first * rowBytes,
                    static_cast<std::size_t>((last - first) * rowBytes));
    });
}

// memcpy of `size` RGB32 pixels into memory whose pages are there already.
// Both buffers come from the program's allocator, as a kernel's do: memcpy
// between buffers at different offsets from a 4 KiB boundary can run several
// times slower, which would flatter every ratio to it.
struct ReusedCopy {
    QImage from, to;
    explicit ReusedCopy(QSize size)
        : from(TestPicture(size.width(), size.height())),
          to(TestPicture(size.width(), size.height())) {}
    double Time() {
        return bench::Time([&] { CopyPicture(from, to); });
    }
};

// memcpy of `size` RGB32 pixels into a new buffer from the program's
// allocator (its pages brought in on the worker threads, with huge pages or
// without as set), allocation included.
struct FreshCopy {
    QImage from;
    explicit FreshCopy(QSize size) : from(TestPicture(size.width(), size.height())) {}
    double Time() {
        QImage to;
        const double t = bench::Time([&] {
            to = sys::NewPixelImage(from.size());
            CopyPicture(from, to);
        });
        return t;  // the buffer is let go outside the timing
    }
};

// The work picture box and the hidden scratch box, set up as the main
// window sets them up.
struct Boxes {
    QWidget form;
    surface::PictureBox& Picture2 = *new surface::PictureBox(&form);
    surface::PictureBox& pctTmp = *new surface::PictureBox(&form);
    Boxes() {
        Picture2.SetAutoRedraw(true);
        Picture2.SetAutoSize(true);
        pctTmp.SetAutoRedraw(true);
        pctTmp.SetAutoSize(true);
        pctTmp.SetVisible(false);
    }
};

// Sets the worker threads and the page strategy for one benchmark and puts
// them back after it.
struct Setting {
    Setting(int threads, bool hugePages) {
        sys::SetWorkerThreads(threads);
        sys::SetHugePagesWanted(hugePages);
    }
    ~Setting() {
        sys::SetWorkerThreads(0);
        sys::SetHugePagesWanted(false);
    }
};

inline void SetMilliseconds(benchmark::State& state, const char* name, double seconds) {
    state.counters[name] = benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
}

}  // namespace bench
