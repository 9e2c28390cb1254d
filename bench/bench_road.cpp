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

#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>

#include "BenchRegistry.h"
#include "BenchSupport.h"
#include "files/FileCommands.h"
#include "files/LoadPictureFile.h"
#include "imaging/Patterns.h"
#include "pictures/PictureFile.h"
#include "selection/SelectionCommands.h"
#include "surface/SelectionShape.h"

namespace bench {

namespace {

QImage ToolkitMirror(const QImage& source) {
    const int w = source.width(), h = source.height(), m = std::min(w, h);
    QImage folded = source.copy();
    {
        QPainter painter(&folded);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setClipRegion(QRegion(QPolygon({QPoint(1, 0), QPoint(m, 0), QPoint(m, m - 1)})));
        painter.drawImage(0, 0, source.transformed(QTransform(0, 1, 1, 0, 0, 0)));
    }
    QImage result(2 * w, 2 * h, QImage::Format_RGB32);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, folded);
    painter.drawImage(w, 0, folded.mirrored(true, false));
    painter.drawImage(0, h, folded.mirrored(false, true));
    painter.drawImage(w, h, folded.mirrored(true, true));
    return result;
}

// The toolkit's plain decode. Its readers refuse pictures of more than
// 128 MiB unless told otherwise, as a program that opens large pictures
// tells them.
QImage ToolkitRead(const QString& path) {
    const int saved = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    QImage image = QImageReader(path).read();
    QImageReader::setAllocationLimit(saved);
    return image;
}

bool ToolkitRoad(const QString& from, const QString& to) {
    QImage picture = ToolkitRead(from);
    if (picture.isNull()) return false;
    const QImage work = picture.copy();
    picture = QImage();
    const QImage result = ToolkitMirror(work);
    QSaveFile file(to);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!QImageWriter(&file, "bmp").write(result)) return false;
    return file.commit();
}

// The program's road, step by step; false when a step did not do its work.
bool ProgramRoad(const QString& from, const QString& to, double steps[4]) {
    Boxes boxes;
    surface::PictureBox& Picture1 = *new surface::PictureBox(&boxes.form);
    Picture1.SetAutoSize(true);
    Picture1.SetAutoRedraw(true);
    surface::SelectionShape& Shape1 = *new surface::SelectionShape(&Picture1);
    float startX = -1, startY = -1;
    bool ok = true;
    steps[0] = Time([&] { ok = files::LoadPictureFile(from, Picture1).IsDone(); });
    steps[1] = Time([&] {
        ok =
            ok && selection::SelectAll({Picture1, Shape1, startX, startY}, boxes.Picture2).IsDone();
    });
    steps[2] = Time([&] { ok = ok && mdlBitmap::MakeMirrorPattern(boxes.Picture2).IsDone(); });
    steps[3] =
        Time([&] { ok = ok && files::SavePictureFile(boxes.Picture2.Picture(), to).IsDone(); });
    return ok;
}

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
    const Setting setting(static_cast<int>(state.range(1)), true);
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
    const Setting setting(static_cast<int>(state.range(1)), true);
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
