#include "surface/PictureBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cstring>

#include "pictures/Numbers.h"
#include "surface/MouseButtons.h"
#include "system/PixelMemory.h"

namespace surface {

namespace {

long ToColourValue(QRgb rgb) {
    return static_cast<long>(qRed(rgb)) | (static_cast<long>(qGreen(rgb)) << 8) |
           (static_cast<long>(qBlue(rgb)) << 16);
}

QRgb FromColourValue(long colour) {
    return qRgb(static_cast<int>(colour & 0xff), static_cast<int>((colour >> 8) & 0xff),
                static_cast<int>((colour >> 16) & 0xff));
}

// Source-over of one premultiplied pixel onto an opaque one.
inline QRgb Over(QRgb source, QRgb destination) {
    const unsigned alpha = qAlpha(source);
    if (alpha == 255) return source | 0xff000000u;
    if (alpha == 0) return destination;
    const unsigned keep = 255 - alpha;
    auto blend = [&](unsigned s, unsigned d) { return s + (d * keep + 127) / 255; };
    return qRgb(static_cast<int>(blend(qRed(source), qRed(destination))),
                static_cast<int>(blend(qGreen(source), qGreen(destination))),
                static_cast<int>(blend(qBlue(source), qBlue(destination))));
}

// Copies a 1:1 region with optional mirroring into an RGB32 drawing, clipped
// on both sides. Destination column dx0 + k (or dx0 - k when mirrored) takes
// source column sx0 + k.
void BlitOneToOne(const QImage& source, QImage& destination, int dx0, int dy0, int sx0, int sy0,
                  int columns, int rows, bool mirrorX, bool mirrorY) {
    const bool opaque = !source.hasAlphaChannel();
    const int dw = destination.width(), dh = destination.height();
    const int sw = source.width(), sh = source.height();
    for (int r = 0; r < rows; ++r) {
        const int sy = sy0 + r;
        const int dy = mirrorY ? dy0 - r : dy0 + r;
        if (sy < 0 || sy >= sh || dy < 0 || dy >= dh) continue;
        // Clip k so that both columns lie inside their images.
        int kFirst = std::max(0, -sx0);
        int kLast = std::min(columns - 1, sw - 1 - sx0);
        if (mirrorX) {
            kFirst = std::max(kFirst, dx0 - (dw - 1));
            kLast = std::min(kLast, dx0);
        } else {
            kFirst = std::max(kFirst, -dx0);
            kLast = std::min(kLast, dw - 1 - dx0);
        }
        if (kFirst > kLast) continue;
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(sy)) + sx0;
        QRgb* out = reinterpret_cast<QRgb*>(destination.scanLine(dy));
        if (!mirrorX && opaque) {
            std::memcpy(out + dx0 + kFirst, in + kFirst,
                        static_cast<size_t>(kLast - kFirst + 1) * sizeof(QRgb));
        } else if (!mirrorX) {
            for (int k = kFirst; k <= kLast; ++k) out[dx0 + k] = Over(in[k], out[dx0 + k]);
        } else if (opaque) {
            for (int k = kFirst; k <= kLast; ++k) out[dx0 - k] = in[k] | 0xff000000u;
        } else {
            for (int k = kFirst; k <= kLast; ++k) out[dx0 - k] = Over(in[k], out[dx0 - k]);
        }
    }
}

QImage ForDrawing(const QImage& image) {
    if (image.format() == QImage::Format_RGB32 ||
        image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

}  // namespace

int ContainerOffset(const QWidget* container) {
    if (const auto* box = qobject_cast<const PictureBox*>(container)) return box->BorderWidth();
    return 0;
}

void ClipToContainerClient(QWidget& control) {
    const int b = ContainerOffset(control.parentWidget());
    if (b == 0) {
        if (!control.mask().isEmpty()) control.clearMask();
        return;
    }
    const QRect client = control.parentWidget()->rect().adjusted(b, b, -b, -b);
    const QRect shown = (client & control.geometry()).translated(-control.pos());
    if (shown == control.rect()) {
        if (!control.mask().isEmpty()) control.clearMask();
    } else if (shown.isEmpty()) {
        // An empty mask means no mask at all; one pixel outside the control
        // hides all of it.
        control.setMask(QRegion(-1, -1, 1, 1));
    } else if (control.mask() != QRegion(shown)) {
        control.setMask(shown);
    }
}

float ContainerScaleWidth(const QWidget* container) {
    if (const auto* box = qobject_cast<const PictureBox*>(container)) return box->ScaleWidth();
    return static_cast<float>(container->width());
}

float ContainerScaleHeight(const QWidget* container) {
    if (const auto* box = qobject_cast<const PictureBox*>(container)) return box->ScaleHeight();
    return static_cast<float>(container->height());
}

PictureBox::PictureBox(QWidget* container, Border border)
    : FloatGeometry<QWidget>(container),
      border_(border),
      backColor_(palette().color(QPalette::Window)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    width_ = 1;
    height_ = 1;
    Place();
}

void PictureBox::Move(float left, std::optional<float> top) {
    left_ = left;
    if (top) top_ = *top;
    Place();
}

void PictureBox::Resized() { InvalidateDrawing(); }

float PictureBox::ScaleWidth() const { return std::max(0.0f, width_ - 2.0f * BorderWidth()); }
float PictureBox::ScaleHeight() const { return std::max(0.0f, height_ - 2.0f * BorderWidth()); }

QSize PictureBox::ClientPixelsFor(float width, float height) const {
    const float border = 2.0f * BorderWidth();
    return {std::max(0, pictures::ToPixels(std::max(0.0f, width - border))),
            std::max(0, pictures::ToPixels(std::max(0.0f, height - border)))};
}

QSize PictureBox::ClientPixels() const { return ClientPixelsFor(width_, height_); }

void PictureBox::Place() {
    FloatGeometry::Place();
    // The controls inside a framed box keep within its client area as it moves.
    if (BorderWidth() > 0)
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            ClipToContainerClient(*child);
}

void PictureBox::SetPicture(const pictures::StoredPicture& picture) {
    picture_ = picture;
    if (!picture_.IsEmpty()) picture_.image = ForDrawing(picture_.image);
    if (autoSize_ && !picture_.IsEmpty()) {
        width_ = static_cast<float>(picture_.image.width() + 2 * BorderWidth());
        height_ = static_cast<float>(picture_.image.height() + 2 * BorderWidth());
        Place();
    }
    InvalidateDrawing();
}

void PictureBox::SetAutoSize(bool on) {
    autoSize_ = on;
    if (on && !picture_.IsEmpty()) SetPicture(picture_);
}

void PictureBox::SetAutoRedraw(bool on) {
    autoRedraw_ = on;
    InvalidateDrawing();
}

void PictureBox::SetBackColor(const QColor& colour) {
    backColor_ = colour;
    InvalidateDrawing();
}

void PictureBox::Cls() { InvalidateDrawing(); }

void PictureBox::InvalidateDrawing() {
    drawingValid_ = false;
    update();
}

void PictureBox::EnsureDrawing() const {
    if (drawingValid_) return;
    drawingValid_ = true;
    const QSize size = ClientPixels();
    if (size.isEmpty()) {
        drawing_ = QImage();
        return;
    }
    const QImage& stored = picture_.image;
    // An opaque picture of exactly the client size is the drawing itself.
    if (!stored.isNull() && stored.size() == size && stored.format() == QImage::Format_RGB32) {
        drawing_ = stored;
        return;
    }
    // Reuse a buffer of the right size that nobody else holds.
    if (drawing_.size() != size || drawing_.format() != QImage::Format_RGB32 ||
        !drawing_.isDetached() || drawing_.constBits() == stored.constBits()) {
        drawing_ = sys::NewPixelImage(size);
    }
    if (drawing_.isNull()) return;  // allocation failed: the box shows nothing
    const QRgb fill = backColor_.rgb() | 0xff000000u;
    const bool covered = !stored.isNull() && !stored.hasAlphaChannel() &&
                         stored.width() >= size.width() && stored.height() >= size.height();
    if (!covered) drawing_.fill(fill);
    if (!stored.isNull())
        BlitOneToOne(stored, drawing_, 0, 0, 0, 0, stored.width(), stored.height(), false, false);
}

pictures::StoredPicture PictureBox::Image() const {
    EnsureDrawing();
    return {drawing_, false};
}

QImage& PictureBox::ImageForDrawing() {
    EnsureDrawing();
    if (!drawing_.isNull() && !drawing_.isDetached()) drawing_.detach();
    return drawing_;
}

void PictureBox::ReleaseDrawing() {
    drawing_ = QImage();
    InvalidateDrawing();
}

QImage& PictureBox::DrawingToOverwrite(const std::function<QImage(QSize)>& allocate) {
    const QSize size = ClientPixels();
    const bool reusable = !drawing_.isNull() && drawing_.size() == size &&
                          drawing_.format() == QImage::Format_RGB32 && drawing_.isDetached();
    if (!reusable) {
        drawing_ = QImage();
        if (!size.isEmpty()) drawing_ = allocate(size);
    }
    drawingValid_ = !drawing_.isNull();
    update();
    return drawing_;
}

void PictureBox::PaintPicture(const pictures::StoredPicture& picture, float x1, float y1,
                              std::optional<float> width1, std::optional<float> height1,
                              std::optional<float> x2, std::optional<float> y2,
                              std::optional<float> width2, std::optional<float> height2) {
    if (picture.IsEmpty()) return;
    const QImage source = ForDrawing(picture.image);
    const double sx = x2.value_or(0.0f);
    const double sy = y2.value_or(0.0f);
    const double sw = width2 ? double(*width2) : source.width() - sx;
    const double sh = height2 ? double(*height2) : source.height() - sy;
    const double dw = width1 ? double(*width1) : sw;
    const double dh = height1 ? double(*height1) : sh;
    QImage& target = ImageForDrawing();
    if (target.isNull() || sw == 0 || sh == 0 || dw == 0 || dh == 0) {
        update();
        return;
    }
    const bool mirrorX = dw < 0, mirrorY = dh < 0;
    const int dx0 = pictures::ToPixels(x1), dy0 = pictures::ToPixels(y1);
    if (std::abs(dw) == std::abs(sw) && std::abs(dh) == std::abs(sh) && sw > 0 && sh > 0) {
        BlitOneToOne(source, target, dx0, dy0, pictures::ToPixels(sx), pictures::ToPixels(sy),
                     pictures::ToPixels(std::abs(dw)), pictures::ToPixels(std::abs(dh)), mirrorX,
                     mirrorY);
    } else {
        // Scaled: nearest-pixel sampling through the painter. The transform puts
        // source column k of the region at destination column X1 +/- k.
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        QTransform transform;
        transform.translate(mirrorX ? dx0 + 1 : dx0, mirrorY ? dy0 + 1 : dy0);
        transform.scale(mirrorX ? -1 : 1, mirrorY ? -1 : 1);
        painter.setTransform(transform);
        painter.drawImage(QRectF(0, 0, std::abs(dw), std::abs(dh)), source, QRectF(sx, sy, sw, sh));
    }
    update();
}

long PictureBox::Point(float x, float y) const {
    EnsureDrawing();
    const int px = pictures::ToPixels(x), py = pictures::ToPixels(y);
    if (drawing_.isNull() || px < 0 || py < 0 || px >= drawing_.width() || py >= drawing_.height())
        return -1;
    return ToColourValue(reinterpret_cast<const QRgb*>(drawing_.constScanLine(py))[px]);
}

void PictureBox::PSet(float x, float y, long colour) {
    QImage& target = ImageForDrawing();
    const int px = pictures::ToPixels(x), py = pictures::ToPixels(y);
    if (target.isNull() || px < 0 || py < 0 || px >= target.width() || py >= target.height())
        return;
    reinterpret_cast<QRgb*>(target.scanLine(py))[px] = FromColourValue(colour);
    update();
}

void PictureBox::Refresh() { repaint(); }

void PictureBox::SetOLEDropMode(int mode) {
    oleDropMode_ = mode;
    setAcceptDrops(oleDropMode_ == 1 || acceptsControlDrops_);
}

void PictureBox::SetAcceptsControlDrops(bool on) {
    acceptsControlDrops_ = on;
    setAcceptDrops(oleDropMode_ == 1 || acceptsControlDrops_);
}

QString PictureBox::ControlDragMimeType() {
    return QStringLiteral("application/x-prismule-control-drag");
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const int b = BorderWidth();
    if (b > 0) {
        // A sunken frame: dark above and left, light below and right.
        const QRect outer = rect();
        painter.fillRect(outer, palette().color(QPalette::Mid));
        painter.fillRect(outer.adjusted(b / 2, b / 2, 0, 0), palette().color(QPalette::Light));
        painter.fillRect(outer.adjusted(b / 2, b / 2, -b / 2, -b / 2),
                         palette().color(QPalette::Dark));
    }
    const QRect client(b, b, ClientPixels().width(), ClientPixels().height());
    const QRect exposed = event->rect() & client;
    if (exposed.isEmpty()) return;
    if (autoRedraw_) {
        EnsureDrawing();
        painter.fillRect(exposed, backColor_);
        if (!drawing_.isNull())
            painter.drawImage(exposed.topLeft(), drawing_, exposed.translated(-b, -b));
    } else {
        painter.fillRect(exposed, backColor_);
        if (!picture_.IsEmpty()) painter.drawImage(QPoint(b, b), picture_.image);
    }
}

// The pointer's position in this box as precisely as the window system gave
// it. The toolkit rounds the position it hands a widget inside the window to
// whole pixels, which on a scaled screen moves the last device pixels of a
// pixel into the next one; the position in the window keeps the fractions.
// An event made for the box alone (no window position of its own) keeps
// the position it carries.
QPointF PictureBox::PointerPosition(const QMouseEvent& event) const {
    const QPointF inWindow = event.scenePosition() - QPointF(mapTo(window(), QPoint(0, 0)));
    return inWindow.toPoint() == event.position().toPoint() ? inWindow : event.position();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    const int b = BorderWidth();
    const QPointF at = PointerPosition(*event);
    emit MouseDown(MouseButtonBits(event->button()), ShiftBits(event->modifiers()),
                   PixelHolding(at.x()) - b, PixelHolding(at.y()) - b);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    const int b = BorderWidth();
    const QPointF at = PointerPosition(*event);
    emit MouseMove(MouseButtonBits(event->buttons()), ShiftBits(event->modifiers()),
                   PixelHolding(at.x()) - b, PixelHolding(at.y()) - b);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    const int b = BorderWidth();
    const QPointF at = PointerPosition(*event);
    emit MouseUp(MouseButtonBits(event->button()), ShiftBits(event->modifiers()),
                 PixelHolding(at.x()) - b, PixelHolding(at.y()) - b);
}

// The toolkit reports the second press of a double click only as a double
// click, never as a press of its own, and for any button. Only the left
// button double-clicks; for the others it is just another press.
void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit DblClick();
    else mousePressEvent(event);
}

bool PictureBox::IsControlDrag(const QMimeData* data) const {
    return acceptsControlDrops_ && data && data->hasFormat(ControlDragMimeType());
}

// Files are only ever taken as a copy: a drag the file manager would end by
// moving (Shift held, or a move-only offer) could otherwise delete the
// user's file once it is dropped here.
bool PictureBox::IsFileDrag(const QDropEvent* event) const {
    const QMimeData* data = event->mimeData();
    return oleDropMode_ == 1 && data && data->hasUrls() &&
           event->possibleActions().testFlag(Qt::CopyAction);
}

bool PictureBox::IsMoveOnlyFileDrag(const QDropEvent* event) const {
    const QMimeData* data = event->mimeData();
    return oleDropMode_ == 1 && data && data->hasUrls() && !IsFileDrag(event);
}

bool PictureBox::TakeDrag(QDropEvent* event) const {
    if (IsControlDrag(event->mimeData())) {
        event->acceptProposedAction();
        return true;
    }
    if (IsFileDrag(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return true;
    }
    event->ignore();
    return false;
}

// A drag that offers no copy is let in while it moves over the box, or its
// drop would never arrive to be refused in words.
void PictureBox::dragEnterEvent(QDragEnterEvent* event) {
    if (!TakeDrag(event) && IsMoveOnlyFileDrag(event)) event->acceptProposedAction();
}

void PictureBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!TakeDrag(event) && IsMoveOnlyFileDrag(event)) event->acceptProposedAction();
}

// The drop of a move is refused (ignored, the drag ends as nothing done), so
// the file manager deletes nothing. It is told once the drop has returned:
// the file manager waits for its answer, and a message waits for the user.
void PictureBox::dropEvent(QDropEvent* event) {
    const bool control = IsControlDrag(event->mimeData());
    if (!TakeDrag(event)) {
        if (IsMoveOnlyFileDrag(event)) {
            event->setDropAction(Qt::IgnoreAction);
            QMetaObject::invokeMethod(this, &PictureBox::MoveOnlyDrop, Qt::QueuedConnection);
        }
        return;
    }
    const int b = BorderWidth();
    if (control) {
        emit DragDrop(event->source(), PixelHolding(event->position().x()) - b,
                      PixelHolding(event->position().y()) - b);
        return;
    }
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.append(url.toLocalFile());
    emit OLEDragDrop(files);
}

}  // namespace surface
