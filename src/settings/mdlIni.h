#pragma once

#include <QString>

#include <cstdint>

namespace mdlIni {

// Reads and writes one value of an INI file with the rules of the classic
// private-profile functions, so a settings file edited by hand reads the way
// users expect: section and key names match without regard to case, blanks
// around key and value are dropped, one pair of matching quotes (" or ')
// around the whole value is dropped, and only lines whose first non-blank
// character is ";" are comments.

// The value of `key` in `section` of `file`, at most its first 255 bytes of
// UTF-8 (cut on a character boundary). `defaultText` (held to the same limit)
// when the file, the section or the key is missing, and also when the file is
// a folder or cannot be read.
QString ReadIniString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultText);

// Sets `key` in `section` of `file` to `text`, creating the file, the section
// and the key as needed; every other line stays byte for byte. The file is
// replaced as a whole only once every byte of the new content is on disk, so
// a failed write (a full disk too) leaves the old file as it was. Nonzero on
// success, 0 when the file cannot be written (read-only, its folder missing
// or unwritable, a folder in its place, no room) or when an argument holds a
// line break or NUL, which would corrupt the file; then `reason`, when given,
// says why, for the user.
std::int32_t WriteIniString(const QString& file, const QString& section, const QString& key,
                            const QString& text, QString* reason = nullptr);

}  // namespace mdlIni
