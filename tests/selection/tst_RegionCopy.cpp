#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "SelectionFixture.h"
#include "imaging/CopySelection.h"
#include "imaging/PixelBuffers.h"
#include "pictures/PictureFile.h"
#include "surface/MsgBox.h"
#include "surface/Result.h"
#include "system/ParallelRows.h"
#include "system/PixelMemory.h"

using mdlBitmap::CopySelection;

namespace {

QImage NoMemory(QSize) { return {}; }

// What a work box holds and shows, to tell that a failed copy left it alone.
struct WorkState {
    float width, height;
    QImage picture, image, shown;

    explicit WorkState(surface::PictureBox& box)
        : width(box.Width()),
          height(box.Height()),
          picture(box.Picture().image),
          image(box.Image().image),
          shown(box.grab().toImage().convertToFormat(QImage::Format_RGB32)) {}
};

void CompareUnchanged(surface::PictureBox& box, const WorkState& before) {
    const WorkState after(box);
    QCOMPARE(after.width, before.width);
    QCOMPARE(after.height, before.height);
    QCOMPARE(after.picture, before.picture);
    QCOMPARE(after.image, before.image);
    QCOMPARE(after.shown, before.shown);
}

// Refused for want of memory, with the words the user is told; the copy
// itself shows no message.
void CompareRefusedAsTooLarge(const surface::Result& result, const surface::MsgBoxRecorder& boxes) {
    QVERIFY(result.IsRefused());
    QCOMPARE(result.Reason(), surface::Refusal::NoMemory);
    QCOMPARE(result.Message(), QStringLiteral("画像が大きすぎるため処理できません"));
    QVERIFY(boxes.shown.isEmpty());
}

// Virtual memory in use now, from the kernel's own count.
long long MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

}  // namespace

class RegionCopy : public QObject {
    Q_OBJECT

private slots:
    void copiesTheRegionPixelForPixel_data();
    void copiesTheRegionPixelForPixel();
    void regionCornersComeFromTheSelectedSourcePixels();
    void tooSmallOrFlatSelectionLeavesAnEmptyWorkPicture_data();
    void tooSmallOrFlatSelectionLeavesAnEmptyWorkPicture();
    void nothingOfThePreviousWorkPictureSurvives_data();
    void nothingOfThePreviousWorkPictureSurvives();
    void emptySourceLeavesTheWorkPictureAsItWas();
    void borderedWorkBoxGetsAClientAreaOfTheSelectionSize();
    void copiesTheStoredSourcePictureOnly();
    void transparentSourcePixelsShowTheBackgroundNotTheOldWork();
    void partPastTheSourceEdgeShowsTheBackgroundNotTheOldWork();
    void copyWithoutMemoryLeavesTheWorkPictureAsItWas_data();
    void copyWithoutMemoryLeavesTheWorkPictureAsItWas();
    void flatCopyNeedsNoMemory();
    void copyBeyondTheAddressSpaceLeavesTheWorkPictureAsItWas();
    void largeCopyIsThePaintedCopyForAnyThreadCountAndPageSize_data();
    void largeCopyIsThePaintedCopyForAnyThreadCountAndPageSize();
    void cleanup();
};

void RegionCopy::cleanup() {
    sys::SetWorkerThreads(0);
    sys::SetHugePagesWanted(false);
}

void RegionCopy::copiesTheRegionPixelForPixel_data() {
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("top");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::newRow("30 x 40 at 10, 20") << 10.f << 20.f << 30.f << 40.f;
    QTest::newRow("1 x 2") << 5.f << 7.f << 1.f << 2.f;
    QTest::newRow("2 x 1") << 5.f << 7.f << 2.f << 1.f;
    QTest::newRow("2 x 2 in the far corner") << 98.f << 78.f << 2.f << 2.f;
    QTest::newRow("the whole picture") << 0.f << 0.f << 100.f << 80.f;
}

void RegionCopy::copiesTheRegionPixelForPixel() {
    QFETCH(float, left);
    QFETCH(float, top);
    QFETCH(float, width);
    QFETCH(float, height);
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(100, 80));
    f.Shape1.Move(left, top, width, height);

    QVERIFY(CopySelection(f.Picture1, f.Picture2, f.Shape1).IsDone());

    QCOMPARE(f.Picture2.Width(), width);
    QCOMPARE(f.Picture2.Height(), height);
    QCOMPARE(f.Picture2.ScaleWidth(), width);
    QCOMPARE(f.Picture2.ScaleHeight(), height);
    QVERIFY(!f.Picture2.Picture().IsEmpty());
    const QImage expected = f.SourceRegion(int(left), int(top), int(width), int(height));
    QCOMPARE(f.Work(), expected);
    // What the pane shows is the stored work picture.
    QCOMPARE(f.Picture2.Image().image.convertToFormat(QImage::Format_RGB32), expected);
}

void RegionCopy::regionCornersComeFromTheSelectedSourcePixels() {
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(100, 80));
    f.Shape1.Move(10, 20, 30, 40);

    QVERIFY(CopySelection(f.Picture1, f.Picture2, f.Shape1).IsDone());

    QCOMPARE(f.Picture2.Picture().image.size(), QSize(30, 40));
    QCOMPARE(f.Picture2.Point(0, 0), f.Picture1.Point(10, 20));
    QCOMPARE(f.Picture2.Point(29, 39), f.Picture1.Point(39, 59));
    QCOMPARE(f.Picture2.Point(30, 0), -1L);
}

void RegionCopy::tooSmallOrFlatSelectionLeavesAnEmptyWorkPicture_data() {
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::addColumn<float>("boxWidth");
    QTest::addColumn<float>("boxHeight");
    QTest::newRow("0 x 0, a click") << 0.f << 0.f << 0.f << 0.f;
    QTest::newRow("1 x 1") << 1.f << 1.f << 0.f << 0.f;
    QTest::newRow("1 x 0") << 1.f << 0.f << 0.f << 0.f;
    QTest::newRow("half a pixel by 1") << 0.5f << 1.f << 0.f << 0.f;
    QTest::newRow("0 wide, 30 tall") << 0.f << 30.f << 0.f << 30.f;
    QTest::newRow("30 wide, 0 tall") << 30.f << 0.f << 30.f << 0.f;
}

void RegionCopy::tooSmallOrFlatSelectionLeavesAnEmptyWorkPicture() {
    QFETCH(float, width);
    QFETCH(float, height);
    QFETCH(float, boxWidth);
    QFETCH(float, boxHeight);
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(100, 80));
    f.SetWork(SelectionFixture::Filled(50, 40, qRgb(200, 0, 0)));
    f.Shape1.Move(10, 20, width, height);

    QVERIFY(CopySelection(f.Picture1, f.Picture2, f.Shape1).IsDone());

    QVERIFY(f.Picture2.Picture().IsEmpty());
    QVERIFY(f.Picture2.Image().IsEmpty());
    QCOMPARE(f.Picture2.Width(), boxWidth);
    QCOMPARE(f.Picture2.Height(), boxHeight);
    QCOMPARE(f.Picture2.Point(0, 0), -1L);
}

void RegionCopy::nothingOfThePreviousWorkPictureSurvives_data() {
    QTest::addColumn<QSize>("previous");
    QTest::newRow("previous larger") << QSize(90, 70);
    QTest::newRow("previous smaller") << QSize(5, 6);
    QTest::newRow("previous wider, shorter") << QSize(90, 6);
}

void RegionCopy::nothingOfThePreviousWorkPictureSurvives() {
    QFETCH(QSize, previous);
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(100, 80));
    f.SetWork(SelectionFixture::Filled(previous.width(), previous.height(), qRgb(255, 0, 255)));
    QCOMPARE(f.Picture2.Width(), float(previous.width()));
    f.Shape1.Move(10, 20, 30, 40);

    QVERIFY(CopySelection(f.Picture1, f.Picture2, f.Shape1).IsDone());

    QCOMPARE(f.Picture2.Width(), 30.f);
    QCOMPARE(f.Picture2.Height(), 40.f);
    QCOMPARE(f.Work(), f.SourceRegion(10, 20, 30, 40));
}

void RegionCopy::emptySourceLeavesTheWorkPictureAsItWas() {
    SelectionFixture f;
    const QImage work = SelectionFixture::Pattern(50, 40);
    f.SetWork(work);
    f.Shape1.Move(10, 20, 30, 40);

    QVERIFY(CopySelection(f.Picture1, f.Picture2, f.Shape1).IsNothingToDo());

    QCOMPARE(f.Picture2.Width(), 50.f);
    QCOMPARE(f.Picture2.Height(), 40.f);
    QCOMPARE(f.Work(), work);

    // The same after a source picture has been emptied again.
    f.SetSource(SelectionFixture::Pattern(100, 80));
    f.Picture1.SetPicture(pictures::LoadPicture());
    QVERIFY(CopySelection(f.Picture1, f.Picture2, f.Shape1).IsNothingToDo());
    QCOMPARE(f.Work(), work);
}

void RegionCopy::borderedWorkBoxGetsAClientAreaOfTheSelectionSize() {
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(100, 80));
    surface::PictureBox framed(&f.form, surface::PictureBox::Border::FixedSingle);
    framed.SetAutoRedraw(true);
    framed.SetAutoSize(true);
    framed.SetWidth(50);
    framed.SetHeight(50);
    const float border = float(2 * framed.BorderWidth());
    f.Shape1.Move(10, 20, 30, 40);

    QVERIFY(CopySelection(f.Picture1, framed, f.Shape1).IsDone());

    QCOMPARE(framed.ScaleWidth(), 30.f);
    QCOMPARE(framed.ScaleHeight(), 40.f);
    QCOMPARE(framed.Width(), 30.f + border);
    QCOMPARE(framed.Picture().image.convertToFormat(QImage::Format_RGB32),
             f.SourceRegion(10, 20, 30, 40));
}

void RegionCopy::copiesTheStoredSourcePictureOnly() {
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(100, 80));
    const long stored = f.Picture1.Point(12, 22);
    // Drawn over the source after it was stored, and the outline lying over
    // the very region: neither belongs to the source picture.
    f.Picture1.PSet(12, 22, 0x00ff00);
    f.Shape1.Move(10, 20, 30, 40);
    f.Shape1.SetVisible(true);

    QVERIFY(CopySelection(f.Picture1, f.Picture2, f.Shape1).IsDone());

    QCOMPARE(f.Picture2.Point(2, 2), stored);
    QCOMPARE(f.Work(), f.SourceRegion(10, 20, 30, 40));
}

void RegionCopy::transparentSourcePixelsShowTheBackgroundNotTheOldWork() {
    SelectionFixture f;
    QImage icon(20, 20, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixel(3, 4, qRgba(10, 20, 30, 255));
    f.Picture1.SetPicture({icon, true});
    f.SetWork(SelectionFixture::Filled(30, 30, qRgb(255, 0, 0)));
    f.Shape1.Move(0, 0, 20, 20);

    QVERIFY(CopySelection(f.Picture1, f.Picture2, f.Shape1).IsDone());

    const QRgb background = f.Picture2.BackColor().rgb() | 0xff000000u;
    QCOMPARE(f.Work().pixel(0, 0), background);
    QCOMPARE(f.Work().pixel(19, 19), background);
    QCOMPARE(f.Work().pixel(3, 4), qRgb(10, 20, 30));
    QVERIFY(!f.Picture2.Picture().fromIcon);
}

void RegionCopy::partPastTheSourceEdgeShowsTheBackgroundNotTheOldWork() {
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(50, 90));
    f.SetWork(SelectionFixture::Filled(100, 100, qRgb(255, 0, 0)));
    // The outline's first rectangle reaches past a narrow source picture.
    f.Shape1.Move(0, 64, 73, 63);

    QVERIFY(CopySelection(f.Picture1, f.Picture2, f.Shape1).IsDone());

    QCOMPARE(f.Picture2.Picture().image.size(), QSize(73, 63));
    const QImage work = f.Work();
    QCOMPARE(work.copy(0, 0, 50, 26), f.SourceRegion(0, 64, 50, 26));
    const QRgb background = f.Picture2.BackColor().rgb() | 0xff000000u;
    QCOMPARE(work.copy(50, 0, 23, 63), SelectionFixture::Filled(23, 63, background));
    QCOMPARE(work.copy(0, 26, 73, 37), SelectionFixture::Filled(73, 37, background));
}

void RegionCopy::copyWithoutMemoryLeavesTheWorkPictureAsItWas_data() {
    QTest::addColumn<QSize>("previous");  // empty: no work picture yet
    QTest::addColumn<bool>("bordered");
    QTest::newRow("previous smaller") << QSize(5, 6) << false;
    QTest::newRow("previous larger") << QSize(90, 70) << false;
    QTest::newRow("previous of the same size") << QSize(30, 40) << false;
    QTest::newRow("no previous picture") << QSize() << false;
    QTest::newRow("bordered work box") << QSize(50, 20) << true;
}

void RegionCopy::copyWithoutMemoryLeavesTheWorkPictureAsItWas() {
    QFETCH(QSize, previous);
    QFETCH(bool, bordered);
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(100, 80));
    surface::PictureBox framed(&f.form, surface::PictureBox::Border::FixedSingle);
    surface::PictureBox& work = bordered ? framed : f.Picture2;
    work.SetAutoRedraw(true);
    work.SetAutoSize(true);
    if (!previous.isEmpty())
        work.SetPicture({SelectionFixture::Pattern(previous.width(), previous.height()), false});
    f.Shape1.Move(10, 20, 30, 40);
    const WorkState before(work);
    surface::MsgBoxRecorder boxes;

    const surface::Result result = CopySelection(f.Picture1, work, f.Shape1, NoMemory);

    CompareRefusedAsTooLarge(result, boxes);
    CompareUnchanged(work, before);
    QCOMPARE(work.Picture().IsEmpty(), previous.isEmpty());
}

// A selection 0 pixels wide empties the box in one direction: nothing to
// allocate, so nothing to refuse.
void RegionCopy::flatCopyNeedsNoMemory() {
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(100, 80));
    f.SetWork(SelectionFixture::Filled(50, 40, qRgb(200, 0, 0)));
    f.Shape1.Move(10, 20, 0, 30);
    surface::MsgBoxRecorder boxes;

    QVERIFY(CopySelection(f.Picture1, f.Picture2, f.Shape1, NoMemory).IsDone());

    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(f.Picture2.Width(), 0.f);
    QCOMPARE(f.Picture2.Height(), 30.f);
    QVERIFY(f.Picture2.Picture().IsEmpty());
}

// The program's own allocator, with the address space nearly used up.
void RegionCopy::copyBeyondTheAddressSpaceLeavesTheWorkPictureAsItWas() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer needs more address space than the limit leaves");
#endif
    SelectionFixture f;
    f.SetSource(SelectionFixture::Pattern(2048, 2048));  // a copy of all of it takes 16 MiB
    f.SetWork(SelectionFixture::Pattern(300, 200));
    f.Shape1.Move(0, 0, 2048, 2048);
    const WorkState before(f.Picture2);
    surface::MsgBoxRecorder boxes;
    boxes.shown.reserve(4);

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(MappedBytes() + (8LL << 20));
    QCOMPARE(setrlimit(RLIMIT_AS, &limited), 0);
    const surface::Result copied = CopySelection(f.Picture1, f.Picture2, f.Shape1);
    setrlimit(RLIMIT_AS, &saved);

    CompareRefusedAsTooLarge(copied, boxes);
    CompareUnchanged(f.Picture2, before);
}

// The copy of a large region, however it is made, gives the pixels that
// painting the selection 1:1 into a cleared box gives: halves of a pixel
// rounded to even, the part past the source's edge and transparent pixels
// in the background colour.
void RegionCopy::largeCopyIsThePaintedCopyForAnyThreadCountAndPageSize_data() {
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("hugePages");
    const std::set<int> threadCounts{1, 2, sys::MachineThreads()};
    const QList<std::pair<const char*, QRectF>> selections{
        {"the whole picture", QRectF(0, 0, 1601, 1443)},
        {"odd offset and size", QRectF(3, 5, 1001, 1077)},
        {"halves of a pixel", QRectF(2.5f, 3.5f, 1000.5f, 999.5f)},
        {"past the right and bottom edges", QRectF(1000, 900, 700, 600)}};
    for (const auto& [name, rect] : selections)
        for (const int threads : threadCounts)
            for (const bool huge : {true, false})
                QTest::addRow("%s, %d threads, huge pages %s", name, threads, huge ? "on" : "off")
                    << rect << false << threads << huge;
    QTest::addRow("transparent source")
        << QRectF(3, 5, 1001, 1077) << true << sys::MachineThreads() << true;
}

void RegionCopy::largeCopyIsThePaintedCopyForAnyThreadCountAndPageSize() {
    QFETCH(QRectF, selection);
    QFETCH(bool, transparent);
    QFETCH(int, threads);
    QFETCH(bool, hugePages);
    QImage source = SelectionFixture::Pattern(1601, 1443);
    if (transparent) {
        source = source.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); y += 3)
            source.setPixel(y % source.width(), y, qRgba(0, 0, 0, 0));
    }
    const auto left = float(selection.left()), top = float(selection.top());
    const auto width = float(selection.width()), height = float(selection.height());

    // The painted copy, on a box of its own.
    SelectionFixture painted;
    painted.SetSource(source);
    painted.Picture2.SetWidth(width);
    painted.Picture2.SetHeight(height);
    painted.Picture2.Cls();
    painted.Picture2.PaintPicture(painted.Picture1.Picture(), 0, 0, std::nullopt, std::nullopt,
                                  left, top, width, height);
    const QImage expected = painted.Picture2.Image().image.convertToFormat(QImage::Format_RGB32);

    sys::SetWorkerThreads(threads);
    sys::SetHugePagesWanted(hugePages);
    SelectionFixture f;
    f.SetSource(source);
    f.SetWork(SelectionFixture::Filled(40, 30, qRgb(255, 0, 255)));
    f.Shape1.Move(left, top, width, height);
    QVERIFY(CopySelection(f.Picture1, f.Picture2, f.Shape1).IsDone());
    QCOMPARE(f.Work(), expected);
}

QTEST_MAIN(RegionCopy)
#include "tst_RegionCopy.moc"
