#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>

#include <algorithm>

#include "ImagingFixture.h"
#include "imaging/PatternMap.h"
#include "imaging/PixelKernels.h"

// What the pattern tests share: the kinds by name and the map's result the
// slow way, one SourceOf per pixel.
namespace patterns {

using imaging::PatternKind;
using imaging::PatternMap;

inline QList<PatternKind> AllKinds() {
    QList<PatternKind> kinds;
    for (const auto& info : imaging::PatternKinds()) kinds.push_back(info.kind);
    return kinds;
}

inline const char* Symbol(PatternKind kind) { return imaging::InfoOf(kind).symbol; }

// The window of the plane at `topLeft`, `size` large, pixel by pixel.
inline QImage LiteralWindow(const PatternMap& map, const QImage& motif, QPoint topLeft,
                            QSize size) {
    QImage result(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QPoint from = map.SourceOf(topLeft.x() + x, topLeft.y() + y);
            result.setPixel(x, y, motif.pixel(from));
        }
    return result;
}

inline QImage Rendered(const PatternMap& map, const QImage& motif, QPoint topLeft, QSize size) {
    QImage result(size, QImage::Format_RGB32);
    result.fill(Qt::magenta);
    map.Render(imaging::kernels::View(motif), topLeft, imaging::kernels::View(result));
    return result;
}

}  // namespace patterns
