/*
 * Lets the user edit the path of the external image editor in a small modal dialog. The
 * constructor builds the widgets and then fills the field from BmpExePath. OK copies the text back
 * to BmpExePath and then tries to store it in the settings file; Cancel touches neither.
 */
#include "settings/frmOption.h"

#include "settings/Settings.h"
#include "settings/mdlIni.h"
#include "surface/MsgBox.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace settings {

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& rect) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(rect);
    // A push button in a dialog would otherwise turn Enter into a click.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

frmOption::frmOption(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("ｵﾌﾟｼｮﾝ"));
    setFixedSize(384, 123);

    Frame1 = new QGroupBox(QStringLiteral("外部ツール"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(4, 4, 373, 77);

    Label1 = new QLabel(QStringLiteral("ﾍﾟｲﾝﾄで新規作成・編集で使用する画像編集ｿﾌﾄ"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 22);
    Label1->adjustSize();

    cmbBmpApp = new QLineEdit(Frame1);
    cmbBmpApp->setObjectName(QStringLiteral("cmbBmpApp"));
    cmbBmpApp->setGeometry(8, 36, 357, 20);

    cmdCancel = MakeButton(this, "cmdCancel", QStringLiteral("ｷｬﾝｾﾙ"), QRect(196, 90, 89, 25));
    cmdOK = MakeButton(this, "cmdOK", QStringLiteral("OK"), QRect(288, 90, 89, 25));
    connect(cmdOK, &QPushButton::clicked, this, &frmOption::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOption::cmdCancel_Click);

    setTabOrder(cmbBmpApp, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    cmbBmpApp->setFocus();

    // Comes last because it fills cmbBmpApp, which must exist by then.
    Form_Load();
}

// exec() returns only after accept() or reject(), so the dialog can live on the stack; its child
// widgets go with it.
void frmOption::ShowModal() {
    frmOption dialog;
    dialog.exec();
}

void frmOption::Form_Load() { cmbBmpApp->setText(BmpExePath); }

void frmOption::cmdOK_Click() {
    // Set before the write, so the new path holds for this run even when nothing can be stored.
    BmpExePath = cmbBmpApp->text();
    const QString file = SettingsFileForWriting();
    QString reason;
    // Tested apart from the write, which would refuse an empty path saying only that there is no
    // file name; NoSettingsFileReason() tells the user why there is none.
    if (file.isEmpty()) {
        surface::MsgBox(NoSettingsFileReason() +
                            QStringLiteral("\nこの設定はﾌﾟﾛｸﾞﾗﾑを終了するまでの間だけ有効です。"),
                        surface::vbCritical);
    } else if (mdlIni::WriteIniString(file, kSettingsSection, kBmpExeKey, BmpExePath, &reason) ==
               0) {
        // Saying nothing would let the user believe the setting was saved.
        surface::MsgBox(QStringLiteral("設定ﾌｧｲﾙ %1 に書き込めませんでした。\n(%2)\n"
                                       "この設定はﾌﾟﾛｸﾞﾗﾑを終了するまでの間だけ有効です。")
                            .arg(file, reason),
                        surface::vbCritical);
    }
    // Closes after a failed write too, since the message has been shown and the path is already in
    // use.
    accept();
}

void frmOption::cmdCancel_Click() { reject(); }

void frmOption::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject on Esc, so these keys stop here and only the others reach it.
    if (event->matches(QKeySequence::Cancel) || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace settings
