#pragma once

#include <cstdint>
#include <functional>

// One pool of threads for the pixel loops: a loop over rows (or bands of
// rows, or tiles) is cut into contiguous pieces that the calling thread and
// the pool's threads work through together. The pieces must not depend on
// one another, so the result is the same for any number of threads.
namespace sys {

// The threads this process may run on (its CPU affinity), at least 1.
int MachineThreads();

// How many threads a loop uses, the caller included: the machine's count
// unless set. Tests and benchmarks set it; 0 goes back to the machine's count.
int WorkerThreads();
void SetWorkerThreads(int count);

// Runs body(first, last) for consecutive ranges covering [0, count), each a
// multiple of `step` items long except the last. `bytesPerItem` is what one
// item costs to write: a loop too small to pay for waking threads runs on
// the calling thread alone. Returns when every range is done. A call made
// from inside a body runs on its own thread.
void ParallelRows(int count, std::int64_t bytesPerItem,
                  const std::function<void(int first, int last)>& body, int step = 1);

}  // namespace sys
