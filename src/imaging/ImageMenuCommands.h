#pragma once

class clsScrWindow;

namespace surface {
class PictureBox;
class WindowPointer;
}  // namespace surface

// What the image menu's handlers do; frmMain's handlers pass their controls.
namespace mdlBitmap {

// Critical message of a mirror, tile or geometry command that could not be
// carried out because the picture would be too large.
inline constexpr char16_t kPictureTooLarge[] = u"画像が大きすぎるため処理できません";

void mnuChangePrismule_Command(surface::PictureBox& Picture2, clsScrWindow& ScrWindow2,
                               surface::WindowPointer& pointer);
void mnuChangeTile_Command(surface::PictureBox& Picture2, clsScrWindow& ScrWindow2,
                           surface::WindowPointer& pointer);
// index 0 .. 5: Turn90, Turn180, Turn270, FlipLeftRight, FlipTopBottom,
// SwapXY; any other index does nothing.
void mnuTurnChild_Command(int index, surface::PictureBox& Picture2, surface::PictureBox& pctTmp,
                          surface::WindowPointer& pointer);

}  // namespace mdlBitmap
