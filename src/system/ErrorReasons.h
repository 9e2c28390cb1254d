#pragma once

#include <QFileDevice>
#include <QImageReader>
#include <QImageWriter>
#include <QString>

namespace sys {

// Why the toolkit refused a file, in Japanese, for the reasons a user meets:
// a missing file, no permission, a full disk, a file too large, data that
// cannot be read, a format not understood, a file that ends early. The
// reason goes after the caller's own Japanese heading, as in
// "ﾌｧｲﾙに保存できません\n(reason)". A reason the program does not expect
// stays as the toolkit gave it, so that nothing of what it said is lost.

// A picture the reader refused: its error() and errorString(), and whether
// its device had reached its end when the reading stopped (data that runs
// out before the picture does).
QString ImageReadReason(QImageReader::ImageReaderError error, const QString& toolkitText,
                        bool reachedEnd);

// A picture the writer refused: its error() and errorString().
QString ImageWriteReason(QImageWriter::ImageWriterError error, const QString& toolkitText);

// A file that could not be opened, read or written: its error() and
// errorString(), which carries the system's reason (in English from the
// toolkit, or in the language the system speaks).
QString FileErrorReason(QFileDevice::FileError error, const QString& toolkitText);

// A failed system call's errno: the one wording of each reason, whether the
// program met it as an error number or as a file's text.
QString ErrnoReason(int error);

}  // namespace sys
