#include "files/LoadPictureFile.h"

#include <QDir>

#include "surface/FileSystem.h"
#include "surface/PictureBox.h"
#include "surface/PictureFile.h"

namespace files {

surface::Result LoadPictureFile(const QString& path, surface::PictureBox& target,
                                const surface::WorkRunner& run) {
    if (!surface::FileExists(path)) return surface::Result::NothingToDo();
    surface::LoadResult loaded;
    run({QStringLiteral("画像を読み込んでいます…"), false,
         [&](const surface::WorkProgress&) { loaded = surface::LoadPicture(path); }});
    if (!loaded.ok()) {
        return surface::Result::Refused(surface::Refusal::Unreadable,
                                        QDir::toNativeSeparators(path) + u'\n' + loaded.error);
    }
    target.SetPicture(loaded.picture);
    return surface::Result::Done();
}

}  // namespace files
