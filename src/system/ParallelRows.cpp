#include "system/ParallelRows.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace sys {

namespace {

// A piece smaller than this costs more to hand to another thread (waking it,
// its cold caches) than it saves.
constexpr std::int64_t kSmallestPieceBytes = std::int64_t(256) << 10;
// A few pieces per thread even out threads that start late or run slower.
constexpr int kPiecesPerThread = 4;

std::atomic<int> requestedThreads{0};

// Set while a thread works on a loop: a loop started from inside one runs on
// that thread, instead of waiting for a pool that is busy with its caller.
thread_local bool insideLoop = false;

using Piece = std::function<void(int)>;

void RunPieces(const Piece& piece, int pieces, std::atomic<int>& next) {
    for (int k = next.fetch_add(1); k < pieces; k = next.fetch_add(1)) piece(k);
}

class Pool {
public:
    static Pool& Instance() {
        static Pool pool;
        return pool;
    }

    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    // Runs piece(0) .. piece(pieces - 1) on the calling thread and up to
    // helpers more.
    void Run(int pieces, int helpers, const Piece& piece) {
        std::lock_guard one(runMutex_);
        AddThreads(helpers);
        {
            std::lock_guard lock(mutex_);
            job_ = &piece;
            pieces_ = pieces;
            next_.store(0);
            seats_ = std::min<int>(helpers, static_cast<int>(threads_.size()));
            ++generation_;
        }
        wake_.notify_all();
        insideLoop = true;
        RunPieces(piece, pieces, next_);
        insideLoop = false;
        std::unique_lock lock(mutex_);
        seats_ = 0;  // every piece is taken: no latecomer needs to join
        finished_.wait(lock, [this] { return busy_ == 0; });
        job_ = nullptr;
    }

private:
    Pool() = default;

    // Threads are made when first needed. Where the system refuses one (no
    // address space left for its stack), the loop makes do with fewer and
    // the next loop tries again.
    void AddThreads(int wanted) {
        while (static_cast<int>(threads_.size()) < wanted) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                return;
            }
        }
    }

    void Work() {
        insideLoop = true;
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && seats_ > 0); });
            if (stopping_) return;
            seen = generation_;
            --seats_;
            ++busy_;
            const Piece* job = job_;
            const int pieces = pieces_;
            lock.unlock();
            RunPieces(*job, pieces, next_);
            lock.lock();
            if (--busy_ == 0) finished_.notify_all();
        }
    }

    std::mutex runMutex_;  // one loop at a time
    std::mutex mutex_;     // guards what follows
    std::condition_variable wake_, finished_;
    std::vector<std::thread> threads_;
    const Piece* job_ = nullptr;
    int pieces_ = 0;
    std::atomic<int> next_{0};
    int seats_ = 0;  // helpers that may still join the current loop
    int busy_ = 0;   // helpers inside the current loop
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
};

}  // namespace

int MachineThreads() {
    static const int count = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
        return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    }();
    return count;
}

int WorkerThreads() {
    const int requested = requestedThreads.load();
    return requested > 0 ? requested : MachineThreads();
}

void SetWorkerThreads(int count) { requestedThreads.store(std::max(0, count)); }

void ParallelRows(int count, std::int64_t bytesPerItem,
                  const std::function<void(int first, int last)>& body, int step) {
    if (count <= 0) return;
    step = std::max(1, step);
    const int threads = WorkerThreads();
    const std::int64_t units = (std::int64_t(count) + step - 1) / step;
    const std::int64_t bytes = std::int64_t(count) * std::max<std::int64_t>(1, bytesPerItem);
    const std::int64_t pieces =
        std::min({units, std::int64_t(threads) * kPiecesPerThread, bytes / kSmallestPieceBytes});
    if (insideLoop || threads <= 1 || pieces <= 1) {
        body(0, count);
        return;
    }
    // Piece k: units [k * units / pieces, (k + 1) * units / pieces).
    const auto firstItem = [&](std::int64_t k) {
        return static_cast<int>(std::min<std::int64_t>(count, k * units / pieces * step));
    };
    Pool::Instance().Run(static_cast<int>(pieces),
                         static_cast<int>(std::min<std::int64_t>(threads, pieces)) - 1,
                         [&](int k) { body(firstItem(k), firstItem(k + 1)); });
}

}  // namespace sys
