/*
 * Shows a message through QMessageBox, or hands it to the active recorder, which answers at once
 * without a window. Both ways share the caption and the test for Yes and No.
 */
#include "surface/MsgBox.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>

namespace surface {

namespace {
MsgBoxRecorder* activeRecorder = nullptr;
}

MsgBoxRecorder::MsgBoxRecorder() { activeRecorder = this; }
MsgBoxRecorder::~MsgBoxRecorder() {
    // A newer recorder may have taken over; an older one ending must not clear it.
    if (activeRecorder == this) activeRecorder = nullptr;
}

int MsgBox(const QString& prompt, int style, const QString& title) {
    const QString caption = title.isEmpty() ? QString::fromUtf16(kAppTitle) : title;
    // Masks out the icon bits: 36 (4 + 32) leaves 4, so the box has Yes and No.
    const bool yesNo = (style & 0xF) == vbYesNo;  // the buttons' group
    if (activeRecorder) {
        // Read from the application's override cursor, so an hourglass set by another window
        // counts too.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        const bool hourglass = cursor && cursor->shape() == Qt::WaitCursor;
        activeRecorder->shown.append({prompt, style, caption, hourglass});
        return yesNo ? activeRecorder->answer : vbOK;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The icon is one of four values in bits 4 to 6, not a set of flags.
    switch (style & 0x70) {
        case vbCritical:
            icon = QMessageBox::Critical;
            break;
        case vbQuestion:
            icon = QMessageBox::Question;
            break;
        // 48 is 16 + 32, so testing single bits would take this for vbCritical.
        case vbExclamation:
            icon = QMessageBox::Warning;
            break;
        case vbInformation:
            icon = QMessageBox::Information;
            break;
        default:
            break;
    }
    const QMessageBox::StandardButtons buttons =
        yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    QMessageBox box(icon, caption, prompt, buttons, QApplication::activeWindow());
    if (yesNo) {
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    }
    const int pressed = box.exec();
    if (!yesNo) return vbOK;
    return pressed == QMessageBox::Yes ? vbYes : vbNo;
}

}  // namespace surface
