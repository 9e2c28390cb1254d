#include <QAction>
#include <QFileDialog>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <memory>
#include <utility>

#include "DialogDriver.h"
#include "MainWindowProbe.h"
#include "WindowTestKit.h"
#include "app/frmMain.h"
#include "files/mdlDialog.h"
#include "settings/Settings.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "surface/ScrollBar.h"

using app::frmMain;
using surface::PictureBox;
using surface::ScrollBar;

namespace {

// What an item needs before its menu offers it.
enum class Needs { Nothing, Source, Work };

// What running the item shows, so that a key is seen to do the item's work.
enum class Effect {
    OpenDialog,
    SaveDialog,
    EditorMessage,
    Closed,
    WorkIsSource,
    WorkDoubled,
    WorkTurned
};

QImage Stripes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

// The window shown and active, so that its keys reach it.
struct ActiveWindow {
    frmMain form;
    MainWindowProbe w{form};

    ActiveWindow() { ShowActiveWindow(form); }

    // Every item of the three menus with states, as it appears in a menu.
    QList<QAction*> Items() const {
        QList<QAction*> items;
        for (QMenu* menu : {w.mnuFile, w.mnuEdit, w.mnuChange})
            for (QAction* item : menu->actions())
                if (!item->isSeparator()) items << item;
        return items;
    }
};

// The items that their menus enable and disable; the others are always
// offered.
const QStringList kItemsWithStates{"mnuFileSaveas", "mnuFilePaint",     "mnuEditAll",
                                   "mnuEditSquare", "mnuEditRectangle", "mnuChangePrismule",
                                   "mnuChangeTile", "mnuTurnChild"};

// A turn of the wheel over `target` at `at` (its own pixels), as the window
// system reports it: one notch down.
void TurnWheel(QWidget* target, QPoint at, Qt::KeyboardModifiers held) {
    const QPointF global = target->mapToGlobal(QPointF(at));
    QWheelEvent wheel(QPointF(at), global, QPoint(), QPoint(0, -120), Qt::NoButton, held,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

}  // namespace

Q_DECLARE_METATYPE(Needs)
Q_DECLARE_METATYPE(Effect)

// The keys of the menu items and the mouse wheel over the panes.
class KeysAndWheelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void keysAreShownInTheMenus_data();
    void keysAreShownInTheMenus();
    void keyRunsItsItemOnlyWhenTheMenuWouldOfferIt_data();
    void keyRunsItsItemOnlyWhenTheMenuWouldOfferIt();
    void wheelMovesTheBarOfThePaneUnderThePointer_data();
    void wheelMovesTheBarOfThePaneUnderThePointer();

private:
    QTemporaryDir dir_;
};

void KeysAndWheelTest::initTestCase() {
    QVERIFY(dir_.isValid());
    // The editor's file goes to a folder of this test's own.
    qputenv("TMPDIR", QFile::encodeName(dir_.filePath(QStringLiteral("temp"))));
    QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("temp"))));
    settings::SetSettingsFilePathForTesting(dir_.filePath(QStringLiteral("prismule.ini")));
}

void KeysAndWheelTest::cleanup() { settings::BmpExePath.clear(); }

void KeysAndWheelTest::keysAreShownInTheMenus_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<QKeySequence>>("keys");
    auto keys = [](std::initializer_list<const char*> texts) {
        QList<QKeySequence> list;
        for (const char* text : texts) list << QKeySequence(QString::fromLatin1(text));
        return list;
    };
    QTest::newRow("open") << "mnuFileOpen"
                          << "開く" << keys({"Ctrl+O"});
    QTest::newRow("save as") << "mnuFileSaveas"
                             << "名前をつけて保存" << keys({"Ctrl+S", "Ctrl+Shift+S"});
    QTest::newRow("new in the editor") << "mnuFilePaintnew"
                                       << "ﾍﾟｲﾝﾄで新規作成" << keys({"Ctrl+N"});
    QTest::newRow("edit in the editor") << "mnuFilePaint"
                                        << "ﾍﾟｲﾝﾄで編集" << keys({"Ctrl+E"});
    QTest::newRow("exit") << "mnuFileExit"
                          << "終了" << keys({"Ctrl+Q"});
    QTest::newRow("select all") << "mnuEditAll"
                                << "全て選択" << keys({"Ctrl+A"});
    QTest::newRow("mirror pattern") << "mnuChangePrismule"
                                    << "Prismule" << keys({"Ctrl+M"});
    QTest::newRow("tile") << "mnuChangeTile"
                          << "ﾀｲﾙ" << keys({"Ctrl+T"});
    QTest::newRow("turn 90") << "mnuTurnChild"
                             << "90度回転" << keys({"Ctrl+R"});
    QTest::newRow("turn 270") << "mnuTurnChild"
                              << "270度回転" << keys({"Ctrl+Shift+R"});
}

// The item found by its caption carries its keys; no two items share one,
// and the keys other helpers of the editing trade need stay free.
void KeysAndWheelTest::keysAreShownInTheMenus() {
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QList<QKeySequence>, keys);
    ActiveWindow f;
    QAction* found = nullptr;
    QList<QKeySequence> all;
    for (QAction* action : f.Items()) {
        if (action->text() == caption) found = action;
        for (const QKeySequence& key : action->shortcuts()) {
            QVERIFY2(!all.contains(key), qPrintable(key.toString()));
            all << key;
        }
    }
    QVERIFY2(found, qPrintable(caption));
    QCOMPARE(found->objectName(), item);
    QCOMPARE(found->shortcuts(), keys);
    // The standard editing keys belong to the history and the clipboard.
    const std::pair<const char*, const char*> editing[] = {{"Ctrl+Z", "mnuChangeUndo"},
                                                           {"Ctrl+Y", "mnuChangeRedo"},
                                                           {"Ctrl+Shift+Z", "mnuChangeRedo"},
                                                           {"Ctrl+C", "mnuEditCopy"},
                                                           {"Ctrl+V", "mnuEditPaste"}};
    for (const auto& [key, owner] : editing) {
        const QKeySequence sequence(QString::fromLatin1(key));
        for (QAction* action : f.Items())
            if (action->shortcuts().contains(sequence))
                QCOMPARE(action->objectName(), QString::fromLatin1(owner));
    }
}

void KeysAndWheelTest::keyRunsItsItemOnlyWhenTheMenuWouldOfferIt_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Needs>("needs");
    QTest::addColumn<Effect>("effect");
    struct Row {
        const char* key;
        const char* caption;
        Needs needs;
        Effect effect;
    };
    const Row rows[] = {
        {"Ctrl+O", "開く", Needs::Nothing, Effect::OpenDialog},
        {"Ctrl+S", "名前をつけて保存", Needs::Work, Effect::SaveDialog},
        {"Ctrl+Shift+S", "名前をつけて保存", Needs::Work, Effect::SaveDialog},
        {"Ctrl+N", "ﾍﾟｲﾝﾄで新規作成", Needs::Nothing, Effect::EditorMessage},
        {"Ctrl+E", "ﾍﾟｲﾝﾄで編集", Needs::Source, Effect::EditorMessage},
        {"Ctrl+Q", "終了", Needs::Nothing, Effect::Closed},
        {"Ctrl+A", "全て選択", Needs::Source, Effect::WorkIsSource},
        {"Ctrl+M", "Prismule", Needs::Work, Effect::WorkDoubled},
        {"Ctrl+T", "ﾀｲﾙ", Needs::Work, Effect::WorkDoubled},
        {"Ctrl+R", "90度回転", Needs::Work, Effect::WorkTurned},
        {"Ctrl+Shift+R", "270度回転", Needs::Work, Effect::WorkTurned},
    };
    for (const Row& row : rows) {
        QTest::addRow("%s", row.key) << QKeySequence(QString::fromLatin1(row.key))
                                     << QString::fromUtf8(row.caption) << row.needs << row.effect;
    }
}

// Each key runs its item and nothing else, the item's work done. Before the
// key every item holds the wrong state, as an earlier opening of its menu
// may have left it; then the needed picture is taken away and the same key
// does nothing at all: no dialog, no message, no change.
void KeysAndWheelTest::keyRunsItsItemOnlyWhenTheMenuWouldOfferIt() {
    QFETCH(QKeySequence, key);
    QFETCH(QString, caption);
    QFETCH(Needs, needs);
    QFETCH(Effect, effect);
    const QImage source = Stripes(40, 30), work = Stripes(12, 8);

    for (bool offered : {true, false}) {
        if (!offered && needs == Needs::Nothing) continue;
        ActiveWindow f;
        // Set once the window has read its settings, so no paint program
        // installed on the machine is ever started.
        settings::BmpExePath = dir_.filePath(QStringLiteral("no editor here"));
        f.w.Picture1->SetPicture({source, false});
        f.w.Picture2->SetPicture({work, false});
        if (!offered) (needs == Needs::Source ? f.w.Picture1 : f.w.Picture2)->SetPicture({});
        // Every item whose state its menu sets is out of date: the enabled
        // ones disabled and the other way round.
        emit f.w.mnuFile->aboutToShow();
        emit f.w.mnuEdit->aboutToShow();
        emit f.w.mnuChange->aboutToShow();
        QAction* item = nullptr;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAction* action : f.Items()) {
            if (kItemsWithStates.contains(action->objectName()))
                action->setEnabled(!action->isEnabled());
            if (action->text() == caption) item = action;
            spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
        }
        QVERIFY2(item, qPrintable(caption));
        const QImage sourceBefore = f.w.Picture1->Picture().image;
        const QImage workBefore = f.w.Picture2->Picture().image;
        surface::MsgBoxRecorder messages;
        DialogDriver driver;
        const char* dialog =
            effect == Effect::OpenDialog ? mdlDialog::kOpenDialogName : mdlDialog::kSaveDialogName;
        if (offered && (effect == Effect::OpenDialog || effect == Effect::SaveDialog)) {
            driver.Then(
                "the item's dialog", [dialog](QWidget* w) { return AsFileDialog(w, dialog); },
                [dialog](QWidget* w) { AsFileDialog(w, dialog)->reject(); });
        }

        QTest::keySequence(&f.form, key);

        const QString when = offered ? QStringLiteral("offered") : QStringLiteral("not offered");
        QVERIFY2(driver.AllWell(), qPrintable(when + u' ' + driver.Problems()));
        for (std::size_t i = 0; i < spies.size(); ++i) {
            QAction* action = f.Items()[static_cast<int>(i)];
            QVERIFY2(spies[i]->count() == (offered && action == item ? 1 : 0),
                     qPrintable(when + u' ' + action->text()));
        }
        if (!offered) {
            QVERIFY(messages.shown.isEmpty());
            QVERIFY(f.form.isVisible());
            QCOMPARE(f.w.Picture1->Picture().image, sourceBefore);
            QCOMPARE(f.w.Picture2->Picture().image, workBefore);
            continue;
        }
        const QImage now = f.w.Picture2->Picture().image.convertToFormat(QImage::Format_RGB32);
        switch (effect) {
            case Effect::OpenDialog:
            case Effect::SaveDialog:
                break;  // the driver saw the dialog
            case Effect::EditorMessage:
                QCOMPARE(messages.shown.size(), 1);
                QVERIFY2(messages.shown[0].prompt.contains(QStringLiteral("ﾊﾟｽが見つかりません")),
                         qPrintable(messages.shown[0].prompt));
                break;
            case Effect::Closed:
                QVERIFY(!f.form.isVisible());
                break;
            case Effect::WorkIsSource:
                QCOMPARE(now, source);
                break;
            case Effect::WorkDoubled:
                QCOMPARE(now.size(), work.size() * 2);
                break;
            case Effect::WorkTurned:
                QCOMPARE(now.size(), work.size().transposed());
                break;
        }
        if (effect != Effect::EditorMessage) QVERIFY(messages.shown.isEmpty());
    }
}

void KeysAndWheelTest::wheelMovesTheBarOfThePaneUnderThePointer_data() {
    QTest::addColumn<QPoint>("at");         // in the window's client area
    QTest::addColumn<QString>("receiver");  // the widget the toolkit finds there
    QTest::addColumn<Qt::KeyboardModifiers>("held");
    QTest::addColumn<QString>("bar");  // the one that moves; empty: none
    const Qt::KeyboardModifiers none, shift(Qt::ShiftModifier), ctrl(Qt::ControlModifier);
    // The panes at the design size: source x 0..305, work x 310..615; the
    // frames' border is 2 pixels wide.
    QTest::newRow("source picture") << QPoint(100, 100) << "Picture1" << none << "vscr1";
    QTest::newRow("source picture, Shift") << QPoint(100, 100) << "Picture1" << shift << "hscr1";
    QTest::newRow("source frame border") << QPoint(1, 100) << "Picture1m" << none << "vscr1";
    QTest::newRow("source frame border, Shift")
        << QPoint(100, 1) << "Picture1m" << shift << "hscr1";
    QTest::newRow("work picture") << QPoint(400, 100) << "Picture2" << none << "vscr2";
    QTest::newRow("work picture, Shift") << QPoint(400, 100) << "Picture2" << shift << "hscr2";
    QTest::newRow("work frame border") << QPoint(311, 200) << "Picture2m" << none << "vscr2";
    QTest::newRow("work frame border, Shift") << QPoint(400, 1) << "Picture2m" << shift << "hscr2";
    // Ctrl with the wheel is left to the window.
    QTest::newRow("source picture, Ctrl") << QPoint(100, 100) << "Picture1" << ctrl << "";
    QTest::newRow("work picture, Ctrl") << QPoint(400, 100) << "Picture2" << ctrl << "";
}

// Both panes hold pictures larger than themselves both ways. A notch of the
// wheel over one pane moves that pane's bar alone by the toolkit's wheel
// step, and the picture follows the bar.
void KeysAndWheelTest::wheelMovesTheBarOfThePaneUnderThePointer() {
    QFETCH(QPoint, at);
    QFETCH(QString, receiver);
    QFETCH(Qt::KeyboardModifiers, held);
    QFETCH(QString, bar);
    ActiveWindow f;
    f.w.Picture1->SetPicture({Stripes(900, 800), false});
    f.w.Picture2->SetPicture({Stripes(700, 1000), false});
    QVERIFY(f.form.ScrWindow1.ResizeScrWindow(-1, -1));
    QVERIFY(f.form.ScrWindow2.ResizeScrWindow(-1, -1));
    const char* names[] = {"hscr1", "vscr1", "hscr2", "vscr2"};
    for (const char* name : names) QVERIFY(f.w.Bar(name)->Visible());

    QWidget* target = f.form.Client()->childAt(at);
    QVERIFY(target);
    QCOMPARE(target->objectName(), receiver);
    TurnWheel(target, target->mapFrom(f.form.Client(), at), held);

    for (const char* name : names) {
        const ScrollBar* moved = f.w.Bar(name);
        const int step = QApplication::wheelScrollLines() * moved->singleStep();
        QCOMPARE(moved->Value(), bar == QLatin1String(name) ? qMin(step, moved->Max()) : 0);
    }
    QCOMPARE(f.w.Picture1->Left(), float(-f.w.Bar("hscr1")->Value()));
    QCOMPARE(f.w.Picture1->Top(), float(-f.w.Bar("vscr1")->Value()));
    QCOMPARE(f.w.Picture2->Left(), float(-f.w.Bar("hscr2")->Value()));
    QCOMPARE(f.w.Picture2->Top(), float(-f.w.Bar("vscr2")->Value()));
}

QTEST_MAIN(KeysAndWheelTest)
#include "tst_KeysAndWheel.moc"
