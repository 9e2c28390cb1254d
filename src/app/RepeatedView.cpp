/*
 * Swaps the pane's child between the work box and a box that repeats its picture. SetOn only
 * changes the flag and calls Follow, which compares what is shown with what should be shown and
 * touches only what differs, so it can be called often. The pane is laid out again only when the
 * picture, its size or the child changed.
 */
#include "app/RepeatedView.h"

#include <QScreen>

#include <algorithm>

#include "pictures/Numbers.h"
#include "surface/RepeatingPictureBox.h"
#include "viewport/PaneLayout.h"
#include "viewport/clsScrWindow.h"

namespace app {

namespace {

constexpr long long kLeastCopies = 3;

// Whole copies that cover the area, rounded up: side 100 and area 1920 give (1920 + 99) / 100 = 20
// copies, 2000 in all. The cap can cut the last copy short.
long long RepeatedSide(long long side, long long area) {
    if (side <= 0) return 0;
    const long long copies = std::max(kLeastCopies, (area + side - 1) / side);
    return std::min<long long>(copies * side, pictures::kMaxPictureSide);
}

QSize ScreenArea(const QWidget& widget) {
    const QScreen* screen = widget.screen();
    return screen ? screen->virtualSize() : QSize();
}

}  // namespace

QSize RepeatedViewSize(QSize picture, QSize area) {
    return {int(RepeatedSide(picture.width(), area.width())),
            int(RepeatedSide(picture.height(), area.height()))};
}

RepeatedView::RepeatedView(surface::PictureBox& work, surface::RepeatingPictureBox& repeated,
                           viewport::clsScrWindow& pane)
    : work_(work), repeated_(repeated), pane_(pane) {}

void RepeatedView::SetOn(bool on) {
    on_ = on;
    Follow();
}

void RepeatedView::Follow() {
    const pictures::StoredPicture drawing =
        on_ && !work_.Picture().IsEmpty() ? work_.Image() : pictures::StoredPicture();
    const bool repeat = !drawing.IsEmpty();
    bool changed = false;
    if (repeat) {
        // The cache key changes with the pixels, so an unchanged drawing is not set again.
        if (repeated_.Picture().image.cacheKey() != drawing.image.cacheKey()) {
            repeated_.SetPicture(drawing);
            changed = true;
        }
        const QSize size = RepeatedViewSize(drawing.image.size(), ScreenArea(work_));
        if (repeated_.ScaleWidth() != float(size.width()) ||
            repeated_.ScaleHeight() != float(size.height())) {
            // The size compared is the inside of the box; the border is added on both sides for
            // the outer size.
            repeated_.SetWidth(float(size.width() + 2 * repeated_.BorderWidth()));
            repeated_.SetHeight(float(size.height() + 2 * repeated_.BorderWidth()));
            changed = true;
        }
    } else if (!repeated_.Picture().IsEmpty()) {
        repeated_.SetPicture({});  // no memory held while it is not shown
    }

    surface::PictureBox& shown = repeat ? static_cast<surface::PictureBox&>(repeated_) : work_;
    surface::PictureBox& hidden = repeat ? work_ : static_cast<surface::PictureBox&>(repeated_);
    if (pane_.ChildWindow() != &shown) {
        // Where the pane was scrolled to; the layout pulls it back if need be.
        shown.Move(hidden.Left(), hidden.Top());
        pane_.SetChildWindow(&shown);
        shown.SetVisible(true);
        hidden.SetVisible(false);
        changed = true;
    }
    if (changed) viewport::LayOutAgain(pane_);
}

}  // namespace app
