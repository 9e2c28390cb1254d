#pragma once

class QAction;
class clsScrWindow;

namespace surface {
class PictureBox;
class SelectionShape;
}  // namespace surface

namespace selection {

// What the selection commands touch of the main window: the source and work
// pictures, the outline over the source, the work pane's scroll window, the
// drag anchor (StartX = -1: no drag in progress) and the two mode items, of
// which only mnuEditSquare's check is read.
struct SelectionControls {
    surface::PictureBox& Picture1;
    surface::PictureBox& Picture2;
    surface::SelectionShape& Shape1;
    clsScrWindow& ScrWindow2;
    float& StartX;
    float& StartY;
    QAction& mnuEditSquare;
    QAction& mnuEditRectangle;
};

}  // namespace selection
