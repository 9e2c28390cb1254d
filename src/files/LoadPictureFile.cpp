#include "files/LoadPictureFile.h"

#include <QDir>

#include "surface/FileSystem.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "surface/PictureFile.h"

namespace mdlBitmap {

void LoadPictureFile(const QString& path, surface::PictureBox& target) {
    if (!surface::FileExists(path)) return;
    const surface::LoadResult loaded = surface::LoadPicture(path);
    if (!loaded.ok()) {
        // The reason says what went wrong; the file comes first.
        surface::MsgBox(QDir::toNativeSeparators(path) + u'\n' + loaded.error,
                        surface::vbCritical);
        return;
    }
    target.SetPicture(loaded.picture);
}

}  // namespace mdlBitmap
