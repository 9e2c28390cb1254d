#pragma once

#include <QString>

#include "surface/Result.h"
#include "system/LongWork.h"

namespace surface {
class PictureBox;
}

namespace app {

// Loads the picture named on the command line into `target`, through the
// loader of the open command. The user named it on purpose, so where the
// open command would find nothing to load (the file is not there, is a
// folder or something other than a file, or is hidden) it is refused as
// Unreadable, the message naming the file on the first line and why below.
// The file is read as long work that `run` runs.
surface::Result LoadStartFile(const QString& path, surface::PictureBox& target,
                              const sys::WorkRunner& run = sys::RunHere);

}  // namespace app
