#pragma once

#include <QSize>

namespace surface {
class PictureBox;
class RepeatingPictureBox;
}  // namespace surface

namespace viewport {
class clsScrWindow;
}

namespace app {

// The size of the repeated view of a picture of size `picture`: at least
// three copies each way and enough to cover `area` (the screen, so that the
// pane is filled however large the window), held to the largest side the
// pane's scroll bars reach.
QSize RepeatedViewSize(QSize picture, QSize area);

// The work pane seen repeated. While it is on, the pane shows the work
// picture's copies side by side, scrolling as one large picture; the work
// box, which every command, the undo and the saving read, stays as it is
// and only hides. An empty work picture is shown as it is.
class RepeatedView {
public:
    RepeatedView(surface::PictureBox& work, surface::RepeatingPictureBox& repeated,
                 viewport::clsScrWindow& pane);

    bool IsOn() const { return on_; }
    void SetOn(bool on);

    // Shows the work picture as it is now; called after every command.
    void Follow();

private:
    surface::PictureBox& work_;
    surface::RepeatingPictureBox& repeated_;
    viewport::clsScrWindow& pane_;
    bool on_ = false;
};

}  // namespace app
