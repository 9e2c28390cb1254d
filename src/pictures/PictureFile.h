#pragma once

#include <QString>

#include "pictures/StoredPicture.h"
#include "system/CheckedFileWrite.h"
#include "system/LongWork.h"

namespace pictures {

struct LoadResult {
    StoredPicture picture;
    QString error;         // empty on success: otherwise why the file was refused, for the user
    bool stopped = false;  // the user stopped the read: no picture, and nothing to tell
    // On success, what the user should know about the picture (a file that
    // ended early, its missing rows blank); else empty.
    QString notice = {};
    bool ok() const { return error.isEmpty() && !stopped; }
};

// Reads a BMP, JPEG or icon file (or another format the toolkit reads, such
// as PNG), recognised by its content; of an icon file its largest image,
// of a JPEG file the picture turned as its orientation tag says. Every pixel
// is defined, also of files that end early; the picture is Format_RGB32, or
// Format_ARGB32_Premultiplied when it has alpha. A file that is not a
// readable picture, or a picture beyond the size limits (Numbers.h), the
// memory or what the file can hold, is refused with a reason for the user
// and an empty picture; the checks read headers only, so a refusal costs no
// time or memory for pixels. `progress` hears how far into the file the read
// has come; when it says stop, the read gives up at its next read of the
// file and the result is stopped, without a picture.
LoadResult LoadPicture(const QString& path, const sys::WorkProgress& progress = {});

// The empty picture (handle 0).
inline StoredPicture LoadPicture() { return {}; }

// Writes a picture to `path`, creating or replacing the file: a picture read
// from an icon file in icon form, every other picture as a 24-bit BMP file
// whatever the name. Returns an empty string on success, else the reason for
// the user. Every byte is checked written (see CheckedFileWrite): a failed
// write of a user's file leaves an existing file byte for byte as it was, one
// of a scratch file leaves nothing behind. `progress` is told the bytes
// written after each block; when it says stop, the save fails the same way.
QString SavePicture(const StoredPicture& picture, const QString& path,
                    sys::FileKind kind = sys::FileKind::UserFile,
                    const sys::WorkProgress& progress = {});

// Writes a picture to `path` as a PNG file, lossless, whatever the name;
// refused, checked and stopped as SavePicture is, for a user's file.
QString SavePictureAsPng(const StoredPicture& picture, const QString& path,
                         const sys::WorkProgress& progress = {});

}  // namespace pictures
