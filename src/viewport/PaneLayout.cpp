/*
 * Rounds the float sizes to whole pixels for ResizeScrWindow and drops its result, so callers get
 * no report.
 */
#include "viewport/PaneLayout.h"

#include "pictures/Numbers.h"
#include "viewport/clsScrWindow.h"

namespace viewport {

void LayOutAgain(clsScrWindow& pane) { LayOutInto(pane, -1, -1); }

void LayOutInto(clsScrWindow& pane, float width, float height) {
    [[maybe_unused]] const bool laidOut =
        pane.ResizeScrWindow(pictures::ToPixels(width), pictures::ToPixels(height));
}

}  // namespace viewport
