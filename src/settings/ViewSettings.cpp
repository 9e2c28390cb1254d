#include "settings/ViewSettings.h"

#include <QDir>

#include "settings/Settings.h"
#include "settings/mdlIni.h"

namespace settings {

namespace {

QString ValueOf(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

bool ReadRepeatedView() {
    return mdlIni::ReadIniString(SettingsFilePath(), kViewSection, kRepeatedViewKey, QString()) ==
           ValueOf(true);
}

surface::Result KeepRepeatedView(bool on) {
    if (ReadRepeatedView() == on) return surface::Result::NothingToDo();
    const QString file = SettingsFileForWriting();
    QString reason;
    if (mdlIni::WriteIniString(file, kViewSection, kRepeatedViewKey, ValueOf(on), &reason) != 0)
        return surface::Result::Done();
    return surface::Result::Refused(
        surface::Refusal::NotWritten,
        QStringLiteral("設定ﾌｧｲﾙ %1 に書き込めませんでした。\n(%2)\n"
                       "この設定はﾌﾟﾛｸﾞﾗﾑを終了するまでの間だけ有効です。")
            .arg(QDir::toNativeSeparators(file), reason));
}

}  // namespace settings
