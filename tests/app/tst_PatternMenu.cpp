/*
 * Drives the pattern commands of the main window as a user would and compares the work picture
 * with what imaging::PatternMap renders when called directly. A test builds a Window, drags a copy
 * from the source picture into the work picture, triggers a submenu item or a gallery button, and
 * checks pixels, undo steps, pointer and scroll bars. The wedges dialog is modal, so its answer
 * has to be armed with AnswerWedges before the command that opens it. The settings path is shared
 * by the whole process, so it is pointed at a fresh ini file before a Window is made.
 */
#include <QDialog>
#include <QDockWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

#include "MainWindowProbe.h"
#include "WindowTestKit.h"
#include "app/PatternGallery.h"
#include "app/frmMain.h"
#include "imaging/PatternMap.h"
#include "imaging/PictureTooLarge.h"
#include "settings/PatternSettings.h"
#include "settings/Settings.h"
#include "settings/mdlIni.h"
#include "surface/MousePointer.h"
#include "surface/MsgBox.h"
#include "surface/ScrollBar.h"
#include "system/PixelMemory.h"

using app::frmMain;
using imaging::PatternKind;

namespace {

// The enum value doubles as the position in the submenu, which holds while the enum keeps the
// order of imaging::PatternKinds(). The submenu test pins this for P6m by its caption.
int IndexOf(PatternKind kind) { return int(kind); }
const char* Symbol(PatternKind kind) { return imaging::InfoOf(kind).symbol; }

// What the map makes of `motif`: the whole result or its top-left window.
QImage Made(PatternKind kind, const QImage& motif, int wedges, QSize size = {}) {
    // The wedges are passed for every kind, so callers need no special case for the kaleidoscope.
    const imaging::PatternMap map(kind, motif.size(), wedges);
    // An empty `size` stands for one whole cell as the map computes it from the motif's size.
    QImage result(size.isEmpty() ? map.CellSize() : size, QImage::Format_RGB32);
    map.Render(imaging::kernels::View(motif), {0, 0}, imaging::kernels::View(result));
    return result;
}

// The main window, shown, with a random source picture and free rectangles.
struct Window {
    // The form has to be declared first: the members below are initialised in declaration order
    // and look their widgets up in it.
    frmMain form;
    MainWindowProbe w{form};
    QMenu* patterns = Named<QMenu>(form, "mnuChangePattern");
    QAction* gallery = Named<QAction>(form, "mnuViewGallery");

    Window() {
        ShowWindow(form);
        // Switches to free rectangles before any drag, since Copy asks for arbitrary sizes such as
        // 31 x 23.
        w.mnuEditRectangle->trigger();
        // The source has to hold the largest drag of these tests: 70 x 55 from (2, 3) ends at (72,
        // 58), inside 80 x 60.
        w.Picture1->SetPicture({RandomPicture(80, 60, 3), false});
    }

    QList<QAction*> Items() const { return patterns->actions(); }

    // A work picture of `size`, copied from the source with a drag.
    QImage Copy(QSize size) {
        // The distance between press and release is the size of the copy: for 9 x 7 the drag runs
        // from (2, 3) to (11, 10).
        QTest::mousePress(w.Picture1, Qt::LeftButton, {}, QPoint(2, 3));
        QTest::mouseMove(w.Picture1, QPoint(2 + size.width(), 3 + size.height()));
        QTest::mouseRelease(w.Picture1, Qt::LeftButton, {},
                            QPoint(2 + size.width(), 3 + size.height()));
        return Work();
    }
    QImage Work() const {
        // Comparing two QImages also compares their formats, so the picture is brought to the
        // RGB32 that Made and the gallery test use.
        return w.Picture2->Picture().image.convertToFormat(QImage::Format_RGB32);
    }
};

// Answers the next wedges dialog once it shows: `wedges`, or Cancel when 0.
void AnswerWedges(int wedges, int* shownWith = nullptr) {
    // The timer fires once an event loop runs, which is the dialog's own loop inside the command.
    // Hence this is called before the trigger, and `shownWith` has to stay alive until the dialog
    // is answered.
    QTimer::singleShot(0, [wedges, shownWith] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("dlgWedges")) {
            // The dialog is not the active modal window yet, so look again in 5 ms with the same
            // answer.
            QTimer::singleShot(5, [wedges, shownWith] { AnswerWedges(wedges, shownWith); });
            return;
        }
        auto* spin = dialog->findChild<QSpinBox*>(QStringLiteral("spnWedges"));
        // Read before setValue below, so the caller learns the number the dialog opened with.
        if (shownWith) *shownWith = spin->value();
        if (wedges == 0) {
            dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            return;
        }
        spin->setValue(wedges);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
}

}  // namespace

class PatternMenuTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after each test function, and again for each data row,
    // so no row sees wedges kept by another.
    void init();
    void cleanup() { settings::SetSettingsFilePathForTesting(QString()); }

    void submenuListsEveryKindAfterTheTwoPatterns();
    void offeredOnlyWithAWorkPicture();
    void everyKindMakesItsPatternAsOneUndoStep_data();
    void everyKindMakesItsPatternAsOneUndoStep();
    void resultBeyondThePictureLimitsIsRefusedWithTheMessage_data();
    void resultBeyondThePictureLimitsIsRefusedWithTheMessage();
    void kaleidoscopeAsksItsWedgesAndKeepsThemForTheNextStart();
    void cancelledWedgesChangeNothing();
    void galleryShowsEveryKindsTopLeftWindowAndFollowsTheWorkPicture();
    void clickOnTheGalleryAppliesItsKind();
    void galleryOfAnEmptyWorkPictureOffersNothing();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    QString settingsFile_;
};

void PatternMenuTest::init() {
    // Assigning the new folder destroys the previous one, which removes its directory and the ini
    // file in it.
    folder_ = std::make_unique<QTemporaryDir>();
    settingsFile_ = folder_->filePath(QStringLiteral("prismule.ini"));
    settings::SetSettingsFilePathForTesting(settingsFile_);
}

// "Prismule" and ﾀｲﾙ keep their places and captions; the kinds follow in a
// submenu of their own, each by its caption with the group's symbol.
void PatternMenuTest::submenuListsEveryKindAfterTheTwoPatterns() {
    Window f;
    const QList<QAction*> items = f.w.mnuChange->actions();
    QCOMPARE(items[0], f.w.mnuChangePrismule);
    QCOMPARE(items[0]->text(), QStringLiteral("Prismule"));
    QCOMPARE(items[1], f.w.mnuChangeTile);
    QCOMPARE(items[1]->text(), QStringLiteral("ﾀｲﾙ"));
    QCOMPARE(items[2], f.patterns->menuAction());
    QCOMPARE(items[2]->text(), QStringLiteral("模様"));
    QVERIFY(items[3]->isSeparator());
    const auto kinds = imaging::PatternKinds();
    QCOMPARE(f.Items().size(), qsizetype(kinds.size()));
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        QAction* item = f.Items()[qsizetype(k)];
        QCOMPARE(item->text(), QString::fromUtf16(kinds[k].caption));
        // A status tip is expected exactly on the kinds that need a square motif.
        QCOMPARE(item->statusTip().isEmpty(), !kinds[k].squareMotif);
    }
    QCOMPARE(f.Items()[IndexOf(PatternKind::P6m)]->text(), QStringLiteral("六角の万華鏡 (p6m)"));
}

void PatternMenuTest::offeredOnlyWithAWorkPicture() {
    Window f;
    // Nothing opens the menu here, so its signal is sent by hand before the enabled states are
    // read.
    emit f.w.mnuChange->aboutToShow();
    QVERIFY(!f.patterns->menuAction()->isEnabled());
    for (QAction* item : f.Items()) QVERIFY(!item->isEnabled());
    f.Copy({9, 7});
    emit f.w.mnuChange->aboutToShow();
    QVERIFY(f.patterns->menuAction()->isEnabled());
    for (QAction* item : f.Items()) QVERIFY(item->isEnabled());
}

void PatternMenuTest::everyKindMakesItsPatternAsOneUndoStep_data() {
    QTest::addColumn<PatternKind>("kind");
    QTest::addColumn<QSize>("motif");
    // Two motifs that are not square, one wide and one tall and narrow, so that swapped sides
    // show.
    for (const auto& info : imaging::PatternKinds())
        for (const QSize& size : {QSize(31, 23), QSize(6, 50)})
            QTest::addRow("%s %dx%d", info.symbol, size.width(), size.height())
                << info.kind << size;
}

// The pixels the map gives, the box sized to them, the pane's bars laid out
// for them, the pointer back; undo gives the copy back, redo the pattern.
void PatternMenuTest::everyKindMakesItsPatternAsOneUndoStep() {
    QFETCH(PatternKind, kind);
    QFETCH(QSize, motif);
    Window f;
    const QImage copied = f.Copy(motif);
    QCOMPARE(copied.size(), motif);
    // Armed before the trigger, which returns only after the dialog has closed; without an answer
    // the test would hang there.
    if (kind == PatternKind::Kaleidoscope) AnswerWedges(imaging::kDefaultWedges);
    f.Items()[IndexOf(kind)]->trigger();
    const QImage expected = Made(kind, copied, imaging::kDefaultWedges);
    QCOMPARE(f.Work(), expected);
    QCOMPARE(f.w.Picture2->ScaleWidth(), float(expected.width()));
    QCOMPARE(f.w.Picture2->ScaleHeight(), float(expected.height()));
    QCOMPARE(f.form.MousePointer(), int(surface::vbDefault));
    const float paneWidth = f.w.Picture2m->ScaleWidth();
    surface::ScrollBar* across = f.w.Bar("hscr2");
    QCOMPARE(across->isVisible(), expected.width() > paneWidth);
    if (across->isVisible()) QVERIFY(across->maximum() > 0);

    // The history holds two steps, the copy and the pattern. The first undo has to give the copy
    // back and the second has to exhaust the history, which shows that the pattern took a single
    // step.
    f.w.mnuChangeUndo->trigger();
    QCOMPARE(f.Work(), copied);
    f.w.mnuChangeUndo->trigger();  // the copy itself
    QVERIFY(!f.w.mnuChangeUndo->isEnabled());
    f.w.mnuChangeRedo->trigger();
    f.w.mnuChangeRedo->trigger();
    QCOMPARE(f.Work(), expected);
    QVERIFY(!f.w.mnuChangeRedo->isEnabled());
}

void PatternMenuTest::resultBeyondThePictureLimitsIsRefusedWithTheMessage_data() {
    QTest::addColumn<PatternKind>("kind");
    QTest::addColumn<QSize>("motif");
    // Sides beyond 32,767 pixels.
    QTest::newRow("p2") << PatternKind::P2 << QSize(16384, 2);
    // Twice 16384 is 32768, one pixel beyond the limit, so doubling this side is just enough to be
    // refused.
    QTest::newRow("pm") << PatternKind::Pm << QSize(16384, 2);
    QTest::newRow("pg") << PatternKind::Pg << QSize(16384, 2);
    QTest::newRow("cm") << PatternKind::Cm << QSize(16384, 2);
    QTest::newRow("pmm") << PatternKind::Pmm << QSize(16384, 2);
    // Here the height is the long side, for kinds whose result outgrows the limit downwards.
    QTest::newRow("pmg") << PatternKind::Pmg << QSize(2, 16384);
    QTest::newRow("pgg") << PatternKind::Pgg << QSize(2, 16384);
    // Doubling 8192 gives 16384, still within the limit; it takes four times the side, 32768, to
    // be refused.
    QTest::newRow("cmm") << PatternKind::Cmm << QSize(8192, 2);
}

// Refused before any memory is taken: the work picture and the history stay.
void PatternMenuTest::resultBeyondThePictureLimitsIsRefusedWithTheMessage() {
    QFETCH(PatternKind, kind);
    QFETCH(QSize, motif);
    Window f;
    const QImage picture = RandomPicture(motif.width(), motif.height(), 5);
    // Set directly because the 80 x 60 source could not supply such a motif by a drag. It also
    // leaves the undo history empty, so an undo step found below could come only from the refused
    // command.
    f.w.Picture2->SetPicture({picture, false});
    // Counted with the motif already in place. Less memory afterwards is accepted, more would mean
    // that the refused command kept some.
    const qsizetype before = sys::LivePixelMemoryBytes();
    surface::MsgBoxRecorder recorder;
    f.Items()[IndexOf(kind)]->trigger();
    QCOMPARE(recorder.shown.size(), 1);
    QCOMPARE(recorder.shown[0].prompt, QString::fromUtf16(mdlBitmap::kPictureTooLarge));
    QCOMPARE(recorder.shown[0].style, int(surface::vbCritical));
    QCOMPARE(f.Work(), picture);
    QCOMPARE(f.w.Picture2->ScaleWidth(), float(motif.width()));
    QVERIFY(!f.w.mnuChangeUndo->isEnabled());
    QVERIFY(sys::LivePixelMemoryBytes() <= before);
    QCOMPARE(f.form.MousePointer(), int(surface::vbDefault));
}

void PatternMenuTest::kaleidoscopeAsksItsWedgesAndKeepsThemForTheNextStart() {
    {
        // The block destroys the first window before the next one is built, so the second stands
        // for a new start of the program with the same ini file.
        Window f;
        const QImage copied = f.Copy({60, 50});
        int shownWith = 0;
        AnswerWedges(9, &shownWith);
        f.Items()[IndexOf(PatternKind::Kaleidoscope)]->trigger();
        QCOMPARE(shownWith, imaging::kDefaultWedges);
        QCOMPARE(f.Work(), Made(PatternKind::Kaleidoscope, copied, 9));
        QCOMPARE(mdlIni::ReadIniString(settingsFile_, settings::kPatternSection,
                                       settings::kWedgesKey, QString()),
                 QStringLiteral("9"));
    }
    Window next;
    const QImage copied = next.Copy({60, 50});
    int shownWith = 0;
    AnswerWedges(24, &shownWith);
    next.Items()[IndexOf(PatternKind::Kaleidoscope)]->trigger();
    // The dialog opens with the 9 accepted in the first window.
    QCOMPARE(shownWith, 9);
    QCOMPARE(next.Work(), Made(PatternKind::Kaleidoscope, copied, 24));
}

// No pattern, no step, nothing kept: one undo takes back the copy alone.
void PatternMenuTest::cancelledWedgesChangeNothing() {
    Window f;
    const QImage copied = f.Copy({40, 30});
    AnswerWedges(0);
    f.Items()[IndexOf(PatternKind::Kaleidoscope)]->trigger();
    QCOMPARE(f.Work(), copied);
    QCOMPARE(f.form.MousePointer(), int(surface::vbDefault));
    // The copy is the one step in the history, so a single undo empties the work picture; a step
    // left by the cancelled command would have been undone first.
    f.w.mnuChangeUndo->trigger();
    QVERIFY(f.w.Picture2->Picture().IsEmpty());
    QVERIFY(!f.w.mnuChangeUndo->isEnabled());
    QVERIFY(mdlIni::ReadIniString(settingsFile_, settings::kPatternSection, settings::kWedgesKey,
                                  QString())
                .isEmpty());
}

// Each thumbnail is the top-left window of what the kind's command leaves.
void PatternMenuTest::galleryShowsEveryKindsTopLeftWindowAndFollowsTheWorkPicture() {
    Window f;
    auto* dock = Named<QDockWidget>(f.form, "dockGallery");
    auto* gallery = Named<app::PatternGallery>(f.form, "PatternGallery");
    QVERIFY(!dock->isVisible());
    QVERIFY(f.gallery->isCheckable() && !f.gallery->isChecked());
    f.gallery->trigger();
    QVERIFY(dock->isVisible());
    // Beside the work pane, which gives it room.
    QVERIFY(dock->geometry().left() >= f.w.Picture2m->mapTo(&f.form, QPoint(0, 0)).x());
    // The client area and the dock together fit into the window's width, so the dock does not
    // cover the panes.
    QVERIFY(f.form.Client()->width() + dock->width() <= f.form.width());

    // The second copy replaces the first, so thumbnails that failed to follow the work picture
    // would differ.
    for (const QSize& size : {QSize(33, 21), QSize(70, 55)}) {
        const QImage copied = f.Copy(size);
        const auto kinds = imaging::PatternKinds();
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            if (kinds[k].kind == PatternKind::Kaleidoscope) AnswerWedges(imaging::kDefaultWedges);
            f.Items()[qsizetype(k)]->trigger();
            // The result laid side by side, as the thumbnail shows a result
            // smaller than itself.
            const QImage result = f.Work();
            const int side = app::PatternGallery::kSide;
            QImage window(side, side, QImage::Format_RGB32);
            // The remainder repeats the result: with one 40 pixels wide, column 45 of the
            // thumbnail shows column 5.
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    window.setPixel(x, y, result.pixel(x % result.width(), y % result.height()));
            // Undone before the thumbnail is read, since the gallery shows patterns of the current
            // work picture. The next kind also has to start from the same copy.
            f.w.mnuChangeUndo->trigger();
            QCOMPARE(f.Work(), copied);
            QVERIFY2(gallery->Picture(int(k)) == window, kinds[k].symbol);
        }
    }
}

void PatternMenuTest::clickOnTheGalleryAppliesItsKind() {
    Window f;
    f.gallery->trigger();
    const QImage copied = f.Copy({25, 19});
    // No answer is armed for the kaleidoscope: a click in the gallery applies it with the current
    // wedges, here the default from a fresh ini file, and opens no dialog.
    for (const PatternKind kind :
         {PatternKind::P4g, PatternKind::P31m, PatternKind::Kaleidoscope}) {
        // The buttons are found by the kind's symbol, as in gallery_p6m.
        auto* button = Named<QToolButton>(
            f.form, qPrintable(QStringLiteral("gallery_") + QString::fromLatin1(Symbol(kind))));
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.Work(), Made(kind, copied, imaging::kDefaultWedges));
        f.w.mnuChangeUndo->trigger();
        QCOMPARE(f.Work(), copied);
    }
}

void PatternMenuTest::galleryOfAnEmptyWorkPictureOffersNothing() {
    Window f;
    f.gallery->trigger();
    auto* gallery = Named<app::PatternGallery>(f.form, "PatternGallery");
    for (int k = 0; k < int(imaging::PatternKinds().size()); ++k)
        QVERIFY(gallery->Picture(k).isNull());
    auto* button = Named<QToolButton>(f.form, "gallery_p6m");
    QVERIFY(!button->isEnabled());
    // A disabled button ignores the click, so the work picture has to stay empty.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(f.w.Picture2->Picture().IsEmpty());
}

QTEST_MAIN(PatternMenuTest)
#include "tst_PatternMenu.moc"
