#pragma once

#include <QString>

#include <chrono>

#include "painter/LateSaveWatch.h"
#include "painter/mdlFunction.h"
#include "surface/Result.h"

namespace surface {
class PictureBox;
}

namespace painter {

// Hands the stored picture of `picture` to the external editor `editor` (an
// empty path: the system's paint program) in the temporary file, waits until
// the editor has ended (looking once per `poll`) and, when it saved, puts
// what it saved into `picture` once the file has come to rest. Should the
// user have put another picture there meanwhile, the save is offered through
// `hooks` instead, and kept when it is not taken. Nothing to do when
// `picture` is empty or such an offer is declined. A file at the temporary
// name that may hold an earlier save not loaded is never written over: the
// picture is handed over under the next free name instead.
// Refused when an editor started earlier is still being waited for
// (EditorRunning), when the temporary folder or file cannot be made
// (NoTempFolder, NotWritten), when the editor is not there (EditorMissing)
// or cannot be started (EditorFailed), and when what it saved cannot be read
// back or is gone (Unreadable; a file that is there is then kept for the
// user). When the editor ends without having changed the file, or after it
// saved pictures under other names beside it, the file and its folder are
// watched for later saves (LateSaveWatch.h), once per `poll`, told through
// `hooks`; `hooks.editing` shows the edit open meanwhile.
surface::Result EditPicture(surface::PictureBox& picture, const QString& editor,
                            const EditorHooks& hooks,
                            std::chrono::milliseconds poll = mdlFunction::kPollInterval);

// The same with a plain white 100 x 100 picture drawn on `scratch`;
// `picture` changes only when the editor saves.
surface::Result EditNewPicture(surface::PictureBox& picture, surface::PictureBox& scratch,
                               const QString& editor, const EditorHooks& hooks,
                               std::chrono::milliseconds poll = mdlFunction::kPollInterval);

// True while one of them waits for its editor. Another one asked for
// meanwhile is refused, so the waiting one's file is never rewritten or
// deleted under it.
bool PainterWaiting();

// Both keep handling window events while the editor runs, so the window
// that owns the boxes must outlive the call: it must not be deleted while
// PainterWaiting() (closing it is fine). When the application quits during
// the wait, the call returns at once with nothing done and leaves the file
// and the still running editor alone.

}  // namespace painter
