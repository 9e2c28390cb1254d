#include "app/WorkPictureBox.h"

#include <optional>

#include "surface/PictureBox.h"

namespace app {

using surface::Result;

WorkPicture WorkPictureOf(const surface::PictureBox& box) {
    return {box.Picture(), box.Width(), box.Height()};
}

void ShowWorkPicture(surface::PictureBox& box, const WorkPicture& work) {
    box.SetPicture(work.picture);
    // A box sizes itself to a picture, but not to the empty one.
    if (box.Width() != work.width) box.SetWidth(work.width);
    if (box.Height() != work.height) box.SetHeight(work.height);
    // Let go of the old drawing now, so its memory can serve the next command.
    (void)box.Image();
}

namespace {

// Every change of the work picture is recorded, so a step the history
// cannot show lacks the memory for its picture.
Result Shown(surface::PictureBox& box, const std::optional<WorkPicture>& work,
             const char16_t* refusal) {
    if (!work) return Result::Refused(surface::Refusal::NoMemory, QString::fromUtf16(refusal));
    ShowWorkPicture(box, *work);
    return Result::Done();
}

}  // namespace

Result UndoWorkStep(WorkHistory& history, surface::PictureBox& box) {
    if (!history.CanUndo()) return Result::NothingToDo();
    return Shown(box, history.Undo(WorkPictureOf(box)), u"ﾒﾓﾘが足りないため元に戻せません");
}

Result RedoWorkStep(WorkHistory& history, surface::PictureBox& box) {
    if (!history.CanRedo()) return Result::NothingToDo();
    return Shown(box, history.Redo(WorkPictureOf(box)), u"ﾒﾓﾘが足りないためやり直せません");
}

}  // namespace app
