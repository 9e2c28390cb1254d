/*
 * Checks clsScrWindow, which fits a container, the child picture inside it and two scroll bars
 * into one outer size. A Pane builds the widgets and binds them, SetUp() creates the bars, and the
 * tests then resize the pane or move a bar and read back geometry, visibility, ranges and the
 * child's offset. The outer size covers the container plus the bars that are shown, and the
 * container gives up 15 pixels for each of them. Changing the child's size does nothing to the
 * bars by itself; a further layout call has to follow. Most tests end in
 * VerifyBarsFollowTheContainer, which holds the rules common to all layouts.
 */
#include <QtTest>

#include <cstdint>
#include <limits>
#include <memory>

#include "surface/PictureBox.h"
#include "surface/ScrollBar.h"
#include "viewport/PaneLayout.h"
#include "viewport/clsScrWindow.h"

using viewport::clsScrWindow;

using surface::PictureBox;
using surface::ScrollBar;

namespace {

// Where the container sits on the window; the bars must follow it.
constexpr float kFrameLeft = 10;
constexpr float kFrameTop = 20;
// The expected bar thickness. The data tables have it worked into their numbers (285 is 300 - 15),
// so a change here means recomputing them.
constexpr int kBar = 15;

// A window with one pane: a bordered container holding a borderless child,
// bound to a scroll window whose bars are created on the window.
struct Pane {
    // Declared before `scr`, so on destruction the scroll window goes first, while the widgets it
    // is bound to still exist.
    QWidget form;
    PictureBox* frame;
    PictureBox* child;
    // Held by pointer so that a test can destroy the scroll window alone and keep the widgets.
    std::unique_ptr<clsScrWindow> scr = std::make_unique<clsScrWindow>();

    // The default 209x197 container becomes a 224x212 outer area once SetUp() has added a bar's
    // thickness each way.
    explicit Pane(QSize childSize, QSizeF frameSize = QSizeF(209, 197),
                  PictureBox::Border border = PictureBox::Border::FixedSingle) {
        form.resize(800, 600);
        frame = new PictureBox(&form, border);
        frame->Move(kFrameLeft, kFrameTop);
        frame->SetWidth(float(frameSize.width()));
        frame->SetHeight(float(frameSize.height()));
        child = new PictureBox(frame);
        Resize(childSize);
        // Container and child are both bound here, before SetUp() creates the bars and makes the
        // first layout.
        scr->SetMainWindow(frame);
        scr->SetChildWindow(child);
    }

    // Kept out of the constructor so that a test can move the child or store step sizes before the
    // bars exist.
    bool SetUp() {
        return scr->SetScrWindow(&form, QStringLiteral("hscr1"), QStringLiteral("vscr1"));
    }
    // Changes the child only. Bars and container keep their old state until the test asks for a
    // layout.
    void Resize(QSize childSize) {
        child->SetWidth(float(childSize.width()));
        child->SetHeight(float(childSize.height()));
    }
    // V() and Hz() go through `scr` and dereference what it returns, so they may be used only
    // after SetUp() has succeeded and before `scr` is reset.
    ScrollBar& V() const { return *scr->vscrBar(); }
    ScrollBar& Hz() const { return *scr->hscrBar(); }
};

// Checks that the bars lie against the container's right and bottom outer
// edges, shown or not, and that the child's offset is minus the values.
void VerifyBarsFollowTheContainer(const Pane& pane) {
    // A failing QCOMPARE returns from this helper, not from the test that called it: the failure
    // is recorded, but the caller runs on.
    const PictureBox& b = *pane.frame;
    // The bars are as long as the container, not as the outer area, so with both shown the corner
    // square between them stays free.
    QCOMPARE(pane.V().Height(), b.Height());
    QCOMPARE(pane.Hz().Width(), b.Width());
    QCOMPARE(pane.V().Top(), b.Top());
    // For a container 285 wide at left 10, the bar starts at 295 and ends at 310, the right edge
    // of the 300-wide outer area.
    QCOMPARE(pane.V().Left(), b.Left() + b.Width());
    QCOMPARE(pane.Hz().Top(), b.Top() + b.Height());
    QCOMPARE(pane.Hz().Left(), b.Left());
    QCOMPARE(pane.V().Width(), float(kBar));
    QCOMPARE(pane.Hz().Height(), float(kBar));
    // On the window itself too (the form adds no border).
    QCOMPARE(pane.V().geometry(),
             QRect(int(b.Left() + b.Width()), int(b.Top()), kBar, int(b.Height())));
    // The properties and the widget geometry are compared separately, as a bar could report a new
    // position without its widget having moved.
    QCOMPARE(pane.Hz().geometry(),
             QRect(int(b.Left()), int(b.Top() + b.Height()), int(b.Width()), kBar));
    QCOMPARE(pane.child->Left(), -float(pane.Hz().Value()));
    QCOMPARE(pane.child->Top(), -float(pane.V().Value()));
}

}  // namespace

// Each slot with a _data partner runs once per row of that table. Each run builds a Pane of its
// own, so no row depends on what another left behind.
class ScrWindowTest : public QObject {
    Q_OBJECT

private slots:
    void setUpCreatesTheBarsAndAddsOneBarEachWay_data();
    void setUpCreatesTheBarsAndAddsOneBarEachWay();
    void layoutEdgeCases_data();
    void layoutEdgeCases();
    void comparisonsAreStrictInABorderlessContainer_data();
    void comparisonsAreStrictInABorderlessContainer();
    void writingWidthOrHeightKeepsTheOtherSide();
    void smallerChildPullsTheValuesDown_data();
    void smallerChildPullsTheValuesDown();
    void changeMovesTheChildByMinusTheValue_data();
    void changeMovesTheChildByMinusTheValue();
    void thumbDragMovesTheChildOnlyWhenReleased();
    void rangeBeyondSixteenBitsFails_data();
    void rangeBeyondSixteenBitsFails();
    void stepSizesReachTheBars();
    void pressOnAScrolledChildGivesPictureCoordinates();
    void barsOutliveTheScrollWindow();
    void layOutIntoRoundsEachSideHalvesToEven_data();
    void layOutIntoRoundsEachSideHalvesToEven();
    void layOutAgainKeepsTheOuterSize();
};

void ScrWindowTest::setUpCreatesTheBarsAndAddsOneBarEachWay_data() {
    QTest::addColumn<QSize>("childSize");
    QTest::addColumn<QSizeF>("container");
    QTest::addColumn<bool>("barsShown");

    // Without bars the container takes the whole outer area: 209 + 15 by 197 + 15.
    QTest::newRow("empty picture") << QSize(1, 1) << QSizeF(224, 212) << false;
    // Both bars are needed, and taking 15 off each side of 224x212 brings the container back to
    // its former size.
    QTest::newRow("large picture") << QSize(400, 300) << QSizeF(209, 197) << true;
}

void ScrWindowTest::setUpCreatesTheBarsAndAddsOneBarEachWay() {
    QFETCH(QSize, childSize);
    QFETCH(QSizeF, container);
    QFETCH(bool, barsShown);
    Pane pane(childSize);
    // Moves the child away beforehand, so that the (0, 0) checked below must come from the set-up
    // and not from the starting state.
    pane.child->Move(-50, -60);

    QVERIFY(pane.SetUp());

    // The bars: children of the window under their names, 15 thick, tracking off.
    auto* hscr = pane.form.findChild<ScrollBar*>(QStringLiteral("hscr1"));
    auto* vscr = pane.form.findChild<ScrollBar*>(QStringLiteral("vscr1"));
    QCOMPARE(hscr, pane.scr->hscrBar());
    QCOMPARE(vscr, pane.scr->vscrBar());
    QCOMPARE(hscr->parentWidget(), &pane.form);
    QCOMPARE(vscr->parentWidget(), &pane.form);
    QCOMPARE(hscr->orientation(), Qt::Horizontal);
    QCOMPARE(vscr->orientation(), Qt::Vertical);
    // With tracking off, a slider's value changes when the thumb is released and not during the
    // drag; thumbDragMovesTheChildOnlyWhenReleased relies on it.
    QVERIFY(!hscr->hasTracking());
    QVERIFY(!vscr->hasTracking());
    QCOMPARE(hscr->Min(), 0);
    QCOMPARE(vscr->Min(), 0);

    // The outer area is the former container size plus 15 each way.
    QCOMPARE(pane.scr->Width(), 224);
    QCOMPARE(pane.scr->Height(), 212);
    QCOMPARE(QSizeF(pane.frame->Width(), pane.frame->Height()), container);
    QCOMPARE(pane.frame->Left(), kFrameLeft);
    QCOMPARE(pane.frame->Top(), kFrameTop);
    QCOMPARE(pane.V().Visible(), barsShown);
    QCOMPARE(pane.Hz().Visible(), barsShown);
    QCOMPARE(QPointF(pane.child->Left(), pane.child->Top()), QPointF(0, 0));
    VerifyBarsFollowTheContainer(pane);
}

// How the numbers arise: the inner side is the container side less 4 for the border, but not below
// 0, and Max is the child's side less the inner side, or 0 where the bar is hidden. The outer size
// read back is the container plus 15 for each shown bar on that axis.
void ScrWindowTest::layoutEdgeCases_data() {
    QTest::addColumn<QSize>("priorChild");  // laid out at 300 x 200 first
    QTest::addColumn<QSize>("child");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSizeF>("container");
    QTest::addColumn<bool>("vShown");
    QTest::addColumn<bool>("hShown");
    QTest::addColumn<int>("vMax");
    QTest::addColumn<int>("hMax");
    QTest::addColumn<QSize>("outer");  // Width and Height read back

    // The container has a 2-pixel border: at 300 x 200 its inner area is
    // 296 x 196, beside a bar 281 wide or 181 tall.
    const QSize full(300, 200);
    // The parameter types turn braced pairs such as {300, 200} into the QSize or QSizeF that the
    // column expects; streamed directly, the braces would not compile.
    auto row = [](const char* name, QSize prior, QSize child, int w, int h, QSizeF container,
                  bool v, bool hz, int vMax, int hMax, QSize outer) {
        QTest::newRow(name) << prior << child << w << h << container << v << hz << vMax << hMax
                            << outer;
    };
    row("smaller both ways", {100, 80}, {100, 80}, 300, 200, {300, 200}, false, false, 0, 0, full);
    row("exactly as wide as the inner width", {296, 80}, {296, 80}, 300, 200, {300, 200}, false,
        false, 0, 0, full);
    // 190 is more than the 181 left above a horizontal bar, but the width fits, so no such bar
    // appears and the height has all 196.
    row("exactly as wide as the inner width and nearly as tall", {296, 190}, {296, 190}, 300, 200,
        {300, 200}, false, false, 0, 0, full);
    row("one pixel wider than the inner width", {297, 80}, {297, 80}, 300, 200, {300, 185}, false,
        true, 0, 1, full);
    row("exactly as tall as the inner height", {100, 196}, {100, 196}, 300, 200, {300, 200}, false,
        false, 0, 0, full);
    // The inner height decides, not the outer one: 198 is under 200 but over 196, which leaves a
    // range of 198 - 196 = 2.
    row("taller than the inner area, not taller than H", {100, 198}, {100, 198}, 300, 200,
        {285, 200}, true, false, 2, 0, full);
    row("as tall as H", {100, 200}, {100, 200}, 300, 200, {285, 200}, true, false, 4, 0, full);
    row("taller than H", {100, 201}, {100, 201}, 300, 200, {285, 200}, true, false, 5, 0, full);
    // 250 exceeds 196, so the vertical bar appears; 290 then exceeds the 281 left beside it, so
    // the horizontal one follows. Ranges: 250 - 181 = 69 and 290 - 281 = 9.
    row("fits the inner width but not beside the vertical bar", {290, 250}, {290, 250}, 300, 200,
        {285, 185}, true, true, 69, 9, full);
    row("the vertical bar makes the horizontal one needed", {290, 198}, {290, 198}, 300, 200,
        {285, 185}, true, true, 17, 9, full);
    // The same chain the other way round: 400 exceeds 296, and the horizontal bar leaves 181 for a
    // child 190 tall. A single pass that tested height before width would miss this.
    row("the horizontal bar makes the vertical one needed", {400, 190}, {400, 190}, 300, 200,
        {285, 185}, true, true, 9, 119, full);
    row("exactly as wide as the inner width beside the bar", {281, 250}, {281, 250}, 300, 200,
        {285, 200}, true, false, 54, 0, full);
    // -1 stands for the present outer side, 300x200, and not for the container, which is 285x185
    // at this point. Reading the container instead would shrink the pane with each layout.
    row("-1, -1 with both bars, child now small", {400, 300}, {100, 80}, -1, -1, {300, 200}, false,
        false, 0, 0, full);
    row("-1, -1 with both bars, child still large", {400, 300}, {500, 400}, -1, -1, {285, 185},
        true, true, 219, 219, full);
    row("-1, -1 without bars, child now large", {100, 80}, {400, 300}, -1, -1, {285, 185}, true,
        true, 119, 119, full);
    row("-1, -1 with the vertical bar only", {100, 300}, {100, 300}, -1, -1, {285, 200}, true,
        false, 104, 0, full);
    row("-1 width, explicit height", {100, 80}, {100, 80}, -1, 150, {300, 150}, false, false, 0, 0,
        {300, 150});
    // Each side takes its -1 separately. The height is the container's 185 plus the bar's 15, and
    // the range is 400 - 246 = 154.
    row("explicit width, -1 height with the horizontal bar", {400, 80}, {400, 80}, 250, -1,
        {250, 185}, false, true, 0, 154, {250, 200});
    // Only -1 means "keep"; other negative sizes become 0. The child's whole width of 100 is then
    // out of view, which gives the range.
    row("width -2 counts as 0", {100, 80}, {100, 80}, -2, 200, {0, 185}, false, true, 0, 100,
        {0, 200});
    // Taking a border or bar off the smallest int would overflow, so the value has to be raised to
    // 0 before any subtraction.
    row("most negative width counts as 0", {100, 80}, {100, 80},
        std::numeric_limits<std::int32_t>::min(), 200, {0, 185}, false, true, 0, 100, {0, 200});
    row("height -2 counts as 0", {100, 80}, {100, 80}, 300, -2, {285, 0}, true, false, 80, 0,
        {300, 0});
    // 10 - 15 is held at 0 for the container. The outer width read back is therefore 0 + 15, more
    // than the 10 asked for.
    row("width smaller than the bar, vertical bar needed", {100, 300}, {100, 300}, 10, 200,
        {0, 185}, true, true, 119, 100, {15, 200});
    row("height smaller than the bar, horizontal bar needed", {400, 80}, {400, 80}, 300, 10,
        {285, 0}, true, true, 80, 119, {300, 15});
    row("no room at all", {1, 1}, {1, 1}, 0, 0, {0, 0}, true, true, 1, 1, {15, 15});
}

void ScrWindowTest::layoutEdgeCases() {
    QFETCH(QSize, priorChild);
    QFETCH(QSize, child);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSizeF, container);
    QFETCH(bool, vShown);
    QFETCH(bool, hShown);
    QFETCH(int, vMax);
    QFETCH(int, hMax);
    QFETCH(QSize, outer);
    Pane pane(priorChild);
    QVERIFY(pane.SetUp());
    // Puts the pane into a known state, with the bars that `priorChild` needs. The rows with -1
    // take their sizes from it.
    QVERIFY(pane.scr->ResizeScrWindow(300, 200));
    pane.Resize(child);

    QVERIFY(pane.scr->ResizeScrWindow(width, height));

    QCOMPARE(QSizeF(pane.frame->Width(), pane.frame->Height()), container);
    QCOMPARE(QPointF(pane.frame->Left(), pane.frame->Top()), QPointF(kFrameLeft, kFrameTop));
    QCOMPARE(pane.V().Visible(), vShown);
    QCOMPARE(pane.Hz().Visible(), hShown);
    QCOMPARE(pane.V().Max(), vMax);
    QCOMPARE(pane.Hz().Max(), hMax);
    QCOMPARE(pane.V().Min(), 0);
    QCOMPARE(pane.Hz().Min(), 0);
    QCOMPARE(pane.V().Value(), 0);
    QCOMPARE(pane.Hz().Value(), 0);
    QCOMPARE(QSize(pane.scr->Width(), pane.scr->Height()), outer);
    // A layout may move the child but must leave its size alone.
    QCOMPARE(QSizeF(pane.child->Width(), pane.child->Height()), QSizeF(child));
    VerifyBarsFollowTheContainer(pane);
}

// Without a border the inner area is the whole container, so a child exactly
// as large as the outer area needs no bar at all.
void ScrWindowTest::comparisonsAreStrictInABorderlessContainer_data() {
    QTest::addColumn<QSize>("child");
    QTest::addColumn<QSizeF>("container");
    QTest::addColumn<bool>("vShown");
    QTest::addColumn<bool>("hShown");
    QTest::addColumn<int>("vMax");
    QTest::addColumn<int>("hMax");

    QTest::newRow("exactly the outer size")
        << QSize(300, 200) << QSizeF(300, 200) << false << false << 0 << 0;
    // 201 exceeds 200, and the bar that follows leaves 285 for a width of 300. The ranges are 201
    // - 185 = 16 and 300 - 285 = 15.
    QTest::newRow("one pixel taller")
        << QSize(300, 201) << QSizeF(285, 185) << true << true << 16 << 15;
    // 285 equals the room beside the vertical bar, and equal still fits, so the full 200 stays for
    // the height and the range is 1.
    QTest::newRow("as wide as the room beside a bar, one pixel taller")
        << QSize(285, 201) << QSizeF(285, 200) << true << false << 1 << 0;
    QTest::newRow("outer width, nearly the outer height")
        << QSize(300, 190) << QSizeF(300, 200) << false << false << 0 << 0;
    QTest::newRow("one pixel wider")
        << QSize(301, 190) << QSizeF(285, 185) << true << true << 5 << 16;
}

void ScrWindowTest::comparisonsAreStrictInABorderlessContainer() {
    QFETCH(QSize, child);
    QFETCH(QSizeF, container);
    QFETCH(bool, vShown);
    QFETCH(bool, hShown);
    QFETCH(int, vMax);
    QFETCH(int, hMax);
    Pane pane(child, QSizeF(209, 197), PictureBox::Border::None);
    QVERIFY(pane.SetUp());

    QVERIFY(pane.scr->ResizeScrWindow(300, 200));

    QCOMPARE(QSizeF(pane.frame->Width(), pane.frame->Height()), container);
    QCOMPARE(pane.V().Visible(), vShown);
    QCOMPARE(pane.Hz().Visible(), hShown);
    QCOMPARE(pane.V().Max(), vMax);
    QCOMPARE(pane.Hz().Max(), hMax);
    VerifyBarsFollowTheContainer(pane);
}

void ScrWindowTest::writingWidthOrHeightKeepsTheOtherSide() {
    Pane pane({400, 300});
    QVERIFY(pane.SetUp());
    QVERIFY(pane.scr->ResizeScrWindow(300, 200));

    // The height kept is the outer 200, not the container's 185. With both bars the container
    // becomes 250 - 15 by 200 - 15.
    QVERIFY(pane.scr->SetWidth(250));
    QCOMPARE(QSize(pane.scr->Width(), pane.scr->Height()), QSize(250, 200));
    QCOMPARE(QSizeF(pane.frame->Width(), pane.frame->Height()), QSizeF(235, 185));

    // The smaller child is noticed in the next SetHeight(), which makes a full layout: both bars
    // go and the container fills 250x150.
    pane.Resize({100, 80});
    QVERIFY(pane.scr->SetHeight(150));
    QCOMPARE(QSize(pane.scr->Width(), pane.scr->Height()), QSize(250, 150));
    QCOMPARE(QSizeF(pane.frame->Width(), pane.frame->Height()), QSizeF(250, 150));
    QVERIFY(!pane.V().Visible());
    QVERIFY(!pane.Hz().Visible());
    VerifyBarsFollowTheContainer(pane);
}

void ScrWindowTest::smallerChildPullsTheValuesDown_data() {
    QTest::addColumn<QSize>("child");
    QTest::addColumn<bool>("vShown");
    QTest::addColumn<bool>("hShown");
    QTest::addColumn<int>("vMax");
    QTest::addColumn<int>("hMax");
    QTest::addColumn<QPoint>("offset");

    // The ranges are 700 - 181 and 900 - 281, both above the starting values of 200 and 300, so
    // the child stays where it was.
    QTest::newRow("values still fit")
        << QSize(900, 700) << true << true << 519 << 619 << QPoint(-300, -200);
    QTest::newRow("both values above the new Max")
        << QSize(500, 300) << true << true << 119 << 219 << QPoint(-219, -119);
    // With the vertical bar gone the inner width is 296, which gives 400 - 296 = 104. The
    // horizontal value drops from 300 to that, and the hidden bar's value to 0.
    QTest::newRow("vertical bar now hidden")
        << QSize(400, 150) << false << true << 0 << 104 << QPoint(-104, 0);
    // The vertical value of 200 survives because it is still within the new range, 400 - 196 =
    // 204.
    QTest::newRow("horizontal bar now hidden")
        << QSize(150, 400) << true << false << 204 << 0 << QPoint(0, -200);
    QTest::newRow("both bars now hidden")
        << QSize(100, 80) << false << false << 0 << 0 << QPoint(0, 0);
}

void ScrWindowTest::smallerChildPullsTheValuesDown() {
    QFETCH(QSize, child);
    QFETCH(bool, vShown);
    QFETCH(bool, hShown);
    QFETCH(int, vMax);
    QFETCH(int, hMax);
    QFETCH(QPoint, offset);
    Pane pane({1000, 800});
    QVERIFY(pane.SetUp());
    QVERIFY(pane.scr->ResizeScrWindow(300, 200));
    // Both values lie within the ranges of this layout, 719 across and 619 down, so they are taken
    // as given.
    pane.Hz().SetValue(300);
    pane.V().SetValue(200);
    QCOMPARE(QPointF(pane.child->Left(), pane.child->Top()), QPointF(-300, -200));

    pane.Resize(child);
    QVERIFY(pane.scr->ResizeScrWindow(-1, -1));

    QCOMPARE(QSize(pane.scr->Width(), pane.scr->Height()), QSize(300, 200));
    QCOMPARE(pane.V().Visible(), vShown);
    QCOMPARE(pane.Hz().Visible(), hShown);
    QCOMPARE(pane.V().Max(), vMax);
    QCOMPARE(pane.Hz().Max(), hMax);
    // The child has to follow even though no test code set a value: lowering Max is what pulled
    // the values down.
    QCOMPARE(QPointF(pane.child->Left(), pane.child->Top()), QPointF(offset));
    QCOMPARE(pane.Hz().Value(), -offset.x());
    QCOMPARE(pane.V().Value(), -offset.y());
    VerifyBarsFollowTheContainer(pane);
}

void ScrWindowTest::changeMovesTheChildByMinusTheValue_data() {
    QTest::addColumn<Qt::Orientation>("bar");
    QTest::addColumn<int>("action");  // a slider action, or -1 to set `value`
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    const int set = -1;
    QTest::newRow("vertical value set") << Qt::Vertical << set << 1 << 123 << 123;
    QTest::newRow("horizontal value set") << Qt::Horizontal << set << 1 << 719 << 719;
    // The arrow rows rest on the default small change of 60 and the trough rows on the default
    // large change of 600.
    QTest::newRow("vertical arrow")
        << Qt::Vertical << int(QAbstractSlider::SliderSingleStepAdd) << 1 << 0 << 60;
    QTest::newRow("horizontal arrow twice")
        << Qt::Horizontal << int(QAbstractSlider::SliderSingleStepAdd) << 2 << 0 << 120;
    QTest::newRow("horizontal trough")
        << Qt::Horizontal << int(QAbstractSlider::SliderPageStepAdd) << 1 << 0 << 600;
    // Two pages would reach 1200, but the value stops at Max, 800 - 181 = 619.
    QTest::newRow("vertical trough twice stops at Max")
        << Qt::Vertical << int(QAbstractSlider::SliderPageStepAdd) << 2 << 0 << 619;
    QTest::newRow("horizontal trough twice stops at Max")
        << Qt::Horizontal << int(QAbstractSlider::SliderPageStepAdd) << 2 << 0 << 719;
    QTest::newRow("back to the start")
        << Qt::Vertical << int(QAbstractSlider::SliderToMinimum) << 1 << 0 << 0;
}

void ScrWindowTest::changeMovesTheChildByMinusTheValue() {
    QFETCH(Qt::Orientation, bar);
    QFETCH(int, action);
    QFETCH(int, times);
    QFETCH(int, value);
    QFETCH(int, expected);
    Pane pane({1000, 800});
    QVERIFY(pane.SetUp());
    QVERIFY(pane.scr->ResizeScrWindow(300, 200));  // Max 619 down, 719 across
    // The other direction keeps its offset.
    if (bar == Qt::Vertical) pane.Hz().SetValue(17);
    else pane.V().SetValue(33);
    ScrollBar& moved = bar == Qt::Vertical ? pane.V() : pane.Hz();
    if (action == -1) {
        moved.SetValue(value);
    } else {
        // Starts away from 0, as a move to the minimum from 0 would change nothing and prove
        // nothing.
        if (action == QAbstractSlider::SliderToMinimum) moved.SetValue(400);
        // triggerAction() takes the path of a click on an arrow or the trough, so the bar's own
        // steps and limits apply.
        for (int i = 0; i < times; ++i) moved.triggerAction(QAbstractSlider::SliderAction(action));
    }

    QCOMPARE(moved.Value(), expected);
    if (bar == Qt::Vertical) {
        QCOMPARE(pane.child->Top(), -float(expected));
        QCOMPARE(pane.child->Left(), -17.0f);
    } else {
        QCOMPARE(pane.child->Left(), -float(expected));
        QCOMPARE(pane.child->Top(), -33.0f);
    }
    // The child's own widget follows, inside the container's border.
    QCOMPARE(pane.child->geometry().topLeft(),
             QPoint(int(pane.child->Left()) + 2, int(pane.child->Top()) + 2));
}

void ScrWindowTest::thumbDragMovesTheChildOnlyWhenReleased() {
    Pane pane({1000, 800});
    QVERIFY(pane.SetUp());
    QVERIFY(pane.scr->ResizeScrWindow(300, 200));
    // Counts the Change signals, to show that a whole drag gives a single one.
    QSignalSpy changes(&pane.V(), &ScrollBar::Change);

    // Stands for holding the thumb. While it is down, setSliderPosition() moves the thumb but
    // leaves the value alone, since tracking is off.
    pane.V().setSliderDown(true);
    pane.V().setSliderPosition(150);
    pane.V().setSliderPosition(250);
    QCOMPARE(pane.child->Top(), 0.0f);
    QCOMPARE(pane.V().Value(), 0);
    QCOMPARE(changes.count(), 0);

    // Releasing the thumb turns its last position into the value; the 150 passed on the way is not
    // reported.
    pane.V().setSliderDown(false);
    QCOMPARE(pane.V().Value(), 250);
    QCOMPARE(pane.child->Top(), -250.0f);
    QCOMPARE(changes.count(), 1);

    pane.Hz().setSliderDown(true);
    pane.Hz().setSliderPosition(99);
    QCOMPARE(pane.child->Left(), 0.0f);
    pane.Hz().setSliderDown(false);
    QCOMPARE(pane.child->Left(), -99.0f);
    QCOMPARE(pane.child->Top(), -250.0f);
}

// 32767 is the largest signed 16-bit number. The rows sit on it, one above it and far beyond it; a
// child 40000 tall needs 39804, which would wrap to -25732 in 16 bits.
void ScrWindowTest::rangeBeyondSixteenBitsFails_data() {
    QTest::addColumn<QSize>("child");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QSizeF>("container");
    QTest::addColumn<bool>("vShown");
    QTest::addColumn<bool>("hShown");
    QTest::addColumn<int>("vMax");
    QTest::addColumn<int>("hMax");

    // At 300 x 200 with only the vertical bar the inner height is 196; with
    // only the horizontal bar the inner width is 296.
    QTest::newRow("vertical range exactly 32767")
        << QSize(50, 196 + 32767) << true << QSizeF(285, 200) << true << false << 32767 << 0;
    // The expected Max of 0 is what the earlier layout with a 100x80 child left on the bar.
    QTest::newRow("vertical range 32768")
        << QSize(50, 196 + 32768) << false << QSizeF(285, 200) << true << false << 0 << 0;
    QTest::newRow("child 40000 tall")
        << QSize(50, 40000) << false << QSizeF(285, 200) << true << false << 0 << 0;
    QTest::newRow("horizontal range exactly 32767")
        << QSize(296 + 32767, 50) << true << QSizeF(300, 185) << false << true << 0 << 32767;
    QTest::newRow("child 40000 wide")
        << QSize(40000, 50) << false << QSizeF(300, 185) << false << true << 0 << 0;
    QTest::newRow("both 40000") << QSize(40000, 40000) << false << QSizeF(285, 185) << true << true
                                << 0 << 0;
}

void ScrWindowTest::rangeBeyondSixteenBitsFails() {
    QFETCH(QSize, child);
    QFETCH(bool, fits);
    QFETCH(QSizeF, container);
    QFETCH(bool, vShown);
    QFETCH(bool, hShown);
    QFETCH(int, vMax);
    QFETCH(int, hMax);
    Pane pane({100, 80});
    QVERIFY(pane.SetUp());
    // Needed before the child grows: it leaves both ranges at 0, so a range that was refused can
    // be told from one that was set.
    QVERIFY(pane.scr->ResizeScrWindow(300, 200));
    pane.Resize(child);

    QCOMPARE(pane.scr->ResizeScrWindow(300, 200), fits);

    // Geometry and visibility are applied either way; a range that does not
    // fit is not set, and never wraps.
    QCOMPARE(QSizeF(pane.frame->Width(), pane.frame->Height()), container);
    QCOMPARE(pane.V().Visible(), vShown);
    QCOMPARE(pane.Hz().Visible(), hShown);
    QCOMPARE(pane.V().Max(), vMax);
    QCOMPARE(pane.Hz().Max(), hMax);
    QCOMPARE(pane.V().Min(), 0);
    QCOMPARE(pane.Hz().Min(), 0);
    VerifyBarsFollowTheContainer(pane);

    // The pane recovers once the child fits again.
    pane.Resize({100, 80});
    // -1 must find the outer 300x200 even after a layout that returned false.
    QVERIFY(pane.scr->ResizeScrWindow(-1, -1));
    QCOMPARE(QSize(pane.scr->Width(), pane.scr->Height()), QSize(300, 200));
    QVERIFY(!pane.V().Visible());
    QVERIFY(!pane.Hz().Visible());
    QCOMPARE(pane.V().Max(), 0);
    QCOMPARE(pane.Hz().Max(), 0);
}

void ScrWindowTest::stepSizesReachTheBars() {
    Pane pane({1000, 800});
    // Read before SetUp(), so the defaults belong to the scroll window and not to the bars.
    QCOMPARE(pane.scr->VLargeChange(), 600);
    QCOMPARE(pane.scr->VSmallChange(), 60);
    QCOMPARE(pane.scr->HLargeChange(), 600);
    QCOMPARE(pane.scr->HSmallChange(), 60);
    QVERIFY(pane.SetUp());
    QCOMPARE(pane.V().pageStep(), 600);
    QCOMPARE(pane.V().singleStep(), 60);
    QCOMPARE(pane.Hz().pageStep(), 600);
    QCOMPARE(pane.Hz().singleStep(), 60);

    // Each setter reaches its own bar only.
    pane.scr->SetVLargeChange(111);
    pane.scr->SetVSmallChange(22);
    pane.scr->SetHLargeChange(333);
    pane.scr->SetHSmallChange(44);
    QCOMPARE(pane.V().pageStep(), 111);
    QCOMPARE(pane.V().singleStep(), 22);
    QCOMPARE(pane.Hz().pageStep(), 333);
    QCOMPARE(pane.Hz().singleStep(), 44);
    QCOMPARE(pane.scr->VLargeChange(), 111);
    QCOMPARE(pane.scr->HSmallChange(), 44);

    // A layout leaves the steps alone.
    QVERIFY(pane.scr->ResizeScrWindow(300, 200));
    QCOMPARE(pane.V().pageStep(), 111);
    QCOMPARE(pane.Hz().singleStep(), 44);

    // A step that does not fit the bar is kept as given but never wraps on it.
    pane.scr->SetHLargeChange(70000);
    // The scroll window gives back 70000, but the bar keeps its earlier 333; cut to 16 bits the
    // step would have been 4464.
    QCOMPARE(pane.scr->HLargeChange(), 70000);
    QCOMPARE(pane.Hz().pageStep(), 333);

    // Steps stored before the bars exist reach them when they are created.
    Pane early({10, 10});
    early.scr->SetVSmallChange(7);
    early.scr->SetHLargeChange(70);
    QVERIFY(early.SetUp());
    QCOMPARE(early.V().singleStep(), 7);
    QCOMPARE(early.Hz().pageStep(), 70);
    // A step not set beforehand arrives with its default.
    QCOMPARE(early.V().pageStep(), 600);
}

// The child moves under the container's client area: a press shows the
// pixel of the picture that lies under the pointer.
void ScrWindowTest::pressOnAScrolledChildGivesPictureCoordinates() {
    Pane pane({1000, 800});
    QVERIFY(pane.SetUp());
    QVERIFY(pane.scr->ResizeScrWindow(300, 200));
    pane.Hz().SetValue(300);
    pane.V().SetValue(200);
    QSignalSpy pressed(pane.child, &PictureBox::MouseDown);
    pane.form.show();
    // The press goes to the native window, which has to be on screen before it can take events.
    QVERIFY(QTest::qWaitForWindowExposed(&pane.form));

    // Window point = frame position + border + child offset + picture point.
    const QPoint picturePoint(305, 210);
    // Works out to (10 + 2 - 300 + 305, 20 + 2 - 200 + 210) = (17, 32), a point inside the
    // container's visible area.
    const QPoint at =
        QPoint(int(kFrameLeft), int(kFrameTop)) + QPoint(2, 2) + QPoint(-300, -200) + picturePoint;
    // Sent to the window and not to the child, so Qt itself has to find the widget under the point
    // and translate the position.
    QTest::mousePress(pane.form.windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(pane.form.windowHandle(), Qt::LeftButton, {}, at);

    QTRY_COMPARE(pressed.count(), 1);
    QCOMPARE(pressed.first().at(2).toFloat(), float(picturePoint.x()));
    QCOMPARE(pressed.first().at(3).toFloat(), float(picturePoint.y()));
}

void ScrWindowTest::barsOutliveTheScrollWindow() {
    Pane pane({1000, 800});
    QVERIFY(pane.SetUp());
    QVERIFY(pane.scr->ResizeScrWindow(300, 200));
    // A QPointer turns null if the bar is deleted. V() cannot be used for the checks below because
    // it goes through `scr`, which is about to go.
    QPointer<ScrollBar> v = &pane.V();

    pane.scr.reset();

    QVERIFY(v);
    QCOMPARE(pane.form.findChild<ScrollBar*>(QStringLiteral("vscr1")), v.data());
    v->SetValue(100);
    // The bar still works as a widget, but nothing moves the child any more: the link between them
    // ended with the scroll window.
    QCOMPARE(pane.child->Top(), 0.0f);
}

void ScrWindowTest::layOutIntoRoundsEachSideHalvesToEven_data() {
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::addColumn<int>("outerWidth");
    QTest::addColumn<int>("outerHeight");  // -1: as before
    // Tells this rule from rounding halves away from zero, which would give 301 and 201.
    QTest::newRow("halves down to even") << 300.5f << 200.5f << 300 << 200;
    // Tells it from cutting off the fraction, which would give 301 and 199.
    QTest::newRow("halves up to even") << 301.5f << 199.5f << 302 << 200;
    // -1 has to come through the rounding unchanged to keep its meaning of "leave this side as it
    // is".
    QTest::newRow("-1 keeps that side") << 150.4f << -1.0f << 150 << -1;
}

// The window's layouts give single-precision sizes; the pane gets them
// rounded.
void ScrWindowTest::layOutIntoRoundsEachSideHalvesToEven() {
    QFETCH(float, width);
    QFETCH(float, height);
    QFETCH(int, outerWidth);
    QFETCH(int, outerHeight);
    Pane pane(QSize(50, 40));
    QVERIFY(pane.SetUp());
    // Read after SetUp(), so it is the outer height, which already has the bar's thickness added.
    const int heightBefore = pane.scr->Height();
    viewport::LayOutInto(*pane.scr, width, height);
    QCOMPARE(pane.scr->Width(), outerWidth);
    QCOMPARE(pane.scr->Height(), outerHeight == -1 ? heightBefore : outerHeight);
    VerifyBarsFollowTheContainer(pane);
}

void ScrWindowTest::layOutAgainKeepsTheOuterSize() {
    Pane pane(QSize(50, 40));
    QVERIFY(pane.SetUp());
    // Makes sure the start is without bars, so that their appearance below is the work of
    // LayOutAgain().
    QVERIFY(!pane.V().Visible());
    const int width = pane.scr->Width(), height = pane.scr->Height();
    pane.Resize(QSize(500, 400));  // the picture grew behind the pane's back
    viewport::LayOutAgain(*pane.scr);
    QVERIFY(pane.V().Visible());
    QVERIFY(pane.Hz().Visible());
    QCOMPARE(pane.scr->Width(), width);
    QCOMPARE(pane.scr->Height(), height);
    // The container is 212 - 15 = 197 tall, its inner height 193, and the range 400 - 193 = 207.
    QCOMPARE(pane.V().Max(), 400 - int(pane.frame->ScaleHeight()));
    VerifyBarsFollowTheContainer(pane);
}

// Creates a QApplication, which the widgets here need; a main without a GUI would not do.
QTEST_MAIN(ScrWindowTest)
#include "tst_scrwindow.moc"
