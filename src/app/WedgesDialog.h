#pragma once

#include <optional>

class QWidget;

namespace app {

// Asks for the kaleidoscope's number of mirrored wedges in a small modal
// dialog (object name "dlgWedges": a spin box "spnWedges" from 3 to 24,
// starting at `current`, and the buttons "cmdOK" and "cmdCancel"). Empty when
// it is cancelled or closed.
std::optional<int> AskWedges(QWidget* parent, int current);

}  // namespace app
