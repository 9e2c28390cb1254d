#pragma once

namespace viewport {

class clsScrWindow;

// Lays the pane out again at its present outer size, after its picture
// changed. Every picture the program holds has sides within 16 bits (see
// pictures::FitsPictureLimits), so the bars' ranges always fit and this
// cannot fail.
void LayOutAgain(clsScrWindow& pane);

// Lays the pane out into an outer box of that size, each side rounded; -1
// keeps the current size. When a bar's range does not fit, the pane keeps
// its previous ranges and the caller's layout goes on regardless.
void LayOutInto(clsScrWindow& pane, float width, float height);

}  // namespace viewport
