#pragma once

#include <QHash>
#include <QString>

#include "painter/WrittenFile.h"
#include "system/FileStamp.h"

namespace painter {

// The file handed to the editor, the same for both operations and every run
// (unless a save not loaded holds that name, see HandOverPath).
inline constexpr char16_t kTempFileName[] = u"prismuletmp.bmp";

// The regular files in the folder the picture is handed over in, by name,
// hidden ones aside (an editor's own scratch and lock files). An editor
// saving under another name (save as, export) saves there by default.
using FolderEntries = QHash<QString, sys::FileStamp>;
FolderEntries ReadFolderEntries(const QString& folder);

// The entries of `now` that are not in `before`, or not as they were there;
// the names pictures are handed over under aside (another edit's, perhaps
// of another window of the program).
QStringList NewOrChanged(const FolderEntries& before, const FolderEntries& now);

// Whether the regular file at that very name holds what reads as a picture.
bool HoldsPicture(const QString& path);

// Where the picture is handed over in `folder` (which ends with "/"): under
// kTempFileName, unless a file there may hold an editor's save that was not
// loaded (kept from an earlier edit, or left by an earlier run): such a file
// is never written over, and the next free name is taken instead (the usual
// one with "-2", "-3" ... before its extension). Empty when none is free.
QString HandOverPath(const QString& folder);

// The file handed over was left as written, nothing of an editor's in it
// (the editor was not there): the next hand-over may write over it.
void LeftAsWritten(const QString& path, const WrittenFile& written);

}  // namespace painter
