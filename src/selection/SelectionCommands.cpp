#include "selection/SelectionCommands.h"

#include <QAction>

#include <cmath>

#include "imaging/CopySelection.h"
#include "surface/PictureBox.h"
#include "surface/SelectionShape.h"
#include "viewport/clsScrWindow.h"

namespace selection {

namespace {

constexpr int kLeftButton = 1;

void CopyAndRelayout(SelectionControls& c) {
    mdlBitmap::CopySelection(c.Picture1, c.Picture2, c.Shape1);
    // The work picture is at most as large as the source picture, whose
    // sides fit 16 bits, so the pane's bar ranges always fit as well.
    static_cast<void>(c.ScrWindow2.ResizeScrWindow(-1, -1));
}

}  // namespace

void Picture1_MouseDown(SelectionControls& c, int button, int, float x, float y) {
    if (button != kLeftButton) return;
    c.Shape1.SetWidth(0);
    c.Shape1.SetHeight(0);
    c.Shape1.SetVisible(true);
    c.Shape1.SetLeft(x);
    c.Shape1.SetTop(y);
    c.StartX = x;
    c.StartY = y;
}

void Picture1_MouseMove(SelectionControls& c, int button, int, float x, float y) {
    // A second button held along with the left one changes nothing.
    if (button != kLeftButton) return;

    // The picture keeps receiving moves outside itself while the button is
    // held; the rectangle stops at its edges (one past the last pixel).
    if (x < 0) x = 0;
    if (x > c.Picture1.ScaleWidth()) x = c.Picture1.ScaleWidth();
    if (y < 0) y = 0;
    if (y > c.Picture1.ScaleHeight()) y = c.Picture1.ScaleHeight();

    if (c.StartX < 0) return;

    float w = std::fabs(c.StartX - x);
    float h = std::fabs(c.StartY - y);
    if (c.mnuEditSquare.isChecked()) {
        if (w > h) w = h;
        else h = w;
    }

    // The anchor stays one corner; the rectangle lies on the pointer's side.
    const float left = c.StartX < x ? c.StartX : c.StartX - w;
    const float top = c.StartY < y ? c.StartY : c.StartY - h;
    c.Shape1.Move(left, top, w, h);
}

void Picture1_MouseUp(SelectionControls& c, int button, int, float, float) {
    CopyAndRelayout(c);
    if (button == kLeftButton) {
        c.StartX = -1;
        c.StartY = -1;
    }
}

void mnuEditAll_Click(SelectionControls& c) {
    c.Shape1.SetWidth(0);
    c.Shape1.SetHeight(0);
    c.Shape1.SetVisible(true);
    c.Shape1.SetLeft(0);
    c.Shape1.SetTop(0);
    c.Shape1.SetWidth(c.Picture1.ScaleWidth());
    c.Shape1.SetHeight(c.Picture1.ScaleHeight());
    CopyAndRelayout(c);
}

// A checkable action has already toggled itself when its handler runs, so
// both states are set outright.
void mnuEditSquare_Click(SelectionControls& c) {
    c.mnuEditRectangle.setChecked(false);
    c.mnuEditSquare.setChecked(true);
}

void mnuEditRectangle_Click(SelectionControls& c) {
    c.mnuEditRectangle.setChecked(true);
    c.mnuEditSquare.setChecked(false);
}

}  // namespace selection
