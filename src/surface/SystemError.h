#pragma once

#include <QString>

namespace surface {

// What a failed system call's error number means, for the user: in Japanese
// for the failures a user can cause or mend (a full disk, a missing folder,
// no right to write), otherwise the system's own text.
QString SystemErrorText(int error);

}  // namespace surface
