#include "app/ProgressRunner.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "app/ProgressDialog.h"
#include "surface/MousePointer.h"

namespace app {

namespace {

constexpr std::chrono::milliseconds kProgressInterval{100};

// What the work's thread and the window's thread share.
struct Shared {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> stopAsked{false};
    std::atomic<bool> finished{false};
    std::exception_ptr failure;  // written before `finished`
};

}  // namespace

void ProgressRunner::Run(const sys::LongWork& work) {
    Shared shared;
    QEventLoop loop;
    std::optional<std::thread> worker;
    try {
        worker.emplace([&] {
            try {
                work.run([&](qint64 done, qint64 total) {
                    shared.done = done;
                    shared.total = total;
                    return !shared.stopAsked;
                });
            } catch (...) {
                shared.failure = std::current_exception();
            }
            shared.finished = true;
            QMetaObject::invokeMethod(
                &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the work runs here, the window waiting.
        sys::RunHere(work);
        return;
    }

    // At first the window only repaints: most work is over before a dialog
    // would be worth showing.
    bool delayOver = false;
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &loop, [&] {
        delayOver = true;
        loop.quit();
    });
    delay.start(delay_);
    if (!shared.finished) loop.exec(QEventLoop::ExcludeUserInputEvents);

    std::optional<ProgressDialog> dialog;
    std::optional<surface::NormalPointer> normal;
    if (!shared.finished && delayOver) {
        std::function<void()> stop;
        if (work.cancellable) stop = [&shared] { shared.stopAsked = true; };
        dialog.emplace(work.label, stop, window_);
        dialog->Show(shared.done, shared.total);
        dialog->show();
        normal.emplace(pointer_);
        QTimer progress;
        QObject::connect(&progress, &QTimer::timeout, &loop,
                         [&] { dialog->Show(shared.done, shared.total); });
        progress.start(kProgressInterval);
        loop.exec();
    }
    // Only an application that is quitting ends the loops before the work is
    // done; the work is then waited for without events.
    worker->join();
    if (shared.failure) std::rethrow_exception(shared.failure);
}

}  // namespace app
