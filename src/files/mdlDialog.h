#pragma once

#include <QString>

class QWidget;

namespace mdlDialog {

// The objectNames of the two dialogs while they are shown.
inline constexpr char kOpenDialogName[] = "ShowOpenDialog";
inline constexpr char kSaveDialogName[] = "ShowSaveDialog";

// Asks for an existing file, modal to `owner`: `filter` as DialogFilter.h
// describes it, its first pair selected; an empty `initialDir` leaves the
// folder to the dialog. Returns the full path chosen, however long, or ""
// when the dialog is cancelled or closed.
QString ShowOpenDialog(QWidget* owner, const QString& initialDir, const QString& filter,
                       const QString& caption);

// Asks for a name to save under in an existing folder, with `defaultName`
// in the name field; choosing an existing file asks before replacing it.
// The dialog starts in `initialDir`; an empty one leaves the folder to the
// dialog. The name comes back as typed (no extension is added), with its
// full path, or "" when the dialog is cancelled or closed. `chosenPair`,
// when given, receives the index of the filter pair selected at the end
// (0 for the first).
QString ShowSaveDialog(QWidget* owner, const QString& defaultName, const QString& filter,
                       const QString& caption, const QString& initialDir = QString(),
                       int* chosenPair = nullptr);

}  // namespace mdlDialog
