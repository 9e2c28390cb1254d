#include "files/LoadPictureFile.h"

#include <QDir>

#include "pictures/PictureFile.h"
#include "surface/PictureBox.h"
#include "system/FileSystem.h"

namespace files {

surface::Result LoadPictureFile(const QString& path, surface::PictureBox& target,
                                const sys::WorkRunner& run) {
    if (!sys::FileExists(path)) return surface::Result::NothingToDo();
    pictures::LoadResult loaded;
    run({QStringLiteral("画像を読み込んでいます…"), false,
         [&](const sys::WorkProgress&) { loaded = pictures::LoadPicture(path); }});
    if (!loaded.ok()) {
        return surface::Result::Refused(surface::Refusal::Unreadable,
                                        QDir::toNativeSeparators(path) + u'\n' + loaded.error);
    }
    target.SetPicture(loaded.picture);
    if (!loaded.notice.isEmpty())
        return surface::Result::Done(QDir::toNativeSeparators(path) + u'\n' + loaded.notice);
    return surface::Result::Done();
}

}  // namespace files
