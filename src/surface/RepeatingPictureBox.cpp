/*
 * Tiles a picture box's client area with its picture. paintEvent gets its tile from Block, which
 * joins copies of a small picture into a larger one and keeps it until the picture's cache key
 * changes, so repaints take fewer draws.
 */
#include "surface/RepeatingPictureBox.h"

#include <QPaintEvent>
#include <QPainter>

#include "pictures/Numbers.h"

namespace surface {

namespace {

constexpr int kSmallestBlockSide = 256;

// Rounds up: a side of 100 gives 355 / 100 = 3 copies. The side must not be 0.
int CopiesToReach(int side) {
    return side >= kSmallestBlockSide ? 1 : (kSmallestBlockSide + side - 1) / side;
}

}  // namespace

const QImage& RepeatingPictureBox::Block() const {
    const QImage& picture = Picture().image;
    if (picture.isNull() || picture.cacheKey() == blockOf_) return block_;
    // Set before the block is built, so a failed allocation is not tried again at each repaint.
    blockOf_ = picture.cacheKey();
    const int across = CopiesToReach(picture.width()), down = CopiesToReach(picture.height());
    if (across == 1 && down == 1) {
        block_ = picture;
        return block_;
    }
    block_ = QImage(picture.width() * across, picture.height() * down, picture.format());
    if (block_.isNull()) {
        block_ = picture;  // without the memory, the picture alone serves
        return block_;
    }
    QPainter painter(&block_);
    // Copies alpha as it is; blending would mix in the new block's uninitialised pixels.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x)
            painter.drawImage(x * picture.width(), y * picture.height(), picture);
    return block_;
}

void RepeatingPictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const int b = BorderWidth();
    const QRect client(b, b, pictures::ToPixels(ScaleWidth()), pictures::ToPixels(ScaleHeight()));
    const QRect exposed = event->rect() & client;
    if (exposed.isEmpty()) return;
    painter.fillRect(exposed, BackColor());
    const QImage& block = Block();
    if (block.isNull()) return;
    painter.setClipRect(exposed);
    // The blocks that meet the exposed part, counted from the client's corner.
    const int w = block.width(), h = block.height();
    // The right edge is inclusive: with b = 2 and w = 300, columns 302 to 700 need blocks 1 to 2.
    const int firstX = (exposed.left() - b) / w, lastX = (exposed.right() - b) / w;
    const int firstY = (exposed.top() - b) / h, lastY = (exposed.bottom() - b) / h;
    for (int y = firstY; y <= lastY; ++y)
        for (int x = firstX; x <= lastX; ++x) painter.drawImage(b + x * w, b + y * h, block);
}

}  // namespace surface
