#include "surface/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "pictures/ClipboardData.h"

namespace surface {

namespace {

const QMimeData* ClipboardData() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

}  // namespace

bool ClipboardHoldsPicture() { return pictures::HoldsPicture(ClipboardData()); }

void PutPictureOnClipboard(const QImage& picture) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(picture);
}

pictures::LoadResult ReadClipboardPicture() {
    return pictures::ReadPictureFromClipboardData(ClipboardData());
}

}  // namespace surface
