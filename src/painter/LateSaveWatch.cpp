#include "painter/LateSaveWatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <utility>

#include "painter/ReloadEditedFile.h"
#include "surface/PictureBox.h"
#include "system/FileStamp.h"

namespace painter {

namespace {

class LateSaveWatcher : public QObject {
public:
    LateSaveWatcher(surface::PictureBox& picture, const QString& file,
                    std::chrono::milliseconds poll, LateSaveReport report)
        : QObject(QCoreApplication::instance()),
          box_(&picture),
          file_(file),
          report_(std::move(report)),
          dealtWith_(sys::FileDateTime(file)) {
        poll_.setInterval(poll);
        connect(&poll_, &QTimer::timeout, this, &LateSaveWatcher::Look);
        poll_.start();
    }
    ~LateSaveWatcher() override { Finish(); }

    // Stops looking; the file goes unless something in it was not loaded.
    void Finish() {
        if (finished_) return;
        finished_ = true;
        poll_.stop();
        if (!holdsUnloaded_ && sys::FileDateTime(file_) == dealtWith_) sys::Kill(file_);
    }

private:
    void Look() {
        const sys::FileStamp now = sys::FileDateTime(file_);
        if (now == dealtWith_) {
            changing_.reset();
            return;
        }
        // An editor may still be writing: load only what stayed still for a poll.
        if (changing_ != now) {
            changing_ = now;
            return;
        }
        changing_.reset();
        if (now.type == 0) {
            // Gone: nothing to load, and nothing of the user's is there.
            dealtWith_ = now;
            holdsUnloaded_ = false;
            return;
        }
        const surface::Result reloaded = ReloadEditedFile(box_, file_, false);
        holdsUnloaded_ = reloaded.IsRefused();
        dealtWith_ = now;
        if (!reloaded.IsNothingToDo() && report_) {
            // A message runs its own event loop; no look may start inside
            // it, and the watch may end or go meanwhile.
            poll_.stop();
            const QPointer<LateSaveWatcher> alive(this);
            report_(reloaded);
            if (!alive || finished_) return;
            poll_.start();
        }
    }

    QPointer<surface::PictureBox> box_;
    QString file_;
    LateSaveReport report_;
    sys::FileStamp dealtWith_;  // the state already loaded, or left as the editor ended
    std::optional<sys::FileStamp> changing_;
    bool holdsUnloaded_ = false;
    bool finished_ = false;
    QTimer poll_;
};

QPointer<LateSaveWatcher> current;

}  // namespace

void WatchForLateSave(surface::PictureBox& picture, const QString& file,
                      std::chrono::milliseconds poll, LateSaveReport report) {
    EndLateSaveWatch();
    current = new LateSaveWatcher(picture, file, poll, std::move(report));
}

void EndLateSaveWatch() {
    if (!current) return;
    LateSaveWatcher* watcher = current;
    current = nullptr;
    watcher->Finish();
    // Not deleted at once: this may run inside the watcher's own look.
    watcher->deleteLater();
}

bool WatchingForLateSave() { return !current.isNull(); }

}  // namespace painter
