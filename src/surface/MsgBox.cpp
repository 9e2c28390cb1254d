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
    if (activeRecorder == this) activeRecorder = nullptr;
}

int MsgBox(const QString& prompt, int style, const QString& title) {
    const QString caption = title.isEmpty() ? QString::fromUtf16(kAppTitle) : title;
    const bool yesNo = (style & 0xF) == vbYesNo;  // the buttons' group
    if (activeRecorder) {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        const bool hourglass = cursor && cursor->shape() == Qt::WaitCursor;
        activeRecorder->shown.append({prompt, style, caption, hourglass});
        return yesNo ? activeRecorder->answer : vbOK;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    if (style & vbCritical) icon = QMessageBox::Critical;
    else if ((style & 0x70) == vbQuestion) icon = QMessageBox::Question;
    else if (style & vbInformation) icon = QMessageBox::Information;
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
