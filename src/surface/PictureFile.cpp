/*
 * Reads and writes picture files through Qt, returning failures as text; the icon flag set on
 * loading picks the format on saving.
 */
#include "surface/PictureFile.h"

#include <QImageReader>
#include <QImageWriter>

namespace surface {

LoadResult LoadPicture(const QString& path) {
    QImageReader reader(path);
    // Turns the pixels as the file's orientation tag says.
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull()) return {{}, reader.errorString()};
    return {{image, format == "ico"}, {}};
}

QString SavePicture(const StoredPicture& picture, const QString& path) {
    QImageWriter writer(path, picture.fromIcon ? "ico" : "bmp");
    if (!writer.write(picture.image)) return writer.errorString();
    return {};
}

}  // namespace surface
