// Timings of the image commands, each next to references measured in the
// same benchmark, iteration by iteration:
//
//   build-test/bench/prismule_bench                              every row
//   build-test/bench/prismule_bench --benchmark_filter=Kernel    one family
//   build-test/bench/prismule_bench --benchmark_repetitions=5    ranges over runs
//   build-test/bench/prismule_bench --peak-memory=Turn90 [--size=8192]
//
// Every row names its thread count (threads:N, the caller included) and its
// memory case:
//
//   Memcpy_reused/side/threads      memcpy of a picture into memory used before
//   Memcpy_fresh/side/threads/huge  the same into a new buffer from the
//                                   program's allocator (huge:1 with huge
//                                   pages, huge:0 without), allocation included
//   Kernel_reused/<command>/...     the pixel loop into a buffer used before;
//                                   x_memcpy: over a reused memcpy of the bytes
//                                   it writes, same thread count
//   Command_fresh/<command>/...     the whole command through the picture
//                                   boxes, its result in fresh memory, as the
//                                   first command after an open or a copy;
//                                   best_ms: its best time; x_memcpy_fresh:
//                                   that over the best fresh memcpy of its
//                                   result (same threads, same pages);
//                                   toolkit_best_ms: the toolkit's own
//                                   operation for the command
//                                   (QImage::mirrored, QImage::transformed,
//                                   QPainter), on the toolkit's own threads and
//                                   memory; x_toolkit: best over best
//   Bmp_encode/..., Save/...        see bench_bmp.cpp
//   Road/..., Open/...              see bench_road.cpp
//   Pattern_reused/..., Gallery_... see bench_patterns.cpp
//
// Warm-up: the fresh-memory rows run once untimed first. Each timed run
// still maps new memory and faults its pages in; what the warm-up takes away
// is the system's own first cost: where free memory is fragmented (other
// programs, the page cache), the first huge-page allocations stall in the
// kernel's compaction, seen here at up to a second for 256 MiB on one thread.
//
// --peak-memory runs one command once and prints its peak resident memory
// against input + output.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchRegistry.h"
#include "BenchSupport.h"
#include "imaging/Patterns.h"
#include "imaging/PixelBuffers.h"
#include "imaging/PixelKernels.h"
#include "imaging/Turns.h"

namespace {

namespace k = imaging::kernels;
using bench::Boxes;

QImage Swapped(const QImage& source) { return source.transformed(QTransform(0, 1, 1, 0, 0, 0)); }

// The tile through the toolkit: the picture and its three mirror images
// painted into their quarters.
QImage ToolkitTile(const QImage& source) {
    const int w = source.width(), h = source.height();
    QImage result(2 * w, 2 * h, QImage::Format_RGB32);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, source);
    painter.drawImage(w, 0, source.mirrored(true, false));
    painter.drawImage(0, h, source.mirrored(false, true));
    painter.drawImage(w, h, source.mirrored(true, true));
    return result;
}

// The mirror pattern through the toolkit: the swapped picture painted over
// the triangle above the diagonal, then the tile of that.
QImage ToolkitMirror(const QImage& source) {
    QImage folded = source.copy();
    {
        const int m = std::min(source.width(), source.height());
        QPainter painter(&folded);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setClipRegion(QRegion(QPolygon({QPoint(1, 0), QPoint(m, 0), QPoint(m, m - 1)})));
        painter.drawImage(0, 0, Swapped(source));
    }
    return ToolkitTile(folded);
}

struct Command {
    const char* name;
    void (*kernel)(k::ConstPixels, k::Pixels);
    surface::Result (*run)(Boxes&);
    QImage (*toolkit)(const QImage&);
    bool doubles;
    bool crosswise;
};

const Command kCommands[] = {
    {"MirrorPattern", k::MirrorPattern,
     [](Boxes& b) { return mdlBitmap::MakeMirrorPattern(b.Picture2); }, ToolkitMirror, true, false},
    {"TilePattern", k::TilePattern, [](Boxes& b) { return mdlBitmap::MakeTilePattern(b.Picture2); },
     ToolkitTile, true, false},
    {"Turn90", k::Turn90, [](Boxes& b) { return mdlBitmap::Turn90(b.Picture2, b.pctTmp); },
     [](const QImage& s) { return s.transformed(QTransform().rotate(90)); }, false, true},
    {"Turn180", k::Turn180, [](Boxes& b) { return mdlBitmap::Turn180(b.Picture2, b.pctTmp); },
     [](const QImage& s) { return s.mirrored(true, true); }, false, false},
    {"Turn270", k::Turn270, [](Boxes& b) { return mdlBitmap::Turn270(b.Picture2, b.pctTmp); },
     [](const QImage& s) { return s.transformed(QTransform().rotate(270)); }, false, true},
    {"FlipLeftRight", k::FlipLeftRight,
     [](Boxes& b) { return mdlBitmap::FlipLeftRight(b.Picture2, b.pctTmp); },
     [](const QImage& s) { return s.mirrored(true, false); }, false, false},
    {"FlipTopBottom", k::FlipTopBottom,
     [](Boxes& b) { return mdlBitmap::FlipTopBottom(b.Picture2, b.pctTmp); },
     [](const QImage& s) { return s.mirrored(false, true); }, false, false},
    {"SwapXY", k::SwapXY, [](Boxes& b) { return mdlBitmap::SwapXY(b.Picture2, b.pctTmp); }, Swapped,
     false, true},
};

QSize ResultSize(const Command& c, int side) {
    return c.doubles ? QSize(2 * side, 2 * side) : QSize(side, side);
}

void BM_MemcpyReused(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const bench::Setting setting(static_cast<int>(state.range(1)), true);
    bench::ReusedCopy copy({side, side});
    for (auto _ : state) state.SetIterationTime(copy.Time());
    state.SetBytesProcessed(state.iterations() * copy.from.sizeInBytes());
}

void BM_MemcpyFresh(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const bench::Setting setting(static_cast<int>(state.range(1)), state.range(2) != 0);
    bench::FreshCopy copy({side, side});
    (void)copy.Time();  // see "warm-up" at the top
    for (auto _ : state) state.SetIterationTime(copy.Time());
    state.SetBytesProcessed(state.iterations() * copy.from.sizeInBytes());
}

void BM_Kernel(benchmark::State& state, const Command* c) {
    const int side = static_cast<int>(state.range(0));
    const bench::Setting setting(static_cast<int>(state.range(1)), true);
    const QImage source = bench::TestPicture(side, side);
    QImage result = imaging::NewPixelBuffer(ResultSize(*c, side));
    result.fill(0);
    bench::ReusedCopy copy(result.size());
    double total = 0, copyTotal = 0;
    for (auto _ : state) {
        const double t = bench::Time([&] { c->kernel(k::View(source), k::View(result)); });
        state.SetIterationTime(t);
        total += t;
        copyTotal += copy.Time();
    }
    bench::SetMilliseconds(state, "memcpy_ms", copyTotal);
    state.counters["x_memcpy"] = total / copyTotal;
    state.SetBytesProcessed(state.iterations() * result.sizeInBytes());
}

void BM_Command(benchmark::State& state, const Command* c) {
    const int side = static_cast<int>(state.range(0));
    const bench::Setting setting(static_cast<int>(state.range(1)), state.range(2) != 0);
    const QImage source = bench::TestPicture(side, side);
    bench::FreshCopy copy(ResultSize(*c, side));
    Boxes boxes;
    // See "warm-up" at the top.
    boxes.Picture2.SetPicture({source, false});
    (void)c->run(boxes);
    boxes.Picture2.SetPicture({source, false});
    (void)copy.Time();
    // Each iteration: the fresh memcpy, the command, the toolkit's operation,
    // each result let go before the next starts. The ratios take the best
    // time of each: whether the system has huge pages free at a given moment
    // depends on what ran just before (the toolkit's operations churn through
    // gigabytes of ordinary pages), and a reference that got none by chance
    // would flatter the command.
    double total = 0, best = 1e9, copyBest = 1e9, toolkitBest = 1e9;
    for (auto _ : state) {
        copyBest = std::min(copyBest, copy.Time());
        boxes.Picture2.SetPicture({source, false});
        (void)boxes.Picture2.Image();
        bool done = false;
        const double t = bench::Time([&] { done = c->run(boxes).IsDone(); });
        if (!done) state.SkipWithError("the command refused the picture");
        state.SetIterationTime(t);
        total += t;
        best = std::min(best, t);
        boxes.Picture2.SetPicture({source, false});
        (void)boxes.Picture2.Image();
        QImage toolkitResult;
        toolkitBest =
            std::min(toolkitBest, bench::Time([&] { toolkitResult = c->toolkit(source); }));
    }
    state.counters["best_ms"] = best * 1e3;
    state.counters["memcpy_fresh_best_ms"] = copyBest * 1e3;
    state.counters["x_memcpy_fresh"] = best / copyBest;
    state.counters["toolkit_best_ms"] = toolkitBest * 1e3;
    state.counters["x_toolkit"] = best / toolkitBest;
}

long long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0) return std::stoll(line.substr(n + 1));
    return -1;
}

int PeakMemory(const std::string& name, int side) {
    for (const Command& c : kCommands) {
        if (name != c.name) continue;
        auto boxes = std::make_unique<Boxes>();
        const long long before = StatusKiB("VmRSS:");
        const QImage source = bench::TestPicture(side, side);
        boxes->Picture2.SetPicture({source, false});
        (void)boxes->Picture2.Image();
        // The peak counts from here.
        std::ofstream("/proc/self/clear_refs") << "5";
        const bool done = c.run(*boxes).IsDone();
        const long long peak = StatusKiB("VmHWM:") - before;
        const double input = double(source.sizeInBytes()) / 1024;
        const QSize out = ResultSize(c, side);
        const double output = double(out.width()) * out.height() * 4 / 1024;
        boxes.reset();
        const long long after = StatusKiB("VmRSS:") - before;
        std::printf(
            "%s %dx%d, %d threads: %s; peak %.1f MiB over the start, input %.1f MiB, "
            "output %.1f MiB, input + output = %.1f MiB; once the boxes are gone %.1f MiB "
            "(the input alone: %.1f MiB)\n",
            c.name, side, side, sys::WorkerThreads(), done ? "done" : "refused", peak / 1024.0,
            input / 1024, output / 1024, (input + output) / 1024, after / 1024.0, input / 1024);
        return done ? 0 : 1;
    }
    std::fprintf(stderr, "no command named %s\n", name.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string peakCommand;
    int side = 8192;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--peak-memory=", 0) == 0) peakCommand = arg.substr(14);
        else if (arg.rfind("--size=", 0) == 0) side = std::stoi(arg.substr(7));
        else rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    QApplication app(restCount, rest.data());
    if (!peakCommand.empty()) return PeakMemory(peakCommand, side);

    const int all = sys::MachineThreads();
    std::printf("machine: %d threads for this process\n", all);
    for (const int s : {4096, 8192, 16384}) {
        for (const int threads : {1, all}) {
            benchmark::RegisterBenchmark("Memcpy_reused", BM_MemcpyReused)
                ->ArgNames({"side", "threads"})
                ->Args({s, threads})
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
            for (const int huge : {1, 0})
                benchmark::RegisterBenchmark("Memcpy_fresh", BM_MemcpyFresh)
                    ->ArgNames({"side", "threads", "huge"})
                    ->Args({s, threads, huge})
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(0.5);
        }
    }
    for (const Command& c : kCommands)
        benchmark::RegisterBenchmark((std::string("Kernel_reused/") + c.name).c_str(), BM_Kernel,
                                     &c)
            ->ArgNames({"side", "threads"})
            ->Args({4096, 1})
            ->Args({8192, 1})
            ->Args({4096, all})
            ->Args({8192, all})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    for (const Command& c : kCommands)
        benchmark::RegisterBenchmark((std::string("Command_fresh/") + c.name).c_str(), BM_Command,
                                     &c)
            ->ArgNames({"side", "threads", "huge"})
            ->Args({8192, 1, 1})
            ->Args({8192, all, 1})
            ->Args({8192, all, 0})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    bench::RegisterBmpBenchmarks();
    bench::RegisterRoadBenchmarks();
    bench::RegisterPatternBenchmarks();

    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
