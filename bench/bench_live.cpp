// Timings of the live view, each next to its reference in the same run:
//
//   build/bench/prismule_bench_live                              all timings
//   build/bench/prismule_bench_live --benchmark_filter=LiveFrame/Prismule
//
// LiveFrame/<kind>/<selection>/threads: one frame of a 600 x 400 work pane
// (its top-left window of the pattern, computed from the source picture)
// for a selection of that size in a 16384 x 16384 source picture, on that
// many threads; frame_ms is the frame, memcpy_ms a plain memcpy (one thread)
// of the 600 x 400 pixels at the selection's corner, x_memcpy the first over
// the second. Selections reach the picture limits: 16384 x 16384 is the
// largest picture the program holds (its patterns exceed the limits, so the
// release refuses them, but the drag shows them all the same).
// LastMoveToFinal/<kind>/<side>: in the window with the live view on, from
// the last move of a drag (its frame begun) to the final picture in the work
// pane: the release and the end of the frame in flight; median_ms is its
// median. full_ms is the median of the same copy and command made by hand in
// the same window with the view off, frame_ms of the frame of that move alone;
// x_frames is (median - full) / frame, what the live view adds to the full
// result, in frames. The three alternate, so a busy machine slows them alike.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/LiveFrames.h"
#include "app/frmMain.h"
#include "imaging/PatternKinds.h"
#include "settings/Settings.h"
#include "surface/PictureBox.h"

namespace {

using imaging::ShownPattern;
using Command = ShownPattern::Command;

constexpr QSize kPane(600, 400);
constexpr int kSourceSide = 16384;

const QImage& Source() {
    static const QImage source = bench::TestPicture(kSourceSide, kSourceSide);
    return source;
}

struct Kind {
    std::string name;
    ShownPattern pattern;
};

std::vector<Kind> Kinds() {
    std::vector<Kind> kinds{{"Prismule", {.command = Command::MirrorPattern}},
                            {"Tile", {.command = Command::TilePattern}}};
    for (const imaging::PatternKindInfo& info : imaging::PatternKinds())
        kinds.push_back({info.symbol, {.command = Command::Family, .kind = info.kind}});
    return kinds;
}

QRect Selection(int width, int height) {
    // Away from the corner where the picture allows, so the window reads
    // the middle of the picture.
    return {std::min(1000, kSourceSide - width), std::min(2000, kSourceSide - height), width,
            height};
}

void BM_LiveFrame(benchmark::State& state, ShownPattern pattern) {
    const QRect rect = Selection(int(state.range(0)), int(state.range(1)));
    const bench::Setting setting(int(state.range(2)), true);
    const app::LiveFrameRequest request{.source = Source(),
                                        .motif = rect,
                                        .pattern = pattern,
                                        .topLeft = {},
                                        .size = kPane,
                                        .repeated = false,
                                        .background = 0xffababab};
    QImage copy(kPane, QImage::Format_RGB32);
    double frames = 0, copies = 0;
    for (auto _ : state) {
        QImage frame;
        const double t = bench::Time([&] { frame = app::RenderLiveFrame(request); });
        state.SetIterationTime(t);
        frames += t;
        copies += bench::Time([&] {
            const int rows = std::min(kPane.height(), kSourceSide - rect.top());
            const int columns = std::min(kPane.width(), kSourceSide - rect.left());
            for (int y = 0; y < rows; ++y)
                std::memcpy(copy.scanLine(y),
                            Source().constScanLine(rect.top() + y) + 4 * rect.left(),
                            std::size_t(columns) * 4);
        });
        benchmark::DoNotOptimize(frame.constBits());
    }
    bench::SetMilliseconds(state, "frame_ms", frames);
    bench::SetMilliseconds(state, "memcpy_ms", copies);
    state.counters["x_memcpy"] = frames / copies;
}

// The main window as a user drives it, its settings file a private one.
struct Window {
    app::frmMain form;
    surface::PictureBox* Picture1 = form.findChild<surface::PictureBox*>("Picture1");
    app::LiveFrameSource* frames = form.findChild<app::LiveFrameSource*>("liveFrames");

    Window(bool live, const QImage& source, const Kind& kind) {
        form.show();
        if (live) form.findChild<QAction*>("mnuViewLive")->trigger();
        Picture1->SetPicture({source, false});
        form.findChild<QAction*>("mnuEditRectangle")->trigger();
        Choose(kind);
    }
    void Choose(const Kind& kind) {
        form.findChild<QAction*>(kind.pattern.command == Command::MirrorPattern
                                     ? "mnuChangePrismule"
                                     : "mnuChangeTile")
            ->trigger();
    }
    void Send(QEvent::Type type, QPoint at) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), Picture1->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(Picture1, &event);
    }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_LastMoveToFinal(benchmark::State& state, Kind kind) {
    const int side = int(state.range(0));
    const QImage source = bench::TestPicture(side + 16, side + 16);
    QTemporaryDir folder;
    settings::SetSettingsFilePathForTesting(folder.filePath("prismule.ini"));
    // One window for both roads, so they meet the same memory and panes:
    // the road by hand with the view switched off.
    Window live(true, source, kind);
    Window& hand = live;
    QAction* liveItem = live.form.findChild<QAction*>("mnuViewLive");
    const QPoint from(8, 8), to(8 + side, 8 + side);
    std::vector<double> totals, fulls, frames;
    // Undone, a step's pictures go with the next step: the windows' history
    // holds two results at most, not a run of them.
    const auto undoBoth = [](Window& window) {
        for (int k = 0; k < 2; ++k) window.form.findChild<QAction*>("mnuChangeUndo")->trigger();
    };
    for (auto _ : state) {
        live.Send(QEvent::MouseButtonPress, from);
        live.Send(QEvent::MouseMove, (from + to) / 2);
        if (!QTest::qWaitFor([&] { return live.frames->Idle(); }))
            state.SkipWithError("the frame of the drag did not come");
        const int made = live.frames->Made();
        // The last move, its frame begun as the event loop begins it.
        const auto start = bench::Clock::now();
        live.Send(QEvent::MouseMove, to);
        QCoreApplication::processEvents();
        live.Send(QEvent::MouseButtonRelease, to);
        const bool settled = QTest::qWaitFor([&] { return live.frames->Idle(); });
        const double total = bench::Seconds(start, bench::Clock::now());
        state.SetIterationTime(total);
        totals.push_back(total);
        // The release drops the frame of the last move when it was not begun.
        if (!settled || live.frames->Made() > made + 1)
            state.SkipWithError("more than the last move's frame was made");

        undoBoth(live);
        liveItem->trigger();
        hand.Send(QEvent::MouseButtonPress, from);
        hand.Send(QEvent::MouseMove, to);
        fulls.push_back(bench::Time([&] {
            hand.Send(QEvent::MouseButtonRelease, to);
            hand.Choose(kind);
        }));
        liveItem->trigger();
        frames.push_back(bench::Time([&] {
            app::RenderLiveFrame({.source = source,
                                  .motif = QRect(from, QSize(side, side)),
                                  .pattern = kind.pattern,
                                  .topLeft = {},
                                  .size = kPane,
                                  .repeated = false,
                                  .background = 0});
        }));
        undoBoth(hand);
    }
    settings::SetSettingsFilePathForTesting(QString());
    state.counters["median_ms"] = Median(totals) * 1e3;
    state.counters["full_ms"] = Median(fulls) * 1e3;
    state.counters["frame_ms"] = Median(frames) * 1e3;
    state.counters["x_frames"] = (Median(totals) - Median(fulls)) / Median(frames);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int all = sys::MachineThreads();
    std::printf("machine: %d threads for this process; source picture %d x %d\n", all, kSourceSide,
                kSourceSide);
    for (const Kind& kind : Kinds())
        benchmark::RegisterBenchmark(("LiveFrame/" + kind.name).c_str(), BM_LiveFrame, kind.pattern)
            ->ArgNames({"w", "h", "threads"})
            ->Args({300, 300, all})
            ->Args({4096, 4096, all})
            ->Args({16384, 16384, all})
            ->Args({16384, 2, all})
            ->Args({2, 16384, all})
            ->Args({16384, 16384, 1})
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.2);
    for (const Kind& kind : Kinds()) {
        if (kind.pattern.command == Command::Family) continue;  // no command on this branch yet
        benchmark::RegisterBenchmark(("LastMoveToFinal/" + kind.name).c_str(), BM_LastMoveToFinal,
                                     kind)
            ->ArgName("side")
            ->Arg(300)
            ->Arg(2048)
            ->Arg(4096)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(15);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
