/*
 * Loads the start picture through the ordinary loader and turns only its nothing-to-do result into
 * a refusal with a reason; other results pass through unchanged.
 */
#include "app/StartFile.h"

#include <QDir>
#include <QFileInfo>

#include "files/LoadPictureFile.h"

namespace app {

namespace {

// The checks narrow down in order, so the last text is left for a regular file that exists but
// gave the loader nothing to do.
QString WhyNotLoaded(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return QStringLiteral("ﾌｧｲﾙが見つかりません");
    if (info.isDir()) return QStringLiteral("ﾌｫﾙﾀﾞは開けません");
    if (!info.isFile()) return QStringLiteral("ﾌｧｲﾙではないため開けません");
    return QStringLiteral("名前が「.」で始まる隠しﾌｧｲﾙは開きません");
}

}  // namespace

surface::Result LoadStartFile(const QString& path, surface::PictureBox& target,
                              const sys::WorkRunner& run) {
    surface::Result loaded = files::LoadPictureFile(path, target, run);
    if (!loaded.IsNothingToDo()) return loaded;
    return surface::Result::Refused(surface::Refusal::Unreadable,
                                    QDir::toNativeSeparators(path) + u'\n' + WhyNotLoaded(path));
}

}  // namespace app
