#pragma once

#include <QImage>

namespace pictures {

// A picture box's stored picture. A null image is the empty picture
// (handle 0). Pictures read from an icon file remember it, so that they are
// written back in icon form.
struct StoredPicture {
    QImage image;
    bool fromIcon = false;

    bool IsEmpty() const { return image.isNull(); }
};

}  // namespace pictures
