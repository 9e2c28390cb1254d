#pragma once

#include "imaging/PatternKinds.h"
#include "surface/Result.h"

namespace surface {
class PictureBox;
}

namespace mdlBitmap {

// The pattern of `kind` made from the work picture as its motif: the box
// shows the kind's repeat cell (PatternMap's full result) and sizes itself to
// it. `wedges` is the kaleidoscope's n. Like the tile, it reads the stored
// picture over the background. Refused (TooLarge, NoMemory) with the box
// untouched when the result would exceed the picture limits or cannot be
// allocated; nothing to do on an empty picture.
surface::Result MakePattern(imaging::PatternKind kind, surface::PictureBox& picture,
                            int wedges = imaging::kDefaultWedges);

}  // namespace mdlBitmap
