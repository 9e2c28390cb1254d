#include <QtTest>

#include <array>
#include <map>

#include "ImagingFixture.h"
#include "LiteralCommands.h"
#include "imaging/Patterns.h"
#include "imaging/Turns.h"
#include "system/ParallelRows.h"
#include "system/PixelMemory.h"

namespace {

// The eight image commands: the two patterns, then the six geometry
// commands in menu order.
constexpr int kCommandCount = 8;
constexpr std::array<const char*, kCommandCount> kNames{
    "mirror",          "tile",    "turn 90", "turn 180", "turn 270", "flip left-right",
    "flip top-bottom", "swap x-y"};

surface::Result Run(int command, ImagingFixture& f) {
    static constexpr surface::Result (*kGeometry[])(surface::PictureBox&, surface::PictureBox&) = {
        mdlBitmap::Turn90,        mdlBitmap::Turn180,       mdlBitmap::Turn270,
        mdlBitmap::FlipLeftRight, mdlBitmap::FlipTopBottom, mdlBitmap::SwapXY};
    if (command == 0) return mdlBitmap::MakeMirrorPattern(f.Picture2);
    if (command == 1) return mdlBitmap::MakeTilePattern(f.Picture2);
    return kGeometry[command - 2](f.Picture2, f.pctTmp);
}

void RunLiteral(int command, ImagingFixture& f) {
    if (command == 0) literal::MirrorPattern(f.Picture2);
    else if (command == 1) literal::TilePattern(f.Picture2);
    else literal::Rebuild(command - 2, f.Picture2, f.pctTmp);
}

QImage PictureFor(QSize size) {
    return RandomPicture(size.width(), size.height(), 31u * size.width() + size.height());
}

// The pixel-by-pixel result, made once per command and size: it is slow.
const QImage& LiteralResult(int command, QSize size) {
    static std::map<std::tuple<int, int, int>, QImage> results;
    QImage& result = results[{command, size.width(), size.height()}];
    if (result.isNull()) {
        ImagingFixture f;
        f.SetWork(PictureFor(size));
        RunLiteral(command, f);
        result = f.Work();
    }
    return result;
}

}  // namespace

class ThreadedCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void samePixelsForAnyThreadCountAndPageSize_data();
    void samePixelsForAnyThreadCountAndPageSize();
    void nothingButTheWorkPictureStaysAfterACommand_data();
    void nothingButTheWorkPictureStaysAfterACommand();
};

void ThreadedCommandsTest::cleanup() {
    sys::SetWorkerThreads(0);
    sys::SetHugePagesWanted(false);
}

// Sizes large enough to be cut into pieces for several threads and for the
// results to be written around the caches; sides that are no multiple of the
// 64-pixel tiles, the 16-pixel cache lines or the 4-pixel blocks, and one
// whose mirrored half starts on a line; square, wide, tall, and thin ones
// that stay whole.
void ThreadedCommandsTest::samePixelsForAnyThreadCountAndPageSize_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("hugePages");
    const QList<QSize> sizes{{1001, 701},  {701, 1001}, {1000, 701},
                             {1029, 1029}, {2051, 3},   {3, 2051}};
    for (int command = 0; command < kCommandCount; ++command)
        for (const QSize& size : sizes)
            for (const int threads : ThreadCounts())
                for (const bool huge : {true, false})
                    QTest::addRow("%s %dx%d, %d threads, huge pages %s", kNames[command],
                                  size.width(), size.height(), threads, huge ? "on" : "off")
                        << command << size << threads << huge;
}

void ThreadedCommandsTest::samePixelsForAnyThreadCountAndPageSize() {
    QFETCH(int, command);
    QFETCH(QSize, size);
    QFETCH(int, threads);
    QFETCH(bool, hugePages);
    const QImage& expected = LiteralResult(command, size);
    sys::SetWorkerThreads(threads);
    sys::SetHugePagesWanted(hugePages);
    ImagingFixture f;
    f.SetWork(PictureFor(size));
    QVERIFY(Run(command, f).IsDone());
    QCOMPARE(f.Picture2.Width(), float(expected.width()));
    QCOMPARE(f.Picture2.Height(), float(expected.height()));
    QCOMPARE(f.Work(), expected);
}

// After a geometry command and then any command, the memory of large
// pictures holds the work picture alone: neither the scratch box nor the
// work box keeps an earlier picture.
void ThreadedCommandsTest::nothingButTheWorkPictureStaysAfterACommand_data() {
    QTest::addColumn<int>("command");
    for (int command = 0; command < kCommandCount; ++command)
        QTest::addRow("turn 90, then %s", kNames[command]) << command;
}

void ThreadedCommandsTest::nothingButTheWorkPictureStaysAfterACommand() {
    QFETCH(int, command);
    const qsizetype before = sys::LivePixelMemoryBytes();
    {
        ImagingFixture f;
        f.SetWork(PictureFor({1001, 701}));
        QVERIFY(Run(2, f).IsDone());
        QVERIFY(Run(command, f).IsDone());
        const qsizetype held = sys::LivePixelMemoryBytes() - before;
        const qsizetype work = f.Picture2.Picture().image.sizeInBytes();
        QVERIFY2(held >= work && held < work + (qsizetype(2) << 20),
                 qPrintable(
                     QStringLiteral("%1 bytes held for a work picture of %2").arg(held).arg(work)));
    }
    QCOMPARE(sys::LivePixelMemoryBytes(), before);
}

QTEST_MAIN(ThreadedCommandsTest)
#include "tst_ThreadedCommands.moc"
