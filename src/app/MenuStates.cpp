/*
 * Sets which menu items can be chosen from what is held at the moment of the call: a picture in
 * the source or work box, one on the clipboard, or a step in the work history. Nothing is
 * remembered here, so the items keep their last state until the function is called again.
 */
#include "app/MenuStates.h"

#include <QAction>

#include "app/WorkHistory.h"
#include "surface/PictureBox.h"

namespace app {

namespace {
bool HoldsPicture(const surface::PictureBox& box) { return !box.Picture().IsEmpty(); }
}  // namespace

// The items follow different boxes: with a source loaded and no work picture, edit is enabled and
// saveAs is not.
void ApplyFileMenuStates(const surface::PictureBox& source, const surface::PictureBox& work,
                         QAction& edit, QAction& saveAs) {
    edit.setEnabled(HoldsPicture(source));
    saveAs.setEnabled(HoldsPicture(work));
}

void ApplyEditMenuStates(const surface::PictureBox& source, QAction& all, QAction& square,
                         QAction& rectangle) {
    const bool holds = HoldsPicture(source);
    all.setEnabled(holds);
    rectangle.setEnabled(holds);
    square.setEnabled(holds);
}

void ApplyChangeMenuStates(const surface::PictureBox& work, QAction& mirror, QAction& tile,
                           std::span<QAction* const> turns) {
    const bool holds = HoldsPicture(work);
    mirror.setEnabled(holds);
    tile.setEnabled(holds);
    for (QAction* item : turns) item->setEnabled(holds);
}

void ApplyPatternMenuStates(const surface::PictureBox& work, QAction& submenu,
                            std::span<QAction* const> kinds) {
    const bool holds = HoldsPicture(work);
    submenu.setEnabled(holds);
    for (QAction* item : kinds) item->setEnabled(holds);
}

void ApplyClipboardMenuStates(const surface::PictureBox& work, bool clipboardHoldsPicture,
                              QAction& copy, QAction& paste) {
    copy.setEnabled(HoldsPicture(work));
    // Independent of the work box, so a picture can be pasted while that box is empty.
    paste.setEnabled(clipboardHoldsPicture);
}

void ApplyHistoryMenuStates(const WorkHistory& history, QAction& undo, QAction& redo) {
    undo.setEnabled(history.CanUndo());
    redo.setEnabled(history.CanRedo());
}

// setChecked emits toggled but not triggered, so handlers connected to triggered do not run again
// from here.
void CheckOneOf(QAction& chosen, QAction& other) {
    other.setChecked(false);
    chosen.setChecked(true);
}

}  // namespace app
