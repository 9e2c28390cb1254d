/*
 * Shows a preview of the chosen pattern over the work pane while the selection is dragged, and
 * describes the selection in the status bar. FollowDrag turns the outline into a request for
 * LiveFrameSource, whose FrameReady signal leads to ShowFrame, which fills the overlay box.
 * dragging_ links the two ends: FollowDrag sets it, ShowFrame shows nothing without it, and
 * EndDrag clears it, cancels what is pending and hides the box.
 */
#include "app/LiveView.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <cmath>

#include "app/RepeatedView.h"
#include "imaging/CopySelection.h"
#include "pictures/Numbers.h"
#include "surface/PictureBox.h"
#include "surface/SelectionShape.h"
#include "viewport/clsScrWindow.h"

namespace app {

namespace {

// 2.5 rounds to 2 and so is not whole; a NaN equals nothing, itself included, and is turned down
// as well.
bool Whole(float value) { return std::nearbyint(value) == value; }

// The rectangle as whole pixels inside `picture`, when it is one.
std::optional<QRect> WholePixelsInside(const surface::SelectionShape& shape, QSize picture) {
    const float left = shape.Left(), top = shape.Top(), width = shape.Width(),
                height = shape.Height();
    if (!Whole(left) || !Whole(top) || !Whole(width) || !Whole(height)) return std::nullopt;
    const QRect rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                     static_cast<int>(height));
    // Touching the edge is allowed: in a picture 100 wide, left 60 with width 40 passes and left
    // 61 does not.
    if (left < 0 || top < 0 || left + width > float(picture.width()) ||
        top + height > float(picture.height()))
        return std::nullopt;
    return rect;
}

QString Number(float value) { return QString::number(double(value)); }

}  // namespace

LiveView::LiveView(QMainWindow& window, surface::PictureBox& source,
                   const surface::SelectionShape& outline, viewport::clsScrWindow& pane,
                   surface::PictureBox& frame, const surface::PictureBox& work,
                   const RepeatedView& repeated)
    : window_(window),
      source_(source),
      outline_(outline),
      pane_(pane),
      frame_(frame),
      work_(work),
      repeated_(repeated),
      frames_(new LiveFrameSource(&window)) {
    frames_->setObjectName(QStringLiteral("liveFrames"));
    frame_.SetVisible(false);
    frame_.SetAutoSize(true);
    connect(frames_, &LiveFrameSource::FrameReady, this,
            [this](const QImage& image, const LiveFrameRequest&) { ShowFrame(image); });
}

// The window owns frames_ as its parent, so nothing is deleted here; the connection has this
// object as its context and ends with it.
LiveView::~LiveView() = default;

void LiveView::SetOn(bool on) {
    if (on_ && !on) EndDrag();
    on_ = on;
    if (on && !status_) {
        status_ = new QLabel(window_.statusBar());
        status_->setObjectName(QStringLiteral("lblLiveStatus"));
        window_.statusBar()->setObjectName(QStringLiteral("stbLive"));
        window_.statusBar()->setSizeGripEnabled(false);
        window_.statusBar()->addWidget(status_, 1);
    }
    // QMainWindow::statusBar() creates a bar when there is none, so a view that was never turned
    // on must not call it.
    if (status_) window_.statusBar()->setVisible(on);
    ShowStatus();
}

void LiveView::SetPattern(const imaging::ShownPattern& pattern, std::function<void()> command) {
    pattern_ = pattern;
    command_ = std::move(command);
    ShowStatus();
}

void LiveView::RunPattern() const {
    // Empty until SetPattern has given a command; calling an empty std::function would throw.
    if (command_) command_();
}

void LiveView::ShowStatus() {
    if (!on_ || !status_) return;
    QString text;
    if (outline_.Visible()) {
        text = QStringLiteral("位置 %1, %2   ｻｲｽﾞ %3 × %4   ")
                   .arg(Number(outline_.Left()), Number(outline_.Top()), Number(outline_.Width()),
                        Number(outline_.Height()));
    } else {
        text = QStringLiteral("選択範囲なし   ");
    }
    text += QStringLiteral("模様 ") + imaging::CaptionOf(pattern_);
    if (outline_.Visible()) {
        // Sides between pixels are rounded for this check, 10.5 to 11. The notice only informs:
        // FollowDrag asks for the frame all the same.
        const QSize result = imaging::ResultSizeOf(
            pattern_,
            QSize(int(std::lround(outline_.Width())), int(std::lround(outline_.Height()))));
        if (!pictures::FitsPictureLimits(result.width(), result.height()))
            text += QStringLiteral("   (模様が大きすぎます)");
    }
    status_->setText(text);
}

bool LiveView::ShowsFrame() const { return frame_.Visible(); }

// A return before the source is set asks for a frame of background alone, since RenderLiveFrame
// draws no pattern without a source and a motif.
LiveFrameRequest LiveView::RequestForSelection() {
    const surface::PictureBox& container = *pane_.MainWindow();
    LiveFrameRequest request;
    request.pattern = pattern_;
    request.size =
        QSize(std::max(0, int(container.ScaleWidth())), std::max(0, int(container.ScaleHeight())));
    request.repeated = repeated_.IsOn();
    request.background = container.BackColor().rgb();

    const QImage& source = source_.Picture().image;
    const float width = outline_.Width(), height = outline_.Height();
    // A copy of at most one pixel, or 0 wide or tall, leaves no picture.
    if (source.isNull() || (width <= 1 && height <= 1) || width == 0 || height == 0) return request;
    if (source.format() == QImage::Format_RGB32) {
        if (const std::optional<QRect> rect = WholePixelsInside(outline_, source.size())) {
            // QImage shares its pixels, so this copies none, and a later write to the box's image
            // through QImage detaches it from the one the worker reads.
            request.source = source;
            request.motif = *rect;
            return request;
        }
    }
    // Rare rectangles: the copy as the release makes it, at the cost of the
    // selection.
    if (!copy_) {
        copy_ = std::make_unique<surface::PictureBox>(nullptr);
        copy_->SetAutoRedraw(true);
        copy_->SetAutoSize(true);
    }
    // Set at each use, because the copy box is kept between calls while the work box's colour may
    // change.
    copy_->SetBackColor(work_.BackColor());
    if (!mdlBitmap::CopySelection(source_, *copy_, outline_).IsDone()) return request;
    request.source = copy_->Picture().image;
    if (request.source.format() != QImage::Format_RGB32)
        request.source = request.source.convertToFormat(QImage::Format_RGB32);
    // The copy holds nothing but the selection, so the motif is the whole image and not the
    // outline's place in the source.
    request.motif = request.source.rect();
    // Emptying the box gives up its share of the pixels; the request's own QImage keeps them alive
    // for the worker.
    copy_->SetPicture({});
    copy_->ReleaseDrawing();
    return request;
}

void LiveView::FollowDrag() {
    if (!on_) return;
    // Comes before the test for a picture, so the position and size are told even when there is
    // nothing to preview.
    ShowStatus();
    if (source_.Picture().IsEmpty()) return;
    dragging_ = true;
    frames_->Request(RequestForSelection());
}

void LiveView::ShowFrame(const QImage& image) {
    if (!dragging_) return;
    frame_.SetPicture({image, false});
    frame_.Move(0, 0);
    // Puts the box above its siblings in the container before it is shown, so that the work
    // picture does not cover the frame.
    frame_.raise();
    frame_.SetVisible(true);
}

void LiveView::EndDrag() {
    dragging_ = false;
    frames_->Cancel();
    if (frame_.Visible()) frame_.SetVisible(false);
    frame_.SetPicture({});
    ShowStatus();
}

}  // namespace app
