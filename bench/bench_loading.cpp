// Time and memory of loading hostile picture files and settings files,
// next to pictures of the same size that are what they claim:
//
//   build-test/bench/prismule_bench_loading
//   build-test/bench/prismule_bench_loading --benchmark_filter=Refuse
//
// Refuse/<file>: files whose headers claim more than they hold, or more
// scans than a photo has; each must be turned down in milliseconds, without
// taking memory for its pixels. Load/<file>: real pictures of that size, for
// scale, and the most scans a JPEG may have. Settings/<file>: the start-up
// read of settings files of many empty lines. The counter rss_growth_MB is
// how far the process's peak resident memory rose during the benchmark (the
// cases run in the order listed, smallest first).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <string>

#include "PictureFixtures.h"
#include "pictures/JpegMarkerScan.h"
#include "pictures/PictureFile.h"
#include "settings/mdlIni.h"

namespace {

using namespace fixtures;

QTemporaryDir* folder = nullptr;

// Runs `work` once in a child process, whose peak starts at the resident
// memory of this one, and returns how far the work raised it.
double PeakGrowthMegabytes(const std::function<void()>& work) {
    int channel[2];
    if (pipe(channel) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        QFile statm(QStringLiteral("/proc/self/statm"));
        statm.open(QIODevice::ReadOnly);
        const double before =
            statm.readAll().split(' ').value(1).toDouble() * sysconf(_SC_PAGESIZE) / (1 << 20);
        work();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double growth = usage.ru_maxrss / 1024.0 - before;
        (void)!write(channel[1], &growth, sizeof growth);
        _exit(0);
    }
    close(channel[1]);
    double growth = -1;
    if (child < 0 || read(channel[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    close(channel[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return growth;
}

QImage Flat(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(qRgb(90, 140, 200));
    return image;
}

struct Case {
    std::string name;
    std::function<QByteArray()> make;
    bool loads;
};

void BM_LoadPicture(benchmark::State& state, const Case* c, QString path) {
    for (auto _ : state) {
        const pictures::LoadResult result = pictures::LoadPicture(path);
        if (result.ok() != c->loads)
            state.SkipWithError(qPrintable(QStringLiteral("unexpected: ") + result.error));
        benchmark::DoNotOptimize(result.picture.image.constBits());
    }
    state.counters["peak_growth_MB"] = PeakGrowthMegabytes([&] { pictures::LoadPicture(path); });
}

void BM_ReadSettings(benchmark::State& state, QString path) {
    auto read = [&] { return mdlIni::ReadIniString(path, "Path", "BMPExe", QString()); };
    for (auto _ : state) benchmark::DoNotOptimize(read());
    state.counters["peak_growth_MB"] = PeakGrowthMegabytes([&] { read(); });
}

QString Write(const std::string& name, const QByteArray& bytes) {
    const QString path = folder->filePath(QString::fromStdString(name).replace('/', '_'));
    if (!WriteFile(path, bytes)) qFatal("cannot write %s", qPrintable(path));
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;

    const QByteArray palette = BmpPalette(MarkedPalette());
    // The passes over every block that a file gets whatever its coded data:
    // the most work a hostile file of few bytes can ask for.
    const int passes = pictures::kFreeJpegPassesPerBlock;
    // A progressive colour JPEG passes over its luma blocks 6 times in 10
    // scans; the repeated last scan passes over them once more each.
    static const std::vector<Case> cases = {
        {"Refuse/Bmp24_16384_in_300B",
         [] { return BmpFile(16384, 16384, 24, kBmpRgb, {}, QByteArray(246, '\x7f')); }, false},
        {"Refuse/Rle8_16384_in_70B",
         [&] { return BmpFile(16384, 16384, 8, kBmpRle8, palette, QByteArray(16, '\x01')); },
         false},
        {"Refuse/JpegFrame_16384_in_600B",
         [] { return JpegClaiming(Encoded(Flat(16), "jpeg", 50), 16384, 16384); }, false},
        {"Refuse/Png16bit_16384_in_1KB", [] { return PngClaiming(16384, 16384, 16, 1 << 20); },
         false},
        {"Refuse/IconPng16bit_16384",
         [] {
             return IconFileOf({{16, 16, 32, PngClaiming(16384, 16384, 16, 1 << 20)}});
         },
         false},
        {"Refuse/Jpeg_8192_2000_scans",
         [] { return ProgressiveJpegOfScans(Flat(8192), 2000, true); }, false},
        {"Refuse/Jpeg_8192_20000_scans",
         [] { return ProgressiveJpegOfScans(Flat(8192), 20000, true); }, false},
        {"Load/Jpeg_8192_baseline", [] { return Encoded(Flat(8192), "jpeg"); }, true},
        {"Load/Jpeg_8192_progressive_10_scans",
         [] { return ProgressiveJpegOfScans(Flat(8192), 10, true); }, true},
        {"Load/Jpeg_8192_most_passes_without_data",
         [=] {
             return ProgressiveJpegOfScans(Flat(8192), 10 + (passes * 6 - 6 * 4 - 4 - 4) / 4, true);
         },
         true},
        {"Load/Jpeg_16384_progressive_10_scans",
         [] { return ProgressiveJpegOfScans(Flat(16384), 10, true); }, true},
        {"Load/Jpeg_16384_most_passes_without_data",
         [=] {
             return ProgressiveJpegOfScans(Flat(16384), 10 + (passes * 6 - 6 * 4 - 4 - 4) / 4,
                                           true);
         },
         true},
    };
    for (const Case& c : cases) {
        const QString path = Write(c.name, c.make());
        benchmark::RegisterBenchmark(c.name.c_str(), BM_LoadPicture, &c, path)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(c.loads ? 2 : 20);
    }
    const QByteArray entry("[Path]\nBMPExe=/usr/bin/gimp\n");
    for (int megabytes : {1, 50}) {
        const std::string name = "Settings/" + std::to_string(megabytes) + "MB_of_empty_lines";
        const QString path = Write(name, QByteArray(megabytes << 20, '\n') + entry);
        benchmark::RegisterBenchmark(name.c_str(), BM_ReadSettings, path)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
