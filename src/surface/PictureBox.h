#pragma once

#include <QColor>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "pictures/StoredPicture.h"
#include "surface/FloatGeometry.h"

namespace surface {

// The toolkit's picture box: a widget with a stored picture, a persistent
// drawing (`Image`) and single-precision geometry in its container's pixels.
//
// Colours passed to and returned by Point/PSet are the window system's
// 0x00BBGGRR values (red in the low byte); BackColor takes a QColor.
class PictureBox : public FloatGeometry<QWidget> {
    Q_OBJECT

public:
    enum class Border { None, FixedSingle };
    static constexpr int kSingleBorderWidth = 2;  // one side of a sunken frame

    explicit PictureBox(QWidget* container, Border border = Border::None);

    // Left, Top, Width and Height (FloatGeometry) are the outer rectangle,
    // border included, in the container's client pixels. A new width or
    // height rebuilds the drawing: the picture at (0, 0) and the background
    // colour elsewhere.
    void Move(float left, std::optional<float> top = std::nullopt);

    // Client size: the outer size less the border, never negative.
    float ScaleWidth() const;
    float ScaleHeight() const;
    int BorderWidth() const { return border_ == Border::None ? 0 : kSingleBorderWidth; }
    // The client area in whole pixels, the size of the drawing, that an
    // outer size would give this box.
    QSize ClientPixelsFor(float width, float height) const;

    // The stored picture. With AutoSize on, assigning a non-empty picture
    // makes the client area the picture's size.
    const pictures::StoredPicture& Picture() const { return picture_; }
    void SetPicture(const pictures::StoredPicture& picture);

    // The persistent drawing, client-sized: the stored picture with everything
    // drawn since. It shares memory with the stored picture until drawn on.
    // A client area 0 wide or tall gives the empty picture.
    pictures::StoredPicture Image() const;
    // The drawing for a kernel that sets every one of its pixels: client-sized
    // RGB32 with undefined contents (no background fill, no copy of the
    // picture). The current buffer is kept when nobody else holds it and it
    // has that size; otherwise it is let go first, so its memory can serve
    // `allocate`, which supplies the new one. A null result means `allocate`
    // failed; the drawing is then rebuilt as usual when next needed.
    QImage& DrawingToOverwrite(const std::function<QImage(QSize)>& allocate);
    // Lets go of the drawing's memory at once, for a hidden box whose drawing
    // has been handed on; it is rebuilt, as after Cls, when next needed.
    void ReleaseDrawing();

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool on);
    QColor BackColor() const { return backColor_; }
    void SetBackColor(const QColor& colour);  // erases the drawing to it

    // Erases what was drawn since the picture was stored.
    void Cls();

    // Draws region (X2, Y2, Width2, Height2) of `picture` into the rectangle
    // (X1, Y1, Width1, Height1), scaling when the sizes differ, clipped at the
    // edges. Omitted: X2, Y2 = 0; Width2, Height2 = the whole picture;
    // Width1, Height1 = the region's size. A negative Width1 mirrors into the
    // columns X1 + Width1 + 1 .. X1 (source column X2 + k lands in X1 - k);
    // a negative Height1 mirrors the rows alike.
    void PaintPicture(const pictures::StoredPicture& picture, float x1, float y1,
                      std::optional<float> width1 = std::nullopt,
                      std::optional<float> height1 = std::nullopt,
                      std::optional<float> x2 = std::nullopt,
                      std::optional<float> y2 = std::nullopt,
                      std::optional<float> width2 = std::nullopt,
                      std::optional<float> height2 = std::nullopt);

    // Pixel of the drawing; -1 outside the client area.
    long Point(float x, float y) const;
    // Sets a pixel of the drawing; nothing outside the client area.
    void PSet(float x, float y, long colour);

    void Refresh();  // repaints at once

    // Files dragged from the file manager may be dropped (OLEDropMode 1).
    // They are taken as a copy whatever the drag proposes; a drag that
    // offers no copy (a move only, as GTK file managers offer with Shift
    // held) is refused when dropped, and reported with MoveOnlyDrop.
    int OLEDropMode() const { return oleDropMode_; }
    void SetOLEDropMode(int mode);
    // Accepts the drop of a dragged control (the splitter bar) and reports it
    // with DragDrop.
    void SetAcceptsControlDrops(bool on);

    // The MIME type of a control drag started with BeginControlDrag.
    static QString ControlDragMimeType();

signals:
    // button: 1 left, 2 right, 4 middle (the set held, for a move);
    // shift: 1 Shift, 2 Ctrl, 4 Alt; x, y in client pixels.
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void DblClick();  // the left button's only
    void OLEDragDrop(const QStringList& files);
    // Files were dropped whose drag offered no copy; they were refused, so
    // the file manager keeps them where they are.
    void MoveOnlyDrop();
    void DragDrop(QObject* source, float x, float y);

protected:
    void Place() override;
    void Resized() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The drawing for writing in place (detached from every other copy).
    QImage& ImageForDrawing();
    void InvalidateDrawing();
    QPointF PointerPosition(const QMouseEvent& event) const;
    void EnsureDrawing() const;
    QSize ClientPixels() const;
    bool IsControlDrag(const QMimeData* data) const;
    bool IsFileDrag(const QDropEvent* event) const;
    bool IsMoveOnlyFileDrag(const QDropEvent* event) const;
    // Accepts the drag or drop when the box takes it (a file as a copy),
    // else ignores it; true when taken.
    bool TakeDrag(QDropEvent* event) const;

    Border border_;
    pictures::StoredPicture picture_;
    bool autoSize_ = false;
    bool autoRedraw_ = false;
    QColor backColor_;
    int oleDropMode_ = 0;
    bool acceptsControlDrops_ = false;

    // The drawing is rebuilt lazily, so a run of size changes costs one
    // allocation.
    mutable QImage drawing_;
    mutable bool drawingValid_ = false;
};

// Client-area offset of a widget's children: the border of a picture box,
// 0 for any other container.
int ContainerOffset(const QWidget* container);

// Keeps what a control shows (and where it takes the mouse) within its
// container's client area: the toolkit clips a child at its parent's outer
// edge only, so a picture larger than a framed pane would cover the frame.
void ClipToContainerClient(QWidget& control);

// A container's client size (ScaleWidth, ScaleHeight) in pixels.
float ContainerScaleWidth(const QWidget* container);
float ContainerScaleHeight(const QWidget* container);

}  // namespace surface
