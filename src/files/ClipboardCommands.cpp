/*
 * Moves pictures between a picture box and the system clipboard. Pasting first takes what is
 * offered, then reads it as long work through `run`, and changes the target only after a
 * successful read.
 */
#include "files/ClipboardCommands.h"

#include "surface/Clipboard.h"
#include "surface/PictureBox.h"

namespace files {

using surface::Result;

Result CopyPictureToClipboard(const surface::PictureBox& work) {
    if (work.Picture().IsEmpty()) return Result::NothingToDo();
    surface::PutPictureOnClipboard(work.Picture().image);
    return Result::Done();
}

Result PastePictureFromClipboard(surface::PictureBox& target, const sys::WorkRunner& run) {
    const surface::ClipboardPicture offered = surface::ClipboardPicture::Take();
    if (offered.NothingOffered()) return Result::NothingToDo();
    surface::ClipboardRead read;
    // The work fills `read` through a reference, so `run` must not return before the work has
    // ended.
    run({QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの画像を読み込んでいます…"), true,
         [&](const sys::WorkProgress& progress) { read = offered.Read(progress); }});
    switch (read.outcome) {
        case surface::ClipboardRead::Outcome::NoPicture:
        case surface::ClipboardRead::Outcome::Stopped:
            return Result::NothingToDo();
        case surface::ClipboardRead::Outcome::Refused:
            return Result::Refused(surface::Refusal::Unreadable,
                                   QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの画像\n") + read.loaded.error);
        case surface::ClipboardRead::Outcome::Read:
            break;
    }
    // Every other outcome has returned by now, which is what keeps the target's picture when a
    // read is stopped or refused.
    target.SetPicture(read.loaded.picture);
    if (!read.loaded.notice.isEmpty())
        return Result::Done(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの画像\n") + read.loaded.notice);
    return Result::Done();
}

}  // namespace files
