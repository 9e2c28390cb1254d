#pragma once

#include "app/WorkHistory.h"

namespace surface {
class PictureBox;
}

namespace app {

// The work picture of a box, for the history: shares the box's pixels.
WorkPicture WorkPictureOf(const surface::PictureBox& box);

// Makes `work` the box's stored picture at its recorded size.
void ShowWorkPicture(surface::PictureBox& box, const WorkPicture& work);

}  // namespace app
