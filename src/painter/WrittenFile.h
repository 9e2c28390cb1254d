#pragma once

#include <QByteArray>
#include <QString>

#include "system/FileStamp.h"

namespace painter {

// What the temporary file looked like when it was handed to the editor.
// Seconds alone are not enough to tell an edit (an editor may save within
// the second the file was written, or keep the time stamp), so the entry's
// full stamp and the content are both kept.
struct WrittenFile {
    sys::FileStamp stamp;
    QByteArray digest;  // of the content; empty when it could not be read

    static WrittenFile Read(const QString& path);
};

// True when the entry at `path` is no longer what was written: another
// stamp (size, times, identity), other content, something else than a
// regular file in its place, or gone.
bool EditorSaved(const WrittenFile& written, const QString& path);

}  // namespace painter
