#include "imaging/LivePatterns.h"

#include "imaging/PatternWindows.h"

namespace imaging {

namespace {

kernels::ConstPixels PartOf(kernels::ConstPixels picture, QRect rect) {
    return {picture.Row(rect.top()) + rect.left(), picture.stride, rect.width(), rect.height()};
}

}  // namespace

QString CaptionOf(const ShownPattern& pattern) {
    switch (pattern.command) {
        case ShownPattern::Command::MirrorPattern:
            break;
        case ShownPattern::Command::TilePattern:
            return QStringLiteral("ﾀｲﾙ");
    }
    return QStringLiteral("Prismule");
}

QSize ResultSizeOf(const ShownPattern&, QSize motif) { return DoubledSize(motif); }

void RenderPatternWindow(const ShownPattern& pattern, kernels::ConstPixels source, QRect motif,
                         QPoint topLeft, kernels::Pixels destination) {
    const kernels::ConstPixels part = PartOf(source, motif);
    switch (pattern.command) {
        case ShownPattern::Command::MirrorPattern:
            RenderMirrorPatternWindow(part, topLeft, destination);
            return;
        case ShownPattern::Command::TilePattern:
            RenderTilePatternWindow(part, topLeft, destination);
            return;
    }
}

}  // namespace imaging
