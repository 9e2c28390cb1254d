/*
 * Triggers the image menu's commands in a real, shown main window and checks what they leave
 * behind: picture size, scroll bars, mouse pointer and messages. Each test builds its own window,
 * gives it a work picture or leaves it empty, notes the state it cares about, fires one menu
 * action and compares. Helper objects watch or hamper the command while they live: one counts
 * event processing, another caps the process's address space. They must therefore exist before the
 * command is triggered.
 */
#include <QtTest>

#include <sys/resource.h>

#include <array>
#include <fstream>

#include "ImagingFixture.h"
#include "MainWindowProbe.h"
#include "app/frmMain.h"
#include "imaging/PictureTooLarge.h"
#include "surface/MousePointer.h"
#include "surface/MsgBox.h"

namespace {

// Turn stands for six menu entries, told apart by an index from 0 to 5; the other two items ignore
// the index.
enum class Item { Prismule, Tile, Turn };

// The main window with its image menu, as the user reaches it.
struct ImageMenuWindow {
    // The order of these members matters: they are initialised from top to bottom, the probe needs
    // the finished form, and the references below are taken through the probe.
    app::frmMain form;
    MainWindowProbe w{form};
    surface::PictureBox& Picture2 = *w.Picture2;
    surface::PictureBox& pctTmp = *w.pctTmp;
    viewport::clsScrWindow& ScrWindow2 = form.ScrWindow2;

    // Shown, so that the window's first resize lays the panes out.
    ImageMenuWindow() {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) qFatal("the main window did not show");
    }

    void SetWork(const QImage& image) { Picture2.SetPicture({image, false}); }
    // QImage's comparison takes the pixel format into account, so a fixed format keeps the
    // comparison to the pixels, whatever format a command stored.
    QImage Work() const { return Picture2.Picture().image.convertToFormat(QImage::Format_RGB32); }
    int Pointer() const { return form.MousePointer(); }
};

void Choose(ImageMenuWindow& f, Item item, int index = 0) {
    switch (item) {
        case Item::Prismule:
            f.w.mnuChangePrismule->trigger();
            break;
        case Item::Tile:
            f.w.mnuChangeTile->trigger();
            break;
        case Item::Turn:
            f.w.mnuTurnChild[index]->trigger();
            break;
    }
}

// Counts how often pending events are processed: each time it is delivered
// it posts itself again, to be delivered at the next processing.
class EventRounds : public QObject {
public:
    // The first event is posted at once, so even a single processing inside the command is
    // counted.
    explicit EventRounds(const app::frmMain& window) : window_(window) { Post(); }
    int rounds = 0;
    QList<int> pointers;

protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        ++rounds;
        // Sampled during delivery, this is the pointer in force while the command lets events
        // through, which can't be seen once it has returned.
        pointers << window_.MousePointer();
        Post();
        return true;
    }

private:
    // postEvent takes ownership of the event, hence the new without a delete. The one still
    // pending at the end is dropped by QObject's destructor.
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    const app::frmMain& window_;
};

struct Bars {
    bool hVisible, vVisible;
    int hMax, vMax;
    bool operator==(const Bars&) const = default;
};

Bars BarsOf(const ImageMenuWindow& f) {
    return {f.ScrWindow2.hscrBar()->Visible(), f.ScrWindow2.vscrBar()->Visible(),
            f.ScrWindow2.hscrBar()->Max(), f.ScrWindow2.vscrBar()->Max()};
}

// Virtual memory in use now, from the kernel's own count.
long long MappedBytes() {
    // The first number in statm is the program's total size in pages: 1000 pages of 4096 bytes
    // give 4096000 bytes.
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

// While one lives, the process cannot map more than `headroom` further bytes.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(long long headroom) {
        getrlimit(RLIMIT_AS, &saved_);
        rlimit limited = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        limited.rlim_cur = static_cast<rlim_t>(MappedBytes() + headroom);
        setrlimit(RLIMIT_AS, &limited);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }

private:
    rlimit saved_{};
};

}  // namespace

// QTest columns and QFETCH carry values through Qt's metatype system. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Item)

class ImageMenuTest : public QObject {
    Q_OBJECT

private slots:
    void mirrorAndTileIgnoreAnEmptyWorkPicture_data();
    void mirrorAndTileIgnoreAnEmptyWorkPicture();
    void mirrorAndTileLayThePaneOutAgain_data();
    void mirrorAndTileLayThePaneOutAgain();
    void geometryCommandsLayThePaneOutAgain_data();
    void geometryCommandsLayThePaneOutAgain();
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
    ImageMenuWindow f;
    f.Picture2.SetWidth(30);
    f.Picture2.SetHeight(20);
    const Bars before = BarsOf(f);
    // A pointer the command must not touch.
    f.form.SetMousePointer(surface::vbHourglass);
    Choose(f, item);
    // A command that set the default pointer on its way out fails here; had the test started from
    // the default, that would go unnoticed.
    QCOMPARE(f.Pointer(), int(surface::vbHourglass));
    f.form.SetMousePointer(surface::vbDefault);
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
    ImageMenuWindow f;
    // Fits the work pane (305 x 378); doubled, it does not.
    f.SetWork(RandomPicture(200, 250, 1));
    // Lays the pane out for this picture first, so that the hidden bars checked next are a true
    // starting point.
    QVERIFY(f.ScrWindow2.ResizeScrWindow(-1, -1));
    QVERIFY(!f.ScrWindow2.hscrBar()->Visible());
    QVERIFY(!f.ScrWindow2.vscrBar()->Visible());
    Choose(f, item);
    // 200 x 250 doubles to 400 x 500, which exceeds 305 across and 378 down, so both bars have to
    // appear.
    QCOMPARE(f.Picture2.Width(), 400.0f);
    QCOMPARE(f.Picture2.Height(), 500.0f);
    QVERIFY(f.ScrWindow2.hscrBar()->Visible());
    QVERIFY(f.ScrWindow2.vscrBar()->Visible());
    QVERIFY(f.ScrWindow2.hscrBar()->Max() > 0);
    QVERIFY(f.ScrWindow2.vscrBar()->Max() > 0);
    QCOMPARE(f.Pointer(), int(surface::vbDefault));
}

void ImageMenuTest::geometryCommandsLayThePaneOutAgain_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    // The index picks the menu entry. Quarter turns and the axis swap exchange the sides of the
    // 400 x 100 picture; the half turn and the flips keep them.
    QTest::newRow("turn 90") << 0 << QSize(100, 400);
    QTest::newRow("turn 180") << 1 << QSize(400, 100);
    QTest::newRow("turn 270") << 2 << QSize(100, 400);
    QTest::newRow("flip left-right") << 3 << QSize(400, 100);
    QTest::newRow("flip top-bottom") << 4 << QSize(400, 100);
    QTest::newRow("swap axes") << 5 << QSize(100, 400);
}

// A picture wider than the work pane (305 x 378), scrolled to its right
// edge: after the command the bars show exactly where the new shape does
// not fit, reach its far edge, and the picture sits where they say. A
// quarter turn trades the horizontal bar for a vertical one.
void ImageMenuTest::geometryCommandsLayThePaneOutAgain() {
    QFETCH(int, index);
    QFETCH(QSize, size);
    ImageMenuWindow f;
    f.SetWork(RandomPicture(400, 100, 2));
    QVERIFY(f.ScrWindow2.ResizeScrWindow(-1, -1));
    surface::ScrollBar* h = f.ScrWindow2.hscrBar();
    surface::ScrollBar* v = f.ScrWindow2.vscrBar();
    QVERIFY(h->Visible() && !v->Visible());
    h->SetValue(h->Max());
    // In a pane 305 wide, Max is 400 - 305 = 95, so the picture sits at -95.
    QCOMPARE(f.Picture2.Left(), float(-h->Max()));

    Choose(f, Item::Turn, index);

    QCOMPARE(f.Pointer(), int(surface::vbDefault));
    QCOMPARE(f.Picture2.Width(), float(size.width()));
    QCOMPARE(f.Picture2.Height(), float(size.height()));
    const surface::PictureBox& frame = *f.w.Picture2m;
    // Measured against the frame as it is after the command. For 100 x 400 in a 305 x 378 pane,
    // wider is -205, so no horizontal bar and a Max of 0; taller is 22, so a vertical bar with a
    // Max of 22.
    const int wider = size.width() - qRound(frame.ScaleWidth());
    const int taller = size.height() - qRound(frame.ScaleHeight());
    QCOMPARE(h->Visible(), wider > 0);
    QCOMPARE(v->Visible(), taller > 0);
    QCOMPARE(h->Max(), qMax(wider, 0));
    QCOMPARE(v->Max(), qMax(taller, 0));
    // Picture and bar must agree on the offset: a picture left at -95 beside a bar back at 0 fails
    // here.
    QCOMPARE(f.Picture2.Left(), float(-h->Value()));
    QCOMPARE(f.Picture2.Top(), float(-v->Value()));
}

void ImageMenuTest::eventsAreProcessedOnceUnderTheHourglass_data() {
    QTest::addColumn<Item>("item");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("rounds");
    QTest::newRow("Prismule") << Item::Prismule << 0 << 1;
    // Tile processes no events, so its list of pointers stays empty and only the final pointer is
    // checked.
    QTest::newRow("tile") << Item::Tile << 0 << 0;
    for (int index = 0; index < 6; ++index)
        QTest::addRow("geometry item %d", index) << Item::Turn << index << 1;
}

void ImageMenuTest::eventsAreProcessedOnceUnderTheHourglass() {
    QFETCH(Item, item);
    QFETCH(int, index);
    QFETCH(int, rounds);
    ImageMenuWindow f;
    f.SetWork(RandomPicture(20, 12, 3));
    // Created after the window is up and the picture set, so that events processed during the
    // setup are not counted.
    EventRounds events(f.form);
    Choose(f, item, index);
    // Each delivery posts the next event, so a second processing in the command would make this 2.
    QCOMPARE(events.rounds, rounds);
    for (int pointer : events.pointers) QCOMPARE(pointer, int(surface::vbHourglass));
    QCOMPARE(f.Pointer(), int(surface::vbDefault));
}

void ImageMenuTest::tooLargeResultIsRefusedWithAMessage_data() {
    QTest::addColumn<Item>("item");
    QTest::addColumn<QSize>("size");
    // Doubled, the long sides would be 32768 and 32780, while the pixels would take less than 1
    // MiB. The refusal is thus about side length, not memory.
    QTest::newRow("Prismule, too wide") << Item::Prismule << QSize(16384, 2);
    QTest::newRow("tile, too tall") << Item::Tile << QSize(3, 16390);
}

void ImageMenuTest::tooLargeResultIsRefusedWithAMessage() {
    QFETCH(Item, item);
    QFETCH(QSize, size);
    ImageMenuWindow f;
    f.SetWork(RandomPicture(size.width(), size.height(), 4));
    QVERIFY(f.ScrWindow2.ResizeScrWindow(-1, -1));
    const Bars before = BarsOf(f);
    // This copy shares its pixels with the stored picture. Writing to either would detach it, and
    // holding the copy keeps the address from being reused, so equal constBits later mean the
    // picture was neither replaced nor altered.
    const QImage stored = f.Picture2.Picture().image;
    surface::MsgBoxRecorder recorder;
    Choose(f, item);
    QCOMPARE(recorder.shown.size(), 1);
    QCOMPARE(recorder.shown[0].prompt, QString::fromUtf16(mdlBitmap::kPictureTooLarge));
    QCOMPARE(recorder.shown[0].style, int(surface::vbCritical));
    QCOMPARE(recorder.shown[0].title, QStringLiteral("Prismule"));
    // The hourglass has to be gone before the message appears, not merely by the end of the
    // command.
    QVERIFY(!recorder.shown[0].underHourglass);
    QCOMPARE(f.Pointer(), int(surface::vbDefault));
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
    ImageMenuWindow f;
    const QImage picture = RandomPicture(2048, 2048, 6);  // 16 MiB; results 16 or 64 MiB
    f.SetWork(picture);
    // Noted so that a command failing halfway can't leave pctTmp resized unseen.
    const float tmpWidth = f.pctTmp.Width(), tmpHeight = f.pctTmp.Height();
    surface::MsgBoxRecorder recorder;
    {
        // 8 MiB of headroom is less than the smallest result, 2048 x 2048 x 4 bytes = 16 MiB. The
        // block ends the limit before the checks and the second try, which need memory themselves.
        AddressSpaceLimit limit(8 << 20);
        Choose(f, item, index);
    }
    QCOMPARE(recorder.shown.size(), 1);
    QCOMPARE(recorder.shown[0].prompt, QString::fromUtf16(mdlBitmap::kPictureTooLarge));
    QCOMPARE(recorder.shown[0].style, int(surface::vbCritical));
    QVERIFY(!recorder.shown[0].underHourglass);
    QCOMPARE(f.Pointer(), int(surface::vbDefault));
    QCOMPARE(f.Work(), picture);
    QCOMPARE(f.Picture2.Width(), 2048.0f);
    QCOMPARE(f.pctTmp.Width(), tmpWidth);
    QCOMPARE(f.pctTmp.Height(), tmpHeight);
    // With the memory back, the same command goes through.
    Choose(f, item, index);
    // The recorder still holds the first message, so a count of 1 means the second try added none.
    QCOMPARE(recorder.shown.size(), 1);
    QVERIFY(f.Work() != picture);
}

QTEST_MAIN(ImageMenuTest)
#include "tst_ImageMenu.moc"
