#include "settings/RememberedFolders.h"

#include <QDir>
#include <QFile>

#include "settings/Settings.h"
#include "settings/mdlIni.h"

namespace settings {

namespace {

// Values are read back as at most their first 255 bytes; one that long may
// have been cut and could name another folder.
constexpr qsizetype kLongestWholeValue = 254;

bool FitsWhole(const QString& folder) {
    return QFile::encodeName(folder).size() <= kLongestWholeValue &&
           !folder.contains(QLatin1Char('\n')) && !folder.contains(QLatin1Char('\r')) &&
           !folder.contains(QChar(u'\0'));
}

QString ReadFolder(const QString& file, const QString& key) {
    const QString value = mdlIni::ReadIniString(file, kFoldersSection, key, QString());
    if (!QDir::isAbsolutePath(value) || !FitsWhole(value)) return {};
    return value;
}

// Written in quotes, which the reader drops, so that blanks at the end of a
// folder's name survive the reader's trimming.
bool KeepFolder(const QString& file, const QString& key, const QString& folder, QString* reason) {
    const QString kept = QDir::isAbsolutePath(folder) && FitsWhole(folder) ? folder : QString();
    if (mdlIni::ReadIniString(file, kFoldersSection, key, QString()) == kept) return true;
    const QString text = kept.isEmpty() ? QString() : u'"' + kept + u'"';
    return mdlIni::WriteIniString(file, kFoldersSection, key, text, reason) != 0;
}

}  // namespace

RememberedFolders ReadRememberedFolders() {
    const QString file = SettingsFilePath();
    return {ReadFolder(file, kOpenFolderKey), ReadFolder(file, kSaveFolderKey)};
}

bool KeepRememberedFolders(const RememberedFolders& folders, QString* notKept) {
    const QString file = SettingsFileForWriting();
    QString reason;
    const bool open = KeepFolder(file, kOpenFolderKey, folders.open, &reason);
    const bool save = KeepFolder(file, kSaveFolderKey, folders.save, &reason);
    if (open && save) return true;
    if (notKept) {
        *notKept = QStringLiteral(
                       "設定ﾌｧｲﾙ %1 に書き込めませんでした。\n(%2)\n"
                       "開いたﾌｫﾙﾀﾞと保存したﾌｫﾙﾀﾞは、ﾌﾟﾛｸﾞﾗﾑを終了するまでの間だけ"
                       "覚えておきます。")
                       .arg(file, reason);
    }
    return false;
}

}  // namespace settings
