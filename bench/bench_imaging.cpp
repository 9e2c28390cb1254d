// Timings of the eight image commands on square pictures, each next to a
// single-threaded memcpy of the bytes the command writes, in the same run:
//
//   build/bench/prismule_bench                       all timings
//   build/bench/prismule_bench --benchmark_filter=Kernel/Turn90
//   build/bench/prismule_bench --peak-memory=Turn90 [--size=8192]
//
// Kernel/<command>/<side>: the pixel loop writing into a buffer that exists
// already. Command/<command>/<side>/<reuse>: the whole command through the
// picture boxes as the user meets it, allocation and page faults included;
// with reuse 1 the timing starts after two commands, as from the user's
// second command on; with reuse 0 the kept memory is given back before every
// command, so each one pays for fresh pages. The counters: memcpy_ms for the memcpy, x_memcpy
// the command's time over it. --peak-memory runs one command once and prints
// its peak resident memory against input + 1.25 x output.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "imaging/Patterns.h"
#include "imaging/PixelBuffers.h"
#include "imaging/PixelKernels.h"
#include "imaging/Turns.h"
#include "surface/PictureBox.h"

namespace {

namespace k = mdlBitmap::kernels;
using Clock = std::chrono::steady_clock;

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

struct Command {
    const char* name;
    void (*kernel)(k::ConstPixels, k::Pixels);
    bool (*run)(Boxes&);
    int growth;  // result pixels per source pixel
    bool crosswise;
};

const Command kCommands[] = {
    {"MirrorPattern", k::MirrorPattern, [](Boxes& b) { return mdlBitmap::MakeMirrorPattern(b.Picture2); }, 4, false},
    {"TilePattern", k::TilePattern, [](Boxes& b) { return mdlBitmap::MakeTilePattern(b.Picture2); }, 4, false},
    {"Turn90", k::Turn90, [](Boxes& b) { return mdlBitmap::Turn90(b.Picture2, b.pctTmp); }, 1, true},
    {"Turn180", k::Turn180, [](Boxes& b) { return mdlBitmap::Turn180(b.Picture2, b.pctTmp); }, 1, false},
    {"Turn270", k::Turn270, [](Boxes& b) { return mdlBitmap::Turn270(b.Picture2, b.pctTmp); }, 1, true},
    {"FlipLeftRight", k::FlipLeftRight, [](Boxes& b) { return mdlBitmap::FlipLeftRight(b.Picture2, b.pctTmp); }, 1, false},
    {"FlipTopBottom", k::FlipTopBottom, [](Boxes& b) { return mdlBitmap::FlipTopBottom(b.Picture2, b.pctTmp); }, 1, false},
    {"SwapXY", k::SwapXY, [](Boxes& b) { return mdlBitmap::SwapXY(b.Picture2, b.pctTmp); }, 1, true},
};

QImage TestPicture(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) row[x] = 0xff000000u | ((x * 2654435761u) ^ (y * 40503u));
    }
    return image;
}

QSize ResultSize(const Command& c, int side) {
    return c.growth == 4 ? QSize(2 * side, 2 * side) : QSize(side, side);
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// A memcpy of `bytes` between two buffers whose pages are already there.
struct CopyReference {
    std::vector<char> from, to;
    explicit CopyReference(std::size_t bytes) : from(bytes, 1), to(bytes, 2) {}
    double Time() {
        const auto start = Clock::now();
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
        return Seconds(start, Clock::now());
    }
};

void Report(benchmark::State& state, double commandSeconds, double copySeconds, std::size_t bytes) {
    state.counters["memcpy_ms"] = benchmark::Counter(copySeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["x_memcpy"] = commandSeconds / copySeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_Kernel(benchmark::State& state, const Command* c) {
    const int side = static_cast<int>(state.range(0));
    const QImage source = TestPicture(side);
    // Made as the commands make theirs (page-aligned), and touched once.
    QImage result = mdlBitmap::NewPixelBuffer(ResultSize(*c, side));
    result.fill(0);
    const std::size_t bytes = std::size_t(result.sizeInBytes());
    CopyReference copy(bytes);
    double total = 0, copyTotal = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        c->kernel(k::View(source), k::View(result));
        benchmark::ClobberMemory();
        const double t = Seconds(start, Clock::now());
        state.SetIterationTime(t);
        total += t;
        copyTotal += copy.Time();
    }
    Report(state, total, copyTotal, bytes);
}

void BM_Command(benchmark::State& state, const Command* c) {
    const int side = static_cast<int>(state.range(0));
    const bool reuse = state.range(1) != 0;
    const QImage source = TestPicture(side);
    const std::size_t bytes = std::size_t(ResultSize(*c, side).width()) * ResultSize(*c, side).height() * 4;
    CopyReference copy(bytes);
    Boxes boxes;
    boxes.Picture2.SetPicture({source, false});
    // A doubling grows the picture, so each one starts from the original;
    // the other commands run one after the other on the work picture.
    auto prepare = [&] {
        if (c->growth == 4) boxes.Picture2.SetPicture({source, false});
        (void)boxes.Picture2.Image();
        (void)reuse;
    };
    // Two commands first, so the reused memory is in place as it is from the
    // second command on.
    for (int n = 0; n < 2 && reuse; ++n) {
        prepare();
        (void)c->run(boxes);
    }
    double total = 0, copyTotal = 0;
    for (auto _ : state) {
        prepare();
        const auto start = Clock::now();
        if (!c->run(boxes)) state.SkipWithError("the command refused the picture");
        const double t = Seconds(start, Clock::now());
        state.SetIterationTime(t);
        total += t;
        copyTotal += copy.Time();
    }
    Report(state, total, copyTotal, bytes);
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
        Boxes boxes;
        const long long before = StatusKiB("VmRSS:");
        const QImage source = TestPicture(side);
        boxes.Picture2.SetPicture({source, false});
        (void)boxes.Picture2.Image();
        // The peak counts from here.
        std::ofstream("/proc/self/clear_refs") << "5";
        const bool done = c.run(boxes);
        const long long peak = StatusKiB("VmHWM:") - before;
        const double input = double(source.sizeInBytes()) / 1024;
        const QSize out = ResultSize(c, side);
        const double output = double(out.width()) * out.height() * 4 / 1024;
        std::printf("%s %dx%d: %s; peak %.1f MiB over the start, input %.1f MiB, output %.1f MiB, "
                    "allowed input + 1.25 x output = %.1f MiB\n",
                    c.name, side, side, done ? "done" : "refused", peak / 1024.0, input / 1024,
                    output / 1024, (input + 1.25 * output) / 1024);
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

    for (const Command& c : kCommands) {
        benchmark::RegisterBenchmark((std::string("Kernel/") + c.name).c_str(), BM_Kernel, &c)
            ->ArgName("side")->Arg(4096)->Arg(8192)->UseManualTime()
            ->Unit(benchmark::kMillisecond)->MinTime(1.0);
        benchmark::RegisterBenchmark((std::string("Command/") + c.name).c_str(), BM_Command, &c)
            ->ArgNames({"side", "reuse"})
            ->Args({4096, 1})->Args({8192, 1})->Args({4096, 0})->Args({8192, 0})
            ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    }
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
