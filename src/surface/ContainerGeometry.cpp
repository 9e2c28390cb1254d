/*
 * Turns a control's fractional rectangle into whole widget pixels, shifted past the frame when the
 * parent is a picture box.
 */
#include "surface/ContainerGeometry.h"

#include <QWidget>

#include "pictures/Numbers.h"
#include "surface/PictureBox.h"

namespace surface {

void PlaceInContainer(QWidget& control, float left, float top, float width, float height) {
    const int offset = ContainerOffset(control.parentWidget());
    control.setGeometry(pictures::ToPixels(left) + offset, pictures::ToPixels(top) + offset,
                        pictures::ToPixels(width < 0 ? 0 : width),
                        pictures::ToPixels(height < 0 ? 0 : height));
    // Must follow setGeometry, since the mask is worked out from the control's new position.
    ClipToContainerClient(control);
}

}  // namespace surface
