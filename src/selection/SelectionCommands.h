#pragma once

#include "selection/SelectionControls.h"
#include "surface/Result.h"

// The selection rectangle over the source picture and its copy into the work
// picture. Mouse buttons: 1 left, 2 right, 4 middle; for a move, the set of
// buttons held. Coordinates are the source picture's client pixels.
namespace selection {

// A left press starts a drag: the rectangle becomes a visible point there.
void BeginSelection(const Rubberband& band, int button, float x, float y);

// While a drag is in progress and only the left button is held, the
// rectangle spans from the anchor to the pointer, kept inside the picture;
// with `square`, both sides take the smaller extent.
void ExtendSelection(const Rubberband& band, int buttons, float x, float y, bool square);

// Any release copies the current rectangle into `work` (see
// mdlBitmap::CopySelection); a left release also ends the drag.
surface::Result FinishSelection(const Rubberband& band, int button, surface::PictureBox& work);

// Moves a shown rectangle by (dx, dy), kept inside the source picture; not
// during a drag. True when it moved; the caller copies it as a release does.
bool MoveSelection(const Rubberband& band, float dx, float dy);

// Selects and copies the whole source picture; a drag in progress keeps its
// anchor.
surface::Result SelectAll(const Rubberband& band, surface::PictureBox& work);

}  // namespace selection
