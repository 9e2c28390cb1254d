#pragma once

#include <QProgressDialog>

#include <functional>

namespace app {

// The progress dialog of long work: modal, titled with the program's name,
// a bar that shows the share done (or only that something happens, while
// the total is not known). It closes when the work is done, not before:
// Cancel, Esc and the close box ask `stop` to stop work that may be stopped
// and do nothing for other work, which has no Cancel button.
class ProgressDialog : public QProgressDialog {
public:
    // `stop` is null for work that cannot be stopped.
    ProgressDialog(const QString& label, std::function<void()> stop, QWidget* parent);

    // `done` of `total`; a total of 0 is not known.
    void Show(qint64 done, qint64 total);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void AskToStop();

    std::function<void()> stop_;
    bool stopping_ = false;
};

}  // namespace app
