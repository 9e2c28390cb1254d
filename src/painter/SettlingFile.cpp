/*
 * Tells when a file that may still be written has come to rest, by comparing its stamp from look
 * to look. Look() sets the present stamp against the one dealt with and the one last seen, and
 * WaitUntilSettled() repeats it on a timer.
 */
#include "painter/SettlingFile.h"

#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace painter {

namespace {

std::function<void(const QString&)>& LookHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

}  // namespace

SettlingFile::SettlingFile(QString path, const sys::FileStamp& dealtWith)
    : path_(std::move(path)), dealtWith_(dealtWith) {}

SettlingFile::Seen SettlingFile::Look() {
    if (LookHook()) LookHook()(path_);
    const sys::FileStamp now = sys::FileDateTime(path_);
    if (now == dealtWith_) {
        seen_.reset();
        return Seen::AsDealtWith;
    }
    // An empty `seen_` differs from any stamp, so the first look at news is Changing. Looks that
    // find B, C, C after A was dealt with give Changing, Changing, Settled.
    if (seen_ != now) {
        seen_ = now;
        return Seen::Changing;
    }
    return Seen::Settled;
}

void SettlingFile::DealtWith() {
    // The last look's state is taken, not a fresh one, so a write since then still counts as news.
    dealtWith_ = seen_ ? *seen_ : sys::FileDateTime(path_);
    seen_.reset();
}

bool SettlingFile::HoldsNews() const { return sys::FileDateTime(path_) != dealtWith_; }

bool WaitUntilSettled(SettlingFile& file, std::chrono::milliseconds poll) {
    if (file.Look() == SettlingFile::Seen::AsDealtWith) return true;
    // As the wait for the editor: a local loop, which the application's
    // quit ends as well.
    QEventLoop loop;
    // Stays false when something other than the timer ends the loop.
    bool settled = false;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(poll);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (file.Look() == SettlingFile::Seen::Changing) return;
        settled = true;
        loop.quit();
    });
    timer.start();
    loop.exec();
    return settled;
}

void SetLookHookForTesting(std::function<void(const QString&)> hook) {
    LookHook() = std::move(hook);
}

}  // namespace painter
