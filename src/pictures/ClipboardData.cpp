/*
 * Picks the best image from clipboard data, preferring encoded bytes, which go through
 * ReadPicture, over an already decoded image, which goes to TakePicture.
 */
#include "pictures/ClipboardData.h"

#include <QBuffer>
#include <QImageReader>

#include "pictures/PictureReader.h"

namespace pictures {

namespace {

QStringList ReadableTypesOf(const QMimeData& data) { return ReadableImageTypes(data.formats()); }

}  // namespace

// After the preferred types the rest keep the order they were offered in, without duplicates.
QStringList ReadableImageTypes(const QStringList& offered) {
    QStringList types;
    for (const char* preferred : {"image/png", "image/bmp"})
        if (offered.contains(QLatin1String(preferred))) types << QLatin1String(preferred);
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& type : offered)
        if (!types.contains(type) && readable.contains(type.toLatin1())) types << type;
    return types;
}

bool HoldsPicture(const QMimeData* data) {
    return data && (data->hasImage() || !ReadableTypesOf(*data).isEmpty());
}

LoadResult ReadPictureFromClipboardData(const QMimeData* data) {
    // This also turns away a null pointer, before the loop dereferences it.
    if (!HoldsPicture(data)) return {{}, QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞに画像がありません")};
    for (const QString& type : ReadableTypesOf(*data)) {
        QByteArray bytes = data->data(type);
        // A type can be listed yet deliver no bytes; the next one is tried then.
        if (bytes.isEmpty()) continue;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // The first type with bytes settles the result: if it is refused, later types are not
        // tried.
        return ReadPicture(buffer);
    }
    return TakePicture(qvariant_cast<QImage>(data->imageData()));
}

}  // namespace pictures
