#pragma once

#include "surface/Result.h"
#include "system/LongWork.h"

namespace surface {
class PictureBox;
}

namespace files {

// Puts the stored picture of `work` on the system clipboard as an image;
// nothing to do while it is empty.
surface::Result CopyPictureToClipboard(const surface::PictureBox& work);

// Takes the clipboard's image into `target` as opening a file does, held to
// the same limits, read and decoded as long work that `run` runs and the
// user may stop (which leaves `target` as it was, with nothing to do).
// Nothing to do without an image there; one that cannot be taken, or that
// another program does not send in time, is refused as Unreadable, the
// message saying on its first line that the clipboard's image was meant and
// why below; `target` stays as it was.
surface::Result PastePictureFromClipboard(surface::PictureBox& target,
                                          const sys::WorkRunner& run = sys::RunHere);

}  // namespace files
