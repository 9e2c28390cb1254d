/*
 * Checks how a PictureBox turns Qt mouse and drop events into its own signals. Mouse signals are
 * collected as text by a Recorder and drop signals by QSignalSpy, and each test compares what was
 * collected with what it expects. Some tests hand events straight to the box through Send or
 * EnterAndDrop and never show the form. The double-click and outside-the-box tests play the
 * pointer through a shown window instead, because they depend on Qt's own click detection and
 * mouse grabbing. Expected coordinates of bordered boxes leave out a frame two pixels wide.
 */
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include "surface/PictureBox.h"

using surface::PictureBox;
using Border = surface::PictureBox::Border;

namespace {

// Records what a box reports, in order, as the handlers would see it.
struct Recorder {
    // One entry per signal, so a single list comparison checks order, number and arguments
    // together.
    QStringList events;

    explicit Recorder(PictureBox& box) {
        // The inner handler outlives this local lambda, so it copies the name pointer, which stays
        // valid because it points to a string literal. It also keeps the Recorder's address: a
        // Recorder must not be copied or moved, and has to exist for as long as the box can emit.
        auto record = [this](const char* name) {
            return [this, name](int button, int shift, float x, float y) {
                // Whole floats print without decimals, so 10.0f gives "10"; a leftover fraction
                // would print as "10.5" and fail the comparison.
                events << QStringLiteral("%1 %2 %3 %4,%5")
                              .arg(QLatin1String(name))
                              .arg(button)
                              .arg(shift)
                              .arg(x)
                              .arg(y);
            };
        };
        QObject::connect(&box, &PictureBox::MouseDown, record("down"));
        QObject::connect(&box, &PictureBox::MouseMove, record("move"));
        QObject::connect(&box, &PictureBox::MouseUp, record("up"));
        QObject::connect(&box, &PictureBox::DblClick,
                         [this] { events << QStringLiteral("dblclick"); });
    }
};

// Delivers one event synchronously, so its signals are recorded on return. The position is in
// widget coordinates, frame included. The button is the one that changed, NoButton for a move; the
// held set is the state after the event, so it contains a pressed button but not a released one.
void Send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
          Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

// A drag entering the box and dropped there, as the window system delivers
// it: the drop goes to the widget that accepted the enter. True when both
// were accepted.
bool EnterAndDrop(QWidget* box, const QMimeData* data, QPoint at, Qt::DropAction action) {
    QDragEnterEvent enter(at, action, data, Qt::LeftButton, {});
    QApplication::sendEvent(box, &enter);
    // Sent even after a refused enter, so tests can also check that a refused drag raises no
    // signal.
    QDropEvent drop(QPointF(at), action, data, Qt::LeftButton, {});
    QApplication::sendEvent(box, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot named with the suffix _data
// supplies the rows for the slot of the same name without it.
class PictureBoxInputTest : public QObject {
    Q_OBJECT

private slots:
    void mouseEventsCarryButtonsKeysAndClientCoordinates_data();
    void mouseEventsCarryButtonsKeysAndClientCoordinates();
    void doubleClickGivesNoSecondPress_data();
    void doubleClickGivesNoSecondPress();
    void pressedButtonKeepsReportingOutsideTheBox();
    void fileDropReportsThePaths_data();
    void fileDropReportsThePaths();
    void controlDropIsReportedInClientCoordinates();
};

void PictureBoxInputTest::mouseEventsCarryButtonsKeysAndClientCoordinates_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::MouseButtons>("heldDuringMove");
    QTest::addColumn<Qt::KeyboardModifiers>("keys");
    QTest::addColumn<QStringList>("expected");

    // Row values must have exactly the column's type, hence the explicit flag wrappers around
    // single enum values.
    QTest::newRow("left") << Qt::LeftButton << Qt::MouseButtons(Qt::LeftButton)
                          << Qt::KeyboardModifiers()
                          << QStringList{"down 1 0 10,5", "move 1 0 28,18", "up 1 0 -1,-2"};
    QTest::newRow("right with Shift")
        << Qt::RightButton << Qt::MouseButtons(Qt::RightButton)
        << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << QStringList{"down 2 1 10,5", "move 2 1 28,18", "up 2 1 -1,-2"};
    QTest::newRow("middle with Ctrl")
        << Qt::MiddleButton << Qt::MouseButtons(Qt::MiddleButton)
        << Qt::KeyboardModifiers(Qt::ControlModifier)
        << QStringList{"down 4 2 10,5", "move 4 2 28,18", "up 4 2 -1,-2"};
    // Press and release report just the button that changed, a move reports the sum of those held:
    // left 1 plus right 2 gives 3. Alt counts as 4 in the shift argument.
    QTest::newRow("left with Alt, right pressed too while moving")
        << Qt::LeftButton << (Qt::LeftButton | Qt::RightButton)
        << Qt::KeyboardModifiers(Qt::AltModifier)
        << QStringList{"down 1 4 10,5", "move 3 4 28,18", "up 1 4 -1,-2"};
    // Shift 1, Ctrl 2 and Alt 4 add up to 7; left 1 and middle 4 to 5.
    QTest::newRow("every key, middle pressed too while moving")
        << Qt::LeftButton << (Qt::LeftButton | Qt::MiddleButton)
        << (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)
        << QStringList{"down 1 7 10,5", "move 5 7 28,18", "up 1 7 -1,-2"};
}

void PictureBoxInputTest::mouseEventsCarryButtonsKeysAndClientCoordinates() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::MouseButtons, heldDuringMove);
    QFETCH(Qt::KeyboardModifiers, keys);
    QFETCH(QStringList, expected);
    QWidget form;
    PictureBox box(&form, Border::FixedSingle);
    box.SetWidth(60);
    box.SetHeight(40);
    Recorder recorder(box);

    // The frame is taken off and the fraction dropped: 12.5 - 2 = 10.5 gives 10, and 7.25 - 2 =
    // 5.25 gives 5. Rounding to nearest would give 11 for x.
    Send(&box, QEvent::MouseButtonPress, {12.5, 7.25}, button, button, keys);
    Send(&box, QEvent::MouseMove, {30, 20}, Qt::NoButton, heldDuringMove, keys);
    // Lies on the frame itself, so the client coordinates become negative: 1 - 2 = -1 and 0 - 2 =
    // -2.
    Send(&box, QEvent::MouseButtonRelease, {1, 0}, button, Qt::NoButton, keys);

    QCOMPARE(recorder.events, expected);
}

void PictureBoxInputTest::doubleClickGivesNoSecondPress_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QStringList>("expected");
    // The second release is still reported, so a left double click has two ups but one down.
    QTest::newRow("left") << Qt::LeftButton
                          << QStringList{"down 1 0 10,5", "up 1 0 10,5", "dblclick", "up 1 0 10,5"};
    QTest::newRow("right, two clicks")
        << Qt::RightButton
        << QStringList{"down 2 0 10,5", "up 2 0 10,5", "down 2 0 10,5", "up 2 0 10,5"};
    QTest::newRow("middle, two clicks")
        << Qt::MiddleButton
        << QStringList{"down 4 0 10,5", "up 4 0 10,5", "down 4 0 10,5", "up 4 0 10,5"};
}

// Through the window system: the second press of a left double click
// reaches the box only as the double click; two quick clicks of another
// button are two clicks.
void PictureBoxInputTest::doubleClickGivesNoSecondPress() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QStringList, expected);
    QWidget form;
    form.resize(200, 150);
    auto* box = new PictureBox(&form, Border::FixedSingle);
    box->Move(10, 10);
    box->SetWidth(60);
    box->SetHeight(40);
    Recorder recorder(*box);
    form.show();
    // The native window that windowHandle() returns exists only once the form has been shown.
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Window position less box position and frame: 22 - 10 - 2 = 10 and 17 - 10 - 2 = 5.
    QTest::mouseDClick(form.windowHandle(), button, {}, QPoint(22, 17));

    QTRY_COMPARE(recorder.events, expected);
}

// After a press on the box it keeps the moves and the release even when the
// pointer has left it; coordinates then lie outside the client area.
void PictureBoxInputTest::pressedButtonKeepsReportingOutsideTheBox() {
    QWidget form;
    form.resize(200, 150);
    auto* box = new PictureBox(&form, Border::FixedSingle);
    box->Move(10, 10);
    box->SetWidth(60);
    box->SetHeight(40);
    auto* other = new PictureBox(&form);
    other->Move(100, 10);
    other->SetWidth(50);
    other->SetHeight(50);
    Recorder recorder(*box);
    Recorder bystander(*other);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, QPoint(22, 17));
    QTest::mouseMove(form.windowHandle(), QPoint(5, 3));
    // This point lies over the other box, which spans 100 to 149 across and 10 to 59 down, yet
    // that box must record nothing.
    QTest::mouseMove(form.windowHandle(), QPoint(120, 30));
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, QPoint(120, 30));

    // The same offset of 12 applies outside: 5 - 12 = -7, 3 - 12 = -9, 120 - 12 = 108 and 30 - 12
    // = 18.
    QTRY_COMPARE(recorder.events, (QStringList{"down 1 0 10,5", "move 1 0 -7,-9", "move 1 0 108,18",
                                               "up 1 0 108,18"}));
    QCOMPARE(bystander.events, QStringList());
}

void PictureBoxInputTest::fileDropReportsThePaths_data() {
    QTest::addColumn<int>("dropMode");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QStringList>("paths");

    // A space and non-ASCII letters show that paths come back decoded, not in URL form.
    const QStringList paths{"/tmp/a picture.bmp", QStringLiteral("/tmp/画像.jpg"), "/tmp/x.ico"};
    QList<QUrl> files;
    for (const QString& path : paths) files << QUrl::fromLocalFile(path);
    QTest::newRow("manual drops") << 1 << files << paths;
    QTest::newRow("one file") << 1 << QList<QUrl>{QUrl::fromLocalFile("/tmp/one.bmp")}
                              << QStringList{"/tmp/one.bmp"};
    // One local file is enough for the drop to be accepted; the other address is left out of the
    // list.
    QTest::newRow("a web address is no file")
        << 1 << QList<QUrl>{QUrl("https://example.org/a.bmp"), QUrl::fromLocalFile("/tmp/b.bmp")}
        << QStringList{"/tmp/b.bmp"};
    QTest::newRow("drops off") << 0 << files << QStringList();
}

void PictureBoxInputTest::fileDropReportsThePaths() {
    QFETCH(int, dropMode);
    QFETCH(QList<QUrl>, urls);
    QFETCH(QStringList, paths);
    QWidget form;
    PictureBox box(&form);
    box.SetWidth(50);
    box.SetHeight(50);
    box.SetOLEDropMode(dropMode);
    QSignalSpy dropped(&box, &PictureBox::OLEDragDrop);
    QSignalSpy controlDropped(&box, &PictureBox::DragDrop);
    QMimeData data;
    data.setUrls(urls);
    const bool accepts = dropMode == 1;

    QCOMPARE(box.OLEDropMode(), dropMode);
    QCOMPARE(box.acceptDrops(), accepts);
    QCOMPARE(EnterAndDrop(&box, &data, {5, 5}, Qt::CopyAction), accepts);

    QCOMPARE(dropped.count(), accepts ? 1 : 0);
    // Reading the first emission needs the count check above, which ends the test if nothing was
    // captured.
    if (accepts) QCOMPARE(dropped.first().first().toStringList(), paths);
    QCOMPARE(controlDropped.count(), 0);
}

void PictureBoxInputTest::controlDropIsReportedInClientCoordinates() {
    QWidget form;
    PictureBox box(&form, Border::FixedSingle);
    box.SetWidth(50);
    box.SetHeight(50);
    // With file drops on, the widget already takes drops, so the refusal below comes from the kind
    // of data.
    box.SetOLEDropMode(1);
    QSignalSpy dropped(&box, &PictureBox::OLEDragDrop);
    QSignalSpy controlDropped(&box, &PictureBox::DragDrop);
    QMimeData data;
    data.setData(PictureBox::ControlDragMimeType(), QByteArray("lblSep"));

    QVERIFY(!EnterAndDrop(&box, &data, {20, 30}, Qt::MoveAction));
    QCOMPARE(controlDropped.count(), 0);

    box.SetAcceptsControlDrops(true);
    QVERIFY(EnterAndDrop(&box, &data, {20, 30}, Qt::MoveAction));
    QCOMPARE(controlDropped.count(), 1);
    // Arguments 1 and 2 are x and y without the frame: 20 - 2 = 18 and 30 - 2 = 28.
    QCOMPARE(controlDropped.first().at(1).toFloat(), 18.0f);
    QCOMPARE(controlDropped.first().at(2).toFloat(), 28.0f);
    QCOMPARE(dropped.count(), 0);

    // Switching file drops off keeps control drops.
    box.SetOLEDropMode(0);
    QVERIFY(box.acceptDrops());
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this source
// file, not in a header.
QTEST_MAIN(PictureBoxInputTest)
#include "tst_pictureboxinput.moc"
