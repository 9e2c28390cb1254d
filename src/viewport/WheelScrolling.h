#pragma once

namespace viewport {

class clsScrWindow;

// Lets the mouse wheel scroll the pane while the pointer is over its frame
// or its picture: the wheel turns the pane's vertical bar, and with Shift
// held (or a sideways wheel) its horizontal bar, just as the same wheel
// over that bar does. The bar's change then moves the picture, as a click
// on the bar does. Ctrl and Alt turns are left to the window. Call after
// SetScrWindow, which makes the bars.
void ScrollWithWheel(clsScrWindow& pane);

}  // namespace viewport
