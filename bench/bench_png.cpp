// The program's PNG save against the toolkit's PNG save and against the
// program's BMP save of the same picture:
//
//   Png_save/side/threads/content   SavePictureAsPng of a work picture (the
//                                   file made durable and put in place);
//                                   bmp_ms: SavePicture (BMP) of the same
//                                   picture, same threads; x_bmp: the PNG
//                                   save over it; toolkit_ms: QImageWriter's
//                                   PNG into a QSaveFile, committed, on the
//                                   toolkit's one thread; x_toolkit: the PNG
//                                   save over it; png_MB, bmp_MB, toolkit_MB:
//                                   the files' sizes; x_toolkit_size: the
//                                   PNG file's over the toolkit's
//
//   Png_encode/side/threads/content the encoder alone into a sink that
//                                   drops the bytes
//
// content 0 is a photograph with grain (GrainyPhotograph), 1 a smooth
// picture: the decoded JPEG of the smooth photograph, what the road saves.
// The toolkit's save runs once for each size and content (it takes minutes
// at 16384) and is shared by the rows of that size and content. The files
// go to a private temporary folder that is removed afterwards.

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <map>
#include <utility>

#include "BenchRegistry.h"
#include "BenchSupport.h"
#include "pictures/PictureFile.h"
#include "pictures/PngEncoder.h"

namespace bench {

namespace {

QImage Content(int side, int content) {
    if (content == 0) return GrainyPhotograph(side);
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    QImageWriter(&jpeg, "jpeg").write(Photograph(side));
    QImageReader::setAllocationLimit(0);
    QImage decoded = QImage::fromData(jpeg.data(), "jpeg").convertToFormat(QImage::Format_RGB32);
    QImage picture = sys::NewPixelImage(decoded.size());
    for (int y = 0; y < side; ++y)
        std::memcpy(picture.scanLine(y), decoded.constScanLine(y), std::size_t(side) * 4);
    return picture;
}

struct ToolkitSave {
    double seconds = 0;
    qint64 bytes = 0;
};

// The toolkit's PNG save of one size and content, measured once.
ToolkitSave ToolkitPngSave(const QImage& picture, int content, const QString& path) {
    static std::map<std::pair<int, int>, ToolkitSave> saves;
    const auto key = std::make_pair(picture.width(), content);
    if (const auto found = saves.find(key); found != saves.end()) return found->second;
    ToolkitSave save;
    bool ok = false;
    save.seconds = Time([&] {
        QSaveFile file(path);
        ok = file.open(QIODevice::WriteOnly) && QImageWriter(&file, "png").write(picture) &&
             file.commit();
    });
    save.bytes = ok ? QFileInfo(path).size() : 0;
    QFile::remove(path);
    return saves[key] = save;
}

void BM_PngSave(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int content = static_cast<int>(state.range(2));
    const Setting setting(static_cast<int>(state.range(1)), false);
    const QImage picture = Content(side, content);
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("bench.png"));
    const QString bmp = folder.filePath(QStringLiteral("bench.bmp"));
    double total = 0, bmpTotal = 0;
    qint64 pngBytes = 0, bmpBytes = 0;
    bool ok = true;
    int turn = 0;
    for (auto _ : state) {
        double t = 0;
        for (int k = 0; k < 2; ++k) {
            if ((turn + k) % 2 == 0) {
                t = Time([&] {
                    ok = pictures::SavePictureAsPng({picture, false}, png).isEmpty() && ok;
                });
                pngBytes = QFileInfo(png).size();
                QFile::remove(png);
            } else {
                bmpTotal += Time([&] {
                    ok = pictures::SavePicture({picture, false}, bmp).isEmpty() && ok;
                });
                bmpBytes = QFileInfo(bmp).size();
                QFile::remove(bmp);
            }
        }
        ++turn;
        state.SetIterationTime(t);
        total += t;
    }
    const ToolkitSave toolkit = ToolkitPngSave(picture, content, png);
    if (!ok || toolkit.bytes == 0) state.SkipWithError("a file was not written");
    const double runs = static_cast<double>(state.iterations());
    SetMilliseconds(state, "bmp_ms", bmpTotal);
    state.counters["x_bmp"] = total / bmpTotal;
    state.counters["toolkit_ms"] = toolkit.seconds * 1e3;
    state.counters["x_toolkit"] = total / runs / toolkit.seconds;
    state.counters["png_MB"] = pngBytes / 1e6;
    state.counters["bmp_MB"] = bmpBytes / 1e6;
    state.counters["toolkit_MB"] = toolkit.bytes / 1e6;
    state.counters["x_toolkit_size"] =
        double(pngBytes) / double(std::max<qint64>(1, toolkit.bytes));
}

// The encoder alone, into a sink that drops the bytes: what the threads
// give without the disk.
void BM_PngEncode(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const Setting setting(static_cast<int>(state.range(1)), false);
    const QImage picture = Content(side, static_cast<int>(state.range(2)));
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        pictures::PngEncoding result{};
        const double t = Time([&] {
            result = pictures::EncodePng(picture, [&](QByteArrayView block, int) {
                bytes += block.size();
                return true;
            });
        });
        if (result != pictures::PngEncoding::Written) state.SkipWithError("not encoded");
        state.SetIterationTime(t);
    }
    state.counters["png_MB"] = bytes / 1e6;
    state.SetBytesProcessed(state.iterations() * qint64(side) * side * 3);
}

}  // namespace

void RegisterPngBenchmarks() {
    const int all = sys::MachineThreads();
    for (const int content : {0, 1})
        for (const int side : {8192, 16384})
            for (const int threads : {all, 1})
                benchmark::RegisterBenchmark("Png_save", BM_PngSave)
                    ->ArgNames({"side", "threads", "content"})
                    ->Args({side, threads, content})
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(3);
    for (const int threads : {all, 1})
        benchmark::RegisterBenchmark("Png_encode", BM_PngEncode)
            ->ArgNames({"side", "threads", "content"})
            ->Args({8192, threads, 0})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
}

}  // namespace bench
