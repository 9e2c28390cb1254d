#pragma once

#include <QString>

namespace surface {
class PictureBox;
}

namespace painter {

// Many editors hand a file to an instance of themselves that is already
// running and end at once; the edit is saved later, after the wait is over.
// So a file the ended editor left unchanged is not deleted at once but kept
// and looked at once per poll: a later save, once it has stayed still for a
// poll, is loaded into Picture1 as the reload after the wait loads it (each
// further save as well).
//
// The watch lasts until the next painter command, open, drop or the exit.
// It ends with the file removed when it holds nothing that was not loaded
// (an editor that ran and ended without saving leaves no file behind), and
// kept when its last change could not be loaded or came too late to be.
void WatchForLateSave(surface::PictureBox& Picture1, const QString& file);

// Ends the watch, if any. The painter commands call it before they write the
// file anew, the main window before it opens or takes a dropped picture; the
// application's quit ends it too.
void EndLateSaveWatch();

bool WatchingForLateSave();

}  // namespace painter
