#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "app/LiveFrames.h"
#include "imaging/LivePatterns.h"

class QLabel;
class QMainWindow;

namespace surface {
class PictureBox;
class SelectionShape;
}  // namespace surface

namespace viewport {
class clsScrWindow;
}

namespace app {

class RepeatedView;

// The pattern shown while the selection is dragged. While the view is on, a
// drag over the source picture shows in the work pane, from its top-left
// corner, the pattern that the chosen command would make of the rectangle
// under the mouse: only the window the pane shows is computed, off the
// window's thread (LiveFrameSource). The frame lies over the pane until the
// drag ends; the work picture itself is not touched, so what the release
// makes (the copy and the command, through the command runner) is exactly
// what the user would make by hand. A status bar, shown while the view is
// on, tells the selection's position and size and the pattern's name.
class LiveView : public QObject {
    Q_OBJECT

public:
    // `frame`: a box in the work pane's container that shows the frames;
    // `work`: the work picture box, whose copy a frame stands for.
    LiveView(QMainWindow& window, surface::PictureBox& source,
             const surface::SelectionShape& outline, viewport::clsScrWindow& pane,
             surface::PictureBox& frame, const surface::PictureBox& work,
             const RepeatedView& repeated);
    ~LiveView() override;

    bool IsOn() const { return on_; }
    void SetOn(bool on);

    // The command the frames show: the one last chosen, and how the release
    // runs it (as its menu item does).
    const imaging::ShownPattern& Pattern() const { return pattern_; }
    void SetPattern(const imaging::ShownPattern& pattern, std::function<void()> command);
    void RunPattern() const;

    // The rectangle changed during a drag: its pattern is asked for.
    void FollowDrag();
    // The drag ended: the frame goes and the pane shows the work picture.
    void EndDrag();
    // The status bar tells the selection as it is now.
    void ShowStatus();

    bool ShowsFrame() const;
    LiveFrameSource& Frames() { return *frames_; }

private:
    LiveFrameRequest RequestForSelection();
    void ShowFrame(const QImage& frame);

    QMainWindow& window_;
    surface::PictureBox& source_;
    const surface::SelectionShape& outline_;
    viewport::clsScrWindow& pane_;
    surface::PictureBox& frame_;
    const surface::PictureBox& work_;
    const RepeatedView& repeated_;
    // Where a rectangle that cannot be read straight from the source (partly
    // outside it, between pixels, a picture with transparency) is copied as
    // the release would copy it.
    std::unique_ptr<surface::PictureBox> copy_;
    QPointer<QLabel> status_;
    imaging::ShownPattern pattern_;
    std::function<void()> command_;
    bool on_ = false;
    bool dragging_ = false;
    // A child of the window, named "liveFrames", so tests reach it.
    LiveFrameSource* frames_;
};

}  // namespace app
