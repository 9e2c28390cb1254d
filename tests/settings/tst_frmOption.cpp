/*
 * Drives the options dialog as a user would and checks the outcome in three places: the global
 * BmpExePath, the bytes of the settings file, and the text a newly built dialog shows. init() runs
 * before each test function and each of its data rows, writes a known file into a new temporary
 * folder and points the settings code at it, so a test may change both the path and the file.
 * Tests that send mouse or key events call ShowAndActivate first, because focus depends on an
 * active window. A MsgBoxRecorder collects the messages raised during a test, which shows whether
 * an error was reported.
 */
#include "settings/Settings.h"
#include "settings/frmOption.h"
#include "settings/mdlIni.h"
#include "surface/MsgBox.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace settings;
using mdlIni::ReadIniString;

namespace {

const QString kOldPath = QStringLiteral("/usr/bin/old editor");
// The comment line and the [Other] section surround the key so that a byte comparison reveals
// damage to neighbouring lines. The BMPExe value has to equal kOldPath, and okStoresTheTextExactly
// searches for this exact line, so change them together.
const QByteArray kOldFile = "; settings\n[Path]\nBMPExe=/usr/bin/old editor\n[Other]\nk=v\n";

// Replaces whatever the file held. A failed check returns from this helper only: the test is
// marked as failed, but the caller carries on. The file is closed when the function ends, so the
// caller can read it at once.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    QVERIFY2(out.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(out.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString& path) {
    QFile in(path);
    // A marker instead of an empty result, so that a file that cannot be opened never compares
    // equal to an empty one.
    if (!in.open(QIODevice::ReadOnly)) return "<unreadable>";
    return in.readAll();
}

}  // namespace

class tst_frmOption : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowIsAFixedToolWindow();
    void controlsSitAtTheirPlaces_data();
    void controlsSitAtTheirPlaces();
    void opensWithTheCurrentPath();

    void okStoresTheTextExactly_data();
    void okStoresTheTextExactly();
    void cancellingChangesNothing_data();
    void cancellingChangesNothing();
    void unwritableSettingsFileIsReported_data();
    void unwritableSettingsFileIsReported();

    void enterAndEscDoNothing();
    void focusMovesFieldThenOkThenCancel();
    void showModalOpensAFreshDialog();

private:
    void ShowAndActivate(frmOption& dialog);

    // Deletes its folder when destroyed, which happens when the next init() replaces it.
    // settingsFile lies inside and is valid for one test only.
    std::unique_ptr<QTemporaryDir> dir;
    QString settingsFile;
};

void tst_frmOption::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    settingsFile = dir->filePath(QStringLiteral("prismule.ini"));
    WriteBytes(settingsFile, kOldFile);
    SetSettingsFilePathForTesting(settingsFile);
    // Set by hand because the dialog takes its text from this variable: opensWithTheCurrentPath
    // changes only the variable, not the file, and expects the dialog to follow.
    BmpExePath = kOldPath;
}

// Both settings outlive a single test, so they are reset here. QtTest also calls this after a
// failed test.
void tst_frmOption::cleanup() {
    SetSettingsFilePathForTesting(QString());
    BmpExePath.clear();
}

void tst_frmOption::ShowAndActivate(frmOption& dialog) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Activation is up to the window system and may arrive late, hence the wait. If it fails, only
    // this helper returns and the calling test goes on.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

void tst_frmOption::windowIsAFixedToolWindow() {
    frmOption dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ｵﾌﾟｼｮﾝ"));
    const Qt::WindowFlags flags = dialog.windowFlags();
    // Qt::Tool is a combination of the bits of Qt::Popup and Qt::Dialog, so testing for a set bit
    // would also accept those types. Masking out the whole type field and comparing it does not.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(dialog.minimumSize(), QSize(384, 123));
    QCOMPARE(dialog.maximumSize(), QSize(384, 123));
    dialog.show();
    QCOMPARE(dialog.size(), QSize(384, 123));
    QVERIFY(!dialog.parentWidget());
}

void tst_frmOption::controlsSitAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("rect");  // an empty size: the control sizes itself to its text
    QTest::addColumn<QByteArray>("textProperty");
    QTest::addColumn<QString>("text");

    QTest::newRow("Frame1") << "Frame1"
                            << "frmOption" << QRect(4, 4, 373, 77) << QByteArray("title")
                            << "外部ツール";
    QTest::newRow("Label1") << "Label1"
                            << "Frame1" << QRect(8, 22, 0, 0) << QByteArray("text")
                            << "ﾍﾟｲﾝﾄで新規作成・編集で使用する画像編集ｿﾌﾄ";
    QTest::newRow("cmbBmpApp") << "cmbBmpApp"
                               << "Frame1" << QRect(8, 36, 357, 20) << QByteArray("text")
                               << kOldPath;
    QTest::newRow("cmdCancel") << "cmdCancel"
                               << "frmOption" << QRect(196, 90, 89, 25) << QByteArray("text")
                               << "ｷｬﾝｾﾙ";
    QTest::newRow("cmdOK") << "cmdOK"
                           << "frmOption" << QRect(288, 90, 89, 25) << QByteArray("text") << "OK";
}

void tst_frmOption::controlsSitAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, rect);
    QFETCH(QByteArray, textProperty);
    QFETCH(QString, text);

    frmOption dialog;
    // The search covers all depths, so the parent is checked separately. Positions count from that
    // parent: Label1 at (8, 22) in Frame1, itself at (4, 4), appears at (12, 26) in the dialog.
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->parentWidget()->objectName(), container);
    if (rect.isEmpty()) {
        QCOMPARE(control->pos(), rect.topLeft());
        QCOMPARE(control->size(), control->sizeHint());
    } else {
        QCOMPARE(control->geometry(), rect);
    }
    QCOMPARE(control->property(textProperty.constData()).toString(), text);
    // Push buttons in a QDialog are auto-default unless told otherwise and would then react to
    // Enter. enterAndEscDoNothing depends on both properties being off.
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
}

void tst_frmOption::opensWithTheCurrentPath() {
    BmpExePath = QStringLiteral("  \"/opt/花子/paint\" ");
    frmOption dialog;
    QCOMPARE(dialog.cmbBmpApp->text(), BmpExePath);
}

// Typed rows hold ASCII and go in as key presses; the others are set directly. readAtNextStart
// differs from text where the reader tidies the value: in the first row it trims the outer blanks,
// then drops the pair of quotes.
void tst_frmOption::okStoresTheTextExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("readAtNextStart");

    QTest::newRow("blanks and quotes, typed") << QStringLiteral("  \"/opt/my tools/paint\"  ")
                                              << true << QStringLiteral("/opt/my tools/paint");
    QTest::newRow("quotes inside, typed")
        << QStringLiteral("/opt/a \"b\" c;d") << true << QStringLiteral("/opt/a \"b\" c;d");
    QTest::newRow("empty field") << QString() << false << QString();
    QTest::newRow("multi-byte path")
        << QStringLiteral("/home/花子/ﾍﾟｲﾝﾄ") << false << QStringLiteral("/home/花子/ﾍﾟｲﾝﾄ");
}

void tst_frmOption::okStoresTheTextExactly() {
    QFETCH(QString, text);
    QFETCH(bool, typed);
    QFETCH(QString, readAtNextStart);
    surface::MsgBoxRecorder messages;

    frmOption dialog;
    ShowAndActivate(dialog);
    dialog.cmbBmpApp->clear();
    if (typed) {
        QTest::keyClicks(dialog.cmbBmpApp, text);
    } else {
        dialog.cmbBmpApp->setText(text);
    }
    // Makes sure the text arrived unchanged before OK is clicked, so a later mismatch points at
    // the storing and not at the typing.
    QCOMPARE(dialog.cmbBmpApp->text(), text);
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(BmpExePath, text);
    QVERIFY(messages.shown.isEmpty());
    // Only the one line is replaced in a copy of the old file, so the other bytes must match
    // exactly. An empty text gives "BMPExe=" with nothing behind it.
    QByteArray expected = kOldFile;
    expected.replace("BMPExe=/usr/bin/old editor", "BMPExe=" + text.toUtf8());
    QCOMPARE(ReadBytes(settingsFile), expected);
    QCOMPARE(ReadIniString(settingsFile, kSettingsSection, kBmpExeKey, QString()), readAtNextStart);

    // A second dialog in the same run shows the raw text with its blanks and quotes, not the
    // tidied value just read from the file.
    frmOption next;
    QCOMPARE(next.cmbBmpApp->text(), text);
}

void tst_frmOption::cancellingChangesNothing_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("cancel button") << false;
    QTest::newRow("close box") << true;
}

void tst_frmOption::cancellingChangesNothing() {
    QFETCH(bool, closeBox);
    {
        // The inner block destroys the dialog before the checks, so a change made during its
        // destruction would be noticed too.
        frmOption dialog;
        ShowAndActivate(dialog);
        dialog.cmbBmpApp->setText(QStringLiteral("/usr/bin/edited"));
        if (closeBox) {
            QVERIFY(dialog.close());
        } else {
            QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
        }
        QVERIFY(!dialog.isVisible());
    }
    QCOMPARE(BmpExePath, kOldPath);
    QCOMPARE(ReadBytes(settingsFile), kOldFile);
    frmOption next;
    QCOMPARE(next.cmbBmpApp->text(), kOldPath);
}

void tst_frmOption::unwritableSettingsFileIsReported_data() {
    QTest::addColumn<bool>("readOnlyFile");
    QTest::newRow("read-only settings file") << true;
    QTest::newRow("folder cannot hold a file") << false;
}

void tst_frmOption::unwritableSettingsFileIsReported() {
    QFETCH(bool, readOnlyFile);
    QString target = settingsFile;
    if (readOnlyFile) {
        QVERIFY(QFile::setPermissions(settingsFile, QFileDevice::ReadOwner |
                                                        QFileDevice::ReadGroup |
                                                        QFileDevice::ReadOther));
    } else {
        // The "folder" is the existing settings file, a regular file.
        target = settingsFile + QStringLiteral("/prismule.ini");
        SetSettingsFilePathForTesting(target);
    }
    surface::MsgBoxRecorder messages;

    frmOption dialog;
    ShowAndActivate(dialog);
    dialog.cmbBmpApp->setText(QStringLiteral("/usr/bin/new editor"));
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);

    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].style, int(surface::vbCritical));
    // The message has to name the path that failed, which differs between the two rows.
    QVERIFY2(messages.shown[0].prompt.contains(target), qPrintable(messages.shown[0].prompt));
    QVERIFY(messages.shown[0].prompt.contains(QStringLiteral("ﾌﾟﾛｸﾞﾗﾑを終了するまで")));
    QCOMPARE(messages.shown[0].title, QStringLiteral("Prismule"));
    QVERIFY(!dialog.isVisible());
    // The new value holds for the run; the file keeps what it had.
    QCOMPARE(BmpExePath, QStringLiteral("/usr/bin/new editor"));
    QCOMPARE(ReadBytes(settingsFile), kOldFile);
    frmOption next;
    QCOMPARE(next.cmbBmpApp->text(), QStringLiteral("/usr/bin/new editor"));
}

void tst_frmOption::enterAndEscDoNothing() {
    surface::MsgBoxRecorder messages;
    frmOption dialog;
    ShowAndActivate(dialog);
    dialog.cmbBmpApp->setText(QStringLiteral("/usr/bin/edited"));

    for (QWidget* focus :
         {static_cast<QWidget*>(dialog.cmbBmpApp), static_cast<QWidget*>(dialog.cmdOK),
          static_cast<QWidget*>(dialog.cmdCancel)}) {
        focus->setFocus();
        QCOMPARE(QApplication::focusWidget(), focus);
        // Return is the main key and Enter the one on the keypad. With three focus positions this
        // makes nine key presses, and the dialog must stay open after each.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(focus, key);
            QVERIFY2(dialog.isVisible(), qPrintable(focus->objectName()));
        }
    }
    // Zero is also the result of a rejected dialog, so this rules out acceptance only; the
    // visibility check above rules out rejection.
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(BmpExePath, kOldPath);
    QCOMPARE(ReadBytes(settingsFile), kOldFile);
    QVERIFY(messages.shown.isEmpty());
}

// The tab order does not follow the screen from left to right: Cancel sits at x = 196 and OK at x
// = 288, yet OK comes first. A third Tab wraps around to the field.
void tst_frmOption::focusMovesFieldThenOkThenCancel() {
    frmOption dialog;
    ShowAndActivate(dialog);
    QCOMPARE(QApplication::focusWidget(), dialog.cmbBmpApp);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.cmdOK);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.cmdCancel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.cmbBmpApp);
}

void tst_frmOption::showModalOpensAFreshDialog() {
    surface::MsgBoxRecorder messages;
    QString shownText;
    bool wasModal = false;
    // ShowModal blocks until the dialog closes, so the callback is queued beforehand and runs
    // inside the modal event loop. It only gathers values; the checks wait until after the return,
    // because a failed check in here would leave the lambda with the dialog still open.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmOption*>(QApplication::activeModalWidget());
        if (!dialog) {
            // Never leave the modal loop running: close whatever dialog is open.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<frmOption*>(w)) d->reject();
            }
            return;
        }
        wasModal = dialog->isModal();
        shownText = dialog->cmbBmpApp->text();
        dialog->cmbBmpApp->setText(QStringLiteral("/usr/bin/chosen"));
        // Closes the dialog, which ends the modal loop and lets ShowModal return.
        dialog->cmdOK->click();
    });
    frmOption::ShowModal();

    QVERIFY(wasModal);
    QCOMPARE(shownText, kOldPath);
    QCOMPARE(BmpExePath, QStringLiteral("/usr/bin/chosen"));
    QCOMPARE(ReadIniString(settingsFile, kSettingsSection, kBmpExeKey, QString()),
             QStringLiteral("/usr/bin/chosen"));
    // The dialog is gone once the command returns.
    for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<frmOption*>(w));
}

QTEST_MAIN(tst_frmOption)
#include "tst_frmOption.moc"
