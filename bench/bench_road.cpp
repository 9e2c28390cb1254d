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

void BM_Road(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const Setting setting(static_cast<int>(state.range(1)), false);
    const PhotoFile photo(side);
    if (!photo.made) {
        state.SkipWithError("the JPEG could not be made");
        return;
    }
    const QString bmp = photo.folder.filePath(QStringLiteral("pattern.bmp"));
    double total = 0, toolkitTotal = 0, steps[4] = {}, stepTotals[4] = {};
    bool ok = true;
    int turn = 0;
    for (auto _ : state) {
        double program = 0;
        for (int k = 0; k < 2; ++k) {
            if ((turn + k) % 2 == 0) {
                ok = ProgramRoad(photo.jpeg, bmp, steps) && ok;
                program = steps[0] + steps[1] + steps[2] + steps[3];
                for (int s = 0; s < 4; ++s) stepTotals[s] += steps[s];
            } else {
                toolkitTotal += Time([&] { ok = ToolkitRoad(photo.jpeg, bmp) && ok; });
            }
            QFile::remove(bmp);
        }
        ++turn;
        state.SetIterationTime(program);
        total += program;
    }
    if (!ok) state.SkipWithError("a step failed");
    SetMilliseconds(state, "toolkit_ms", toolkitTotal);
    state.counters["x_toolkit"] = total / toolkitTotal;
    SetMilliseconds(state, "open_ms", stepTotals[0]);
    SetMilliseconds(state, "select_ms", stepTotals[1]);
    SetMilliseconds(state, "mirror_ms", stepTotals[2]);
    SetMilliseconds(state, "save_ms", stepTotals[3]);
}

void BM_Open(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const Setting setting(static_cast<int>(state.range(1)), false);
    const PhotoFile photo(side);
    if (!photo.made) {
        state.SkipWithError("the JPEG could not be made");
        return;
    }
    double total = 0, toolkitTotal = 0;
    bool ok = true;
    int turn = 0;
    for (auto _ : state) {
        double program = 0;
        for (int k = 0; k < 2; ++k) {
            if ((turn + k) % 2 == 0) {
                pictures::LoadResult loaded;
                program = Time([&] { loaded = pictures::LoadPicture(photo.jpeg); });
                ok = ok && loaded.ok();
            } else {
                QImage decoded;
                toolkitTotal += Time([&] { decoded = ToolkitRead(photo.jpeg); });
                ok = ok && !decoded.isNull();
            }
        }
        ++turn;
        state.SetIterationTime(program);
        total += program;
    }
    if (!ok) state.SkipWithError("the JPEG was not read");
    SetMilliseconds(state, "toolkit_ms", toolkitTotal);
    state.counters["x_toolkit"] = total / toolkitTotal;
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
