/*
 * Keeps one whole number in the settings file, writing it only when the stored text differs.
 */
#include "settings/PatternSettings.h"

#include "settings/KeepSetting.h"
#include "settings/Settings.h"
#include "settings/mdlIni.h"

namespace settings {

int ReadPatternWedges(int fallback) {
    const QString kept =
        mdlIni::ReadIniString(SettingsFilePath(), kPatternSection, kWedgesKey, QString());
    bool whole = false;
    const int wedges = kept.toInt(&whole);
    // Empty or non-numeric text gives the fallback; a number is returned without a range check.
    return whole ? wedges : fallback;
}

surface::Result KeepPatternWedges(int wedges) {
    // Texts are compared, so a stored "08" is rewritten as "8".
    if (mdlIni::ReadIniString(SettingsFilePath(), kPatternSection, kWedgesKey, QString()) ==
        QString::number(wedges))
        return surface::Result::NothingToDo();
    return WriteSetting(kPatternSection, kWedgesKey, QString::number(wedges));
}

}  // namespace settings
