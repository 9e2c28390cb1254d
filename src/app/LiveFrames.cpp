/*
 * Renders one window of a pattern at a time on a worker thread and brings the images back to the
 * thread that owns the source. A request moves through two slots: waiting_, used without the mutex
 * by the owner's thread, then next_, which the worker takes under the mutex. making_ stays true
 * from that hand-over until Deliver, so one frame at most is under way, and Deliver calls
 * StartNext to pick up what was asked meanwhile.
 */
#include "app/LiveFrames.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace app {

QImage RenderLiveFrame(const LiveFrameRequest& request) {
    QImage frame(request.size, QImage::Format_RGB32);
    if (frame.isNull()) return frame;
    // A default QSize is -1 by -1, so without a motif it differs from the frame's size and also
    // counts as empty: the frame is filled and returned.
    QSize shown;
    if (!request.motif.isEmpty() && !request.source.isNull()) {
        shown = request.size;
        if (!request.repeated) {
            // Only what the result holds at and after the window's corner.
            const QSize result = imaging::ResultSizeOf(request.pattern, request.motif.size());
            // With a result 100 wide and the corner at x 30, a frame 200 wide shows 70 columns of
            // it; with the corner at 120 the maximum gives 0 and only background is left.
            shown = shown.boundedTo(QSize(std::max(0, result.width() - request.topLeft.x()),
                                          std::max(0, result.height() - request.topLeft.y())));
        }
    }
    // The background only where the result does not reach.
    if (shown != request.size) frame.fill(request.background);
    if (shown.isEmpty()) return frame;
    imaging::kernels::Pixels all = imaging::kernels::View(frame);
    const imaging::kernels::Pixels window{all.bits, all.stride, shown.width(), shown.height()};
    imaging::RenderPatternWindow(request.pattern, imaging::kernels::View(request.source),
                                 request.motif, request.topLeft, window);
    return frame;
}

LiveFrameSource::LiveFrameSource(QObject* parent) : QObject(parent) {
    thread_ = std::thread([this] { Work(); });
}

LiveFrameSource::~LiveFrameSource() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        held_ = false;
    }
    wake_.notify_all();
    thread_.join();
}

void LiveFrameSource::Request(LiveFrameRequest request) {
    waiting_ = std::move(request);
    if (startPosted_) return;
    startPosted_ = true;
    QMetaObject::invokeMethod(this, &LiveFrameSource::StartNext, Qt::QueuedConnection);
}

// Hands the newest request to the thread, when it is free; otherwise the
// delivery of the frame in the making starts it.
void LiveFrameSource::StartNext() {
    startPosted_ = false;
    if (!waiting_) return;
    {
        std::lock_guard lock(mutex_);
        if (making_) return;
        next_ = std::move(waiting_);
        making_ = true;
    }
    // A moved-from optional still holds a value, so without the reset the next call would start an
    // emptied request.
    waiting_.reset();
    wake_.notify_all();
}

void LiveFrameSource::Cancel() {
    waiting_.reset();
    std::lock_guard lock(mutex_);
    // A frame not yet begun is not made; one begun is made and dropped.
    if (next_) {
        next_.reset();
        making_ = false;
    }
    // A frame already begun leaves making_ set, because its Deliver must still run to clear it and
    // start the next request.
    ++serial_;
}

int LiveFrameSource::Made() const {
    std::lock_guard lock(mutex_);
    return made_;
}

bool LiveFrameSource::Idle() const {
    std::lock_guard lock(mutex_);
    return !waiting_ && !making_;
}

void LiveFrameSource::HoldForTesting(bool hold) {
    {
        std::lock_guard lock(mutex_);
        held_ = hold;
    }
    wake_.notify_all();
}

void LiveFrameSource::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || (next_ && !held_); });
        if (stopping_) return;
        LiveFrameRequest request = std::move(*next_);
        next_.reset();
        // Read under the same lock that takes the request, so a Cancel either still finds next_ or
        // raises the serial past this one.
        const std::uint64_t serial = serial_;
        lock.unlock();
        QImage frame = RenderLiveFrame(request);
        lock.lock();
        ++made_;
        // Delivered on the window's thread; dropped with this object.
        QMetaObject::invokeMethod(
            this,
            [this, serial, frame = std::move(frame), request = std::move(request)]() mutable {
                Deliver(serial, std::move(frame), std::move(request));
            },
            Qt::QueuedConnection);
    }
}

void LiveFrameSource::Deliver(std::uint64_t serial, QImage frame, LiveFrameRequest request) {
    bool current;
    {
        std::lock_guard lock(mutex_);
        making_ = false;
        current = serial == serial_;
    }
    if (current) {
        ++delivered_;
        emit FrameReady(frame, request);
    }
    // Needed after a dropped frame too: a request that StartNext left waiting has no start posted
    // any more.
    StartNext();
}

}  // namespace app
