#include "settings/ViewSettings.h"

#include <QDir>

#include "settings/Settings.h"
#include "settings/mdlIni.h"

namespace settings {

namespace {

QString ValueOf(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

bool ReadFlag(QLatin1String key) {
    return mdlIni::ReadIniString(SettingsFilePath(), kViewSection, key, QString()) == ValueOf(true);
}

surface::Result KeepFlag(QLatin1String key, bool on) {
    if (ReadFlag(key) == on) return surface::Result::NothingToDo();
    const QString file = SettingsFileForWriting();
    QString reason;
    if (mdlIni::WriteIniString(file, kViewSection, key, ValueOf(on), &reason) != 0)
        return surface::Result::Done();
    return surface::Result::Refused(
        surface::Refusal::NotWritten,
        QStringLiteral("設定ﾌｧｲﾙ %1 に書き込めませんでした。\n(%2)\n"
                       "この設定はﾌﾟﾛｸﾞﾗﾑを終了するまでの間だけ有効です。")
            .arg(QDir::toNativeSeparators(file), reason));
}

}  // namespace

bool ReadRepeatedView() { return ReadFlag(kRepeatedViewKey); }
surface::Result KeepRepeatedView(bool on) { return KeepFlag(kRepeatedViewKey, on); }

bool ReadLiveView() { return ReadFlag(kLiveViewKey); }
surface::Result KeepLiveView(bool on) { return KeepFlag(kLiveViewKey, on); }

}  // namespace settings
