#pragma once

#include <QString>

#include "surface/Result.h"
#include "system/LongWork.h"

namespace surface {
class PictureBox;
}

namespace files {

// Loads the picture file at `path` into `target` when it exists (see
// sys::FileExists); otherwise there is nothing to do. A file that exists
// but is refused as a picture is refused as Unreadable, its message naming
// the file on the first line and the reason below; `target` stays as it was.
// The file is read as long work that `run` runs; the picture is put into
// `target` on the calling thread afterwards.
surface::Result LoadPictureFile(const QString& path, surface::PictureBox& target,
                                const sys::WorkRunner& run = sys::RunHere);

}  // namespace files
