#pragma once

class QWidget;

namespace surface {

// Places a control at its single-precision outer rectangle (container client
// pixels), rounded halves to even; negative sizes count as 0.
void PlaceInContainer(QWidget& control, float left, float top, float width, float height);

}  // namespace surface
