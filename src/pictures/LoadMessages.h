#pragma once

#include <QImageReader>
#include <QString>
#include <QtGlobal>

// The reasons a picture file is refused, worded for the user. Every size
// refusal starts with the same line, so the user sees the picture's claimed
// size first and then why it cannot be taken.
namespace pictures {

QString Unreadable(const QString& detail);

// The reader's refusal in the user's words; data that ran out before the
// picture did is told apart from data that is wrong.
QString ReaderRefusal(QImageReader& reader);

// Beyond the program's own limits on a side and on the area.
QString TooLarge(long long width, long long height);

// Within the limits, but more than a file of `fileBytes` can fill: its
// header claims a picture its data cannot hold.
QString LargerThanFile(long long width, long long height, qint64 fileBytes);

QString OutOfMemory();

// The notice of a picture whose file ended after `rowsInFile` of its
// `height` rows: the rest is shown blank.
QString EndedEarly(long long height, long long rowsInFile);

}  // namespace pictures
