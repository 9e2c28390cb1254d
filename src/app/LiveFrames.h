#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "imaging/LivePatterns.h"

namespace app {

// One frame of the live view: the window of a pattern's result that the work
// pane shows. Outside the result (a result smaller than the pane, not
// repeated) the frame shows `background`.
struct LiveFrameRequest {
    QImage source;  // RGB32; shared, never written
    QRect motif;    // inside `source`; empty: no result, all background
    imaging::ShownPattern pattern;
    QPoint topLeft;         // of the window, in the result repeated
    QSize size;             // of the frame
    bool repeated = false;  // the result repeated beyond its edges
    QRgb background = 0;
};

// The frame itself, made at the cost of its size.
QImage RenderLiveFrame(const LiveFrameRequest& request);

// Makes the live view's frames on a thread of its own, so the window never
// waits for one. The newest request wins: a request replaces the one not yet
// started, and a frame is started only from the window's event loop, so a
// burst of requests delivered at once costs one frame. Every frame made is
// delivered (FrameReady, on the window's thread), the newest first made, so
// a drag faster than the frames still sees them; none queues behind another.
class LiveFrameSource : public QObject {
    Q_OBJECT

public:
    explicit LiveFrameSource(QObject* parent = nullptr);
    ~LiveFrameSource() override;

    void Request(LiveFrameRequest request);
    // Forgets the request not yet started and drops the frame being made.
    void Cancel();

    // For tests: frames made and delivered so far; whether nothing is asked,
    // being made or on its way. While held, the thread waits before it starts
    // a frame, so a test can deliver input while a frame is in the making.
    int Made() const;
    int Delivered() const { return delivered_; }
    bool Idle() const;
    void HoldForTesting(bool hold);

signals:
    void FrameReady(const QImage& frame, const app::LiveFrameRequest& request);

private:
    void StartNext();
    void Work();
    void Deliver(std::uint64_t serial, QImage frame, LiveFrameRequest request);

    // Window thread only.
    std::optional<LiveFrameRequest> waiting_;
    bool startPosted_ = false;
    int delivered_ = 0;

    // Shared with the thread.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<LiveFrameRequest> next_;
    bool making_ = false;  // from the hand-over until the frame is delivered
    bool held_ = false;
    bool stopping_ = false;
    std::uint64_t serial_ = 0;  // raised by Cancel: frames of older serials are dropped
    int made_ = 0;
    std::thread thread_;
};

}  // namespace app
