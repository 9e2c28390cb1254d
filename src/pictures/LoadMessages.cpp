/*
 * Composes the texts for refused or incomplete pictures. Unreadable puts a detail into a common
 * frame, which ReaderRefusal fills from the reader's error, while the size refusals each add a
 * second line below the one from SizeLine.
 */
#include "pictures/LoadMessages.h"

#include <QIODevice>

#include "pictures/Numbers.h"
#include "system/ErrorReasons.h"

namespace pictures {

namespace {

QString SizeLine(long long width, long long height) {
    return QStringLiteral("画像が大きすぎます (%1 × %2 ﾋﾟｸｾﾙ)").arg(width).arg(height);
}

}  // namespace

QString Unreadable(const QString& detail) {
    return QStringLiteral("画像として読み込めません\n(%1)").arg(detail);
}

QString ReaderRefusal(QImageReader& reader) {
    const QIODevice* device = reader.device();
    // A missing or closed device counts as not at its end.
    const bool reachedEnd = device && device->isOpen() && device->atEnd();
    return Unreadable(sys::ImageReadReason(reader.error(), reader.errorString(), reachedEnd));
}

QString TooLarge(long long width, long long height) {
    // Each part fills its own placeholders before the two are joined, so numbering starts again at
    // %1.
    return SizeLine(width, height) +
           QStringLiteral("\n読み込める大きさは1辺%1ﾋﾟｸｾﾙ、全体で%2ﾋﾟｸｾﾙまでです")
               .arg(kMaxPictureSide)
               .arg(kMaxPicturePixels);
}

QString LargerThanFile(long long width, long long height, qint64 fileBytes) {
    return SizeLine(width, height) +
           QStringLiteral("\nﾌｧｲﾙ (%1 ﾊﾞｲﾄ) に収まる大きさではありません").arg(fileBytes);
}

QString OutOfMemory() { return QStringLiteral("画像を読み込むﾒﾓﾘが足りません"); }

QString EndedEarly(long long height, long long rowsInFile) {
    // Arguments fill in order: the full height is %1, the rows present %2.
    return QStringLiteral(
               "ﾌｧｲﾙが途中で終わっています。\n"
               "画像の %1 行のうち、ﾌｧｲﾙにあったのは %2 行だけです。"
               "残りの行は空白のまま表示します。")
        .arg(height)
        .arg(rowsInFile);
}

}  // namespace pictures
