/*
 * Decodes a picture file as long work and turns the outcome into a result for the caller, changing
 * the target box only once a picture has been read.
 */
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
    // The work writes into `loaded` by reference, and the lines below read it at once, so `run`
    // must have finished the work when it returns.
    run({QStringLiteral("画像を読み込んでいます…"), true, [&](const sys::WorkProgress& progress) {
             loaded = pictures::LoadPicture(path, progress);
         }});
    // Stopped by the user: the picture shown stays, and nothing is told.
    if (loaded.stopped) return surface::Result::NothingToDo();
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
