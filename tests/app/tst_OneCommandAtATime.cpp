/*
 * Fires one kind of input from within a running command and checks that the command still gives
 * its exact result. A hook stored in surface::InsideEventStep() is the shared state that carries
 * the input in: it is set before the command is triggered and cleared straight after. A per-pixel
 * model works out the expected picture separately, and the work pane is compared with it after the
 * command and after each undo. A paint counter shows whether the pane was redrawn while the old
 * picture was still in it. A last test sends a shortcut after a command has ended and expects it
 * to run.
 */
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include "MainWindowProbe.h"
#include "app/frmMain.h"
#include "surface/DoEvents.h"
#include "surface/MsgBox.h"

using app::frmMain;

namespace {

// The same seed gives the same pixels, so a failing row can be repeated. Random pixels also make
// it all but certain that a wrong turn or flip differs from the right one.
QImage RandomPicture(int side, quint32 seed) {
    QRandomGenerator random(seed);
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, 0xff000000u | random.bounded(0x1000000u));
    return image;
}

// QImage's comparison also looks at the format, so pictures read back from a box are brought to
// the format of the expected ones first.
QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// The commands that handle pending events once inside them, by what they
// do to a square picture, pixel by pixel.
enum class Command {
    MirrorPattern,
    // The order from here to SwapXY matches the indices of mnuTurnChild, 0 to 5; Window::Item
    // relies on it.
    Turn90,
    Turn180,
    Turn270,
    FlipLeftRight,
    FlipTopBottom,
    SwapXY
};

// Asks for each result pixel which pixel of `p` it comes from. `p` must be square, since `n`
// serves as both width and height.
QImage Expected(Command command, const QImage& p) {
    const int n = p.width();
    QImage result(command == Command::MirrorPattern ? QSize(2 * n, 2 * n) : p.size(),
                  QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            QRgb c = 0;
            switch (command) {
                case Command::MirrorPattern: {
                    // Folds the far half back onto the near one: with n = 16, x = 20 gives 31 - 20
                    // = 11.
                    const int fx = x < n ? x : 2 * n - 1 - x, fy = y < n ? y : 2 * n - 1 - y;
                    // Only source pixels with column <= row are used; the others are mirrored at
                    // the diagonal. For n = 16 the result pixel (20, 3) folds to (11, 3) and so
                    // reads p(3, 11).
                    c = fx <= fy ? p.pixel(fx, fy) : p.pixel(fy, fx);
                    break;
                }
                case Command::Turn90:
                    // Clockwise: the result's top left corner, x = y = 0, comes from the bottom
                    // left one, p(0, n - 1).
                    c = p.pixel(y, n - 1 - x);
                    break;
                case Command::Turn180:
                    c = p.pixel(n - 1 - x, n - 1 - y);
                    break;
                case Command::Turn270:
                    c = p.pixel(n - 1 - y, x);
                    break;
                case Command::FlipLeftRight:
                    c = p.pixel(n - 1 - x, y);
                    break;
                case Command::FlipTopBottom:
                    c = p.pixel(x, n - 1 - y);
                    break;
                case Command::SwapXY:
                    c = p.pixel(y, x);
                    break;
            }
            result.setPixel(x, y, c);
        }
    return result;
}

// What arrives inside the command's event step.
enum class Input { KeyTurn, KeyMirror, KeyUndo, KeyPaste, Drag, FileDrop, MenuBarClick, Trigger };

struct Window {
    frmMain form;
    // Built from `form`, so it has to be declared after it.
    MainWindowProbe w{form};

    Window() {
        form.show();
        form.activateWindow();
        // Window shortcuts reach only an active window; without this stop, ignored keys could pass
        // for keys that never arrived.
        if (!QTest::qWaitForWindowActive(&form)) qFatal("the main window did not become active");
    }

    QAction* Item(Command command) const {
        // FlipTopBottom, for example, is 5 - 1 = item 4.
        return command == Command::MirrorPattern
                   ? w.mnuChangePrismule
                   : w.mnuTurnChild[static_cast<int>(command) - static_cast<int>(Command::Turn90)];
    }
    QImage Work() const { return Rgb(w.Picture2->Picture().image); }
    void Undo() {
        // Announces the menu as if it were being opened, so the enabled state read next is the one
        // a user would find there.
        emit w.mnuChange->aboutToShow();
        if (w.mnuChangeUndo->isEnabled()) w.mnuChangeUndo->trigger();
    }
};

// Counts the paints of `widget` that come while its picture box still shows
// the picture from before the command: those of the command's event step.
class PaintsBefore : public QObject {
public:
    PaintsBefore(QWidget* widget, std::function<bool()> before) : before_(std::move(before)) {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && before_()) ++count;
        // The event is only counted, not consumed, so the widget still paints itself.
        return false;
    }

private:
    std::function<bool()> before_;
};

}  // namespace

// While a command runs, no other command starts: keys, clicks, drops and
// pastes that reach the window inside a command's event step are ignored,
// and the step still repaints the window. A command asked for there by the
// program itself (an item triggered) runs after the running one.
class OneCommandAtATimeTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    // The hook refers to locals of the test function, so it must not outlive the row that set it.
    void cleanup() { surface::InsideEventStep() = nullptr; }

    void inputInsideTheEventStep_data() {
        QTest::addColumn<int>("commandIndex");
        QTest::addColumn<int>("inputIndex");
        const struct {
            const char* name;
            Command command;
        } commands[] = {{"Prismule", Command::MirrorPattern},
                        {"90", Command::Turn90},
                        {"180", Command::Turn180},
                        {"270", Command::Turn270},
                        {"left-right", Command::FlipLeftRight},
                        {"top-bottom", Command::FlipTopBottom},
                        {"swap XY", Command::SwapXY}};
        const struct {
            const char* name;
            Input input;
        } inputs[] = {{"Ctrl+R", Input::KeyTurn},
                      {"Ctrl+M", Input::KeyMirror},
                      {"Ctrl+Z", Input::KeyUndo},
                      {"Ctrl+V", Input::KeyPaste},
                      {"drag over the source", Input::Drag},
                      {"file dropped", Input::FileDrop},
                      {"click on the menu bar", Input::MenuBarClick},
                      {"item triggered", Input::Trigger}};
        // Seven commands by eight inputs, 56 rows. The enums travel as int, which needs no
        // metatype declaration.
        for (const auto& command : commands)
            for (const auto& input : inputs)
                QTest::addRow("%s, %s", command.name, input.name)
                    << static_cast<int>(command.command) << static_cast<int>(input.input);
    }
    void inputInsideTheEventStep() {
        QFETCH(int, commandIndex);
        QFETCH(int, inputIndex);
        const auto command = static_cast<Command>(commandIndex);
        const auto input = static_cast<Input>(inputIndex);
        Window f;
        const QImage source = RandomPicture(12, 3);
        f.w.Picture1->SetPicture({source, false});
        // The source, dropped, pasted and work pictures have sides of 12, 9, 7 and 16, so one that
        // lands in the wrong pane differs by its size alone.
        const QString dropped = dir_.filePath(QStringLiteral("dropped.bmp"));
        QVERIFY(RandomPicture(9, 4).save(dropped, "BMP"));
        QGuiApplication::clipboard()->setImage(RandomPicture(7, 5));
        // One step in the history already, for an undo to take back.
        const QImage original = RandomPicture(16, 1);
        f.w.Picture2->SetPicture({original, false});
        f.w.mnuTurnChild[4]->trigger();
        const QImage base = Expected(Command::FlipTopBottom, original);
        QCOMPARE(f.Work(), base);

        // Copies of a QImage share the cache key until one is changed, so an equal key means the
        // box still holds the picture from before the command.
        const qint64 baseKey = f.w.Picture2->Picture().image.cacheKey();
        PaintsBefore paints(f.w.Picture2m,
                            [&] { return f.w.Picture2->Picture().image.cacheKey() == baseKey; });
        // Drag and drop events keep only a pointer to this data, so it lives outside the hook.
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(dropped)});
        int steps = 0;
        surface::InsideEventStep() = [&] {
            // A triggered item brings an event step of its own; without this return it would
            // trigger the item again.
            if (steps++ > 0) return;  // the command's own step only
            // update() only queues a paint; it counts only if it is delivered before the new
            // picture is set.
            f.w.Picture2m->update();
            switch (input) {
                case Input::KeyTurn:
                    QTest::keySequence(&f.form, QKeySequence(Qt::CTRL | Qt::Key_R));
                    break;
                case Input::KeyMirror:
                    QTest::keySequence(&f.form, QKeySequence(Qt::CTRL | Qt::Key_M));
                    break;
                case Input::KeyUndo:
                    QTest::keySequence(&f.form, QKeySequence(Qt::CTRL | Qt::Key_Z));
                    break;
                case Input::KeyPaste:
                    QTest::keySequence(&f.form, QKeySequence(Qt::CTRL | Qt::Key_V));
                    break;
                case Input::Drag:
                    QTest::mousePress(f.w.Picture1, Qt::LeftButton, {}, {1, 1});
                    QTest::mouseMove(f.w.Picture1, {8, 8});
                    QTest::mouseRelease(f.w.Picture1, Qt::LeftButton, {}, {8, 8});
                    break;
                case Input::FileDrop: {
                    // A drop is preceded by a drag enter, as in a real drag; sendEvent() delivers
                    // both at once.
                    QDragEnterEvent enter({3, 3}, Qt::CopyAction, &files, Qt::LeftButton, {});
                    QCoreApplication::sendEvent(f.w.Picture1, &enter);
                    QDropEvent drop(QPointF(3, 3), Qt::CopyAction, &files, Qt::LeftButton, {});
                    QCoreApplication::sendEvent(f.w.Picture1, &drop);
                    break;
                }
                case Input::MenuBarClick: {
                    QMenuBar* bar = f.form.menuBar();
                    QTest::mouseClick(bar, Qt::LeftButton, {},
                                      bar->actionGeometry(f.w.mnuChange->menuAction()).center());
                    break;
                }
                case Input::Trigger:
                    f.w.mnuTurnChild[0]->trigger();
                    break;
            }
        };
        surface::MsgBoxRecorder messages;

        f.Item(command)->trigger();
        surface::InsideEventStep() = nullptr;

        // The triggered turn has its own event step, hence 2. The check follows trigger()
        // directly, so that turn must have finished by then too.
        QCOMPARE(steps, input == Input::Trigger ? 2 : 1);
        QVERIFY2(paints.count > 0, "the event step did not repaint the work pane");
        QVERIFY(messages.shown.isEmpty());
        QWidget* popup = QApplication::activePopupWidget();
        // Closed before the check, so that a failing row leaves no menu open for the next one.
        if (popup) popup->close();
        QVERIFY2(!popup, "a menu opened during the command");
        QVERIFY2(Rgb(f.w.Picture1->Picture().image) == source, "the source picture changed");
        const QImage done = Expected(command, base);
        if (input == Input::Trigger) {
            // Run after the command, one step of its own.
            QCOMPARE(f.Work(), Expected(Command::Turn90, done));
            // Takes back the extra turn alone, so the checks below hold for every input.
            f.Undo();
        }
        QCOMPARE(f.Work(), done);
        // Every step undoes to the picture before it, down to the first.
        f.Undo();
        QCOMPARE(f.Work(), base);
        f.Undo();
        QCOMPARE(f.Work(), original);
        emit f.w.mnuChange->aboutToShow();
        // Two undos, for the command and the flip before it, must empty the history; an input that
        // had added or used up a step would show here.
        QVERIFY(!f.w.mnuChangeUndo->isEnabled());
    }

    // Input that reaches the window after the command has ended is taken
    // again as usual.
    void inputAfterTheCommandRunsItsCommand() {
        Window f;
        const QImage original = RandomPicture(10, 2);
        f.w.Picture2->SetPicture({original, false});
        f.w.mnuTurnChild[0]->trigger();
        QTest::keySequence(&f.form, QKeySequence(Qt::CTRL | Qt::Key_R));
        // Two quarter turns, one from the item and one from the key, make a half turn.
        QCOMPARE(f.Work(), Expected(Command::Turn180, original));
    }
};

QTEST_MAIN(OneCommandAtATimeTest)
#include "tst_OneCommandAtATime.moc"
