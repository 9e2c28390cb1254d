#include "app/WorkPictureBox.h"

#include "surface/PictureBox.h"

namespace app {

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

}  // namespace app
