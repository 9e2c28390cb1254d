#pragma once

#include <QString>

namespace app {

// The text of the version box: title and version, an empty line, a closing line.
QString VersionText();
void ShowVersionBox();

}  // namespace app
