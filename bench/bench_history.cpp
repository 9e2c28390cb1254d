// Timings of the work picture's undo and redo, each next to the command it
// undoes or to a memcpy of the picture it restores, in the same run:
//
//   build-test/bench/prismule_bench_history                       all timings
//   build-test/bench/prismule_bench_history --benchmark_filter=Undo/Turn90
//
// Undo/<command>/<width>/<height>: the undo as the runner does it (the
// history's Undo and the picture shown in the work box), alternating with the
// command itself recorded, as from the user's second try on. Counters:
// command_ms for the command, x_command the undo over it, redo_x_command the
// redo over it, memcpy_ms a memcpy of the restored picture and x_memcpy the
// undo over that.
// Record/<command>/<side>: the command with its step recorded, against the
// same command alone, alternating; x_alone is the first over the second.
// RegionCopy copies the whole source each time, so alone it draws into the
// memory of the copy before, which a recorded step keeps instead;
// RegionCopyOfAnotherSize alternates two sizes, so neither can.
// Budget/<budget MiB>: a long mixed run of commands, undos and redos at
// 2048 x 2048; held_max_MiB is the most the history held, over_budget the
// number of times it held more than its budget with more than one step.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/WorkHistory.h"
#include "app/WorkPictureBox.h"
#include "imaging/CopySelection.h"
#include "imaging/Patterns.h"
#include "imaging/Turns.h"
#include "surface/PictureBox.h"
#include "surface/SelectionShape.h"

namespace {

using Clock = std::chrono::steady_clock;
using app::WorkCommand;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

struct Boxes {
    QWidget form;
    surface::PictureBox& Picture1 = *new surface::PictureBox(&form);
    surface::SelectionShape& Shape1 = *new surface::SelectionShape(&Picture1);
    surface::PictureBox& Picture2 = *new surface::PictureBox(&form);
    surface::PictureBox& pctTmp = *new surface::PictureBox(&form);
    app::WorkHistory history;
    int copies = 0;
    Boxes() {
        for (surface::PictureBox* box : {&Picture1, &Picture2, &pctTmp}) {
            box->SetAutoRedraw(true);
            box->SetAutoSize(true);
        }
        pctTmp.SetVisible(false);
    }
};

struct Command {
    const char* name;
    WorkCommand kind;
    surface::Result (*run)(Boxes&);
};

// The region copy takes the whole source picture.
const Command kCommands[] = {
    {"RegionCopy", WorkCommand::RegionCopy,
     [](Boxes& b) { return mdlBitmap::CopySelection(b.Picture1, b.Picture2, b.Shape1); }},
    {"MirrorPattern", WorkCommand::MirrorPattern,
     [](Boxes& b) { return mdlBitmap::MakeMirrorPattern(b.Picture2); }},
    {"TilePattern", WorkCommand::TilePattern,
     [](Boxes& b) { return mdlBitmap::MakeTilePattern(b.Picture2); }},
    {"Turn90", WorkCommand::Turn90,
     [](Boxes& b) { return mdlBitmap::Turn90(b.Picture2, b.pctTmp); }},
    {"Turn180", WorkCommand::Turn180,
     [](Boxes& b) { return mdlBitmap::Turn180(b.Picture2, b.pctTmp); }},
    {"Turn270", WorkCommand::Turn270,
     [](Boxes& b) { return mdlBitmap::Turn270(b.Picture2, b.pctTmp); }},
    {"FlipLeftRight", WorkCommand::FlipLeftRight,
     [](Boxes& b) { return mdlBitmap::FlipLeftRight(b.Picture2, b.pctTmp); }},
    {"FlipTopBottom", WorkCommand::FlipTopBottom,
     [](Boxes& b) { return mdlBitmap::FlipTopBottom(b.Picture2, b.pctTmp); }},
    {"SwapXY", WorkCommand::SwapXY,
     [](Boxes& b) { return mdlBitmap::SwapXY(b.Picture2, b.pctTmp); }},
};

// Copies alternating between two sizes, so the work box cannot draw the new
// copy into the memory of the one before, whether that is kept or not.
const Command kCopyOfAnotherSize{
    "RegionCopyOfAnotherSize", WorkCommand::RegionCopy, [](Boxes& b) {
        const float side = float(b.Picture1.Picture().image.width() - 8 * (b.copies++ % 2));
        b.Shape1.Move(0, 0, side, side);
        return mdlBitmap::CopySelection(b.Picture1, b.Picture2, b.Shape1);
    }};

bool Doubles(const Command& c) {
    return c.kind == WorkCommand::MirrorPattern || c.kind == WorkCommand::TilePattern;
}

QImage TestPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = 0xff000000u | ((x * 2654435761u) ^ (y * 40503u));
    }
    return image;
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

// The repaint that follows a command builds the work box's drawing from the
// new picture and so lets go of the old one; it runs between the timings.
void Repaint(Boxes& b) { (void)b.Picture2.Image(); }

// The command as the runner carries it out: the work picture read before,
// the step recorded after.
double TimeRecorded(Boxes& b, const Command& c, benchmark::State& state) {
    const auto start = Clock::now();
    app::WorkPicture before = app::WorkPictureOf(b.Picture2);
    if (!c.run(b).IsDone()) state.SkipWithError("the command refused the picture");
    b.history.Record(c.kind, std::move(before));
    const double seconds = Seconds(start, Clock::now());
    Repaint(b);
    return seconds;
}

double TimeAlone(Boxes& b, const Command& c, benchmark::State& state) {
    const auto start = Clock::now();
    if (!c.run(b).IsDone()) state.SkipWithError("the command refused the picture");
    const double seconds = Seconds(start, Clock::now());
    Repaint(b);
    return seconds;
}

// Undo or redo, shown in the work box.
double TimeStep(Boxes& b, bool undo, benchmark::State& state) {
    const auto start = Clock::now();
    const app::WorkPicture current = app::WorkPictureOf(b.Picture2);
    const std::optional<app::WorkPicture> shown =
        undo ? b.history.Undo(current) : b.history.Redo(current);
    if (!shown) state.SkipWithError("the history refused");
    else app::ShowWorkPicture(b.Picture2, *shown);
    return Seconds(start, Clock::now());
}

void SetSource(Boxes& b, const QImage& source) {
    b.Picture1.SetPicture({source, false});
    b.Shape1.Move(0, 0, float(source.width()), float(source.height()));
}

void BM_Undo(benchmark::State& state, const Command* c) {
    const QImage source = TestPicture(int(state.range(0)), int(state.range(1)));
    Boxes b;
    SetSource(b, source);
    b.Picture2.SetPicture({source, false});
    (void)b.Picture2.Image();
    CopyReference copy(std::size_t(source.sizeInBytes()));
    double undoTotal = 0, redoTotal = 0, commandTotal = 0, copyTotal = 0;
    // A first round puts the memory the commands reuse in place.
    for (int n = 0; n < 2; ++n) {
        (void)TimeRecorded(b, *c, state);
        (void)TimeStep(b, true, state);
    }
    for (auto _ : state) {
        commandTotal += TimeRecorded(b, *c, state);
        const double undo = TimeStep(b, true, state);
        state.SetIterationTime(undo);
        undoTotal += undo;
        redoTotal += TimeStep(b, false, state);
        (void)TimeStep(b, true, state);
        copyTotal += copy.Time();
    }
    const auto n = double(state.iterations());
    state.counters["command_ms"] = commandTotal / n * 1e3;
    state.counters["x_command"] = undoTotal / commandTotal;
    state.counters["redo_x_command"] = redoTotal / commandTotal;
    state.counters["memcpy_ms"] = copyTotal / n * 1e3;
    state.counters["x_memcpy"] = undoTotal / copyTotal;
}

void BM_Record(benchmark::State& state, const Command* c) {
    const int side = int(state.range(0));
    const QImage source = TestPicture(side, side);
    Boxes b;
    SetSource(b, source);
    b.Picture2.SetPicture({source, false});
    (void)b.Picture2.Image();
    // A doubling starts from the source picture each time; the other
    // commands run one after the other on the work picture.
    auto prepare = [&] {
        if (Doubles(*c)) {
            b.Picture2.SetPicture({source, false});
            (void)b.Picture2.Image();
        }
    };
    for (int n = 0; n < 2; ++n) {
        prepare();
        (void)TimeAlone(b, *c, state);
    }
    double recorded = 0, alone = 0;
    for (auto _ : state) {
        prepare();
        const double t = TimeRecorded(b, *c, state);
        state.SetIterationTime(t);
        recorded += t;
        prepare();
        alone += TimeAlone(b, *c, state);
    }
    state.counters["alone_ms"] = alone / double(state.iterations()) * 1e3;
    state.counters["x_alone"] = recorded / alone;
    state.counters["held_MiB"] = double(b.history.HeldBytes()) / (1 << 20);
}

void BM_Budget(benchmark::State& state) {
    const qsizetype budget = qsizetype(state.range(0)) << 20;
    const QImage source = TestPicture(2048, 2048);
    Boxes b;
    b.history.SetBudget(budget);
    QRandomGenerator random(7);
    qsizetype heldMax = 0;
    int overBudget = 0;
    for (auto _ : state) {
        SetSource(b, source);
        for (int n = 0; n < 200; ++n) {
            const int choice = int(random.bounded(100));
            const QImage& work = b.Picture2.Picture().image;
            if (choice < 60 || work.isNull()) {
                const Command& c = kCommands[random.bounded(int(std::size(kCommands)))];
                const bool copy =
                    work.isNull() || c.kind == WorkCommand::RegionCopy ||
                    (Doubles(c) && qsizetype(work.width()) * work.height() > 2048 * 2048);
                const int w = 256 + int(random.bounded(1793)), h = 256 + int(random.bounded(1793));
                if (copy) b.Shape1.Move(0, 0, float(w), float(h));
                (void)TimeRecorded(b, copy ? kCommands[0] : c, state);
            } else if (b.history.CanUndo() && choice < 85) {
                (void)TimeStep(b, true, state);
            } else if (b.history.CanRedo()) {
                (void)TimeStep(b, false, state);
            }
            heldMax = std::max(heldMax, b.history.HeldBytes());
            if (b.history.HeldBytes() > budget && b.history.UndoCount() + b.history.RedoCount() > 1)
                ++overBudget;
        }
    }
    state.counters["budget_MiB"] = double(budget) / (1 << 20);
    state.counters["held_max_MiB"] = double(heldMax) / (1 << 20);
    state.counters["over_budget"] = overBudget;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    for (const Command& c : kCommands) {
        // Some undos take next to no time, so the count of rounds is fixed
        // rather than the time.
        std::vector<std::pair<int, int>> shapes{{4096, 4096}, {8192, 8192}};
        if (!Doubles(c)) shapes.emplace_back(8192, 4096);
        for (const auto& [width, height] : shapes)
            benchmark::RegisterBenchmark((std::string("Undo/") + c.name).c_str(), BM_Undo, &c)
                ->ArgNames({"width", "height"})
                ->Args({width, height})
                ->Iterations(width * height > 4096 * 4096 ? 8 : 24)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Record/") + c.name).c_str(), BM_Record, &c)
            ->ArgName("side")
            ->Arg(4096)
            ->Arg(8192)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
    benchmark::RegisterBenchmark("Record/RegionCopyOfAnotherSize", BM_Record, &kCopyOfAnotherSize)
        ->ArgName("side")
        ->Arg(4096)
        ->Arg(8192)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark("Budget", BM_Budget)
        ->ArgName("MiB")
        ->Arg(64)
        ->Arg(512)
        ->Arg(int(app::WorkHistory::DefaultBudget() >> 20))
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
