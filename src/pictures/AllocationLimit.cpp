/*
 * Swaps Qt's process-wide image allocation limit for the length of a scope, so nested scopes must
 * end in reverse order.
 */
#include "pictures/AllocationLimit.h"

#include <QImageReader>

#include <algorithm>
#include <limits>

namespace pictures {

ScopedAllocationLimit::ScopedAllocationLimit(qint64 bytes)
    : saved_(QImageReader::allocationLimit()) {
    constexpr qint64 kMegabyte = 1 << 20;
    // Rounds up: 1048577 bytes give 2. The minimum is 1 because Qt takes 0 as no limit.
    const qint64 megabytes =
        std::clamp<qint64>((bytes + kMegabyte - 1) / kMegabyte, 1, std::numeric_limits<int>::max());
    QImageReader::setAllocationLimit(static_cast<int>(megabytes));
}

ScopedAllocationLimit::~ScopedAllocationLimit() { QImageReader::setAllocationLimit(saved_); }

}  // namespace pictures
