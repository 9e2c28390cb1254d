#include "surface/ContainerGeometry.h"

#include <QWidget>

#include "surface/Numbers.h"
#include "surface/PictureBox.h"

namespace surface {

void PlaceInContainer(QWidget& control, float left, float top, float width, float height) {
    const int offset = ContainerOffset(control.parentWidget());
    auto pixels = [](float value) { return static_cast<int>(RoundHalfEven(value)); };
    control.setGeometry(pixels(left) + offset, pixels(top) + offset,
                        pixels(width < 0 ? 0 : width), pixels(height < 0 ? 0 : height));
    ClipToContainerClient(control);
}

}  // namespace surface
