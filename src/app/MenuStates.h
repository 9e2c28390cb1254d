#pragma once

#include <span>

class QAction;

namespace surface {
class PictureBox;
}

namespace app {

class WorkHistory;

// Menu items are offered only when they can act: applied as each menu opens,
// from whether the source and the work picture hold a picture.
void ApplyFileMenuStates(const surface::PictureBox& source, const surface::PictureBox& work,
                         QAction& edit, QAction& saveAs);
void ApplyEditMenuStates(const surface::PictureBox& source, QAction& all, QAction& square,
                         QAction& rectangle);
void ApplyChangeMenuStates(const surface::PictureBox& work, QAction& mirror, QAction& tile,
                           std::span<QAction* const> turns);
// The pattern submenu and its items, while the work picture holds a picture.
void ApplyPatternMenuStates(const surface::PictureBox& work, QAction& submenu,
                            std::span<QAction* const> kinds);

// The clipboard's items: copy while the work picture holds a picture,
// paste while the clipboard holds one.
void ApplyClipboardMenuStates(const surface::PictureBox& work, bool clipboardHoldsPicture,
                              QAction& copy, QAction& paste);

// Undo and redo while the history has a step to undo or to redo.
void ApplyHistoryMenuStates(const WorkHistory& history, QAction& undo, QAction& redo);

// Of two items that stand for the choices of one mode, checks `chosen` and
// clears `other`. A checkable item has already toggled itself when its
// handler runs, so both are set outright: choosing the checked item again
// keeps it checked.
void CheckOneOf(QAction& chosen, QAction& other);

}  // namespace app
