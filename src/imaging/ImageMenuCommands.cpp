/*
 * Runs the image menu's picture commands with an hourglass shown, and reports a command that
 * returns false as a picture too large. The mirror and tile commands share one routine, which also
 * lays out the scroll window again after success. The turns and flips are picked from a table by
 * index and work with a second picture box. Every path that sets the hourglass puts the default
 * pointer back.
 */
#include "imaging/ImageMenuCommands.h"

#include "imaging/Patterns.h"
#include "imaging/Turns.h"
#include "surface/MousePointer.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "viewport/clsScrWindow.h"

#include <iterator>

namespace mdlBitmap {

namespace {

// The pointer goes back first, so the message does not show the hourglass.
void ReportTooLarge(surface::WindowPointer& pointer) {
    pointer.SetMousePointer(surface::vbDefault);
    surface::MsgBox(QString::fromUtf16(kPictureTooLarge), surface::vbCritical);
}

void RunDoubling(bool (*command)(surface::PictureBox&), surface::PictureBox& Picture2,
                 clsScrWindow& ScrWindow2, surface::WindowPointer& pointer) {
    // Tested before the pointer changes, so an empty picture leaves the pointer and the bars
    // untouched.
    if (Picture2.Picture().IsEmpty()) return;
    pointer.SetMousePointer(surface::vbHourglass);
    if (!command(Picture2)) {
        ReportTooLarge(pointer);
        return;
    }
    // Every side stays within 16 bits, so the bars' ranges always fit; a
    // failure would leave the bars at their old ranges, which is harmless.
    [[maybe_unused]] const bool laidOut = ScrWindow2.ResizeScrWindow(-1, -1);
    pointer.SetMousePointer(surface::vbDefault);
}

}  // namespace

void mnuChangePrismule_Command(surface::PictureBox& Picture2, clsScrWindow& ScrWindow2,
                               surface::WindowPointer& pointer) {
    RunDoubling(MakeMirrorPattern, Picture2, ScrWindow2, pointer);
}

void mnuChangeTile_Command(surface::PictureBox& Picture2, clsScrWindow& ScrWindow2,
                           surface::WindowPointer& pointer) {
    RunDoubling(MakeTilePattern, Picture2, ScrWindow2, pointer);
}

void mnuTurnChild_Command(int index, surface::PictureBox& Picture2, surface::PictureBox& pctTmp,
                          surface::WindowPointer& pointer) {
    // The order is the meaning of `index`: 0 runs Turn90 and 5 runs SwapXY, so moving an entry
    // changes what a caller's number does.
    static constexpr bool (*kCommands[])(surface::PictureBox&, surface::PictureBox&) = {
        Turn90, Turn180, Turn270, FlipLeftRight, FlipTopBottom, SwapXY};
    // With six entries, -1 and 6 both return here, before the table is read or the pointer set.
    if (index < 0 || index >= static_cast<int>(std::size(kCommands))) return;
    pointer.SetMousePointer(surface::vbHourglass);
    if (!kCommands[index](Picture2, pctTmp)) {
        ReportTooLarge(pointer);
        return;
    }
    Picture2.Refresh();
    pointer.SetMousePointer(surface::vbDefault);
}

}  // namespace mdlBitmap
