/*
 * Tests the image menu commands on real picture boxes: which of them lay the pane out again, how
 * often they process events, what the pointer shows, and how a result that is too large or finds
 * no memory is refused. Choose runs a command directly on an ImagingFixture; Bars, EventRounds and
 * a MsgBoxRecorder, set up before that call, hold what is compared after it. AddressSpaceLimit
 * makes large allocations fail for the length of a block.
 */
#include <QtTest>

#include <sys/resource.h>

#include <array>
#include <fstream>

#include "ImagingFixture.h"
#include "imaging/ImageMenuCommands.h"
#include "imaging/PixelBuffers.h"
#include "surface/MsgBox.h"

namespace {

enum class Item { Prismule, Tile, Turn };

// `index` counts for Item::Turn alone, where it picks the geometry command in menu order; 0, 2 and
// 5 are those that exchange the sides.
void Choose(ImagingFixture& f, Item item, int index = 0) {
    switch (item) {
        case Item::Prismule:
            mdlBitmap::mnuChangePrismule_Command(f.Picture2, f.ScrWindow2, f.pointer);
            break;
        case Item::Tile: mdlBitmap::mnuChangeTile_Command(f.Picture2, f.ScrWindow2, f.pointer); break;
        case Item::Turn: mdlBitmap::mnuTurnChild_Command(index, f.Picture2, f.pctTmp, f.pointer); break;
    }
}

// Counts how often pending events are processed: each time it is delivered
// it posts itself again, to be delivered at the next processing.
class EventRounds : public QObject {
public:
    // Holds the pointer by reference, so the fixture has to outlive it. The first event is already
    // waiting when the constructor returns.
    explicit EventRounds(const surface::WindowPointer& pointer) : pointer_(pointer) { Post(); }
    int rounds = 0;
    QList<int> pointers;

protected:
    // Reads the pointer at the moment of delivery, since the command sets it back before it
    // returns. Posting again here does not loop: Qt leaves events posted during a pass for the
    // next one.
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        ++rounds;
        pointers << pointer_.MousePointer();
        Post();
        return true;
    }

private:
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    const surface::WindowPointer& pointer_;
};

struct Bars {
    bool hVisible, vVisible;
    int hMax, vMax;
    bool operator==(const Bars&) const = default;
};

Bars BarsOf(const ImagingFixture& f) {
    return {f.ScrWindow2.hscrBar()->Visible(), f.ScrWindow2.vscrBar()->Visible(),
            f.ScrWindow2.hscrBar()->Max(), f.ScrWindow2.vscrBar()->Max()};
}

// Virtual memory in use now, from the kernel's own count.
long long MappedBytes() {
    // The first number in statm is the total size in pages, so it is multiplied by the page size
    // to give bytes.
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

// While one lives, the process cannot map more than `headroom` further bytes.
class AddressSpaceLimit {
public:
    // RLIMIT_AS caps the whole address space, so the headroom is added to what is mapped already.
    // Lowering the soft limit alone lets the destructor raise it again without privileges.
    explicit AddressSpaceLimit(long long headroom) {
        getrlimit(RLIMIT_AS, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = static_cast<rlim_t>(MappedBytes() + headroom);
        setrlimit(RLIMIT_AS, &limited);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }

private:
    rlimit saved_{};
};

}  // namespace

Q_DECLARE_METATYPE(Item)

class ImageMenuTest : public QObject {
    Q_OBJECT

private slots:
    void mirrorAndTileIgnoreAnEmptyWorkPicture_data();
    void mirrorAndTileIgnoreAnEmptyWorkPicture();
    void mirrorAndTileLayThePaneOutAgain_data();
    void mirrorAndTileLayThePaneOutAgain();
    void geometryCommandsLeaveThePaneLayout();
    void eventsAreProcessedOnceUnderTheHourglass_data();
    void eventsAreProcessedOnceUnderTheHourglass();
    void tooLargeResultIsRefusedWithAMessage_data();
    void tooLargeResultIsRefusedWithAMessage();
    void resultWithoutMemoryIsRefusedWithAMessage_data();
    void resultWithoutMemoryIsRefusedWithAMessage();
};

void ImageMenuTest::mirrorAndTileIgnoreAnEmptyWorkPicture_data() {
    QTest::addColumn<Item>("item");
    QTest::newRow("Prismule") << Item::Prismule;
    QTest::newRow("tile") << Item::Tile;
}

void ImageMenuTest::mirrorAndTileIgnoreAnEmptyWorkPicture() {
    QFETCH(Item, item);
    ImagingFixture f;
    f.Picture2.SetWidth(30);
    f.Picture2.SetHeight(20);
    const Bars before = BarsOf(f);
    // A pointer the command must not touch.
    f.pointer.SetMousePointer(surface::vbHourglass);
    Choose(f, item);
    // The commands end on the default pointer when they have work to do, so an hourglass still
    // standing here shows that this one left the pointer alone.
    QCOMPARE(f.pointer.MousePointer(), int(surface::vbHourglass));
    QVERIFY(f.Picture2.Picture().IsEmpty());
    QCOMPARE(f.Picture2.Width(), 30.0f);
    QCOMPARE(f.Picture2.Height(), 20.0f);
    QVERIFY(BarsOf(f) == before);
}

void ImageMenuTest::mirrorAndTileLayThePaneOutAgain_data() {
    QTest::addColumn<Item>("item");
    QTest::newRow("Prismule") << Item::Prismule;
    QTest::newRow("tile") << Item::Tile;
}

void ImageMenuTest::mirrorAndTileLayThePaneOutAgain() {
    QFETCH(Item, item);
    ImagingFixture f;
    // 100 x 90 fits in the 160 x 140 frame without bars; doubled to 200 x 180 it is too large both
    // ways.
    f.SetWork(RandomPicture(100, 90, 1));
    QVERIFY(f.ScrWindow2.ResizeScrWindow(-1, -1));
    QVERIFY(!f.ScrWindow2.hscrBar()->Visible());
    QVERIFY(!f.ScrWindow2.vscrBar()->Visible());
    Choose(f, item);
    QCOMPARE(f.Picture2.Width(), 200.0f);
    QCOMPARE(f.Picture2.Height(), 180.0f);
    QVERIFY(f.ScrWindow2.hscrBar()->Visible());
    QVERIFY(f.ScrWindow2.vscrBar()->Visible());
    QVERIFY(f.ScrWindow2.hscrBar()->Max() > 0);
    QVERIFY(f.ScrWindow2.vscrBar()->Max() > 0);
    QCOMPARE(f.pointer.MousePointer(), int(surface::vbDefault));
}

void ImageMenuTest::geometryCommandsLeaveThePaneLayout() {
    ImagingFixture f;
    f.SetWork(RandomPicture(150, 40, 2));
    QVERIFY(f.ScrWindow2.ResizeScrWindow(-1, -1));
    const Bars before = BarsOf(f);
    // Each of the three exchanges the sides: 150 x 40 becomes 40 x 150, then 150 x 40, then 40 x
    // 150. A height of 150 is more than the frame's 140, yet the bars must stay as they were.
    for (int index : {0, 2, 5}) {
        Choose(f, Item::Turn, index);
        QCOMPARE(f.pointer.MousePointer(), int(surface::vbDefault));
        QVERIFY(BarsOf(f) == before);
    }
    QCOMPARE(f.Picture2.Width(), 40.0f);
    QCOMPARE(f.Picture2.Height(), 150.0f);
}

void ImageMenuTest::eventsAreProcessedOnceUnderTheHourglass_data() {
    QTest::addColumn<Item>("item");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("rounds");
    // Tiling processes no events, so its row expects 0 and the loop over the recorded pointers has
    // nothing to check there.
    QTest::newRow("Prismule") << Item::Prismule << 0 << 1;
    QTest::newRow("tile") << Item::Tile << 0 << 0;
    for (int index = 0; index < 6; ++index)
        QTest::addRow("geometry item %d", index) << Item::Turn << index << 1;
}

void ImageMenuTest::eventsAreProcessedOnceUnderTheHourglass() {
    QFETCH(Item, item);
    QFETCH(int, index);
    QFETCH(int, rounds);
    ImagingFixture f;
    f.SetWork(RandomPicture(20, 12, 3));
    EventRounds events(f.pointer);
    Choose(f, item, index);
    QCOMPARE(events.rounds, rounds);
    for (int pointer : events.pointers) QCOMPARE(pointer, int(surface::vbHourglass));
    QCOMPARE(f.pointer.MousePointer(), int(surface::vbDefault));
}

void ImageMenuTest::tooLargeResultIsRefusedWithAMessage_data() {
    QTest::addColumn<Item>("item");
    QTest::addColumn<QSize>("size");
    // Doubling gives sides of 32768 and 32780, both above 32767, the largest signed 16-bit value.
    // The other side is tiny, so the results would take less than 1 MiB and memory is not what
    // stops them.
    QTest::newRow("Prismule, too wide") << Item::Prismule << QSize(16384, 2);
    QTest::newRow("tile, too tall") << Item::Tile << QSize(3, 16390);
}

void ImageMenuTest::tooLargeResultIsRefusedWithAMessage() {
    QFETCH(Item, item);
    QFETCH(QSize, size);
    ImagingFixture f;
    f.SetWork(RandomPicture(size.width(), size.height(), 4));
    QVERIFY(f.ScrWindow2.ResizeScrWindow(-1, -1));
    const Bars before = BarsOf(f);
    // This second QImage keeps the buffer alive, so its address cannot be reused; equal constBits
    // afterwards mean the box still holds the very same pixels, not a copy.
    const QImage stored = f.Picture2.Picture().image;
    surface::MsgBoxRecorder recorder;
    Choose(f, item);
    QCOMPARE(recorder.shown.size(), 1);
    QCOMPARE(recorder.shown[0].prompt, QString::fromUtf16(mdlBitmap::kPictureTooLarge));
    QCOMPARE(recorder.shown[0].style, int(surface::vbCritical));
    QCOMPARE(recorder.shown[0].title, QStringLiteral("Prismule"));
    QCOMPARE(f.pointer.MousePointer(), int(surface::vbDefault));
    QCOMPARE(f.Picture2.Picture().image.constBits(), stored.constBits());
    QCOMPARE(f.Picture2.Width(), float(size.width()));
    QCOMPARE(f.Picture2.Height(), float(size.height()));
    QVERIFY(BarsOf(f) == before);
}

void ImageMenuTest::resultWithoutMemoryIsRefusedWithAMessage_data() {
    QTest::addColumn<Item>("item");
    QTest::addColumn<int>("index");
    QTest::newRow("Prismule") << Item::Prismule << 0;
    QTest::newRow("tile") << Item::Tile << 0;
    QTest::newRow("turn 90") << Item::Turn << 0;
    QTest::newRow("flip left-right") << Item::Turn << 3;
}

void ImageMenuTest::resultWithoutMemoryIsRefusedWithAMessage() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer needs more address space than the limit leaves");
#endif
    QFETCH(Item, item);
    QFETCH(int, index);
    ImagingFixture f;
    const QImage picture = RandomPicture(2048, 2048, 6);  // 16 MiB; results 16 or 64 MiB
    f.SetWork(picture);
    const float tmpWidth = f.pctTmp.Width(), tmpHeight = f.pctTmp.Height();
    surface::MsgBoxRecorder recorder;
    {
        // 8 MiB is below even the 16 MiB of a turned picture. The block lifts the limit before the
        // checks, which need memory themselves.
        AddressSpaceLimit limit(8 << 20);
        Choose(f, item, index);
    }
    QCOMPARE(recorder.shown.size(), 1);
    QCOMPARE(recorder.shown[0].prompt, QString::fromUtf16(mdlBitmap::kPictureTooLarge));
    QCOMPARE(recorder.shown[0].style, int(surface::vbCritical));
    QCOMPARE(f.pointer.MousePointer(), int(surface::vbDefault));
    QCOMPARE(f.Work(), picture);
    QCOMPARE(f.Picture2.Width(), 2048.0f);
    // A turn draws in the scratch box, so a refused one must not leave that box resized.
    QCOMPARE(f.pctTmp.Width(), tmpWidth);
    QCOMPARE(f.pctTmp.Height(), tmpHeight);
    // With the memory back, the same command goes through.
    Choose(f, item, index);
    QCOMPARE(recorder.shown.size(), 1);
    QVERIFY(f.Work() != picture);
}

// The fixture holds widgets, which need the application object that QTEST_MAIN creates before the
// tests run.
QTEST_MAIN(ImageMenuTest)
#include "tst_ImageMenu.moc"
