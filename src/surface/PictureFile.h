#pragma once

#include <QString>

#include "surface/StoredPicture.h"

namespace surface {

struct LoadResult {
    StoredPicture picture;
    QString error;  // empty on success: otherwise why the file was refused, for the user
    bool ok() const { return error.isEmpty(); }
};

// Reads a BMP, JPEG or icon file, recognised by its content. A file that is
// not a readable picture is refused with a reason and an empty picture.
LoadResult LoadPicture(const QString& path);

// The empty picture (handle 0).
inline StoredPicture LoadPicture() { return {}; }

// Writes a picture to `path`, creating or replacing the file: a picture read
// from an icon file in icon form, every other picture as a BMP file whatever
// the name. Returns an empty string on success, else the reason for the user;
// a failed write leaves an existing file as it was.
QString SavePicture(const StoredPicture& picture, const QString& path);

}  // namespace surface
