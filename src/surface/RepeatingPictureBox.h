#pragma once

#include <QImage>

#include "surface/PictureBox.h"

namespace surface {

// A picture box that shows its stored picture repeated over its whole client
// area, copies side by side from the top-left corner as the tiles of a wall.
// It only shows: its size is set from outside (AutoSize stays off) and
// nothing is drawn into it.
class RepeatingPictureBox : public PictureBox {
    Q_OBJECT

public:
    using PictureBox::PictureBox;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture repeated into a block of some hundred pixels a side, so a
    // tiny picture is not painted in thousands of pieces; the picture itself
    // when it is that large.
    const QImage& Block() const;

    mutable QImage block_;
    mutable qint64 blockOf_ = 0;  // cacheKey of the picture the block repeats
};

}  // namespace surface
