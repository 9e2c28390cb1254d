#include "painter/PainterCommands.h"

#include <QColor>
#include <QPointer>
#include <QProcess>

#include "painter/EditorStart.h"
#include "painter/LateSaveWatch.h"
#include "painter/ReloadEditedFile.h"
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

// The shared steps of both operations, from writing the file to the end.
Result EditInPainter(surface::PictureBox& target, pictures::StoredPicture picture,
                     const QString& editor, const LateSaveReport& reportLate,
                     std::chrono::milliseconds poll) {
    EndLateSaveWatch();
    const mdlFunction::TempFolder folder = mdlFunction::FindTempFolder();
    if (folder.path.isEmpty()) {
        return Result::Refused(
            Refusal::NoTempFolder,
            QStringLiteral("一時ﾌｫﾙﾀﾞを作成できません\n%1\n(%2)").arg(folder.tried, folder.reason));
    }
    const QString file = folder.path + QString::fromUtf16(kTempFileName);
    if (const QString reason = WriteTempFile(picture, file); !reason.isEmpty()) {
        return Result::Refused(
            Refusal::NotWritten,
            QStringLiteral("一時ﾌｧｲﾙを作成できません\n%1\n%2").arg(file, reason));
    }
    const WrittenFile written = WrittenFile::Read(file);

    const bool configured = !editor.isEmpty();
    const QString program = configured ? editor : FindSystemPaintProgram();
    EditorStart start = StartEditor(program, file);
    if (start.outcome == EditorStart::Outcome::NotFound) {
        // The file stays: the next painter command writes it anew.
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

    QPointer<surface::PictureBox> box(&target);
    if (!mdlFunction::WaitForTerm(start.process.get(), poll)) {
        // The application is quitting while the editor runs, perhaps saving.
        // Deleting the process object would kill the editor, and deleting the
        // file would lose the edit: both are left alone.
        (void)start.process.release();
        return Result::NothingToDo();
    }
    if (EditorSaved(written, file)) {
        const Result reloaded = ReloadEditedFile(box, file, true);
        if (reloaded.IsDone()) sys::Kill(file);
        return reloaded;
    }
    // Unchanged: the editor may have handed the file on and save it later.
    if (box) WatchForLateSave(*box, file, poll, reportLate);
    else sys::Kill(file);
    return Result::Done();
}

}  // namespace

bool PainterWaiting() { return waiting; }

Result EditPicture(surface::PictureBox& picture, const QString& editor,
                   const LateSaveReport& reportLate, std::chrono::milliseconds poll) {
    if (picture.Picture().IsEmpty()) return Result::NothingToDo();
    if (waiting) return RefusedWhileWaiting();
    const RunningCommand running;
    return EditInPainter(picture, picture.Picture(), editor, reportLate, poll);
}

Result EditNewPicture(surface::PictureBox& picture, surface::PictureBox& scratch,
                      const QString& editor, const LateSaveReport& reportLate,
                      std::chrono::milliseconds poll) {
    if (waiting) return RefusedWhileWaiting();
    const RunningCommand running;
    scratch.SetWidth(100);
    scratch.SetHeight(100);
    scratch.SetBackColor(QColor(255, 255, 255));
    return EditInPainter(picture, scratch.Image(), editor, reportLate, poll);
}

}  // namespace painter
