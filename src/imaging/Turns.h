#pragma once

namespace surface {
class PictureBox;
}

namespace mdlBitmap {

// The six geometry commands. Each draws the new picture into the scratch box
// pctTmp, sized to the result, processes pending events once, and stores
// pctTmp's drawing as the picture of Picture2, which sizes itself to it.
// Each returns false, with both boxes' pictures as they were, when the result
// cannot be allocated.
[[nodiscard]] bool Turn90(surface::PictureBox& Picture2, surface::PictureBox& pctTmp);
[[nodiscard]] bool Turn180(surface::PictureBox& Picture2, surface::PictureBox& pctTmp);
[[nodiscard]] bool Turn270(surface::PictureBox& Picture2, surface::PictureBox& pctTmp);
[[nodiscard]] bool FlipLeftRight(surface::PictureBox& Picture2, surface::PictureBox& pctTmp);
[[nodiscard]] bool FlipTopBottom(surface::PictureBox& Picture2, surface::PictureBox& pctTmp);
[[nodiscard]] bool SwapXY(surface::PictureBox& Picture2, surface::PictureBox& pctTmp);

}  // namespace mdlBitmap
