#pragma once

#include <QString>

namespace surface {
class PictureBox;
}

namespace mdlBitmap {

// Loads the picture file at `path` into `target` when it exists (see
// surface::FileExists); otherwise changes nothing and says nothing. A file
// that exists but is refused as a picture gives a critical message naming
// the file and the reason, and `target` stays as it was.
void LoadPictureFile(const QString& path, surface::PictureBox& target);

}  // namespace mdlBitmap
