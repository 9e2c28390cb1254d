#pragma once

#include <QString>

namespace surface {
class PictureBox;
}

namespace painter {

enum class ReloadOutcome {
    Loaded,   // the picture is in Picture1 (when the box still exists)
    Refused,  // not readable as a picture, or not a regular file: left where it is
    Gone,     // nothing is at the file's name any more
};

// Loads what the editor saved at `file` into Picture1, which takes the new
// picture's size. Only a regular file at that very name is read, never the
// target of a link. A file that cannot be loaded is left where it is and
// the message says why; a file that is gone is reported as gone, when
// `reportGone`.
ReloadOutcome ReloadEditedFile(surface::PictureBox* Picture1, const QString& file, bool reportGone);

}  // namespace painter
