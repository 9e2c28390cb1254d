#pragma once

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include "painter/EditorHooks.h"
#include "surface/PictureBox.h"
#include "surface/Result.h"

namespace painter {

// Which picture a box shows; it changes whenever another picture is put in.
qint64 PictureIdentity(const surface::PictureBox* box);

enum class SaveKind {
    HandedOver,  // the file handed to the editor, saved in place
    OtherName,   // another file the editor saved beside it (save as, export)
};

struct SaveTaken {
    surface::Result result = surface::Result::NothingToDo();
    bool loaded = false;  // the file's picture is now in the box
};

// Takes a settled save of the editor at `file` into `box`. A save in place
// is loaded at once while the box still shows `expected` (the picture the
// edit began with, or the save loaded last); once the user has put another
// picture in, and for a file saved under another name, the user is asked
// first, and a file not loaded stays where it is. `expected` follows each
// load. The refusals are ReloadEditedFile's; a file kept without a question
// (no way to ask) is refused as NotLoaded, naming it.
SaveTaken TakeEditorSave(const QPointer<surface::PictureBox>& box, const QString& file,
                         SaveKind kind, qint64& expected, const EditorHooks& hooks,
                         bool reportGone);

// The message for saves kept without being loaded, one path a line.
surface::Result KeptWithoutLoading(const QStringList& files);

}  // namespace painter
