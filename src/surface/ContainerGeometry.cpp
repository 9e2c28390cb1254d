#include "surface/ContainerGeometry.h"

#include <QWidget>

#include "surface/Numbers.h"
#include "surface/PictureBox.h"

namespace surface {

void PlaceInContainer(QWidget& control, float left, float top, float width, float height) {
    const int offset = ContainerOffset(control.parentWidget());
    control.setGeometry(ToPixels(left) + offset, ToPixels(top) + offset,
                        ToPixels(width < 0 ? 0 : width), ToPixels(height < 0 ? 0 : height));
    ClipToContainerClient(control);
}

}  // namespace surface
