// The road as a user meets it: each run a fresh process (prismule_road,
// see road_process.cpp), as the program is started, reported as medians
// with their spread (min and max) over the runs:
//
//   Fresh_road/side/png   runs, in turns and each in its own process: the
//                         program's road (open a side x side JPEG, select
//                         all, the mirror pattern, save as BMP, or as PNG
//                         where png:1) with large buffers on small pages
//                         (the default) and on huge pages, the plain
//                         toolkit program's road (saving the same format),
//                         and the references with either setting
//     road_ms             the program's whole road with the default small
//                         pages (median); huge_road_ms with huge pages;
//                         toolkit_ms the toolkit program's; x_toolkit,
//                         huge_x_toolkit: the medians' ratios
//     x_copy_select       select all over a fresh all-core memcpy of its
//                         output, measured in a fresh process after a
//                         picture of the open's size was made
//     x_copy_mirror       the mirror over one of its output
//     x_write             the save over write() and fdatasync of a BMP of
//                         the mirror's size (for PNG over the BMP's bytes)
//   After the line, a table of both page settings: every step's median and
//   range, the process's kernel time, the references and the ratios.
//
// The machine is shared: run it when it is quiet, or read the spreads.

#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "BenchRegistry.h"
#include "BenchSupport.h"

namespace bench {

namespace {

constexpr int kRuns = 7;

QString RoadProgram() {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    QString path = QFile::decodeName(QByteArray(self, n));
    return path.left(path.lastIndexOf(u'/') + 1) + QStringLiteral("prismule_road");
}

using Figures = std::map<std::string, double>;

// One fresh process; its figures, or none when it failed.
Figures Run(const QStringList& arguments) {
    QProcess process;
    process.start(RoadProgram(), arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0) return {};
    Figures figures;
    for (const QByteArray& pair : process.readAllStandardOutput().trimmed().split(' ')) {
        const int eq = pair.indexOf('=');
        if (eq > 0) figures[pair.left(eq).toStdString()] = pair.mid(eq + 1).toDouble();
    }
    return figures;
}

struct Spread {
    double median = 0, min = 0, max = 0;
};

Spread Of(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// The figures of one kind of run over all runs.
using Runs = std::map<std::string, std::vector<double>>;

double Median(Runs& runs, const char* name) { return Of(runs[name]).median; }

// A row of the table printed after the benchmark line: one page setting.
void PrintPages(const char* pages, Runs& program, Runs& references) {
    const auto range = [&](const char* name) {
        const Spread s = Of(program[name]);
        return QStringLiteral("%1 (%2-%3)")
            .arg(s.median, 0, 'f', 0)
            .arg(s.min, 0, 'f', 0)
            .arg(s.max, 0, 'f', 0);
    };
    std::printf(
        "  %-6s road %-18s open %-16s select %-14s mirror %-16s save %-18s sys "
        "%6.0f | "
        "copy %4.0f doubled %5.0f write %5.0f | x_copy_select %.2f x_copy_mirror %.2f "
        "x_write %.2f\n",
        pages, qPrintable(range("road_ms")), qPrintable(range("open_ms")),
        qPrintable(range("select_ms")), qPrintable(range("mirror_ms")),
        qPrintable(range("save_ms")), Median(program, "system_ms"),
        Median(references, "new_copy_ms"), Median(references, "doubled_copy_ms"),
        Median(references, "write_ms"),
        Median(program, "select_ms") / Median(references, "new_copy_ms"),
        Median(program, "mirror_ms") / Median(references, "doubled_copy_ms"),
        Median(program, "save_ms") / Median(references, "write_ms"));
}

void BM_FreshRoad(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const bool png = state.range(1) != 0;
    QTemporaryDir folder;
    const QString jpeg = folder.filePath(QStringLiteral("photo.jpg"));
    if (!QImageWriter(jpeg, "jpeg").write(Photograph(side))) {
        state.SkipWithError("the JPEG could not be made");
        return;
    }
    const QString out =
        folder.filePath(png ? QStringLiteral("pattern.png") : QStringLiteral("pattern.bmp"));
    const QString format = png ? QStringLiteral("png") : QStringLiteral("bmp");
    // Each kind of run in its own process, the kinds taking turns at coming
    // first: the program and the references with each page setting, the
    // toolkit program.
    const QStringList pages = {QStringLiteral("--huge-pages=0"), QStringLiteral("--huge-pages=1")};
    QList<QStringList> kinds;
    for (const QString& setting : pages)
        kinds << QStringList{setting, QStringLiteral("program"), jpeg, out, format};
    for (const QString& setting : pages)
        kinds << QStringList{setting, QStringLiteral("references"), QString::number(side), out};
    kinds << QStringList{QStringLiteral("toolkit"), jpeg, out, format};
    const int count = static_cast<int>(kinds.size());
    std::vector<Runs> runs(static_cast<std::size_t>(count));
    bool ok = true;
    int turn = 0;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run, ++turn) {
            for (int k = 0; k < count; ++k) {
                const int kind = (turn + k) % count;
                const Figures figures = Run(kinds[kind]);
                QFile::remove(out);
                ok = ok && !figures.empty();
                for (const auto& [name, value] : figures)
                    runs[static_cast<std::size_t>(kind)][name].push_back(value);
            }
        }
        state.SetIterationTime(Median(runs[0], "road_ms") / 1e3);
    }
    if (!ok) {
        state.SkipWithError("a run failed");
        return;
    }
    Runs &program = runs[0], &hugeProgram = runs[1], &references = runs[2], &toolkit = runs[4];
    const double plain = Median(toolkit, "road_ms");
    state.counters["road_ms"] = Median(program, "road_ms");
    state.counters["huge_road_ms"] = Median(hugeProgram, "road_ms");
    state.counters["toolkit_ms"] = plain;
    state.counters["x_toolkit"] = Median(program, "road_ms") / plain;
    state.counters["huge_x_toolkit"] = Median(hugeProgram, "road_ms") / plain;
    state.counters["x_copy_select"] =
        Median(program, "select_ms") / Median(references, "new_copy_ms");
    state.counters["x_copy_mirror"] =
        Median(program, "mirror_ms") / Median(references, "doubled_copy_ms");
    state.counters["x_write"] = Median(program, "save_ms") / Median(references, "write_ms");
    const Spread plainSpread = Of(toolkit["road_ms"]);
    std::printf(
        "Fresh_road side %d, save as %s, %d runs of each, medians (min-max) in ms; "
        "toolkit road %.0f (%.0f-%.0f):\n",
        side, png ? "PNG" : "BMP", kRuns, plainSpread.median, plainSpread.min, plainSpread.max);
    PrintPages("small", runs[0], runs[2]);
    PrintPages("huge", runs[1], runs[3]);
}

}  // namespace

void RegisterFreshBenchmarks() {
    benchmark::RegisterBenchmark("Fresh_road", BM_FreshRoad)
        ->ArgNames({"side", "png"})
        ->Args({8192, 0})
        ->Args({8192, 1})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

}  // namespace bench
