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

Result PastePictureFromClipboard(surface::PictureBox& target) {
    if (!surface::ClipboardHoldsPicture()) return Result::NothingToDo();
    const pictures::LoadResult pasted = surface::ReadClipboardPicture();
    if (!pasted.ok()) {
        return Result::Refused(surface::Refusal::Unreadable,
                               QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの画像\n") + pasted.error);
    }
    target.SetPicture(pasted.picture);
    return Result::Done();
}

}  // namespace files
