#pragma once

#include <QString>

#include "surface/Result.h"
#include "system/LongWork.h"

class QWidget;

namespace pictures {
struct StoredPicture;
}

namespace files {

// The file types offered by the open and the save dialog (see DialogFilter.h).
QString OpenPictureFilter();
QString SavePictureFilter();

// Asks for a picture file to open ("ファイルを開く"), modal to `owner`,
// starting in `folder` (see StartFolders): the full path chosen, or "" when
// the user cancels.
QString AskPictureToOpen(QWidget* owner, const QString& folder);

// Files dropped whose drag offered only to move them (Shift held over a GTK
// file manager) are refused, since taking a move lets the file manager
// delete them; this is what the user is told.
surface::Result MoveOnlyDropRefused();

// The forms the work picture is saved in.
enum class SaveFormat { Bmp, Png };

// Asks for a name to save the work picture under ("名前をつけて保存"),
// "untitled.bmp" offered in `folder`: the full path, or "" when the user
// cancels. `format`, when given, receives the form the chosen filter asks
// for: PNG for the PNG filter, BMP for the others.
QString AskNameToSaveUnder(QWidget* owner, const QString& folder, SaveFormat* format = nullptr);

// Writes `picture` to `path` in `format`, whatever the name: as a BMP file
// (an icon picture in icon form) or as a PNG file, as long work that `run`
// runs and the user may stop. A failed write leaves an existing file as it
// was and is refused as NotWritten, the message naming the file on the
// first line and the reason below; a stopped one leaves it as well, with
// nothing to do.
surface::Result SavePictureFile(const pictures::StoredPicture& picture, const QString& path,
                                SaveFormat format = SaveFormat::Bmp,
                                const sys::WorkRunner& run = sys::RunHere);

}  // namespace files
