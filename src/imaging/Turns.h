#pragma once

#include "surface/Result.h"

namespace surface {
class PictureBox;
}

namespace mdlBitmap {

// The six geometry commands, each on a w x h picture.
enum class TurnKind {
    Clockwise90,    // h x w
    Clockwise180,   // w x h
    Clockwise270,   // h x w, a quarter turn counter-clockwise
    FlipLeftRight,  // w x h, mirrored about the vertical centre line
    FlipTopBottom,  // w x h, mirrored about the horizontal centre line
    SwapXY,         // h x w, mirrored about the main diagonal
};

// Draws the new picture into the scratch box, sized to the result, processes
// pending events once, and stores the scratch box's drawing as the picture
// of `picture`, which sizes itself to it. Refused (TooLarge, NoMemory), with
// both boxes' pictures as they were, when the result cannot be allocated.
surface::Result Turn(TurnKind kind, surface::PictureBox& picture, surface::PictureBox& scratch);

// The same, one by one.
surface::Result Turn90(surface::PictureBox& picture, surface::PictureBox& scratch);
surface::Result Turn180(surface::PictureBox& picture, surface::PictureBox& scratch);
surface::Result Turn270(surface::PictureBox& picture, surface::PictureBox& scratch);
surface::Result FlipLeftRight(surface::PictureBox& picture, surface::PictureBox& scratch);
surface::Result FlipTopBottom(surface::PictureBox& picture, surface::PictureBox& scratch);
surface::Result SwapXY(surface::PictureBox& picture, surface::PictureBox& scratch);

}  // namespace mdlBitmap
