#include "settings/PatternSettings.h"

#include <QDir>

#include "settings/Settings.h"
#include "settings/mdlIni.h"

namespace settings {

int ReadPatternWedges(int fallback) {
    const QString kept =
        mdlIni::ReadIniString(SettingsFilePath(), kPatternSection, kWedgesKey, QString());
    bool whole = false;
    const int wedges = kept.toInt(&whole);
    return whole ? wedges : fallback;
}

surface::Result KeepPatternWedges(int wedges) {
    const QString file = SettingsFilePath();
    if (mdlIni::ReadIniString(file, kPatternSection, kWedgesKey, QString()) ==
        QString::number(wedges))
        return surface::Result::NothingToDo();
    const QString target = SettingsFileForWriting();
    QString reason;
    if (mdlIni::WriteIniString(target, kPatternSection, kWedgesKey, QString::number(wedges),
                               &reason) != 0)
        return surface::Result::Done();
    return surface::Result::Refused(
        surface::Refusal::NotWritten,
        QStringLiteral("設定ﾌｧｲﾙ %1 に書き込めませんでした。\n(%2)\n"
                       "この設定はﾌﾟﾛｸﾞﾗﾑを終了するまでの間だけ有効です。")
            .arg(QDir::toNativeSeparators(target), reason));
}

}  // namespace settings
