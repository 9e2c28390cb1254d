#pragma once

#include <QString>

namespace sys {

// True when `path` names a regular file (a link is followed) whose name does
// not start with "." (a hidden file here). A folder, device, FIFO, socket,
// broken link or the empty path counts as missing. The file is only looked
// at, never opened, so a FIFO cannot block the caller.
bool FileExists(const QString& path);

}  // namespace sys
