#pragma once

#include <QString>

#include <chrono>

#include "painter/EditorHooks.h"
#include "painter/HandOverFolder.h"

namespace surface {
class PictureBox;
}

namespace painter {

// What the watch starts from, as the operation leaves it.
struct HandOver {
    QString file;                // the file handed to the editor
    FolderEntries before;        // its folder as it was when the editor started
    qint64 expected = 0;         // the picture a save in place may replace unasked
    bool keepsUnloaded = false;  // the file now holds a save that was not loaded
};

// Many editors hand a file to an instance of themselves that is already
// running and end at once; the edit is saved later, after the wait is over.
// So the file handed over is not deleted at once but kept, and it and its
// folder are looked at once per `poll`. A save there, once it has stayed
// still for a poll, is taken as the operation takes it (TakeEditorSave): a
// save in place is loaded into `picture` unless the user has put another
// picture there since, a picture saved under another name is offered; each
// further save as well. The looks wait while another command or a dialog
// runs its own event loop.
//
// The watch lasts until EndLateSaveWatch(). The file handed over goes then
// when it holds nothing that was not loaded (an editor that ran and ended
// without saving leaves no file behind); every file with a save not loaded
// is kept, and one not told of yet is told, with where it is. Files saved
// under other names are never removed.
void WatchForLateSave(surface::PictureBox& picture, HandOver handOver,
                      std::chrono::milliseconds poll, EditorHooks hooks);

// Ends the watch, if any. The painter operations call it before they hand a
// picture over anew; the program calls it at its exit.
void EndLateSaveWatch();

bool WatchingForLateSave();

}  // namespace painter
