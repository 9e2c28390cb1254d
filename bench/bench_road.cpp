// The whole road a user takes with a large picture, through the program's
// public operations, next to a plain toolkit program doing the same steps in
// the same run:
//
//   Road/side/threads   open a side x side JPEG (LoadPicture), select all and
//                       copy it into the work box (CopySelection), make the
//                       mirror pattern (MakeMirrorPattern), save the 2 side x
//                       2 side result as BMP (SavePicture, made durable);
//                       toolkit_ms: QImageReader, QImage::copy, the mirror
//                       through QPainter and QImage::mirrored, QImageWriter
//                       into a QSaveFile; x_toolkit: the program over it;
//                       open_ms, copy_ms, mirror_ms, save_ms: the program's
//                       steps; encoder_save_ms: the save as the BMP encoder's
//                       blocks written and made durable, which SavePicture
//                       does not use yet
//
// The files go to a private temporary folder that is removed afterwards.

#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include "BenchRegistry.h"
#include "BenchSupport.h"
#include "imaging/CopySelection.h"
#include "imaging/Patterns.h"
#include "surface/BmpEncoder.h"
#include "surface/PictureFile.h"
#include "surface/SelectionShape.h"

namespace bench {

namespace {

// A photograph-like picture: smooth gradients with some grain, so the JPEG
// has the size of a real one.
QImage Photograph(int side) {
    QImage image = TestPicture(side, side);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const unsigned grain = (x * 2654435761u ^ y * 40503u) >> 29;
            row[x] = qRgb((x * 255 / side + grain) & 0xff, (y * 255 / side + grain) & 0xff, ((x + y) * 127 / side) & 0xff);
        }
    }
    return image;
}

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

bool ToolkitRoad(const QString& from, const QString& to) {
    QImage picture = QImageReader(from).read();
    if (picture.isNull()) return false;
    const QImage work = picture.copy();
    picture = QImage();
    const QImage result = ToolkitMirror(work);
    QSaveFile file(to);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!QImageWriter(&file, "bmp").write(result)) return false;
    return file.commit();
}

bool EncoderSave(const QImage& picture, const QString& to) {
    const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = surface::EncodeBmp(picture, [fd](const char* bytes, qsizetype size) {
                             while (size > 0) {
                                 const ssize_t n = ::write(fd, bytes, static_cast<size_t>(size));
                                 if (n < 0) return false;
                                 bytes += n;
                                 size -= n;
                             }
                             return true;
                         }) == surface::BmpEncoding::Written;
    const bool durable = written && ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && durable;
}

void BM_Road(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const Setting setting(static_cast<int>(state.range(1)), true);
    QTemporaryDir folder;
    const QString jpeg = folder.filePath(QStringLiteral("photo.jpg"));
    const QString bmp = folder.filePath(QStringLiteral("pattern.bmp"));
    if (!QImageWriter(jpeg, "jpeg").write(Photograph(side))) {
        state.SkipWithError("the JPEG could not be made");
        return;
    }
    double total = 0, toolkitTotal = 0, open = 0, copy = 0, mirror = 0, save = 0, encoderSave = 0;
    bool ok = true;
    for (auto _ : state) {
        Boxes boxes;
        surface::PictureBox& Picture1 = *new surface::PictureBox(&boxes.form);
        Picture1.SetAutoSize(true);
        Picture1.SetAutoRedraw(true);
        surface::SelectionShape& Shape1 = *new surface::SelectionShape(&Picture1);
        double steps[4] = {};
        steps[0] = Time([&] {
            const surface::LoadResult loaded = surface::LoadPicture(jpeg);
            ok = ok && loaded.ok();
            Picture1.SetPicture(loaded.picture);
        });
        steps[1] = Time([&] {
            Shape1.Move(0, 0, Picture1.ScaleWidth(), Picture1.ScaleHeight());
            ok = ok && mdlBitmap::CopySelection(Picture1, boxes.Picture2, Shape1).IsDone();
        });
        steps[2] = Time([&] { ok = ok && mdlBitmap::MakeMirrorPattern(boxes.Picture2).IsDone(); });
        steps[3] = Time([&] { ok = ok && surface::SavePicture(boxes.Picture2.Picture(), bmp).isEmpty(); });
        QFile::remove(bmp);
        const double t = steps[0] + steps[1] + steps[2] + steps[3];
        state.SetIterationTime(t);
        total += t;
        open += steps[0];
        copy += steps[1];
        mirror += steps[2];
        save += steps[3];
        encoderSave += Time([&] { ok = ok && EncoderSave(boxes.Picture2.Picture().image, bmp); });
        QFile::remove(bmp);
        toolkitTotal += Time([&] { ok = ok && ToolkitRoad(jpeg, bmp); });
        QFile::remove(bmp);
    }
    if (!ok) state.SkipWithError("a step failed");
    SetMilliseconds(state, "toolkit_ms", toolkitTotal);
    state.counters["x_toolkit"] = total / toolkitTotal;
    SetMilliseconds(state, "open_ms", open);
    SetMilliseconds(state, "copy_ms", copy);
    SetMilliseconds(state, "mirror_ms", mirror);
    SetMilliseconds(state, "save_ms", save);
    SetMilliseconds(state, "encoder_save_ms", encoderSave);
}

}  // namespace

void RegisterRoadBenchmarks() {
    benchmark::RegisterBenchmark("Road", BM_Road)
        ->ArgNames({"side", "threads"})->Args({8192, surface::MachineThreads()})
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

}  // namespace bench
