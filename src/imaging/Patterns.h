#pragma once

#include "surface/Result.h"

namespace surface {
class PictureBox;
}

namespace mdlBitmap {

// The mirror pattern: the work picture folded about its main diagonal, then
// mirrored to the right and the whole downwards, 2w x 2h. Where the fold of
// a picture wider than tall would read below its bottom edge, the pixels keep
// their colours. Pending events are processed once after the fold.
// Refused (TooLarge, NoMemory), with the box untouched, when the result
// would exceed the picture limits or cannot be allocated.
surface::Result MakeMirrorPattern(surface::PictureBox& picture);

// The tile pattern: the stored work picture mirrored to the right and the
// result mirrored downwards, 2w x 2h. Refused as MakeMirrorPattern is.
surface::Result MakeTilePattern(surface::PictureBox& picture);

}  // namespace mdlBitmap
