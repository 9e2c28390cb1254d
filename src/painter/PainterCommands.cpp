#include "painter/PainterCommands.h"

#include <QColor>
#include <QPointer>
#include <QProcess>

#include "painter/EditorStart.h"
#include "painter/HandOverFolder.h"
#include "painter/LateSaveWatch.h"
#include "painter/SettlingFile.h"
#include "painter/TakeEditorSave.h"
#include "painter/WrittenFile.h"
#include "painter/mdlFunction.h"
#include "pictures/PictureFile.h"
#include "surface/PictureBox.h"
#include "system/FileStamp.h"

namespace painter {

using surface::Refusal;
using surface::Result;

namespace {

bool waiting = false;

// Marks a painter command as running from its start to its end, so that one
// asked for during the wait is refused.
class RunningCommand {
public:
    RunningCommand() { waiting = true; }
    ~RunningCommand() { waiting = false; }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;
};

Result RefusedWhileWaiting() {
    return Result::Refused(
        Refusal::EditorRunning,
        QStringLiteral("画像処理ｿﾌﾄの終了を待っています。ｿﾌﾄを終了してから実行してください"));
}

// Without a configured editor and none of the paint programs looked for,
// the user is told which were looked for and where to name one.
QString NoPaintProgram() {
    return QStringLiteral(
               "mspaint.exeのﾊﾟｽが見つかりません\n"
               "%1 のどれも見つかりません。ｵﾌﾟｼｮﾝ → 設定 で画像処理ｿﾌﾄを指定してください")
        .arg(SystemPaintProgramNames().join(QStringLiteral(", ")));
}

// Writes the picture to the temporary file. Whatever is at that name is
// removed first rather than written into, and the file is made new, so a
// link or a second name of another file there is never written through.
QString WriteTempFile(const pictures::StoredPicture& picture, const QString& path) {
    sys::Kill(path);
    return pictures::SavePicture(picture, path, sys::FileKind::ScratchFile);
}

// Shows the edit as open from the editor's start until the operation ends,
// or until a watch for later saves takes it over.
class EditingShown {
public:
    EditingShown(const QPointer<surface::PictureBox>& box, const EditorHooks& hooks)
        : box_(box), hooks_(hooks) {
        if (hooks_.editing) hooks_.editing(true);
    }
    ~EditingShown() {
        if (shown_ && box_ && hooks_.editing) hooks_.editing(false);
    }
    EditingShown(const EditingShown&) = delete;
    EditingShown& operator=(const EditingShown&) = delete;
    void HandOverToTheWatch() { shown_ = false; }

private:
    const QPointer<surface::PictureBox>& box_;
    const EditorHooks& hooks_;
    bool shown_ = true;
};

// The shared steps of both operations, from writing the file to the end.
Result EditInPainter(surface::PictureBox& target, pictures::StoredPicture picture,
                     const QString& editor, const EditorHooks& hooks,
                     std::chrono::milliseconds poll) {
    EndLateSaveWatch();
    const mdlFunction::TempFolder folder = mdlFunction::FindTempFolder();
    if (folder.path.isEmpty()) {
        return Result::Refused(
            Refusal::NoTempFolder,
            QStringLiteral("一時ﾌｫﾙﾀﾞを作成できません\n%1\n(%2)").arg(folder.tried, folder.reason));
    }
    const QString file = HandOverPath(folder.path);
    if (file.isEmpty()) {
        return Result::Refused(
            Refusal::NotWritten,
            QStringLiteral("一時ﾌｧｲﾙを作成できません\n%1\n残してあるﾌｧｲﾙが多すぎます")
                .arg(folder.path));
    }
    if (const QString reason = WriteTempFile(picture, file); !reason.isEmpty()) {
        return Result::Refused(
            Refusal::NotWritten,
            QStringLiteral("一時ﾌｧｲﾙを作成できません\n%1\n%2").arg(file, reason));
    }
    const WrittenFile written = WrittenFile::Read(file);
    const FolderEntries before = ReadFolderEntries(folder.path);

    const bool configured = !editor.isEmpty();
    const QString program = configured ? editor : FindSystemPaintProgram();
    EditorStart start = StartEditor(program, file);
    if (start.outcome == EditorStart::Outcome::NotFound) {
        // The file stays: the next painter command writes it anew.
        LeftAsWritten(file, written);
        return Result::Refused(
            Refusal::EditorMissing,
            configured ? QStringLiteral("画像処理ｿﾌﾄのﾊﾟｽが見つかりません") : NoPaintProgram());
    }
    if (start.outcome == EditorStart::Outcome::FailedToRun) {
        sys::Kill(file);
        return Result::Refused(
            Refusal::EditorFailed,
            QStringLiteral("画像処理ｿﾌﾄを起動できません\n%1\n%2").arg(program, start.reason));
    }

    const QPointer<surface::PictureBox> box(&target);
    // A save may replace unasked only the picture the edit began with.
    qint64 expected = PictureIdentity(box);
    EditingShown shown(box, hooks);
    if (!mdlFunction::WaitForTerm(start.process.get(), poll)) {
        // The application is quitting while the editor runs, perhaps saving.
        // Deleting the process object would kill the editor, and deleting the
        // file would lose the edit: both are left alone.
        (void)start.process.release();
        return Result::NothingToDo();
    }
    Result result = Result::Done();
    bool keepsUnloaded = false;
    const bool saved = EditorSaved(written, file);
    if (saved) {
        // The editor has ended, but what it handed the file to may still be
        // writing: it is read once it has come to rest.
        SettlingFile settling(file, written.stamp);
        if (!WaitUntilSettled(settling, poll)) return Result::NothingToDo();  // quitting, as above
        const SaveTaken taken =
            TakeEditorSave(box, file, SaveKind::HandedOver, expected, hooks, true);
        if (taken.loaded) sys::Kill(file);
        keepsUnloaded = !taken.loaded;
        result = taken.result;
        // Watched on only for what the editor saved under other names.
        if (NewOrChanged(before, ReadFolderEntries(folder.path)).isEmpty()) return result;
    }
    // Unchanged: the editor may have handed the file on and save it later.
    if (!box) {
        if (!saved) sys::Kill(file);
        return result;
    }
    WatchForLateSave(*box, {file, before, expected, keepsUnloaded}, poll, hooks);
    shown.HandOverToTheWatch();
    return result;
}

}  // namespace

bool PainterWaiting() { return waiting; }

Result EditPicture(surface::PictureBox& picture, const QString& editor, const EditorHooks& hooks,
                   std::chrono::milliseconds poll) {
    if (picture.Picture().IsEmpty()) return Result::NothingToDo();
    if (waiting) return RefusedWhileWaiting();
    const RunningCommand running;
    return EditInPainter(picture, picture.Picture(), editor, hooks, poll);
}

Result EditNewPicture(surface::PictureBox& picture, surface::PictureBox& scratch,
                      const QString& editor, const EditorHooks& hooks,
                      std::chrono::milliseconds poll) {
    if (waiting) return RefusedWhileWaiting();
    const RunningCommand running;
    scratch.SetWidth(100);
    scratch.SetHeight(100);
    scratch.SetBackColor(QColor(255, 255, 255));
    return EditInPainter(picture, scratch.Image(), editor, hooks, poll);
}

}  // namespace painter
