// The whole road a user takes with a large picture, and its opening step
// alone, through the program's operations, each next to a plain toolkit
// program doing the same in the same run:
//
//   Road/side/threads   open a side x side JPEG (LoadPictureFile), select
//                       all (SelectAll, which copies the whole picture into
//                       the work box), make the mirror pattern
//                       (MakeMirrorPattern), save the 2 side x 2 side result
//                       (SavePictureFile: BMP, made durable, put in place);
//                       toolkit_ms: QImageReader, QImage::copy, the mirror
//                       through QPainter and QImage::mirrored, QImageWriter
//                       into a QSaveFile; x_toolkit: the program over it;
//                       open_ms, select_ms, mirror_ms, save_ms: the
//                       program's steps
//   Open/side/threads   LoadPicture of a side x side JPEG; toolkit_ms:
//                       QImageReader::read of the same file (its allocation
//                       limit lifted); x_toolkit: the program over it
//
// The operations run here on the calling thread; the window hands the open
// and the save to a thread of its own, which costs nothing measurable at
// this size. The program and the toolkit take turns at coming first. The
// files go to a private temporary folder that is removed afterwards.

#include <QImageWriter>
#include <QTemporaryDir>

#include "BenchRegistry.h"
#include "BenchSupport.h"
#include "RoadSteps.h"
#include "pictures/PictureFile.h"

namespace bench {

namespace {

// A JPEG of a photograph, in a private folder for the bench.
struct PhotoFile {
    QTemporaryDir folder;
    QString jpeg = folder.filePath(QStringLiteral("photo.jpg"));
    bool made;
    explicit PhotoFile(int side) : made(QImageWriter(jpeg, "jpeg").write(Photograph(side))) {}
};

// The program's form and the toolkit's take turns at coming first; each
// iteration is timed by the program's run. Both totals are added up.
struct Turns {
    double program = 0, toolkit = 0;

    template <class Program, class Toolkit>
    void Run(benchmark::State& state, Program program_ms, Toolkit toolkit_ms) {
        int turn = 0;
        for (auto _ : state) {
            double run = 0;
            for (int k = 0; k < 2; ++k) {
                if ((turn + k) % 2 == 0) run = program_ms();
                else toolkit += toolkit_ms();
            }
            ++turn;
            state.SetIterationTime(run);
            program += run;
        }
    }
};

// The photograph of `side` pixels for a bench, or the bench skipped.
bool MadeFor(benchmark::State& state, const PhotoFile& photo) {
    if (!photo.made) state.SkipWithError("the JPEG could not be made");
    return photo.made;
}

void BM_Road(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const Setting setting(static_cast<int>(state.range(1)), false);
    const PhotoFile photo(side);
    if (!MadeFor(state, photo)) return;
    const QString bmp = photo.folder.filePath(QStringLiteral("pattern.bmp"));
    double steps[4] = {}, stepTotals[4] = {};
    bool ok = true;
    Turns turns;
    turns.Run(
        state,
        [&] {
            ok = ProgramRoad(photo.jpeg, bmp, steps) && ok;
            QFile::remove(bmp);
            for (int s = 0; s < 4; ++s) stepTotals[s] += steps[s];
            return steps[0] + steps[1] + steps[2] + steps[3];
        },
        [&] {
            const double ms = Time([&] { ok = ToolkitRoad(photo.jpeg, bmp) && ok; });
            QFile::remove(bmp);
            return ms;
        });
    if (!ok) state.SkipWithError("a step failed");
    SetMilliseconds(state, "toolkit_ms", turns.toolkit);
    state.counters["x_toolkit"] = turns.program / turns.toolkit;
    SetMilliseconds(state, "open_ms", stepTotals[0]);
    SetMilliseconds(state, "select_ms", stepTotals[1]);
    SetMilliseconds(state, "mirror_ms", stepTotals[2]);
    SetMilliseconds(state, "save_ms", stepTotals[3]);
}

void BM_Open(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const Setting setting(static_cast<int>(state.range(1)), false);
    const PhotoFile photo(side);
    if (!MadeFor(state, photo)) return;
    bool ok = true;
    Turns turns;
    turns.Run(
        state,
        [&] {
            pictures::LoadResult loaded;
            const double ms = Time([&] { loaded = pictures::LoadPicture(photo.jpeg); });
            ok = ok && loaded.ok();
            return ms;
        },
        [&] {
            QImage decoded;
            const double ms = Time([&] { decoded = ToolkitRead(photo.jpeg); });
            ok = ok && !decoded.isNull();
            return ms;
        });
    if (!ok) state.SkipWithError("the JPEG was not read");
    SetMilliseconds(state, "toolkit_ms", turns.toolkit);
    state.counters["x_toolkit"] = turns.program / turns.toolkit;
}

}  // namespace

void RegisterRoadBenchmarks() {
    const int all = sys::MachineThreads();
    benchmark::RegisterBenchmark("Road", BM_Road)
        ->ArgNames({"side", "threads"})
        ->Args({8192, all})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4);
    benchmark::RegisterBenchmark("Open", BM_Open)
        ->ArgNames({"side", "threads"})
        ->Args({8192, 1})
        ->Args({8192, all})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(6);
}

}  // namespace bench
