/*
 * Keeps a modal progress window on screen for as long as its owner wants it. Show moves the bar as
 * the work reports, and requests to close the window go through AskToStop, which passes them on to
 * the stop function and leaves the window open with its button greyed.
 */
#include "app/ProgressDialog.h"

#include <QCloseEvent>
#include <QPushButton>

#include <algorithm>

#include "surface/MsgBox.h"

namespace app {

namespace {

// The bar has its own scale because the counts are 64-bit and setValue takes an int: 3 of 8 gives
// 3 * 1000 / 8 = 375.
constexpr int kSteps = 1000;

}  // namespace

ProgressDialog::ProgressDialog(const QString& label, std::function<void()> stop, QWidget* parent)
    : QProgressDialog(parent), stop_(std::move(stop)) {
    setWindowTitle(QString::fromUtf16(surface::kAppTitle));
    setLabelText(label);
    setWindowModality(Qt::ApplicationModal);
    setAutoReset(false);
    setAutoClose(false);
    // An empty range shows a busy bar until Show first gets a total.
    setRange(0, 0);
    // The toolkit's dialog hides itself on Cancel; this one stays until the
    // work has stopped, so the window takes no input before that.
    disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
    if (stop_) {
        setCancelButtonText(QStringLiteral("ｷｬﾝｾﾙ"));
        connect(this, &QProgressDialog::canceled, this, [this] { AskToStop(); });
    } else {
        setCancelButton(nullptr);
    }
}

void ProgressDialog::Show(qint64 done, qint64 total) {
    if (total <= 0) return;
    if (maximum() != kSteps) setRange(0, kSteps);
    setValue(static_cast<int>(std::clamp<qint64>(done * kSteps / total, 0, kSteps)));
}

void ProgressDialog::reject() {
    if (stop_) AskToStop();
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
    if (stop_) AskToStop();
    event->ignore();
}

void ProgressDialog::AskToStop() {
    // Repeated requests end here, so stop_ runs at most once.
    if (stopping_) return;
    stopping_ = true;
    stop_();
    setLabelText(QStringLiteral("取り消しています…"));
    if (auto* button = findChild<QPushButton*>()) button->setEnabled(false);
}

}  // namespace app
