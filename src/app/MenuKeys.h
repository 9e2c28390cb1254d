#pragma once

class QMenuBar;

namespace app {

// Keyboard access to the menu bar without access-key letters in the
// captions: F10 (the key Linux desktops use) opens the first menu with its
// first item that can run marked; the arrow keys then move between items and
// from menu to menu, Enter runs the marked item and Esc closes the menu.
// The key belongs to the window that holds `bar`.
void OpenMenusWithF10(QMenuBar& bar);

}  // namespace app
