#pragma once

#include <QString>

#include "surface/Result.h"

namespace surface {
class PictureBox;
}

namespace files {

// Loads the picture file at `path` into `target` when it exists (see
// surface::FileExists); otherwise there is nothing to do. A file that exists
// but is refused as a picture is refused as Unreadable, its message naming
// the file on the first line and the reason below; `target` stays as it was.
surface::Result LoadPictureFile(const QString& path, surface::PictureBox& target);

}  // namespace files
