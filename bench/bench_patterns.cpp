// The pattern family: every kind's full result made from a 4096 x 4096
// motif, next to a memcpy of the result's bytes and the plain per-pixel loop
// of the same map (SourceOf for each pixel), in the same run; and the
// gallery's refresh for an 8192 x 8192 work picture.
//
//   build-test/bench/prismule_bench --benchmark_filter='Pattern_reused|Gallery'
//
//   Pattern_reused/<kind>/motif/threads  the map rendered into a buffer used
//                                   before; x_memcpy: over a reused memcpy of
//                                   the result, same threads; x_per_pixel
//                                   (all-thread rows): how many times faster
//                                   than the per-pixel loop on as many threads
//   Gallery_refresh/side/threads    every kind's thumbnail window; best_ms

#include <QImage>

#include <algorithm>
#include <string>

#include "BenchRegistry.h"
#include "BenchSupport.h"
#include "app/PatternGallery.h"
#include "imaging/PatternMap.h"
#include "imaging/PixelBuffers.h"

namespace {

namespace k = imaging::kernels;
using imaging::PatternMap;

// The map's literal form: one SourceOf per pixel, rows over the threads.
void PerPixel(const PatternMap& map, const QImage& motif, QImage& result) {
    const k::ConstPixels from = k::View(motif);
    const k::Pixels to = k::View(result);
    sys::ParallelRows(to.height, std::int64_t(to.width) * 4, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            std::uint32_t* row = to.Row(y);
            for (int x = 0; x < to.width; ++x) {
                const QPoint p = map.SourceOf(x, y);
                row[x] = from.Row(p.y())[p.x()];
            }
        }
    });
}

void BM_Pattern(benchmark::State& state, imaging::PatternKind kind) {
    const int side = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const bench::Setting setting(threads, true);
    const QImage motif = bench::TestPicture(side, side);
    const PatternMap map(kind, motif.size());
    QImage result = imaging::NewPixelBuffer(map.CellSize());
    result.fill(0);
    bench::ReusedCopy copy(map.CellSize());
    double total = 0, copyTotal = 0, best = 1e9;
    for (auto _ : state) {
        const double t = bench::Time([&] { map.Render(k::View(motif), {0, 0}, k::View(result)); });
        state.SetIterationTime(t);
        total += t;
        best = std::min(best, t);
        copyTotal += copy.Time();
    }
    bench::SetMilliseconds(state, "memcpy_ms", copyTotal);
    state.counters["x_memcpy"] = total / copyTotal;
    state.counters["cell_mpix"] = double(map.CellSize().width()) * map.CellSize().height() / 1e6;
    if (threads > 1) {
        QImage slow = imaging::NewPixelBuffer(map.CellSize());
        const double perPixel = bench::Time([&] { PerPixel(map, motif, slow); });
        state.counters["per_pixel_ms"] = perPixel * 1e3;
        state.counters["x_per_pixel"] = perPixel / best;
    }
    state.SetBytesProcessed(state.iterations() * result.sizeInBytes());
}

void BM_Gallery(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const bench::Setting setting(static_cast<int>(state.range(1)), true);
    const QImage work = bench::TestPicture(side, side);
    double best = 1e9;
    for (auto _ : state) {
        std::vector<QImage> pictures;
        const double t = bench::Time(
            [&] { pictures = app::GalleryPictures(work, imaging::kDefaultWedges, 72); });
        state.SetIterationTime(t);
        best = std::min(best, t);
    }
    state.counters["best_ms"] = best * 1e3;
}

}  // namespace

namespace bench {

void RegisterPatternBenchmarks() {
    const int all = sys::MachineThreads();
    for (const auto& info : imaging::PatternKinds())
        benchmark::RegisterBenchmark((std::string("Pattern_reused/") + info.symbol).c_str(),
                                     BM_Pattern, info.kind)
            ->ArgNames({"motif", "threads"})
            ->Args({4096, all})
            ->Args({4096, 1})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    benchmark::RegisterBenchmark("Gallery_refresh", BM_Gallery)
        ->ArgNames({"side", "threads"})
        ->Args({8192, all})
        ->Args({8192, 1})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
}

}  // namespace bench
