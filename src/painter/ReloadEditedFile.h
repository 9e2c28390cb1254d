#pragma once

#include <QString>

#include "surface/Result.h"

namespace surface {
class PictureBox;
}

namespace painter {

// Loads what the editor saved at `file` into `picture` (when the box still
// exists), which takes the new picture's size: done. Only a regular file at
// that very name is read, never the target of a link. A file that cannot be
// loaded is left where it is and refused as Unreadable, the message saying
// why and that the file was kept. A file that is gone is refused the same
// way, without the kept line, when `reportGone`; otherwise there is nothing
// to do.
surface::Result ReloadEditedFile(surface::PictureBox* picture, const QString& file,
                                 bool reportGone);

}  // namespace painter
