#include "system/PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "system/MemoryRoom.h"
#include "system/ParallelRows.h"

namespace sys {

namespace {

// Below this the heap serves better: the page faults are few.
constexpr qsizetype kSmallestMapped = qsizetype(256) << 10;
constexpr qsizetype kHugePage = qsizetype(2) << 20;
constexpr qsizetype kCacheLine = 64;

std::atomic<bool> hugePagesWanted{true};
std::atomic<int> freshPattern{-1};
std::atomic<qsizetype> liveBytes{0};

struct Mapping {
    char* base = nullptr;
    qsizetype length = 0;
};

qsizetype PageSize() {
    static const qsizetype size = sysconf(_SC_PAGESIZE);
    return size;
}

qsizetype RoundUp(qsizetype value, qsizetype multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

// Huge pages are only used for whole 2 MiB ranges that start on a 2 MiB
// boundary, so the mapping is made that much larger and trimmed to one.
Mapping MapAlignedToHugePages(qsizetype bytes) {
    const qsizetype length = RoundUp(bytes, kHugePage);
    void* raw = mmap(nullptr, static_cast<size_t>(length + kHugePage), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return {};
    char* start = static_cast<char*>(raw);
    char* aligned = reinterpret_cast<char*>(
        RoundUp(static_cast<qsizetype>(reinterpret_cast<std::uintptr_t>(start)), kHugePage));
    if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
    char* end = start + length + kHugePage;
    if (end > aligned + length)
        munmap(aligned + length, static_cast<size_t>(end - (aligned + length)));
    // Refused where the system has no huge pages: ordinary pages then.
    (void)madvise(aligned, static_cast<size_t>(length), MADV_HUGEPAGE);
    return {aligned, length};
}

Mapping MapSmallPages(qsizetype bytes) {
    const qsizetype length = RoundUp(bytes, PageSize());
    void* base = mmap(nullptr, static_cast<size_t>(length), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return {};
    // Where the system gives huge pages to everyone, "off" must still be off.
    (void)madvise(base, static_cast<size_t>(length), MADV_NOHUGEPAGE);
    return {static_cast<char*>(base), length};
}

// Brings every page in, spread over the threads; with huge pages each piece
// covers whole huge pages, so no two threads fault on the same one.
void Touch(const Mapping& mapping, bool huge) {
    const qsizetype page = PageSize();
    const int pages = static_cast<int>(mapping.length / page);
    const int step = huge ? static_cast<int>(kHugePage / page) : 1;
    char* base = mapping.base;
    const int pattern = freshPattern.load();
    ParallelRows(
        pages, page,
        [base, page, pattern](int first, int last) {
            if (pattern >= 0) {
                std::memset(base + first * page, pattern,
                            static_cast<size_t>((last - first) * page));
                return;
            }
            for (int p = first; p < last; ++p) static_cast<volatile char*>(base)[p * page] = 0;
        },
        step);
}

// Rows start on a cache line, so that a kernel writing a block of a row
// writes whole lines.
qsizetype PaddedBytesPerLine(qsizetype usual) { return RoundUp(usual, kCacheLine); }

void Unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->base, static_cast<size_t>(mapping->length));
    liveBytes.fetch_sub(mapping->length);
    delete mapping;
}

}  // namespace

QImage NewPixelImage(QSize size, QImage::Format format) {
    if (size.isEmpty() || format == QImage::Format_Invalid) return {};
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype usualBytesPerLine = ((qsizetype(size.width()) * bits + 31) >> 5) << 2;
    if (usualBytesPerLine * size.height() < kSmallestMapped) {
        QImage small(size, format);
        if (const int pattern = freshPattern.load(); pattern >= 0 && !small.isNull())
            std::memset(small.bits(), pattern, static_cast<size_t>(small.sizeInBytes()));
        return small;
    }
    const qsizetype bytesPerLine = PaddedBytesPerLine(usualBytesPerLine);
    const qsizetype bytes = bytesPerLine * size.height();

    // Under a memory cgroup the mapping succeeds whatever the room, and the
    // kernel ends the program when the pages are touched: the room is
    // checked first.
    if (!MemoryAllows(bytes + (hugePagesWanted.load() ? kHugePage : 0))) return {};
    const bool huge = hugePagesWanted.load();
    const Mapping mapping = huge ? MapAlignedToHugePages(bytes) : MapSmallPages(bytes);
    if (!mapping.base) return {};
    Touch(mapping, huge);
    auto* info = new Mapping(mapping);
    liveBytes.fetch_add(mapping.length);
    QImage image(reinterpret_cast<uchar*>(mapping.base), size.width(), size.height(), bytesPerLine,
                 format, Unmap, info);
    if (image.isNull()) Unmap(info);  // the toolkit refused the size: it took no ownership
    return image;
}

bool HugePagesWanted() { return hugePagesWanted.load(); }
void SetHugePagesWanted(bool on) { hugePagesWanted.store(on); }

void SetFreshPixelMemoryPattern(int byte) { freshPattern.store(byte < 0 ? -1 : byte & 0xff); }

qsizetype LivePixelMemoryBytes() { return liveBytes.load(); }

}  // namespace sys
