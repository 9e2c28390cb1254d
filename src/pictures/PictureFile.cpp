#include "pictures/PictureFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include "pictures/BmpEncoder.h"
#include "pictures/Numbers.h"
#include "pictures/PictureReader.h"
#include "pictures/StoppableRead.h"
#include "system/CheckedFileWrite.h"
#include "system/ErrorReasons.h"

namespace pictures {

namespace {

// The icon form holds at most 256 pixels a side; the toolkit's writer would
// silently scale a larger picture down.
constexpr int kMaxIconSide = 256;

QString CannotSave(const QString& detail) {
    return QStringLiteral("ﾌｧｲﾙに保存できません\n(%1)").arg(detail);
}

// Why `image` cannot be saved in any form; empty when it can.
QString Unsavable(const QImage& image) {
    if (image.isNull()) return QStringLiteral("保存する画像がありません");
    if (!FitsPictureLimits(image.width(), image.height()))
        return QStringLiteral("画像が大きすぎて保存できません (%1 × %2 ﾋﾟｸｾﾙ)")
            .arg(image.width())
            .arg(image.height());
    return {};
}

// The work picture through the program's own encoder: large blocks, rows
// converted on all threads, the file's size known ahead and checked.
sys::WriteResult WriteBmp(const QImage& image, const QString& path, sys::FileKind kind,
                          const sys::WorkProgress& progress) {
    const sys::ContentProducer encode = [&image](sys::FileSink& sink) {
        const BmpEncoding encoding = EncodeBmp(image, [&sink](const char* bytes, qsizetype size) {
            return sink.Write(QByteArrayView(bytes, size));
        });
        // Stopped means the sink refused a block, which it reports itself.
        return encoding == BmpEncoding::Unsupported
                   ? QStringLiteral("この画像の形式は保存できません")
                   : QString();
    };
    return sys::CheckedFileWrite(path, encode, {kind, BmpFileSize(image.size())}, progress);
}

// Icons, and pictures of a palette or grey levels, through the toolkit's
// writers.
sys::WriteResult WriteThroughToolkit(const StoredPicture& picture, const QString& path,
                                     sys::FileKind kind, const sys::WorkProgress& progress) {
    const sys::ContentProducer encode = [&picture](sys::FileSink& sink) {
        sys::FileSinkDevice device(sink);
        QImageWriter writer(&device, picture.fromIcon ? "ico" : "bmp");
        return writer.write(picture.image)
                   ? QString()
                   : sys::ImageWriteReason(writer.error(), writer.errorString());
    };
    return sys::CheckedFileWrite(path, encode, {kind}, progress);
}

}  // namespace

LoadResult LoadPicture(const QString& path, const sys::WorkProgress& progress) {
    // Opening a FIFO or a device would block the window; only plain files
    // are pictures.
    const QFileInfo info(path);
    if (!info.exists()) return {{}, QStringLiteral("ﾌｧｲﾙが見つかりません")};
    if (!info.isFile())
        return {{}, QStringLiteral("画像として読み込めません\n(ﾌｧｲﾙではありません)")};
    // The reader would call an unreadable file "not found".
    if (!info.isReadable())
        return {{}, QStringLiteral("ﾌｧｲﾙを開けません\n(読み取りが許可されていません)")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("ﾌｧｲﾙを開けません\n(%1)").arg(file.errorString())};
    if (!progress) return ReadPicture(file);
    StoppableRead watched(file, progress);
    LoadResult result = ReadPicture(watched);
    if (watched.Stopped()) return {{}, {}, true};
    return result;
}

QString SavePicture(const StoredPicture& picture, const QString& path, sys::FileKind kind,
                    const sys::WorkProgress& progress) {
    const QImage& image = picture.image;
    if (const QString refused = Unsavable(image); !refused.isEmpty()) return refused;
    if (picture.fromIcon && (image.width() > kMaxIconSide || image.height() > kMaxIconSide))
        return QStringLiteral("ｱｲｺﾝとして保存できる大きさ (%1 × %1 ﾋﾟｸｾﾙ) を超えています")
            .arg(kMaxIconSide);

    const sys::WriteResult written = EncodesAsBmp(image.format()) && !picture.fromIcon
                                         ? WriteBmp(image, path, kind, progress)
                                         : WriteThroughToolkit(picture, path, kind, progress);
    if (!written.ok()) return CannotSave(written.reason);
    return {};
}

QString SavePictureAsPng(const StoredPicture& picture, const QString& path,
                         const sys::WorkProgress& progress) {
    if (const QString refused = Unsavable(picture.image); !refused.isEmpty()) return refused;
    const sys::ContentProducer encode = [&picture](sys::FileSink& sink) {
        sys::FileSinkDevice device(sink);
        QImageWriter writer(&device, "png");
        return writer.write(picture.image)
                   ? QString()
                   : sys::ImageWriteReason(writer.error(), writer.errorString());
    };
    const sys::WriteResult written =
        sys::CheckedFileWrite(path, encode, {sys::FileKind::UserFile}, progress);
    if (!written.ok()) return CannotSave(written.reason);
    return {};
}

}  // namespace pictures
