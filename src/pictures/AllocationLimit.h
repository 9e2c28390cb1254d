#pragma once

#include <QtGlobal>

namespace pictures {

// While it lives, the toolkit's picture readers may allocate at most `bytes`
// (rounded up to whole megabytes) for a picture: a reader that meets data
// claiming more than the header that was checked fails instead of taking
// the memory. The limit before it is restored at the end.
class ScopedAllocationLimit {
public:
    explicit ScopedAllocationLimit(qint64 bytes);
    ~ScopedAllocationLimit();
    ScopedAllocationLimit(const ScopedAllocationLimit&) = delete;
    ScopedAllocationLimit& operator=(const ScopedAllocationLimit&) = delete;

private:
    int saved_;
};

// The bytes a picture of `width` × `height` takes at `bytesPerPixel`.
inline qint64 PictureBytes(long long width, long long height, int bytesPerPixel) {
    return static_cast<qint64>(width) * height * bytesPerPixel;
}

}  // namespace pictures
