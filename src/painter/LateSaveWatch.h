#pragma once

#include <QString>

#include <chrono>
#include <functional>

#include "surface/Result.h"

namespace surface {
class PictureBox;
}

namespace painter {

// Told of what a watch met that the user must hear of: a late save that
// could not be loaded (refused, with its message). It is called from the
// event loop, after the operation that started the watch has returned.
using LateSaveReport = std::function<void(const surface::Result&)>;

// Many editors hand a file to an instance of themselves that is already
// running and end at once; the edit is saved later, after the wait is over.
// So a file the ended editor left unchanged is not deleted at once but kept
// and looked at once per `poll`: a later save, once it has stayed still for
// a poll, is loaded into `picture` as the reload after the wait loads it
// (each further save as well).
//
// The watch lasts until EndLateSaveWatch(). It ends with the file removed
// when it holds nothing that was not loaded (an editor that ran and ended
// without saving leaves no file behind), and kept when its last change could
// not be loaded or came too late to be.
void WatchForLateSave(surface::PictureBox& picture, const QString& file,
                      std::chrono::milliseconds poll, LateSaveReport report);

// Ends the watch, if any. The painter operations call it before they write
// the file anew; the program calls it before it opens or takes a dropped
// picture, so that no late save replaces the user's choice, and at its exit.
void EndLateSaveWatch();

bool WatchingForLateSave();

}  // namespace painter
