/*
 * Tests sys::ParallelRows(), which splits a loop over items into pieces and may hand them to
 * several threads. The body receives half-open ranges, first included and last not, and the tests
 * record these ranges and the threads they ran on. They cover complete and aligned splitting,
 * loops too small to share, nested loops and loops started from two threads at once. The number of
 * worker threads is one setting for the whole process, so a test sets it before its loop and
 * cleanup() puts it back to 0, the machine's own count.
 */
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "system/ParallelRows.h"

namespace {

constexpr std::int64_t kLargeRow = std::int64_t(1) << 20;  // enough to be worth threads

// Records which items a loop visited, and how often.
struct Visits {
    // Atomic, so that an item wrongly given to two threads is still counted twice and not lost in
    // a race. The size is fixed at construction because atomics can't be moved to a larger buffer.
    std::vector<std::atomic<int>> count;
    std::mutex mutex;
    // Guarded by mutex while a loop runs; the tests read it without the lock only after
    // ParallelRows() has returned.
    std::vector<std::pair<int, int>> ranges;
    explicit Visits(int items) : count(static_cast<std::size_t>(items)) {}
    // The counting is done outside the lock, so that pieces can really overlap in time.
    void Note(int first, int last) {
        for (int i = first; i < last; ++i) ++count[static_cast<std::size_t>(i)];
        std::lock_guard lock(mutex);
        ranges.emplace_back(first, last);
    }
};

}  // namespace

class ParallelRowsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { sys::SetWorkerThreads(0); }

    void everyItemOnceInWholeSteps_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("threads");
        // The pairs include awkward splits: 1025 = 16 * 64 + 1 leaves a last piece with a single
        // odd item, 63 is less than one step of 64, and 7 items meet up to 64 threads.
        for (const int threads : {1, 2, 3, sys::MachineThreads(), 64})
            for (const auto& [count, step] :
                 {std::pair{1, 1}, {7, 1}, {1000, 1}, {1000, 64}, {1025, 64}, {63, 64}, {4099, 7}})
                QTest::addRow("%d items in steps of %d, %d threads", count, step, threads)
                    << count << step << threads;
    }
    void everyItemOnceInWholeSteps() {
        QFETCH(int, count);
        QFETCH(int, step);
        QFETCH(int, threads);
        sys::SetWorkerThreads(threads);
        Visits visits(count);
        sys::ParallelRows(
            count, kLargeRow, [&](int first, int last) { visits.Note(first, last); }, step);
        for (int i = 0; i < count; ++i)
            QCOMPARE(visits.count[static_cast<std::size_t>(i)].load(), 1);
        for (const auto& [first, last] : visits.ranges) {
            QVERIFY(first < last);
            QCOMPARE(first % step, 0);
            // Only the piece that ends the loop may stop off a step boundary, as with 1025 items
            // in steps of 64.
            if (last != count) QCOMPARE(last % step, 0);
        }
    }

    // With no items the body must not be called even with an empty range.
    void nothingToDoCallsNothing() {
        bool called = false;
        sys::ParallelRows(0, kLargeRow, [&](int, int) { called = true; });
        QVERIFY(!called);
    }

    void smallLoopStaysOnTheCallingThreadInOnePiece() {
        sys::SetWorkerThreads(8);
        const auto caller = std::this_thread::get_id();
        std::vector<std::pair<int, int>> ranges;
        sys::ParallelRows(100, 64, [&](int first, int last) {
            // On failure QCOMPARE returns from the lambda, so the unguarded vector below is
            // touched by the calling thread alone.
            QCOMPARE(std::this_thread::get_id(), caller);
            ranges.emplace_back(first, last);
        });
        QCOMPARE(ranges, (std::vector<std::pair<int, int>>{{0, 100}}));
    }

    void oneThreadMeansTheCallingThreadAlone() {
        sys::SetWorkerThreads(1);
        const auto caller = std::this_thread::get_id();
        std::atomic<bool> elsewhere{false};
        sys::ParallelRows(1000, kLargeRow, [&](int, int) {
            if (std::this_thread::get_id() != caller) elsewhere = true;
        });
        QVERIFY(!elsewhere);
    }

    // The first piece waits for a second thread to take another: only a
    // helper from the pool can end the wait.
    void largeLoopIsSharedWithAnotherThread() {
        // The calling thread counts as one of the two, which leaves one helper and makes exactly
        // two thread ids the right result.
        sys::SetWorkerThreads(2);
        std::mutex mutex;
        std::condition_variable arrived;
        std::set<std::thread::id> threads;
        bool timedOut = false;
        sys::ParallelRows(1000, kLargeRow, [&](int, int) {
            std::unique_lock lock(mutex);
            threads.insert(std::this_thread::get_id());
            arrived.notify_all();
            // Waiting releases the mutex, so the helper can enter and add its id. Once both are
            // known, later pieces pass without waiting. The 20 seconds turn a missing helper into
            // a failed test instead of a hang.
            if (!arrived.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return threads.size() >= 2; }))
                timedOut = true;
        });
        QVERIFY(!timedOut);
        QCOMPARE(threads.size(), std::size_t(2));
    }

    // An inner loop must run wholly on the thread of the outer piece that started it, even with
    // large rows and 4 workers. Each outer piece adds 100 inner items, so 8 pieces would give 800.
    void loopInsideALoopRunsOnItsOwnThread() {
        sys::SetWorkerThreads(4);
        Visits outer(64);
        std::atomic<int> innerItems{0};
        sys::ParallelRows(64, kLargeRow, [&](int first, int last) {
            outer.Note(first, last);
            const auto self = std::this_thread::get_id();
            sys::ParallelRows(100, kLargeRow, [&](int a, int b) {
                QCOMPARE(std::this_thread::get_id(), self);
                innerItems += b - a;
            });
        });
        for (int i = 0; i < 64; ++i) QCOMPARE(outer.count[static_cast<std::size_t>(i)].load(), 1);
        QCOMPARE(innerItems.load(), 100 * static_cast<int>(outer.ranges.size()));
    }

    void loopsFromTwoThreadsAtOnceBothFinish() {
        sys::SetWorkerThreads(4);
        // Separate records show when a piece of one caller's loop reaches the other's body: each
        // must end with 20 visits per item, one for each round.
        Visits a(5000), b(5000);
        std::thread other([&] {
            for (int n = 0; n < 20; ++n)
                sys::ParallelRows(5000, kLargeRow,
                                  [&](int first, int last) { a.Note(first, last); });
        });
        for (int n = 0; n < 20; ++n)
            sys::ParallelRows(5000, kLargeRow, [&](int first, int last) { b.Note(first, last); });
        // The counts in a are complete only after the other thread has ended.
        other.join();
        for (int i = 0; i < 5000; ++i) {
            QCOMPARE(a.count[static_cast<std::size_t>(i)].load(), 20);
            QCOMPARE(b.count[static_cast<std::size_t>(i)].load(), 20);
        }
    }

    void threadCountFollowsTheSetting() {
        QVERIFY(sys::MachineThreads() >= 1);
        // Holds only if no earlier test left its own thread count behind, which cleanup() sees to.
        QCOMPARE(sys::WorkerThreads(), sys::MachineThreads());
        sys::SetWorkerThreads(3);
        QCOMPARE(sys::WorkerThreads(), 3);
        sys::SetWorkerThreads(0);
        QCOMPARE(sys::WorkerThreads(), sys::MachineThreads());
    }
};

QTEST_MAIN(ParallelRowsTest)
#include "tst_ParallelRows.moc"
