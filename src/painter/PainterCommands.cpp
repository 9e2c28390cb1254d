#include "painter/PainterCommands.h"

#include <QColor>
#include <QPointer>
#include <QProcess>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "painter/EditorStart.h"
#include "painter/LateSaveWatch.h"
#include "painter/ReloadEditedFile.h"
#include "painter/WrittenFile.h"
#include "painter/mdlFunction.h"
#include "settings/Settings.h"
#include "surface/FileStamp.h"
#include "surface/MousePointer.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "surface/PictureFile.h"

namespace painter {

using surface::MsgBox;
using surface::vbCritical;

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

bool RefusedWhileWaiting() {
    if (!waiting) return false;
    MsgBox(QStringLiteral("画像処理ｿﾌﾄの終了を待っています。ｿﾌﾄを終了してから実行してください"),
           vbCritical);
    return true;
}

// Writes the picture to the temporary file. Whatever is at that name is
// removed first rather than written into, and the file is made new, so a
// link or a second name of another file there is never written through.
QString WriteTempFile(const surface::StoredPicture& picture, const QString& path) {
    surface::Kill(path);
    return surface::SavePicture(picture, path, surface::FileKind::ScratchFile);
}

// The shared steps of both commands, from writing the file to the end; the
// pointer already shows the hourglass.
void EditInPainter(surface::PictureBox& Picture1, surface::StoredPicture picture) {
    EndLateSaveWatch();
    const mdlFunction::TempFolder folder = mdlFunction::FindTempFolder();
    if (folder.path.isEmpty()) {
        MsgBox(QStringLiteral("一時ﾌｫﾙﾀﾞを作成できません\n%1\n(%2)").arg(folder.tried, folder.reason),
               vbCritical);
        return;
    }
    const QString file = folder.path + QString::fromUtf16(kTempFileName);
    if (const QString reason = WriteTempFile(picture, file); !reason.isEmpty()) {
        MsgBox(QStringLiteral("一時ﾌｧｲﾙを作成できません\n%1\n%2").arg(file, reason), vbCritical);
        return;
    }
    const WrittenFile written = WrittenFile::Read(file);

    const bool configured = !BmpExePath.isEmpty();
    const QString program = configured ? BmpExePath : FindSystemPaintProgram();
    EditorStart start = StartEditor(program, file);
    if (start.outcome == EditorStart::Outcome::NotFound) {
        // The file stays: the next painter command writes it anew.
        MsgBox(configured ? QStringLiteral("画像処理ｿﾌﾄのﾊﾟｽが見つかりません")
                          : QStringLiteral("mspaint.exeのﾊﾟｽが見つかりません"),
               vbCritical);
        return;
    }
    if (start.outcome == EditorStart::Outcome::FailedToRun) {
        MsgBox(QStringLiteral("画像処理ｿﾌﾄを起動できません\n%1\n%2").arg(program, start.reason),
               vbCritical);
        surface::Kill(file);
        return;
    }

    QPointer<surface::PictureBox> box(&Picture1);
    if (!mdlFunction::WaitForTerm(start.process.get())) {
        // The application is quitting while the editor runs, perhaps saving.
        // Deleting the process object would kill the editor, and deleting the
        // file would lose the edit: both are left alone.
        QProcess* editor = start.process.release();
#ifdef __SANITIZE_ADDRESS__
        __lsan_ignore_object(editor);
#else
        (void)editor;
#endif
        return;
    }
    if (EditorSaved(written, file)) {
        if (ReloadEditedFile(box, file, true) == ReloadOutcome::Loaded) surface::Kill(file);
        return;
    }
    // Unchanged: the editor may have handed the file on and save it later.
    if (box) WatchForLateSave(*box, file);
    else surface::Kill(file);
}

}  // namespace

bool PainterWaiting() { return waiting; }

void mnuFilePaint_Command(surface::PictureBox& Picture1, surface::WindowPointer& pointer) {
    if (Picture1.Picture().IsEmpty()) return;
    if (RefusedWhileWaiting()) return;
    const RunningCommand running;
    pointer.SetMousePointer(surface::vbHourglass);
    EditInPainter(Picture1, Picture1.Picture());
    pointer.SetMousePointer(surface::vbDefault);
}

void mnuFilePaintnew_Command(surface::PictureBox& Picture1, surface::PictureBox& pctTmp,
                             surface::WindowPointer& pointer) {
    if (RefusedWhileWaiting()) return;
    const RunningCommand running;
    pointer.SetMousePointer(surface::vbHourglass);
    pctTmp.SetWidth(100);
    pctTmp.SetHeight(100);
    pctTmp.SetBackColor(QColor(255, 255, 255));
    EditInPainter(Picture1, pctTmp.Image());
    pointer.SetMousePointer(surface::vbDefault);
}

}  // namespace painter
