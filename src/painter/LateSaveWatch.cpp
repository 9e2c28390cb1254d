#include "painter/LateSaveWatch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <deque>
#include <utility>

#include "painter/SettlingFile.h"
#include "painter/TakeEditorSave.h"
#include "surface/PictureBox.h"
#include "system/FileStamp.h"

namespace painter {

namespace {

int LoopLevel() { return QThread::currentThread()->loopLevel(); }

class LateSaveWatcher : public QObject {
public:
    LateSaveWatcher(surface::PictureBox& picture, HandOver handOver, std::chrono::milliseconds poll,
                    EditorHooks hooks)
        : QObject(QCoreApplication::instance()),
          box_(&picture),
          folder_(QFileInfo(handOver.file).absolutePath()),
          handOver_(handOver.file, sys::FileDateTime(handOver.file)),
          before_(std::move(handOver.before)),
          expected_(handOver.expected),
          keepsUnloaded_(handOver.keepsUnloaded),
          hooks_(std::move(hooks)),
          level_(LoopLevel()) {
        poll_.setInterval(poll);
        connect(&poll_, &QTimer::timeout, this, &LateSaveWatcher::Look);
        poll_.start();
    }
    ~LateSaveWatcher() override { Finish(); }

    // Stops looking. The file handed over goes unless something in it was
    // not loaded; what holds a save not yet taken is kept and told of.
    void Finish() {
        if (finished_) return;
        finished_ = true;
        poll_.stop();
        QStringList untold;
        if (!handOver_.HoldsNews()) {
            if (!keepsUnloaded_) sys::Kill(handOver_.Path());
        } else if (sys::FileDateTime(handOver_.Path()).type != 0) {
            untold << handOver_.Path();
        }
        for (const SettlingFile& other : others_)
            if (other.HoldsNews() && HoldsPicture(other.Path())) untold << other.Path();
        for (const QString& name : NewOrChanged(before_, ReadFolderEntries(folder_)))
            if (!Tracked(name) && HoldsPicture(Path(name))) untold << Path(name);
        // The window reports through its own controls: not once they are gone.
        if (!box_) return;
        if (!untold.isEmpty() && hooks_.report) hooks_.report(KeptWithoutLoading(untold));
        if (hooks_.editing) hooks_.editing(false);
    }

private:
    QString Path(const QString& name) const { return folder_ + u'/' + name; }
    bool Tracked(const QString& name) const {
        for (const SettlingFile& other : others_)
            if (other.Path() == Path(name)) return true;
        return false;
    }

    void Look() {
        // Inside another command's wait, a dialog or a message the user is
        // busy elsewhere: nothing is loaded under them.
        if (LoopLevel() > level_) return;
        if (!Take(handOver_, SaveKind::HandedOver)) return;
        for (const QString& name : NewOrChanged(before_, ReadFolderEntries(folder_)))
            if (!Tracked(name)) others_.emplace_back(Path(name), before_.value(name));
        for (SettlingFile& other : others_)
            if (!Take(other, SaveKind::OtherName)) return;
    }

    // One look at `file`, taking what settled there. False when the watch
    // has ended or gone meanwhile.
    bool Take(SettlingFile& file, SaveKind kind) {
        if (file.Look() != SettlingFile::Seen::Settled) return true;
        file.DealtWith();
        const sys::FileStamp now = sys::FileDateTime(file.Path());
        const bool handedOver = kind == SaveKind::HandedOver;
        // Gone: nothing to load, and nothing of the user's is there.
        if (now.type == 0) {
            if (handedOver) keepsUnloaded_ = false;
            return true;
        }
        // Another file that is no picture (an editor's own format) is left alone.
        if (!handedOver && !HoldsPicture(file.Path())) return true;

        // A question or a message runs its own event loop; no look may start
        // inside it, and the watch may end or go meanwhile.
        poll_.stop();
        const QPointer<LateSaveWatcher> alive(this);
        const SaveTaken taken = TakeEditorSave(box_, file.Path(), kind, expected_, hooks_, false);
        if (!alive || finished_) return false;
        if (handedOver) keepsUnloaded_ = !taken.loaded;
        if (!taken.result.IsNothingToDo() && hooks_.report) {
            hooks_.report(taken.result);
            if (!alive || finished_) return false;
        }
        poll_.start();
        return true;
    }

    QPointer<surface::PictureBox> box_;
    QString folder_;
    SettlingFile handOver_;
    std::deque<SettlingFile> others_;
    FolderEntries before_;
    qint64 expected_;
    bool keepsUnloaded_;
    EditorHooks hooks_;
    int level_;
    bool finished_ = false;
    QTimer poll_;
};

QPointer<LateSaveWatcher> current;

}  // namespace

void WatchForLateSave(surface::PictureBox& picture, HandOver handOver,
                      std::chrono::milliseconds poll, EditorHooks hooks) {
    EndLateSaveWatch();
    current = new LateSaveWatcher(picture, std::move(handOver), poll, std::move(hooks));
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
