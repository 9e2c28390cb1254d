#pragma once

namespace surface {
class Label;
class PictureBox;
}  // namespace surface

namespace viewport {
class clsScrWindow;
}

namespace mdlSeparator {

// Moves the splitter bar so that its left edge is at x (window client
// pixels) and lays both panes out again. No bounds: drops only count over
// the panes, so x lies within them.
void MoveSeparator(surface::Label& bar, float x, viewport::clsScrWindow& left,
                   viewport::clsScrWindow& right);

// The window x of a drop at `x` in the client coordinates of `frame`, or of
// `picture` (the frame's child) when the drop landed on the picture.
float DropPointToWindowX(const surface::PictureBox& frame, const surface::PictureBox* picture,
                         float x);

// Starts the drag of the bar: an outline of the bar follows the pointer
// until the button is released; a release over a pane raises its DragDrop.
void BeginBarDrag(surface::Label& bar, float x, float y);

}  // namespace mdlSeparator
