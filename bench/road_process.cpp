// One run of the user's road in a process of its own, as a user starts the
// program: started by the Fresh_* rows of prismule_bench (bench_fresh.cpp),
// or by hand. Prints one line of name=value figures (milliseconds) and
// exits 0, or says what failed and exits 1.
//
//   prismule_road program JPEG OUT [bmp|png]
//       open JPEG, select all, the mirror pattern, save OUT in that format
//       through the program's operations: open_ms select_ms mirror_ms
//       save_ms road_ms, and system_ms, the kernel's time for the process
//   prismule_road toolkit JPEG OUT [bmp|png]
//       the same road in a plain toolkit program (see RoadSteps.h): road_ms
//   prismule_road photo SIDE JPEG
//       writes the bench's side x side photograph as a JPEG (for runs by hand)
//   prismule_road references SIDE OUT
//       what the road's steps are held against, in the same order in a
//       fresh process: a side x side picture made as the open makes its
//       own, then new_copy_ms: memcpy of it into a new buffer from the
//       program's allocator on all threads (what select all writes),
//       doubled_copy_ms: the same into a new buffer of twice the sides (what
//       the mirror writes), write_ms: write() of as many bytes as the
//       doubled picture's BMP to OUT in the BMP encoder's blocks, each from
//       one block's buffer, then fdatasync (the save's disk cost)
//
// Options before or after the mode: --huge-pages=0|1 sets whether large
// buffers ask for huge pages (the program's default: 0); --threads=N the
// worker threads (default: all).

#include <QApplication>
#include <QFile>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RoadSteps.h"
#include "pictures/BmpEncoder.h"
#include "system/ParallelRows.h"
#include "system/PixelMemory.h"

namespace {

double SystemMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

files::SaveFormat FormatNamed(const std::string& name) {
    return name == "png" ? files::SaveFormat::Png : files::SaveFormat::Bmp;
}

int Program(const QString& jpeg, const QString& out, const std::string& format) {
    double steps[4] = {};
    if (!bench::ProgramRoad(jpeg, out, steps, FormatNamed(format))) {
        std::fprintf(stderr, "a step of the road failed\n");
        return 1;
    }
    std::printf(
        "open_ms=%.1f select_ms=%.1f mirror_ms=%.1f save_ms=%.1f road_ms=%.1f "
        "system_ms=%.1f\n",
        steps[0] * 1e3, steps[1] * 1e3, steps[2] * 1e3, steps[3] * 1e3,
        (steps[0] + steps[1] + steps[2] + steps[3]) * 1e3, SystemMilliseconds());
    return 0;
}

int Toolkit(const QString& jpeg, const QString& out, const std::string& format) {
    bool ok = false;
    const double t =
        bench::Time([&] { ok = bench::ToolkitRoad(jpeg, out, format == "png" ? "png" : "bmp"); });
    if (!ok) {
        std::fprintf(stderr, "the toolkit's road failed\n");
        return 1;
    }
    std::printf("road_ms=%.1f system_ms=%.1f\n", t * 1e3, SystemMilliseconds());
    return 0;
}

// memcpy of `from`'s rows, repeated as often as they fit, into `to`, on all
// threads.
void CopyRepeated(const QImage& from, QImage& to) {
    const qsizetype rowBytes = std::min(from.bytesPerLine(), to.bytesPerLine());
    sys::ParallelRows(to.height(), to.bytesPerLine(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uchar* row = from.constScanLine(y % from.height());
            for (qsizetype at = 0; at < to.bytesPerLine(); at += rowBytes)
                std::memcpy(to.scanLine(y) + at, row,
                            static_cast<std::size_t>(std::min(rowBytes, to.bytesPerLine() - at)));
        }
    });
}

// write() of `size` bytes in the BMP encoder's blocks, each from one
// block's buffer, as the encoder hands over blocks it just made; then
// fdatasync.
bool WriteAndSync(const QString& path, qint64 size) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    const qint64 block = pictures::BmpBlockBytes();
    const std::vector<char> bytes(static_cast<std::size_t>(block), 7);
    for (qint64 at = 0; ok && at < size;) {
        const ssize_t n =
            ::write(fd, bytes.data(), static_cast<size_t>(std::min(block, size - at)));
        ok = n > 0;
        at += n;
    }
    ok = ok && ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

int References(int side, const QString& out) {
    const QImage opened = bench::TestPicture(side, side);
    QImage copy, doubled;
    const double copyTime = bench::Time([&] {
        copy = sys::NewPixelImage(opened.size());
        bench::CopyPicture(opened, copy);
    });
    const double doubledTime = bench::Time([&] {
        doubled = sys::NewPixelImage(QSize(2 * side, 2 * side));
        CopyRepeated(opened, doubled);
    });
    if (copy.isNull() || doubled.isNull()) {
        std::fprintf(stderr, "no memory for the copies\n");
        return 1;
    }
    bool written = false;
    const double writeTime =
        bench::Time([&] { written = WriteAndSync(out, pictures::BmpFileSize(doubled.size())); });
    QFile::remove(out);
    if (!written) {
        std::fprintf(stderr, "the file could not be written\n");
        return 1;
    }
    std::printf("new_copy_ms=%.1f doubled_copy_ms=%.1f write_ms=%.1f system_ms=%.1f\n",
                copyTime * 1e3, doubledTime * 1e3, writeTime * 1e3, SystemMilliseconds());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--huge-pages=", 0) == 0) sys::SetHugePagesWanted(arg.substr(13) == "1");
        else if (arg.rfind("--threads=", 0) == 0) sys::SetWorkerThreads(std::stoi(arg.substr(10)));
        else words.push_back(arg);
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    const std::string mode = words.empty() ? "" : words[0];
    if ((mode == "program" || mode == "toolkit") && words.size() >= 3) {
        const QString jpeg = QString::fromStdString(words[1]),
                      out = QString::fromStdString(words[2]);
        const std::string format = words.size() >= 4 ? words[3] : "bmp";
        return mode == "program" ? Program(jpeg, out, format) : Toolkit(jpeg, out, format);
    }
    if (mode == "photo" && words.size() >= 3)
        return QImageWriter(QString::fromStdString(words[2]), "jpeg")
                       .write(bench::Photograph(std::stoi(words[1])))
                   ? 0
                   : 1;
    if (mode == "references" && words.size() >= 3)
        return References(std::stoi(words[1]), QString::fromStdString(words[2]));
    std::fprintf(stderr,
                 "usage: prismule_road [--huge-pages=0|1] [--threads=N] program|toolkit JPEG OUT "
                 "[bmp|png]\n       prismule_road [options] references SIDE OUT\n"
                 "       prismule_road photo SIDE JPEG\n");
    return 2;
}
