#include <QtTest>

#include <vector>

#include "WindowTestKit.h"
#include "app/LiveFrames.h"
#include "imaging/CopySelection.h"
#include "imaging/PatternMap.h"
#include "imaging/Patterns.h"
#include "surface/PictureBox.h"
#include "surface/SelectionShape.h"
#include "system/ParallelRows.h"

// A live frame is the window of the full result that the work pane shows:
// the frame made from the source picture is held against the result the
// commands make, pixel for pixel.
namespace {

using imaging::ShownPattern;
using Command = ShownPattern::Command;

constexpr QRgb kBackground = 0xffababab;

// The full result of the command for the selection `rect` of `source`: for
// the two doubling commands as the commands make it (the region copied into a
// work box, then the command); for the family, by the map's per-pixel form.
QImage FullResult(const ShownPattern& pattern, const QImage& source, QRect rect) {
    if (pattern.command == Command::Family) {
        const imaging::PatternMap map(pattern.kind, rect.size(), pattern.wedges);
        QImage result(map.CellSize(), QImage::Format_RGB32);
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x) {
                const QPoint from = map.SourceOf(x, y);
                result.setPixel(x, y, source.pixel(rect.left() + from.x(), rect.top() + from.y()));
            }
        return result;
    }
    QWidget form;
    surface::PictureBox sourceBox(&form), work(&form);
    sourceBox.SetAutoSize(true);
    sourceBox.SetAutoRedraw(true);
    sourceBox.SetPicture({source, false});
    work.SetAutoSize(true);
    work.SetAutoRedraw(true);
    surface::SelectionShape shape(&sourceBox);
    shape.Move(rect.left(), rect.top(), rect.width(), rect.height());
    if (!mdlBitmap::CopySelection(sourceBox, work, shape).IsDone()) qFatal("the copy failed");
    const surface::Result made = pattern.command == Command::MirrorPattern
                                     ? mdlBitmap::MakeMirrorPattern(work)
                                     : mdlBitmap::MakeTilePattern(work);
    if (!made.IsDone()) qFatal("the command failed");
    return work.Picture().image.convertToFormat(QImage::Format_RGB32);
}

// What the pane shows of `result` from `topLeft`: the result, repeated when
// the view repeats it, else the background beyond its edges.
QImage Window(const QImage& result, QPoint topLeft, QSize size, bool repeated) {
    QImage window(size, QImage::Format_RGB32);
    const auto wrap = [](long long at, int side) {
        const long long k = at % side;
        return static_cast<int>(k < 0 ? k + side : k);
    };
    for (int j = 0; j < size.height(); ++j)
        for (int i = 0; i < size.width(); ++i) {
            const long long x = topLeft.x() + i, y = topLeft.y() + j;
            QRgb pixel = kBackground;
            if (repeated) pixel = result.pixel(wrap(x, result.width()), wrap(y, result.height()));
            else if (x < result.width() && y < result.height())
                pixel = result.pixel(int(x), int(y));
            window.setPixel(i, j, pixel);
        }
    return window;
}

}  // namespace

Q_DECLARE_METATYPE(ShownPattern)

class LiveViewFramesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { sys::SetWorkerThreads(0); }
    void frameIsTheWindowOfTheFullResult_data();
    void frameIsTheWindowOfTheFullResult();
    void nothingCopiedShowsTheBackground();
};

void LiveViewFramesTest::frameIsTheWindowOfTheFullResult_data() {
    QTest::addColumn<ShownPattern>("pattern");
    QTest::addColumn<QRect>("rect");
    std::vector<std::pair<QString, ShownPattern>> patterns = {
        {QStringLiteral("Prismule"), {.command = Command::MirrorPattern}},
        {QStringLiteral("tile"), {.command = Command::TilePattern}},
    };
    for (const imaging::PatternKindInfo& info : imaging::PatternKinds())
        patterns.push_back({QString::fromLatin1(info.symbol),
                            {.command = Command::Family, .kind = info.kind, .wedges = 7}});
    // Thin, odd, square and not, wider and taller, at the picture's edges.
    const QRect rects[] = {{3, 4, 2, 1},  {0, 0, 1, 2},    {5, 2, 3, 3},   {9, 1, 7, 4},
                           {2, 6, 5, 11}, {17, 9, 40, 23}, {0, 0, 96, 72}, {60, 30, 36, 42}};
    for (const auto& [name, pattern] : patterns)
        for (const QRect& rect : rects)
            QTest::addRow("%s %dx%d at %d,%d", qPrintable(name), rect.width(), rect.height(),
                          rect.left(), rect.top())
                << pattern << rect;
}

// For scroll positions at the corner, inside, across the result's edge and
// beyond it, for the pane repeated or not, on 1, 2 and all threads.
void LiveViewFramesTest::frameIsTheWindowOfTheFullResult() {
    QFETCH(ShownPattern, pattern);
    QFETCH(QRect, rect);
    const QImage source = RandomPicture(96, 72, quint32(rect.width() * 131 + rect.height()));
    const QImage full = FullResult(pattern, source, rect);
    QCOMPARE(imaging::ResultSizeOf(pattern, rect.size()), full.size());
    const QSize pane(61, 43);
    const QPoint positions[] = {{0, 0},
                                {1, 2},
                                {std::max(0, full.width() - 5), std::max(0, full.height() - 3)},
                                {full.width() + 3, 2 * full.height() + 1}};
    for (const int threads : {1, 2, sys::MachineThreads()}) {
        sys::SetWorkerThreads(threads);
        for (const bool repeated : {false, true})
            for (const QPoint& at : positions) {
                app::LiveFrameRequest request{.source = source,
                                              .motif = rect,
                                              .pattern = pattern,
                                              .topLeft = at,
                                              .size = pane,
                                              .repeated = repeated,
                                              .background = kBackground};
                const QImage frame = app::RenderLiveFrame(request);
                QVERIFY2(frame == Window(full, at, pane, repeated),
                         qPrintable(QStringLiteral("%1 threads, at %2,%3%4")
                                        .arg(threads)
                                        .arg(at.x())
                                        .arg(at.y())
                                        .arg(repeated ? QStringLiteral(", repeated") : QString())));
            }
    }
}

// A selection too small to copy leaves no picture: the pane shows its
// background.
void LiveViewFramesTest::nothingCopiedShowsTheBackground() {
    const app::LiveFrameRequest request{.source = RandomPicture(10, 10, 3),
                                        .motif = QRect(),
                                        .pattern = {},
                                        .topLeft = {},
                                        .size = QSize(20, 10),
                                        .repeated = true,
                                        .background = kBackground};
    QImage expected(20, 10, QImage::Format_RGB32);
    expected.fill(kBackground);
    QCOMPARE(app::RenderLiveFrame(request), expected);
}

QTEST_MAIN(LiveViewFramesTest)
#include "tst_LiveViewFrames.moc"
