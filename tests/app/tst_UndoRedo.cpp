#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "MainWindowProbe.h"
#include "WindowTestKit.h"
#include "app/frmMain.h"
#include "settings/Settings.h"
#include "surface/MsgBox.h"
#include "viewport/PaneLayout.h"

using app::frmMain;

namespace {

// Equal as stored bytes, size and format; null only with null.
bool SamePixels(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    if (a.size() != b.size() || a.format() != b.format()) return false;
    const std::size_t rowBytes = std::size_t(a.width()) * std::size_t(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0) return false;
    return true;
}

// The main window, shown, with a random source picture and free rectangles.
struct Window {
    frmMain form;
    MainWindowProbe w{form};

    explicit Window(QSize source = {41, 37}, quint32 seed = 1) {
        ShowWindow(form);
        w.mnuEditRectangle->trigger();
        w.Picture1->SetPicture({RandomPicture(source.width(), source.height(), seed), false});
    }

    // A left-button drag over the source picture, released at `to`.
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(w.Picture1, Qt::LeftButton, {}, from);
        QTest::mouseMove(w.Picture1, to);
        QTest::mouseRelease(w.Picture1, Qt::LeftButton, {}, to);
    }

    // The menu opened, so its rule sets the items.
    void Open(QMenu* menu) { emit menu->aboutToShow(); }
};

// What the work pane holds, copied so nothing done later can reach it.
struct WorkState {
    QImage picture, drawing;
    float width = 0, height = 0;

    static WorkState Of(const MainWindowProbe& w) {
        return {w.Picture2->Picture().image.copy(), w.Picture2->Image().image.copy(),
                w.Picture2->Width(), w.Picture2->Height()};
    }
};

// Empty when equal, else what differs.
QString Difference(const WorkState& expected, const MainWindowProbe& w) {
    const WorkState actual = WorkState::Of(w);
    auto size = [](const QImage& i) {
        return i.isNull() ? QStringLiteral("empty")
                          : QStringLiteral("%1x%2").arg(i.width()).arg(i.height());
    };
    if (!SamePixels(expected.picture, actual.picture))
        return QStringLiteral("picture: expected %1, got %2 (or other pixels)")
            .arg(size(expected.picture), size(actual.picture));
    if (!SamePixels(expected.drawing, actual.drawing)) return QStringLiteral("the drawing differs");
    if (expected.width != actual.width || expected.height != actual.height)
        return QStringLiteral("box: expected %1 x %2, got %3 x %4")
            .arg(expected.width)
            .arg(expected.height)
            .arg(actual.width)
            .arg(actual.height);
    return {};
}

#define VERIFY_WORK(window, expected)                                  \
    do {                                                               \
        const QString difference = Difference((expected), (window).w); \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));        \
    } while (false)

// Every command that changes the work picture, as the user gives it.
struct Command {
    const char* name;
    std::function<void(Window&)> run;
};

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands{
        {"drag",
         [](Window& f) {
             f.Drag({3, 4}, {12, 10});
         }},
        {"select all", [](Window& f) { f.w.mnuEditAll->trigger(); }},
        {"click that clears",
         [](Window& f) {
             f.Drag({5, 5}, {5, 5});
         }},
        {"Prismule", [](Window& f) { f.w.mnuChangePrismule->trigger(); }},
        {"tile", [](Window& f) { f.w.mnuChangeTile->trigger(); }},
        {"90", [](Window& f) { f.w.mnuTurnChild[0]->trigger(); }},
        {"180", [](Window& f) { f.w.mnuTurnChild[1]->trigger(); }},
        {"270", [](Window& f) { f.w.mnuTurnChild[2]->trigger(); }},
        {"flip left-right", [](Window& f) { f.w.mnuTurnChild[3]->trigger(); }},
        {"flip top-bottom", [](Window& f) { f.w.mnuTurnChild[4]->trigger(); }},
        {"swap x-y", [](Window& f) { f.w.mnuTurnChild[5]->trigger(); }},
    };
    return commands;
}

// A work picture of `size`, copied from the source with a drag (a step of
// its own).
void StartWith(Window& f, QSize size) {
    f.Drag({2, 3}, {2 + size.width(), 3 + size.height()});
    QCOMPARE(f.w.Picture2->Picture().image.size(), size);
}

void Trigger(QAction* item) {
    QVERIFY2(item->isEnabled(), qPrintable(item->text() + QStringLiteral(" is disabled")));
    item->trigger();
}

}  // namespace

class UndoRedoTest : public QObject {
    Q_OBJECT

private slots:
    // The window reads the settings file; a test's own keeps others' away.
    void init() {
        settings_ = std::make_unique<QTemporaryDir>();
        settings::SetSettingsFilePathForTesting(
            settings_->filePath(QStringLiteral("prismule.ini")));
    }
    void cleanup() { settings::SetSettingsFilePathForTesting(QString()); }

    void everyCommandIsUndoneAndRedoneExactly_data();
    void everyCommandIsUndoneAndRedoneExactly();
    void undoingEveryStepGoesBackToTheStart();
    void itemsAreOfferedOnlyWithAStepToTakeBackOrRepeat();
    void keysUndoAndRedoOnlyWhenTheItemIsOffered_data();
    void keysUndoAndRedoOnlyWhenTheItemIsOffered();
    void newCommandAfterAnUndoDropsTheRedoSteps();
    void refusedCommandLeavesNoStep();
    void openingASourcePictureKeepsTheHistory();
    void itemsEndTheImageMenu();

private:
    std::unique_ptr<QTemporaryDir> settings_;
};

void UndoRedoTest::everyCommandIsUndoneAndRedoneExactly_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QSize>("start");
    const QList<QSize> starts{{7, 5}, {6, 4}, {1, 6}, {9, 9}, {12, 3}, {8, 8}};
    for (int c = 0; c < int(Commands().size()); ++c)
        for (const QSize& s : starts)
            QTest::addRow("%s from %dx%d", Commands()[c].name, s.width(), s.height()) << c << s;
}

// After the undo the work pane is what it was before the command, pixel for
// pixel and in size, and laid out for it; the redo gives the command's
// result again.
void UndoRedoTest::everyCommandIsUndoneAndRedoneExactly() {
    QFETCH(int, command);
    QFETCH(QSize, start);
    Window f({41, 37}, quint32(command * 97 + start.width() * 7 + start.height()));
    const WorkState empty = WorkState::Of(f.w);
    StartWith(f, start);
    const WorkState before = WorkState::Of(f.w);

    Commands()[command].run(f);
    const WorkState after = WorkState::Of(f.w);

    // The command is one step: behind it lies the copy that started.
    Trigger(f.w.mnuChangeUndo);
    Trigger(f.w.mnuChangeUndo);
    VERIFY_WORK(f, empty);
    Trigger(f.w.mnuChangeRedo);
    VERIFY_WORK(f, before);
    Trigger(f.w.mnuChangeRedo);
    VERIFY_WORK(f, after);
    for (int round = 0; round < 2; ++round) {
        Trigger(f.w.mnuChangeUndo);
        VERIFY_WORK(f, before);
        QVERIFY(LaidOut(f.form.ScrWindow2));
        Trigger(f.w.mnuChangeRedo);
        VERIFY_WORK(f, after);
        QVERIFY(LaidOut(f.form.ScrWindow2));
    }
    QCOMPARE(f.form.MousePointer(), 0);
}

// A road through every command, taken back step by step to the empty work
// pane of the start and done again to its end.
void UndoRedoTest::undoingEveryStepGoesBackToTheStart() {
    Window f({33, 29}, 5);
    std::vector<WorkState> states{WorkState::Of(f.w)};
    StartWith(f, {5, 3});
    states.push_back(WorkState::Of(f.w));
    for (const Command& c : Commands()) {
        c.run(f);
        states.push_back(WorkState::Of(f.w));
        if (f.w.Picture2->Picture().IsEmpty()) {  // a clear: copy again for the commands after it
            StartWith(f, {4, 7});
            states.push_back(WorkState::Of(f.w));
        }
    }
    for (std::size_t n = states.size() - 1; n > 0; --n) {
        Trigger(f.w.mnuChangeUndo);
        VERIFY_WORK(f, states[n - 1]);
    }
    QVERIFY(!f.w.mnuChangeUndo->isEnabled());
    for (std::size_t n = 1; n < states.size(); ++n) {
        Trigger(f.w.mnuChangeRedo);
        VERIFY_WORK(f, states[n]);
    }
    QVERIFY(!f.w.mnuChangeRedo->isEnabled());
}

// As the menu opens and, for the keys, at once after every command.
void UndoRedoTest::itemsAreOfferedOnlyWithAStepToTakeBackOrRepeat() {
    Window f;
    auto offered = [&](bool undo, bool redo) {
        if (f.w.mnuChangeUndo->isEnabled() != undo || f.w.mnuChangeRedo->isEnabled() != redo)
            return false;
        f.Open(f.w.mnuChange);
        return f.w.mnuChangeUndo->isEnabled() == undo && f.w.mnuChangeRedo->isEnabled() == redo;
    };
    QVERIFY(offered(false, false));
    StartWith(f, {6, 5});
    QVERIFY(offered(true, false));
    f.w.mnuChangeTile->trigger();
    QVERIFY(offered(true, false));
    f.w.mnuChangeUndo->trigger();
    QVERIFY(offered(true, true));
    f.w.mnuChangeUndo->trigger();
    QVERIFY(offered(false, true));
    f.w.mnuChangeRedo->trigger();
    QVERIFY(offered(true, true));
    f.w.mnuChangeRedo->trigger();
    QVERIFY(offered(true, false));
}

void UndoRedoTest::keysUndoAndRedoOnlyWhenTheItemIsOffered_data() {
    QTest::addColumn<QKeySequence>("redoKey");
    QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
}

void UndoRedoTest::keysUndoAndRedoOnlyWhenTheItemIsOffered() {
    QFETCH(QKeySequence, redoKey);
    const QKeySequence undoKey(Qt::CTRL | Qt::Key_Z);
    Window f;
    QApplication::setActiveWindow(&f.form);
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    StartWith(f, {6, 5});
    const WorkState copied = WorkState::Of(f.w);
    f.w.mnuTurnChild[0]->trigger();
    const WorkState turned = WorkState::Of(f.w);

    QTest::keySequence(&f.form, redoKey);  // nothing to redo yet
    VERIFY_WORK(f, turned);
    QTest::keySequence(&f.form, undoKey);
    VERIFY_WORK(f, copied);
    QTest::keySequence(&f.form, redoKey);
    VERIFY_WORK(f, turned);
    QTest::keySequence(&f.form, undoKey);
    QTest::keySequence(&f.form, undoKey);
    QVERIFY(f.w.Picture2->Picture().IsEmpty());
    QTest::keySequence(&f.form, undoKey);  // nothing left to undo
    QVERIFY(f.w.Picture2->Picture().IsEmpty());
    QTest::keySequence(&f.form, redoKey);
    VERIFY_WORK(f, copied);
}

void UndoRedoTest::newCommandAfterAnUndoDropsTheRedoSteps() {
    Window f;
    StartWith(f, {7, 4});
    const WorkState copied = WorkState::Of(f.w);
    f.w.mnuChangeTile->trigger();
    f.w.mnuTurnChild[1]->trigger();
    f.w.mnuChangeUndo->trigger();
    f.w.mnuChangeUndo->trigger();
    VERIFY_WORK(f, copied);
    QVERIFY(f.w.mnuChangeRedo->isEnabled());

    f.w.mnuTurnChild[3]->trigger();
    const WorkState flipped = WorkState::Of(f.w);
    QVERIFY(!f.w.mnuChangeRedo->isEnabled());
    f.w.mnuChangeRedo->trigger();  // the command itself finds nothing to redo
    VERIFY_WORK(f, flipped);
    Trigger(f.w.mnuChangeUndo);
    VERIFY_WORK(f, copied);
}

// A doubling the limits refuse changes nothing and leaves no step: the undo
// takes back the step before it.
void UndoRedoTest::refusedCommandLeavesNoStep() {
    Window f({20000, 2}, 9);
    const WorkState start = WorkState::Of(f.w);
    f.w.mnuEditAll->trigger();
    const WorkState all = WorkState::Of(f.w);
    surface::MsgBoxRecorder messages;
    f.w.mnuChangePrismule->trigger();
    QCOMPARE(messages.shown.size(), 1);
    VERIFY_WORK(f, all);
    QVERIFY(!f.w.mnuChangeRedo->isEnabled());
    Trigger(f.w.mnuChangeUndo);
    VERIFY_WORK(f, start);
    QVERIFY(!f.w.mnuChangeUndo->isEnabled());
}

// A new source picture, opened or dropped, leaves the work pane's steps.
void UndoRedoTest::openingASourcePictureKeepsTheHistory() {
    Window f;
    StartWith(f, {6, 6});
    const WorkState copied = WorkState::Of(f.w);
    f.w.mnuChangePrismule->trigger();
    const WorkState pattern = WorkState::Of(f.w);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("other.bmp"));
    const QImage other = RandomPicture(15, 11, 77);
    QVERIFY(other.save(path, "bmp"));
    emit f.w.Picture1->OLEDragDrop({path});
    QCOMPARE(f.w.Picture1->Picture().image.size(), other.size());

    Trigger(f.w.mnuChangeUndo);
    VERIFY_WORK(f, copied);
    Trigger(f.w.mnuChangeRedo);
    VERIFY_WORK(f, pattern);
}

void UndoRedoTest::itemsEndTheImageMenu() {
    Window f;
    const QList<QAction*> items = f.w.mnuChange->actions();
    QCOMPARE(items.size(), 13);
    QVERIFY(items[items.size() - 3]->isSeparator());
    QCOMPARE(items[items.size() - 2], f.w.mnuChangeUndo);
    QCOMPARE(items.last(), f.w.mnuChangeRedo);
    QCOMPARE(f.w.mnuChangeUndo->text(), QStringLiteral("元に戻す"));
    QCOMPARE(f.w.mnuChangeRedo->text(), QStringLiteral("やり直し"));
    QCOMPARE(f.w.mnuChangeUndo->shortcuts(),
             QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))});
    QCOMPARE(f.w.mnuChangeRedo->shortcuts(),
             (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Y")),
                                  QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));
}

QTEST_MAIN(UndoRedoTest)
#include "tst_UndoRedo.moc"
