#include "pictures/ClipboardData.h"

#include <QBuffer>
#include <QImageReader>

#include "pictures/PictureReader.h"

namespace pictures {

namespace {

// The encoded image types on offer that a reader decodes, PNG and BMP first
// (lossless, and what programs commonly offer).
QStringList ReadableImageTypes(const QMimeData& data) {
    QStringList types;
    for (const char* preferred : {"image/png", "image/bmp"})
        if (data.hasFormat(QLatin1String(preferred))) types << QLatin1String(preferred);
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& type : data.formats())
        if (!types.contains(type) && readable.contains(type.toLatin1())) types << type;
    return types;
}

}  // namespace

bool HoldsPicture(const QMimeData* data) {
    return data && (data->hasImage() || !ReadableImageTypes(*data).isEmpty());
}

LoadResult ReadPictureFromClipboardData(const QMimeData* data) {
    if (!HoldsPicture(data)) return {{}, QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞに画像がありません")};
    for (const QString& type : ReadableImageTypes(*data)) {
        QByteArray bytes = data->data(type);
        if (bytes.isEmpty()) continue;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return ReadPicture(buffer);
    }
    return TakePicture(qvariant_cast<QImage>(data->imageData()));
}

}  // namespace pictures
