/*
 * Dispatches on the shown command to give its caption, its result size and any window of its
 * result. Nothing is kept between calls: the family's map is built anew from kind, motif size and
 * wedges for both size and drawing, so the two agree when given the same pattern and motif size.
 */
#include "imaging/LivePatterns.h"

#include "imaging/PatternMap.h"
#include "imaging/PatternWindows.h"

namespace imaging {

QString CaptionOf(const ShownPattern& pattern) {
    switch (pattern.command) {
        case ShownPattern::Command::MirrorPattern:
            break;
        case ShownPattern::Command::TilePattern:
            return QStringLiteral("ﾀｲﾙ");
        case ShownPattern::Command::Family:
            return QString::fromUtf16(InfoOf(pattern.kind).caption);
    }
    return QStringLiteral("Prismule");
}

QSize ResultSizeOf(const ShownPattern& pattern, QSize motif) {
    // Only the family's size depends on the kind and wedges; mirror and tile share one size rule.
    if (pattern.command == ShownPattern::Command::Family)
        return PatternMap(pattern.kind, motif, pattern.wedges).CellSize();
    return DoubledSize(motif);
}

void RenderPatternWindow(const ShownPattern& pattern, kernels::ConstPixels source, QRect motif,
                         QPoint topLeft, kernels::Pixels destination) {
    // Cut down to the motif first, so the renderers see just its pixels and `topLeft` counts in
    // the result, not in the source.
    const kernels::ConstPixels part = Part(source, motif);
    switch (pattern.command) {
        case ShownPattern::Command::MirrorPattern:
            RenderMirrorPatternWindow(part, topLeft, destination);
            return;
        case ShownPattern::Command::TilePattern:
            RenderTilePatternWindow(part, topLeft, destination);
            return;
        case ShownPattern::Command::Family:
            // A map is made in microseconds: one per frame costs nothing.
            PatternMap(pattern.kind, motif.size(), pattern.wedges)
                .Render(part, topLeft, destination);
            return;
    }
}

}  // namespace imaging
