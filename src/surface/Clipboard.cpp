#include "surface/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "pictures/ClipboardData.h"
#include "pictures/PngEncoder.h"

namespace surface {

namespace {

const QMimeData* ClipboardData() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

// The picture as an image, whose PNG form, when another program asks for
// it, comes from the program's own encoder (on all threads) rather than the
// toolkit's; made once, when first asked for. The other encoded forms are
// the toolkit's.
class PictureOffer : public QMimeData {
public:
    explicit PictureOffer(const QImage& picture) : picture_(picture) { setImageData(picture); }

protected:
    QVariant retrieveData(const QString& type, QMetaType as) const override {
        if (type != QLatin1String("image/png") || picture_.isNull())
            return QMimeData::retrieveData(type, as);
        if (png_.isEmpty()) png_ = pictures::EncodePngBytes(picture_);
        return png_;
    }

private:
    QImage picture_;
    mutable QByteArray png_;
};

}  // namespace

bool ClipboardHoldsPicture() { return pictures::HoldsPicture(ClipboardData()); }

void PutPictureOnClipboard(const QImage& picture) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(new PictureOffer(picture));
}

pictures::LoadResult ReadClipboardPicture() {
    return pictures::ReadPictureFromClipboardData(ClipboardData());
}

}  // namespace surface
