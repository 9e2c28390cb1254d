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
        surface::MsgBox(QStringLiteral("ﾌｧｲﾙを開けません\n%1\n%2")
                            .arg(QDir::toNativeSeparators(path), loaded.error),
                        surface::vbCritical);
        return;
    }
    target.SetPicture(loaded.picture);
}

}  // namespace mdlBitmap
