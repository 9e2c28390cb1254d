/*
 * Keeps two on/off view choices as "1" or "0" in the settings file, each keeper comparing with the
 * stored value through ReadFlag before it writes.
 */
#include "settings/ViewSettings.h"

#include "settings/KeepSetting.h"
#include "settings/Settings.h"
#include "settings/mdlIni.h"

namespace settings {

namespace {

QString ValueOf(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

bool ReadFlag(QLatin1String key) {
    return mdlIni::ReadIniString(SettingsFilePath(), kViewSection, key, QString()) == ValueOf(true);
}

surface::Result KeepFlag(QLatin1String key, bool on) {
    // A missing value or one such as "yes" reads as off, so keeping off then writes nothing.
    if (ReadFlag(key) == on) return surface::Result::NothingToDo();
    return WriteSetting(kViewSection, key, ValueOf(on));
}

}  // namespace

bool ReadRepeatedView() { return ReadFlag(kRepeatedViewKey); }
surface::Result KeepRepeatedView(bool on) { return KeepFlag(kRepeatedViewKey, on); }

bool ReadLiveView() { return ReadFlag(kLiveViewKey); }
surface::Result KeepLiveView(bool on) { return KeepFlag(kLiveViewKey, on); }

}  // namespace settings
