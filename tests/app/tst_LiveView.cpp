#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "MainWindowProbe.h"
#include "WindowTestKit.h"
#include "app/LiveFrames.h"
#include "app/PatternGallery.h"
#include "app/frmMain.h"
#include "imaging/PatternKinds.h"
#include "settings/Settings.h"
#include "settings/ViewSettings.h"
#include "settings/mdlIni.h"
#include "surface/MsgBox.h"

// The live view in the window: the drag shows the chosen pattern of the
// rectangle under the mouse, the release makes what the copy and the command
// make by hand, the arrow keys move the selection, and with the view off
// nothing of it shows.
namespace {

enum class Kind { Prismule, Tile };

struct Window {
    app::frmMain form;
    MainWindowProbe w{form};
    app::LiveFrameSource& frames = *Named<app::LiveFrameSource>(form, "liveFrames");
    surface::PictureBox& pctLive = *Named<surface::PictureBox>(form, "pctLive");
    QAction& mnuViewLive = *Named<QAction>(form, "mnuViewLive");

    Window(bool live, const QImage& source) {
        ShowActiveWindow(form);
        if (live) mnuViewLive.trigger();
        w.Picture1->SetPicture({source, false});
        viewport::LayOutAgain(form.ScrWindow1);
    }

    void Choose(Kind kind) {
        (kind == Kind::Prismule ? w.mnuChangePrismule : w.mnuChangeTile)->trigger();
    }

    // Mouse events straight to the source picture, none processed between.
    void Send(QEvent::Type type, QPoint at) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), w.Picture1->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w.Picture1, &event);
    }
    void Press(QPoint at) { Send(QEvent::MouseButtonPress, at); }
    void Move(QPoint at) { Send(QEvent::MouseMove, at); }
    void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at); }

    // Waits until every frame asked for is made and shown.
    bool FramesSettled() {
        return QTest::qWaitFor([&] { return frames.Idle(); });
    }

    QImage Work() const {
        return w.Picture2->Picture().image.convertToFormat(QImage::Format_RGB32);
    }
    QSize WorkBox() const { return {int(w.Picture2->Width()), int(w.Picture2->Height())}; }
    QSize PaneClient() const {
        return {int(w.Picture2m->ScaleWidth()), int(w.Picture2m->ScaleHeight())};
    }
    QRect Selection() const {
        return QRect(int(w.Shape1->Left()), int(w.Shape1->Top()), int(w.Shape1->Width()),
                     int(w.Shape1->Height()));
    }
};

// The top-left window of `result` the size of the pane, the pane's
// background beyond the result.
QImage TopLeftWindow(const QImage& result, QSize pane, QRgb background) {
    QImage window(pane, QImage::Format_RGB32);
    window.fill(background);
    for (int y = 0; y < std::min(pane.height(), result.height()); ++y)
        for (int x = 0; x < std::min(pane.width(), result.width()); ++x)
            window.setPixel(x, y, result.pixel(x, y));
    return window;
}

// The drag from `from` to `to` with its moves, and what the window shows.
void Drag(Window& f, QPoint from, QPoint to) {
    f.Press(from);
    f.Move((from + to) / 2);
    f.Move(to);
}

}  // namespace

Q_DECLARE_METATYPE(Kind)

class LiveViewTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { settings::SetSettingsFilePathForTesting(QString()); }
    void itemIsOffByDefaultAndKeptInTheSettingsFile();
    void withTheViewOffNothingChanges();
    void dragShowsThePatternAndReleaseMakesItByHand_data();
    void dragShowsThePatternAndReleaseMakesItByHand();
    void releaseShowsThePatternsTopLeft();
    void burstOfMovesDrawsOneFrameOfTheLastRectangle();
    void movesDuringAFrameAreNotQueued();
    void arrowKeysMoveTheSelectionWithinThePicture_data();
    void arrowKeysMoveTheSelectionWithinThePicture();
    void arrowKeysWithTheViewOnMakeThePattern();
    void statusBarTellsTheSelectionAndThePattern();
    void dragWithTheRepeatedViewShowsTheRepeatedPattern();
    void pictureWithTransparencyShowsWhatTheReleaseMakes();
    void familyKindChosenInTheGalleryShowsAndReleasesAsByHand_data();
    void familyKindChosenInTheGalleryShowsAndReleasesAsByHand();
    void patternBeyondThePictureLimitsIsToldAndRefusedAtTheRelease();
    void inputInsideTheReleaseStartsNothing_data();
    void inputInsideTheReleaseStartsNothing();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    QString settingsFile_;
    const QImage source_ = RandomPicture(120, 90, 21);
};

void LiveViewTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    settingsFile_ = folder_->filePath(QStringLiteral("prismule.ini"));
    settings::SetSettingsFilePathForTesting(settingsFile_);
}

void LiveViewTest::itemIsOffByDefaultAndKeptInTheSettingsFile() {
    {
        Window f(false, source_);
        QCOMPARE(f.mnuViewLive.text(), QStringLiteral("ﾄﾞﾗｯｸﾞ中も模様を表示"));
        QVERIFY(f.w.mnuView->actions().contains(&f.mnuViewLive));
        QVERIFY(f.mnuViewLive.isCheckable());
        QVERIFY(!f.mnuViewLive.isChecked());
        f.mnuViewLive.trigger();
        QVERIFY(f.mnuViewLive.isChecked());
        QCOMPARE(mdlIni::ReadIniString(settingsFile_, settings::kViewSection,
                                       settings::kLiveViewKey, QString()),
                 QStringLiteral("1"));
    }
    {
        Window f(false, source_);
        QVERIFY(f.mnuViewLive.isChecked());
        QVERIFY(f.form.statusBar()->isVisible());
        f.mnuViewLive.trigger();
        QVERIFY(!f.form.statusBar()->isVisible());
    }
    QCOMPARE(mdlIni::ReadIniString(settingsFile_, settings::kViewSection, settings::kLiveViewKey,
                                   QString()),
             QStringLiteral("0"));
}

// No frame, no status bar (the panes keep the whole client area), and the
// release copies alone, one step.
void LiveViewTest::withTheViewOffNothingChanges() {
    Window f(false, source_);
    const float clientHeight = f.form.ScaleHeight();
    Drag(f, QPoint(10, 12), QPoint(40, 50));
    QCoreApplication::processEvents();
    QVERIFY(!f.pctLive.isVisible());
    QCOMPARE(f.frames.Made(), 0);
    f.Release(QPoint(40, 50));
    QCOMPARE(f.Work(), source_.copy(10, 12, 30, 30));
    QCOMPARE(f.form.findChild<QStatusBar*>(), nullptr);
    QCOMPARE(f.form.ScaleHeight(), clientHeight);
    f.w.mnuChangeUndo->trigger();
    QVERIFY(f.Work().isNull());
    emit f.w.mnuChange->aboutToShow();
    QVERIFY(!f.w.mnuChangeUndo->isEnabled());
}

void LiveViewTest::dragShowsThePatternAndReleaseMakesItByHand_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("square");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    for (const Kind kind : {Kind::Prismule, Kind::Tile}) {
        const char* name = kind == Kind::Prismule ? "Prismule" : "tile";
        QTest::addRow("%s square", name) << kind << true << QPoint(10, 12) << QPoint(40, 60);
        QTest::addRow("%s wide, up and left", name)
            << kind << false << QPoint(100, 70) << QPoint(20, 40);
        QTest::addRow("%s tall", name) << kind << false << QPoint(3, 0) << QPoint(14, 90);
        QTest::addRow("%s larger than the pane", name)
            << kind << false << QPoint(0, 0) << QPoint(120, 90);
        QTest::addRow("%s a point", name) << kind << false << QPoint(7, 7) << QPoint(7, 7);
    }
}

// The frame is the top-left window of what the release makes, and that is
// what the copy and the command make by hand, undone by two steps.
void LiveViewTest::dragShowsThePatternAndReleaseMakesItByHand() {
    QFETCH(Kind, kind);
    QFETCH(bool, square);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);

    Window hand(false, source_), live(true, source_);
    for (Window* f : {&hand, &live}) {
        f->Choose(kind);
        if (!square) f->w.mnuEditRectangle->trigger();
        // A work picture to go back to.
        f->w.mnuEditAll->trigger();
    }
    const QImage before = live.Work();

    Drag(hand, from, to);
    hand.Release(to);
    const QImage copied = hand.Work();
    const QSize copiedBox = hand.WorkBox();
    hand.Choose(kind);

    Drag(live, from, to);
    QVERIFY(live.FramesSettled());
    QVERIFY(live.pctLive.isVisible());
    const QImage frame = live.pctLive.Picture().image;
    QCOMPARE(frame.size(), live.PaneClient());
    live.Release(to);
    QVERIFY(!live.pctLive.isVisible());

    QCOMPARE(live.Selection(), hand.Selection());
    QCOMPARE(live.Work(), hand.Work());
    QCOMPARE(live.WorkBox(), hand.WorkBox());
    QVERIFY(LaidOut(live.form.ScrWindow2));
    QCOMPARE(frame, TopLeftWindow(live.Work(), frame.size(), live.w.Picture2m->BackColor().rgb()));

    // A point copies nothing, and the command has nothing to work on: one
    // step, as by hand.
    if (!copied.isNull()) {
        live.w.mnuChangeUndo->trigger();
        QCOMPARE(live.Work(), copied);
        QCOMPARE(live.WorkBox(), copiedBox);
    }
    live.w.mnuChangeUndo->trigger();
    QCOMPARE(live.Work(), before);
    live.w.mnuChangeUndo->trigger();  // select all's step
    emit live.w.mnuChange->aboutToShow();
    QVERIFY(!live.w.mnuChangeUndo->isEnabled());
}

// Whatever the pane was scrolled to, the release shows the pattern from its
// top-left corner, as the frames did.
void LiveViewTest::releaseShowsThePatternsTopLeft() {
    Window f(true, RandomPicture(400, 300, 5));
    f.w.mnuEditRectangle->trigger();
    Drag(f, QPoint(0, 0), QPoint(400, 300));
    f.Release(QPoint(400, 300));
    f.w.Bar("hscr2")->SetValue(70);
    f.w.Bar("vscr2")->SetValue(50);
    QCOMPARE(f.w.Picture2->Left(), -70.0f);
    Drag(f, QPoint(5, 5), QPoint(110, 80));
    f.Release(QPoint(110, 80));
    QCOMPARE(f.w.Bar("hscr2")->Value(), 0);
    QCOMPARE(f.w.Bar("vscr2")->Value(), 0);
    QCOMPARE(f.w.Picture2->Left(), 0.0f);
    QCOMPARE(f.w.Picture2->Top(), 0.0f);
}

// Moves delivered at once ask for one frame, made once and shown once: the
// last rectangle's.
void LiveViewTest::burstOfMovesDrawsOneFrameOfTheLastRectangle() {
    Window f(true, source_);
    f.w.mnuEditRectangle->trigger();
    f.Press(QPoint(4, 6));
    for (int k = 1; k <= 40; ++k) f.Move(QPoint(4 + 2 * k, 6 + k));
    QVERIFY(f.FramesSettled());
    QCOMPARE(f.frames.Made(), 1);
    QCOMPARE(f.frames.Delivered(), 1);
    const QImage frame = f.pctLive.Picture().image;
    f.Release(QPoint(84, 46));
    QCOMPARE(f.Selection(), QRect(4, 6, 80, 40));
    QCOMPARE(frame, TopLeftWindow(f.Work(), frame.size(), f.w.Picture2m->BackColor().rgb()));
}

// While a frame is in the making, the moves that arrive replace one another:
// one more frame is made, of the last of them.
void LiveViewTest::movesDuringAFrameAreNotQueued() {
    Window f(true, source_);
    f.w.mnuEditRectangle->trigger();
    f.frames.HoldForTesting(true);
    f.Press(QPoint(4, 6));
    f.Move(QPoint(30, 30));
    QCoreApplication::processEvents();  // the first frame is begun, and held
    for (int k = 1; k <= 40; ++k) f.Move(QPoint(30 + k, 30 + k));
    f.frames.HoldForTesting(false);
    QVERIFY(f.FramesSettled());
    QCOMPARE(f.frames.Made(), 2);
    QCOMPARE(f.frames.Delivered(), 2);
    const QImage frame = f.pctLive.Picture().image;
    f.Release(QPoint(70, 70));
    QCOMPARE(f.Selection(), QRect(4, 6, 66, 64));
    QCOMPARE(frame, TopLeftWindow(f.Work(), frame.size(), f.w.Picture2m->BackColor().rgb()));
}

void LiveViewTest::arrowKeysMoveTheSelectionWithinThePicture_data() {
    QTest::addColumn<QRect>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QPoint>("expected");
    // The source picture is 120 x 90.
    QTest::newRow("left") << QRect(5, 5, 20, 20) << int(Qt::Key_Left) << false << QPoint(4, 5);
    QTest::newRow("right") << QRect(5, 5, 20, 20) << int(Qt::Key_Right) << false << QPoint(6, 5);
    QTest::newRow("up") << QRect(5, 5, 20, 20) << int(Qt::Key_Up) << false << QPoint(5, 4);
    QTest::newRow("down") << QRect(5, 5, 20, 20) << int(Qt::Key_Down) << false << QPoint(5, 6);
    QTest::newRow("shift right") << QRect(5, 5, 20, 20) << int(Qt::Key_Right) << true
                                 << QPoint(15, 5);
    QTest::newRow("shift left, stopped at the edge")
        << QRect(5, 5, 20, 20) << int(Qt::Key_Left) << true << QPoint(0, 5);
    QTest::newRow("shift down, stopped at the edge")
        << QRect(5, 65, 20, 20) << int(Qt::Key_Down) << true << QPoint(5, 70);
    QTest::newRow("shift right, stopped at the edge")
        << QRect(95, 5, 20, 20) << int(Qt::Key_Right) << true << QPoint(100, 5);
    QTest::newRow("left at the edge")
        << QRect(0, 5, 20, 20) << int(Qt::Key_Left) << false << QPoint(0, 5);
    QTest::newRow("up at the edge")
        << QRect(5, 0, 20, 20) << int(Qt::Key_Up) << true << QPoint(5, 0);
    QTest::newRow("down, whole height")
        << QRect(0, 0, 90, 90) << int(Qt::Key_Down) << false << QPoint(0, 0);
}

// With the view off the moved rectangle is copied, one step; a key that
// cannot move it changes nothing.
void LiveViewTest::arrowKeysMoveTheSelectionWithinThePicture() {
    QFETCH(QRect, selected);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(QPoint, expected);
    Window f(false, source_);
    Drag(f, selected.topLeft(), selected.bottomRight() + QPoint(1, 1));
    f.Release(selected.bottomRight() + QPoint(1, 1));
    QCOMPARE(f.Selection(), selected);
    const QImage before = f.Work();
    QTest::keyClick(&f.form, Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
    const QRect moved(expected, selected.size());
    QCOMPARE(f.Selection(), moved);
    QCOMPARE(f.Work(), source_.copy(moved));
    f.w.mnuChangeUndo->trigger();
    if (moved == selected) QVERIFY(f.Work().isNull());  // the key left no step
    else QCOMPARE(f.Work(), before);
}

// With the view on, each move makes the pattern again, a copy and a pattern
// step; during a drag the keys do nothing.
void LiveViewTest::arrowKeysWithTheViewOnMakeThePattern() {
    Window f(true, source_);
    f.Choose(Kind::Tile);
    Drag(f, QPoint(10, 10), QPoint(30, 30));
    QTest::keyClick(&f.form, Qt::Key_Right);
    QCOMPARE(f.Selection(), QRect(10, 10, 20, 20));  // still dragging
    f.Release(QPoint(30, 30));
    QTest::keyClick(&f.form, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&f.form, Qt::Key_Down);
    QCOMPARE(f.Selection(), QRect(20, 11, 20, 20));
    QCOMPARE(f.Work().size(), QSize(40, 40));
    QCOMPARE(f.Work().copy(0, 0, 20, 20), source_.copy(20, 11, 20, 20));
    f.w.mnuChangeUndo->trigger();
    QCOMPARE(f.Work(), source_.copy(20, 11, 20, 20));
    f.w.mnuChangeUndo->trigger();
    QCOMPARE(f.Work().copy(0, 0, 20, 20), source_.copy(20, 10, 20, 20));
}

void LiveViewTest::statusBarTellsTheSelectionAndThePattern() {
    Window f(false, source_);
    const float clientHeight = f.form.ScaleHeight();
    f.mnuViewLive.trigger();
    auto* status = Named<QLabel>(f.form, "lblLiveStatus");
    QVERIFY(status->isVisible());
    QVERIFY(f.form.ScaleHeight() < clientHeight);
    QCOMPARE(status->text(), QStringLiteral("選択範囲なし   模様 Prismule"));
    f.w.mnuEditRectangle->trigger();
    Drag(f, QPoint(5, 6), QPoint(25, 46));
    QCOMPARE(status->text(), QStringLiteral("位置 5, 6   ｻｲｽﾞ 20 × 40   模様 Prismule"));
    f.Release(QPoint(25, 46));
    f.Choose(Kind::Tile);
    QCOMPARE(status->text(), QStringLiteral("位置 5, 6   ｻｲｽﾞ 20 × 40   模様 ﾀｲﾙ"));
    QTest::keyClick(&f.form, Qt::Key_Left);
    QCOMPARE(status->text(), QStringLiteral("位置 4, 6   ｻｲｽﾞ 20 × 40   模様 ﾀｲﾙ"));
    f.mnuViewLive.trigger();
    QVERIFY(!f.form.statusBar()->isVisible());
    QTRY_COMPARE(f.form.ScaleHeight(), clientHeight);
}

// With the work pane repeating its picture, the frame shows the pattern
// repeated, as the pane shows it after the release.
void LiveViewTest::dragWithTheRepeatedViewShowsTheRepeatedPattern() {
    Window f(true, source_);
    f.w.mnuViewRepeat->trigger();
    f.w.mnuEditRectangle->trigger();
    Drag(f, QPoint(30, 20), QPoint(47, 31));
    QVERIFY(f.FramesSettled());
    const QImage frame = f.pctLive.Picture().image;
    f.Release(QPoint(47, 31));
    const QImage result = f.Work();
    QCOMPARE(result.size(), QSize(34, 22));
    QImage repeated(frame.size(), QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            repeated.setPixel(x, y, result.pixel(x % result.width(), y % result.height()));
    QCOMPARE(frame, repeated);
    QCOMPARE(f.form.ScrWindow2.ChildWindow(), f.w.pctRepeat);
    QCOMPARE(f.w.pctRepeat->Left(), 0.0f);
    QCOMPARE(f.w.pctRepeat->Top(), 0.0f);
    const QImage shown = f.w.pctRepeat->grab(QRect(QPoint(), frame.size()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, repeated);
}

// A picture with transparent pixels is copied drawn over the work pane's
// background; the frame shows the same pixels.
void LiveViewTest::pictureWithTransparencyShowsWhatTheReleaseMakes() {
    QImage translucent(60, 50, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < translucent.height(); ++y)
        for (int x = 0; x < translucent.width(); ++x)
            translucent.setPixelColor(x, y, QColor(4 * x, 5 * y, 90, (x * 37 + y * 11) % 256));
    Window f(true, translucent);
    f.w.mnuEditRectangle->trigger();
    Drag(f, QPoint(3, 4), QPoint(41, 29));
    QVERIFY(f.FramesSettled());
    const QImage frame = f.pctLive.Picture().image;
    f.Release(QPoint(41, 29));
    QCOMPARE(f.Work().size(), QSize(76, 50));
    QCOMPARE(frame, TopLeftWindow(f.Work(), frame.size(), f.w.Picture2m->BackColor().rgb()));
}

void LiveViewTest::familyKindChosenInTheGalleryShowsAndReleasesAsByHand_data() {
    QTest::addColumn<int>("index");
    for (const imaging::PatternKindInfo& info : imaging::PatternKinds())
        QTest::newRow(info.symbol) << int(&info - imaging::PatternKinds().data());
}

// A kind of the pattern family chosen in the gallery is what a drag shows,
// and its release makes what the copy and that kind make by hand.
void LiveViewTest::familyKindChosenInTheGalleryShowsAndReleasesAsByHand() {
    QFETCH(int, index);
    const imaging::PatternKind kind = imaging::PatternKinds()[std::size_t(index)].kind;
    Window hand(false, source_), live(true, source_);
    for (Window* f : {&hand, &live}) {
        f->w.mnuEditRectangle->trigger();
        f->w.mnuEditAll->trigger();
        emit Named<app::PatternGallery>(f->form, "PatternGallery")->Chosen(kind);
    }
    Drag(hand, QPoint(7, 9), QPoint(61, 50));
    hand.Release(QPoint(61, 50));
    const QImage copied = hand.Work();
    emit Named<app::PatternGallery>(hand.form, "PatternGallery")->Chosen(kind);

    Drag(live, QPoint(7, 9), QPoint(61, 50));
    QVERIFY(live.FramesSettled());
    const QImage frame = live.pctLive.Picture().image;
    live.Release(QPoint(61, 50));
    QCOMPARE(live.Work(), hand.Work());
    QCOMPARE(live.WorkBox(), hand.WorkBox());
    QCOMPARE(frame, TopLeftWindow(live.Work(), frame.size(), live.w.Picture2m->BackColor().rgb()));
    live.w.mnuChangeUndo->trigger();
    QCOMPARE(live.Work(), copied);
}

// A selection 16384 wide doubles beyond the largest side a picture may
// have: the status bar says so while it is dragged, and the release copies
// it and refuses the pattern, as the command refuses it by hand.
void LiveViewTest::patternBeyondThePictureLimitsIsToldAndRefusedAtTheRelease() {
    const QImage wide = RandomPicture(16384, 3, 9);
    Window f(true, wide);
    f.w.mnuEditRectangle->trigger();
    auto* status = Named<QLabel>(f.form, "lblLiveStatus");
    Drag(f, QPoint(0, 0), QPoint(16384, 3));
    QCOMPARE(status->text(),
             QStringLiteral("位置 0, 0   ｻｲｽﾞ 16384 × 3   模様 Prismule   (模様が大きすぎます)"));
    QVERIFY(f.FramesSettled());
    surface::MsgBoxRecorder messages;
    f.Release(QPoint(16384, 3));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].style & surface::vbCritical, surface::vbCritical);
    QCOMPARE(f.Work(), wide);
    f.w.mnuChangeUndo->trigger();
    QVERIFY(f.Work().isNull());
    emit f.w.mnuChange->aboutToShow();
    QVERIFY(!f.w.mnuChangeUndo->isEnabled());
}

void LiveViewTest::inputInsideTheReleaseStartsNothing_data() {
    QTest::addColumn<QString>("input");
    QTest::newRow("arrow key") << QStringLiteral("key");
    QTest::newRow("a click") << QStringLiteral("click");
}

// Input that arrives while the release makes its pattern (in the command's
// event step) starts no second copy: the release's result and its two steps
// are what the user makes by hand, and a key does not move the selection.
void LiveViewTest::inputInsideTheReleaseStartsNothing() {
    QFETCH(QString, input);
    Window hand(false, source_), live(true, source_);
    Drag(hand, QPoint(10, 10), QPoint(30, 30));
    hand.Release(QPoint(30, 30));
    hand.Choose(Kind::Prismule);

    Drag(live, QPoint(10, 10), QPoint(30, 30));
    bool delivered = false;
    QTimer::singleShot(0, &live.form, [&] {
        delivered = true;
        if (input == QLatin1String("key")) {
            QTest::keyClick(&live.form, Qt::Key_Right);
        } else {
            live.Press(QPoint(50, 50));
            live.Release(QPoint(50, 50));
        }
    });
    live.Release(QPoint(30, 30));
    QVERIFY(delivered);
    if (input == QLatin1String("key")) QCOMPARE(live.Selection(), QRect(10, 10, 20, 20));
    QCOMPARE(live.Work(), hand.Work());
    QCOMPARE(live.WorkBox(), hand.WorkBox());
    QVERIFY(LaidOut(live.form.ScrWindow2));
    live.w.mnuChangeUndo->trigger();
    QCOMPARE(live.Work(), source_.copy(10, 10, 20, 20));
    live.w.mnuChangeUndo->trigger();
    QVERIFY(live.Work().isNull());
    emit live.w.mnuChange->aboutToShow();
    QVERIFY(!live.w.mnuChangeUndo->isEnabled());
}

QTEST_MAIN(LiveViewTest)
#include "tst_LiveView.moc"
