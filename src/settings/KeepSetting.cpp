/*
 * Writes one value to the settings file and turns a zero return into a refusal that names the file
 * and the cause.
 */
#include "settings/KeepSetting.h"

#include <QDir>

#include "settings/Settings.h"
#include "settings/mdlIni.h"

namespace settings {

surface::Result WriteSetting(QLatin1String section, QLatin1String key, const QString& value) {
    const QString file = SettingsFileForWriting();
    QString reason;
    if (mdlIni::WriteIniString(file, section, key, value, &reason) != 0)
        return surface::Result::Done();
    // One arg call fills both markers, so a "%2" inside the path stays as it is.
    return surface::Result::Refused(
        surface::Refusal::NotWritten,
        QStringLiteral("設定ﾌｧｲﾙ %1 に書き込めませんでした。\n(%2)\n"
                       "この設定はﾌﾟﾛｸﾞﾗﾑを終了するまでの間だけ有効です。")
            .arg(QDir::toNativeSeparators(file), reason));
}

}  // namespace settings
