#pragma once

#include "pictures/Numbers.h"
#include "surface/DoEvents.h"
#include "surface/PictureBox.h"

// The image commands written the slow way, one Point and one PSet per pixel
// and PaintPicture for the mirror steps, on the same picture boxes: the fast
// commands must give exactly these pixels and sizes.
namespace literal {

using surface::PictureBox;

inline int Int16(float value) { return *pictures::ToInt16(value); }

// Widens, mirrors to the right and stores; heightens, mirrors downwards and
// stores.
inline void TilePattern(PictureBox& p) {
    p.SetWidth(p.Width() + p.ScaleWidth());
    p.PaintPicture(p.Picture(), p.ScaleWidth() - 1, 0, p.ScaleWidth() * (-1) / 2.0, std::nullopt, 0,
                   0, p.ScaleWidth() / 2.0);
    p.SetPicture(p.Image());
    p.SetHeight(p.Height() + p.ScaleHeight());
    p.PaintPicture(p.Picture(), 0, p.ScaleHeight() - 1, std::nullopt, p.ScaleHeight() * (-1) / 2.0,
                   0, 0, std::nullopt, p.ScaleHeight() / 2.0);
    p.SetPicture(p.Image());
}

inline void MirrorPattern(PictureBox& p) {
    const int n = Int16(p.ScaleWidth() - 1);
    for (int i = 0; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) {
            const long c = p.Point(i, j);
            // Below the bottom edge there is nothing to read: the pixel keeps
            // its colour.
            if (c != -1) p.PSet(j, i, c);
        }
    surface::DoEvents();
    p.SetPicture(p.Image());
    TilePattern(p);
}

// index as the menu: 0 Turn90, 1 Turn180, 2 Turn270, 3 FlipLeftRight,
// 4 FlipTopBottom, 5 SwapXY.
inline void Rebuild(int index, PictureBox& source, PictureBox& scratch) {
    const bool crosswise = index == 0 || index == 2 || index == 5;
    scratch.Cls();
    if (crosswise) {
        scratch.SetHeight(source.Width());
        scratch.SetWidth(source.Height());
    } else {
        scratch.SetHeight(source.Height());
        scratch.SetWidth(source.Width());
    }
    const int W = Int16(scratch.ScaleWidth()), H = Int16(scratch.ScaleHeight());
    for (int i = 0; i <= W - 1; ++i)
        for (int j = 0; j <= H - 1; ++j) {
            int x = 0, y = 0;
            switch (index) {
                case 0:
                    x = j;
                    y = W - 1 - i;
                    break;
                case 1:
                    x = W - 1 - i;
                    y = H - 1 - j;
                    break;
                case 2:
                    x = H - 1 - j;
                    y = i;
                    break;
                case 3:
                    x = W - 1 - i;
                    y = j;
                    break;
                case 4:
                    x = i;
                    y = H - 1 - j;
                    break;
                default:
                    x = j;
                    y = i;
                    break;
            }
            scratch.PSet(i, j, source.Point(x, y));
        }
    surface::DoEvents();
    source.SetPicture(scratch.Image());
}

}  // namespace literal
