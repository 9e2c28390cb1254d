#pragma once

#include "selection/SelectionControls.h"

// The selection rectangle over the source picture and its copy into the work
// pane. The main window's handlers of the same names call these with its
// controls. Mouse buttons: 1 left, 2 right, 4 middle; for a move, the set of
// buttons held. Coordinates are Picture1's client pixels; the shift state is
// not used.
namespace selection {

// A left press starts a drag: the rectangle becomes a visible point there.
void Picture1_MouseDown(SelectionControls& c, int button, int shift, float x, float y);

// While a drag is in progress and only the left button is held, the
// rectangle spans from the anchor to the pointer, kept inside the picture;
// in square mode both sides take the smaller extent.
void Picture1_MouseMove(SelectionControls& c, int button, int shift, float x, float y);

// Any release copies the current rectangle into the work pane; a left
// release also ends the drag.
void Picture1_MouseUp(SelectionControls& c, int button, int shift, float x, float y);

// Selects and copies the whole source picture; a drag in progress keeps its
// anchor.
void mnuEditAll_Click(SelectionControls& c);

// The two modes; each sets both checks, so choosing the checked item again
// keeps it checked.
void mnuEditSquare_Click(SelectionControls& c);
void mnuEditRectangle_Click(SelectionControls& c);

}  // namespace selection
