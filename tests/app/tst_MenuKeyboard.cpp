#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "MainWindowProbe.h"
#include "WindowTestKit.h"
#include "app/frmMain.h"
#include "settings/Settings.h"
#include "settings/mdlIni.h"
#include "surface/MsgBox.h"

using app::frmMain;

namespace {

QImage Stripes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(9 * x & 0xFF, 13 * y & 0xFF, 60));
    return image;
}

struct ActiveWindow {
    frmMain form;
    MainWindowProbe w{form};

    ActiveWindow() { ShowActiveWindow(form); }

    QMenuBar* Bar() const { return form.findChild<QMenuBar*>(); }
};

QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// The items of `menu` a user can mark: shown, enabled, no separators.
QList<QAction*> Markable(const QMenu* menu) {
    QList<QAction*> items;
    for (QAction* item : menu->actions())
        if (item->isVisible() && item->isEnabled() && !item->isSeparator()) items << item;
    return items;
}

}  // namespace

// The menus driven from the keyboard alone: F10 opens the first menu, the
// arrow keys move, Enter runs the marked item. The captions carry no
// access-key letters.
class tst_MenuKeyboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void f10OpensTheFirstMenuAndTheArrowsReachEveryItem();
    void enterRunsTheMarkedItem_data();
    void enterRunsTheMarkedItem();
    void escClosesTheMenu();

private:
    // F10, Right `menu` times, Down until `item` is marked, then Enter.
    // False when the keys do not get there.
    static bool Choose(ActiveWindow& f, int menu, const QAction* item);
    QTemporaryDir dir_;
};

void tst_MenuKeyboard::initTestCase() {
    QVERIFY(dir_.isValid());
    settings::SetSettingsFilePathForTesting(dir_.filePath(QStringLiteral("prismule.ini")));
}

void tst_MenuKeyboard::init() { settings::BmpExePath.clear(); }

bool tst_MenuKeyboard::Choose(ActiveWindow& f, int menu, const QAction* item) {
    QTest::keyClick(&f.form, Qt::Key_F10);
    for (int i = 0; i < menu; ++i) {
        if (!OpenMenu()) return false;
        QTest::keyClick(OpenMenu(), Qt::Key_Right);
    }
    QMenu* open = OpenMenu();
    if (!open) return false;
    for (int step = 0; open->activeAction() != item; ++step) {
        if (step > open->actions().size()) return false;
        QTest::keyClick(open, Qt::Key_Down);
    }
    QTest::keyClick(open, Qt::Key_Return);
    return true;
}

// With pictures in both panes, a step to undo and one to redo and a picture
// on the clipboard every item can run; the keys mark each in turn, menu
// after menu, and the captions are those of the mouse.
void tst_MenuKeyboard::f10OpensTheFirstMenuAndTheArrowsReachEveryItem() {
    ActiveWindow f;
    f.w.Picture1->SetPicture({Stripes(40, 30), false});
    f.w.mnuEditAll->trigger();
    f.w.mnuTurnChild[0]->trigger();
    f.w.mnuTurnChild[1]->trigger();
    f.w.mnuChangeUndo->trigger();
    QGuiApplication::clipboard()->setImage(Stripes(5, 5));

    const QList<QAction*> menus = f.Bar()->actions();
    QCOMPARE(menus.size(), 6);
    QTest::keyClick(&f.form, Qt::Key_F10);
    for (int index = 0; index < menus.size(); ++index) {
        QMenu* open = OpenMenu();
        QVERIFY2(open, qPrintable(QString::number(index)));
        QCOMPARE(open, menus[index]->menu());
        const QList<QAction*> items = Markable(open);
        QCOMPARE(
            items.size(), open->actions().size() - [open] {
                int separators = 0;
                for (QAction* item : open->actions()) separators += item->isSeparator();
                return separators;
            }());
        QList<QAction*> marked{open->activeAction()};
        for (int step = 1; step < items.size(); ++step) {
            QTest::keyClick(open, Qt::Key_Down);
            marked << open->activeAction();
        }
        QCOMPARE(marked, items);
        QTest::keyClick(open, Qt::Key_Down);  // round to the first again
        QCOMPARE(open->activeAction(), items.first());
        for (QAction* item : open->actions())
            QVERIFY2(!item->text().contains(u'&'), qPrintable(item->text()));
        QVERIFY(!menus[index]->text().contains(u'&'));
        QTest::keyClick(open, Qt::Key_Right);
    }
    QTRY_COMPARE(OpenMenu(), menus.first()->menu());  // from the last menu round to the first
    QTest::keyClick(OpenMenu(), Qt::Key_Escape);
}

void tst_MenuKeyboard::enterRunsTheMarkedItem_data() {
    QTest::addColumn<int>("menu");
    QTest::addColumn<QString>("item");
    QTest::newRow("全て選択") << 1 << "mnuEditAll";
    QTest::newRow("長方形") << 1 << "mnuEditRectangle";
    QTest::newRow("正方形 again") << 1 << "mnuEditSquare";
    QTest::newRow("90度回転") << 2 << "mnuTurnChild";
    QTest::newRow("並べて表示") << 3 << "mnuViewRepeat";
    QTest::newRow("設定, a path typed and OK") << 4 << "mnuOptionSetting";
    QTest::newRow("ﾊﾞｰｼﾞｮﾝ情報") << 5 << "mnuHelpVersion";
}

void tst_MenuKeyboard::enterRunsTheMarkedItem() {
    QFETCH(int, menu);
    QFETCH(QString, item);
    ActiveWindow f;
    const QImage source = Stripes(40, 30);
    f.w.Picture1->SetPicture({source, false});
    f.w.Picture2->SetPicture({Stripes(12, 8), false});
    if (item == "mnuEditSquare") f.w.mnuEditRectangle->trigger();
    const bool repeatedBefore = f.w.mnuViewRepeat->isChecked();
    QAction* action = f.form.findChild<QAction*>(item);
    QVERIFY(action);
    surface::MsgBoxRecorder messages;

    // The options dialog, modal, is driven by keys too: a path typed into the
    // field, Tab to OK, Space.
    QString optionsShown;
    QTimer typing;
    int waited = 0;
    if (item == "mnuOptionSetting") {
        typing.setInterval(10);
        QObject::connect(&typing, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != QLatin1String("frmOption")) return;
            optionsShown = dialog->windowTitle();
            // The field takes the keys once the dialog is active; a dialog
            // that never gives it the focus is closed, failing the test.
            QWidget* field = QApplication::focusWidget();
            if (!field || field->objectName() != QLatin1String("cmbBmpApp")) {
                if (++waited > 500) static_cast<QDialog*>(dialog)->reject();
                return;
            }
            typing.stop();
            QTest::keyClicks(field, QStringLiteral("/opt/paint"));
            QTest::keyClick(field, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        });
        typing.start();
    }

    QVERIFY(Choose(f, menu, action));
    QTRY_VERIFY(!OpenMenu());

    const QImage work = f.w.Picture2->Picture().image.convertToFormat(QImage::Format_RGB32);
    if (item == "mnuEditAll") {
        QCOMPARE(work, source);
    } else if (item == "mnuEditRectangle" || item == "mnuEditSquare") {
        QCOMPARE(f.w.mnuEditRectangle->isChecked(), item == "mnuEditRectangle");
        QCOMPARE(f.w.mnuEditSquare->isChecked(), item == "mnuEditSquare");
    } else if (item == "mnuTurnChild") {
        QCOMPARE(work.size(), QSize(8, 12));
    } else if (item == "mnuViewRepeat") {
        QCOMPARE(f.w.mnuViewRepeat->isChecked(), !repeatedBefore);
    } else if (item == "mnuOptionSetting") {
        QCOMPARE(optionsShown, QStringLiteral("ｵﾌﾟｼｮﾝ"));
        QCOMPARE(settings::BmpExePath, QStringLiteral("/opt/paint"));
    } else if (item == "mnuHelpVersion") {
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY(messages.shown.first().prompt.startsWith(QStringLiteral("Prismule Ver.1.1")));
    }
    if (item != "mnuHelpVersion") QVERIFY(messages.shown.isEmpty());
}

void tst_MenuKeyboard::escClosesTheMenu() {
    ActiveWindow f;
    QTest::keyClick(&f.form, Qt::Key_F10);
    QVERIFY(OpenMenu());
    QTest::keyClick(OpenMenu(), Qt::Key_Escape);
    QTRY_VERIFY(!OpenMenu());
}

QTEST_MAIN(tst_MenuKeyboard)
#include "tst_MenuKeyboard.moc"
