#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace settings {

// The options dialog: the external image editor started by the painter
// commands. It keeps nothing between openings; each one starts from the
// current BmpExePath.
class frmOption : public QDialog {
    Q_OBJECT

public:
    explicit frmOption(QWidget* parent = nullptr);

    // Opens a fresh dialog modally (no owner) and returns when it is closed;
    // the "設定" command of the main window calls this.
    static void ShowModal();

    QGroupBox* Frame1;
    QLabel* Label1;
    // A one-line field: the simple-style combo box whose list is never filled.
    QLineEdit* cmbBmpApp;
    QPushButton* cmdCancel;
    QPushButton* cmdOK;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    // Enter and Esc mean nothing here: neither button is a default or cancel
    // button.
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace settings
