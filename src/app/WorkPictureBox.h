#pragma once

#include "app/WorkHistory.h"
#include "surface/Result.h"

namespace surface {
class PictureBox;
}

namespace app {

// The work picture of a box, for the history: shares the box's pixels.
WorkPicture WorkPictureOf(const surface::PictureBox& box);

// Makes `work` the box's stored picture at its recorded size.
void ShowWorkPicture(surface::PictureBox& box, const WorkPicture& work);

// Shows in `box` the work picture as it was before the last step that is
// done, or as the next undone step left it. Nothing to do without such a
// step; refused (NoMemory), box and history as they were, when the picture
// cannot be had.
surface::Result UndoWorkStep(WorkHistory& history, surface::PictureBox& box);
surface::Result RedoWorkStep(WorkHistory& history, surface::PictureBox& box);

}  // namespace app
