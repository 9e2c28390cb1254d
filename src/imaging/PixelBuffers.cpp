#include "imaging/PixelBuffers.h"

#include <QCoreApplication>
#include <QTimer>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace imaging {

namespace {

// Below this, fresh memory is cheap enough and the heap serves better.
constexpr qsizetype kSmallestReused = qsizetype(4) << 20;
// A kept block serves a request between 4/5 of its size and its size, so a
// command never holds more than 1.25 times the memory its result needs.
constexpr int kSlackNumerator = 5, kSlackDenominator = 4;
constexpr int kIdleReleaseMs = 5000;
// Fresh blocks at least this large have their pages brought in by a few
// threads at once: the kernel's page clearing then runs in parallel instead
// of stalling the single-threaded pixel loop page by page.
constexpr qsizetype kSmallestPrefaulted = qsizetype(32) << 20;
constexpr unsigned kPrefaultThreads = 4;

struct Block {
    void* base = nullptr;
    qsizetype capacity = 0;
};

std::mutex spareMutex;
Block spare;
std::uint64_t spareGeneration = 0;

void Unmap(const Block& block) {
    if (block.base) munmap(block.base, static_cast<size_t>(block.capacity));
}

qsizetype RoundUpToPage(qsizetype bytes) {
    const qsizetype page = sysconf(_SC_PAGESIZE);
    return (bytes + page - 1) / page * page;
}

void ReleaseIfStillIdle(std::uint64_t generation) {
    Block idle;
    {
        std::lock_guard lock(spareMutex);
        if (generation != spareGeneration) return;
        idle = spare;
        spare = {};
    }
    Unmap(idle);
}

// Called by QImage when the last copy of a picture made here goes away.
void KeepForReuse(void* info) {
    auto* block = static_cast<Block*>(info);
    Block dropped;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(spareMutex);
        dropped = spare;
        spare = *block;
        generation = ++spareGeneration;
    }
    delete block;
    Unmap(dropped);
    if (auto* app = QCoreApplication::instance())
        QTimer::singleShot(kIdleReleaseMs, app, [generation] { ReleaseIfStillIdle(generation); });
}

void Prefault(char* base, qsizetype bytes) {
    const qsizetype page = sysconf(_SC_PAGESIZE);
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kPrefaultThreads);
    const qsizetype pages = bytes / page, share = (pages + threads - 1) / threads;
    auto touch = [=](qsizetype first, qsizetype last) {
        for (qsizetype p = first; p < last; ++p) static_cast<volatile char*>(base)[p * page] = 0;
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(touch, std::min(pages, t * share), std::min(pages, (t + 1) * share));
    touch(0, std::min(pages, share));
    for (std::thread& helper : helpers) helper.join();
}

Block TakeBlockFor(qsizetype bytes) {
    Block taken, dropped;
    {
        std::lock_guard lock(spareMutex);
        if (spare.base && spare.capacity >= bytes &&
            spare.capacity * kSlackDenominator <= bytes * kSlackNumerator) {
            taken = spare;
        } else {
            // Let go of a block that does not fit before asking for a new
            // one, so the two never count together.
            dropped = spare;
        }
        spare = {};
        ++spareGeneration;
    }
    Unmap(dropped);
    if (taken.base) return taken;
    const qsizetype capacity = RoundUpToPage(bytes);
    void* base = mmap(nullptr, static_cast<size_t>(capacity), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return {};
    if (capacity >= kSmallestPrefaulted) Prefault(static_cast<char*>(base), capacity);
    return {base, capacity};
}

}  // namespace

QImage NewPixelBuffer(QSize size) {
    if (size.isEmpty()) return {};
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    if (bytes < kSmallestReused) return QImage(size, QImage::Format_RGB32);
    const Block block = TakeBlockFor(bytes);
    if (!block.base) return {};
    auto* info = new Block(block);
    QImage image(static_cast<uchar*>(block.base), size.width(), size.height(), bytesPerLine,
                 QImage::Format_RGB32, KeepForReuse, info);
    if (image.isNull()) {
        delete info;
        Unmap(block);
    }
    return image;
}

void ReleaseSparePixelMemory() {
    Block idle;
    {
        std::lock_guard lock(spareMutex);
        idle = spare;
        spare = {};
        ++spareGeneration;
    }
    Unmap(idle);
}

qsizetype SparePixelMemoryBytes() {
    std::lock_guard lock(spareMutex);
    return spare.capacity;
}

}  // namespace imaging
