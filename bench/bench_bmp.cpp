// The BMP encoder against the toolkit's BMP writer and against plain writes:
//
//   Bmp_encode/side/threads      the encoder into a sink that drops the bytes;
//                                toolkit_ms: QImageWriter into a device that
//                                drops them; x_toolkit: the encoder over it
//   Save/side/threads            SavePicture of a work picture: the encoder's
//                                blocks written beside the target, checked,
//                                made durable with fdatasync() and put in
//                                place; write_ms: the same number of bytes
//                                written with write() in blocks of the same
//                                size, each from one block's buffer in the
//                                cache as the encoder's blocks are, to the
//                                same folder and made durable the same way
//                                (the disk's cost: a buffer as large as the
//                                file would add its reading from memory);
//                                x_write: the save over it; toolkit_ms:
//                                QImageWriter into a QSaveFile, committed;
//                                x_toolkit: the save over that
//
// The files go to a private temporary folder that is removed afterwards.

#include <QFile>
#include <QIODevice>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "BenchRegistry.h"
#include "BenchSupport.h"
#include "pictures/BmpEncoder.h"
#include "pictures/PictureFile.h"

namespace bench {

namespace {

// A device that takes every byte and keeps none.
class DroppingDevice : public QIODevice {
public:
    DroppingDevice() { open(QIODevice::WriteOnly); }
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override { return size; }
};

bool WriteAll(int fd, const char* bytes, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, static_cast<size_t>(size));
        if (n < 0) return false;
        bytes += n;
        size -= n;
    }
    return true;
}

// Writes through `fill` into a new file at `path`, then fdatasync; false on
// any failure.
template <class Fill>
bool WriteFile(const QString& path, const Fill& fill) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = fill(fd) && ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

void BM_BmpEncode(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const Setting setting(static_cast<int>(state.range(1)), false);
    const QImage picture = TestPicture(side, side);
    double total = 0, toolkitTotal = 0;
    for (auto _ : state) {
        pictures::BmpEncoding result{};
        const double t = Time([&] {
            result = pictures::EncodeBmp(picture, [](const char*, qsizetype) { return true; });
        });
        if (result != pictures::BmpEncoding::Written) state.SkipWithError("not encoded");
        state.SetIterationTime(t);
        total += t;
        DroppingDevice device;
        toolkitTotal += Time([&] { QImageWriter(&device, "bmp").write(picture); });
    }
    SetMilliseconds(state, "toolkit_ms", toolkitTotal);
    state.counters["x_toolkit"] = total / toolkitTotal;
    state.SetBytesProcessed(state.iterations() * pictures::BmpFileSize(picture.size()));
}

void BM_Save(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const Setting setting(static_cast<int>(state.range(1)), false);
    const QImage picture = TestPicture(side, side);
    const qint64 fileSize = pictures::BmpFileSize(picture.size());
    std::vector<char> plain(static_cast<std::size_t>(pictures::BmpBlockBytes()), 7);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.bmp"));
    double total = 0, writeTotal = 0, toolkitTotal = 0;
    bool ok = true;
    const auto plainWrite = [&] {
        return Time([&] {
            ok = ok && WriteFile(path, [&](int fd) {
                     const qint64 block = pictures::BmpBlockBytes();
                     for (qint64 at = 0; at < fileSize; at += block)
                         if (!WriteAll(fd, plain.data(), std::min<qint64>(block, fileSize - at)))
                             return false;
                     return true;
                 });
        });
    };
    const auto savePicture = [&] {
        return Time([&] { ok = ok && pictures::SavePicture({picture, false}, path).isEmpty(); });
    };
    const auto toolkitSave = [&] {
        return Time([&] {
            QSaveFile file(path);
            ok = ok && file.open(QIODevice::WriteOnly) &&
                 QImageWriter(&file, "bmp").write(picture) && file.commit();
        });
    };
    // Whichever write comes first after a file was removed runs slower here,
    // so the three take turns at coming first.
    int turn = 0;
    for (auto _ : state) {
        double save = 0;
        for (int k = 0; k < 3; ++k) {
            switch ((turn + k) % 3) {
                case 0:
                    writeTotal += plainWrite();
                    break;
                case 1:
                    save = savePicture();
                    break;
                default:
                    toolkitTotal += toolkitSave();
                    break;
            }
            QFile::remove(path);
        }
        ++turn;
        if (!ok) state.SkipWithError("a file was not written");
        state.SetIterationTime(save);
        total += save;
    }
    SetMilliseconds(state, "write_ms", writeTotal);
    state.counters["x_write"] = total / writeTotal;
    SetMilliseconds(state, "toolkit_ms", toolkitTotal);
    state.counters["x_toolkit"] = total / toolkitTotal;
    state.SetBytesProcessed(state.iterations() * fileSize);
}

}  // namespace

void RegisterBmpBenchmarks() {
    const int all = sys::MachineThreads();
    benchmark::RegisterBenchmark("Bmp_encode", BM_BmpEncode)
        ->ArgNames({"side", "threads"})
        ->Args({8192, 1})
        ->Args({8192, all})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark("Save", BM_Save)
        ->ArgNames({"side", "threads"})
        ->Args({8192, all})
        ->Args({16384, all})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(6);
}

}  // namespace bench
