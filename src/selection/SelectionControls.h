#pragma once

namespace surface {
class PictureBox;
class SelectionShape;
}  // namespace surface

namespace selection {

// What a selection works on: the source picture, the outline over it, and
// the anchor of the drag (StartX = -1: no drag in progress), which the main
// window keeps as its StartX and StartY.
struct Rubberband {
    surface::PictureBox& source;
    surface::SelectionShape& outline;
    float& StartX;
    float& StartY;
};

}  // namespace selection
