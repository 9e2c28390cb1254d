#pragma once

class QCoreApplication;

namespace app {

// The toolkit's own texts (file dialog buttons, its warnings) in Japanese,
// like the rest of the window. Missing translations leave them as they are.
void InstallToolkitTranslation(QCoreApplication& application);

}  // namespace app
