/*
 * Runs surface::MsgBox with different styles and checks its return value, buttons, icon and
 * default button. MsgBox does not return until the box is answered, so a timer started beforehand
 * finds the open box, notes what it shows and presses the button. The notes are compared once
 * MsgBox has returned.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "surface/MsgBox.h"

// The message box as the user meets it: its buttons, its icon, and what it
// returns for the button pressed (or Esc).
class MsgBoxTest : public QObject {
    Q_OBJECT

private slots:
    void buttonsAndAnswer_data();
    void buttonsAndAnswer();
};

void MsgBoxTest::buttonsAndAnswer_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("press");  // a button's name, or "Esc"
    QTest::addColumn<int>("answer");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<int>("icon");
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    const int question = QMessageBox::Question;
    const int yesNoStyle = surface::vbYesNo | surface::vbQuestion;
    QTest::newRow("critical, OK") << int(surface::vbCritical) << "ok" << int(surface::vbOK)
                                  << QMessageBox::StandardButtons(QMessageBox::Ok)
                                  << int(QMessageBox::Critical);
    QTest::newRow("question, Yes")
        << yesNoStyle << "yes" << int(surface::vbYes) << yesNo << question;
    QTest::newRow("question, No") << yesNoStyle << "no" << int(surface::vbNo) << yesNo << question;
    QTest::newRow("question, Esc is No")
        << yesNoStyle << "Esc" << int(surface::vbNo) << yesNo << question;
}

void MsgBoxTest::buttonsAndAnswer() {
    QFETCH(int, style);
    QFETCH(QString, press);
    QFETCH(int, answer);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(int, icon);
    QMessageBox::StandardButtons seen;
    // No QMessageBox icon has the value -1, so the icon check cannot pass unless the timer found a
    // box.
    int seenIcon = -1;
    bool yesIsDefault = false;
    QTimer presser;
    connect(&presser, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A tick may come before the box is up; the timer then keeps running and tries again 10 ms
        // later. Once a box is found it stops, so one press is sent.
        if (!box) return;
        presser.stop();
        seen = box->standardButtons();
        seenIcon = box->icon();
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        // Without a Yes button this stays false, which is what the last check expects of the OK
        // box. With Yes and No, Yes must be the default.
        yesIsDefault = yes && static_cast<QAbstractButton*>(box->defaultButton()) == yes;
        if (press == "Esc") {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        // Names other than "yes" and "no" mean OK; "Esc" has already returned above.
        const auto which = press == "yes"  ? QMessageBox::Yes
                           : press == "no" ? QMessageBox::No
                                           : QMessageBox::Ok;
        box->button(which)->click();
    });
    presser.start(10);

    QCOMPARE(surface::MsgBox(QStringLiteral("読み込みますか?"), style), answer);
    QCOMPARE(seen, buttons);
    QCOMPARE(seenIcon, icon);
    QCOMPARE(yesIsDefault, buttons.testFlag(QMessageBox::Yes));
}

QTEST_MAIN(MsgBoxTest)
#include "tst_msgbox.moc"
