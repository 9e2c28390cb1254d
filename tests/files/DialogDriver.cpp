/*
 * Walks a test through modal windows by polling for the active one every 10 ms. Then() queues
 * steps, and Poll() takes the first once the window meets its condition, running its action from a
 * zero timer. One deadline serves both the wait for the next step and the time an acted-on window
 * has to close. Faults collect in a list that Problems() joins with the steps still queued. The
 * functions that read Qt's file dialog find its parts by object name and return empty, false or -1
 * when one is absent.
 */
#include "DialogDriver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {
// Long enough for a loaded machine; only a broken expectation waits it out.
constexpr int kStepLimitMs = 20000;
}  // namespace

DialogDriver::DialogDriver() {
    poll_.setInterval(10);
    connect(&poll_, &QTimer::timeout, this, &DialogDriver::Poll);
    deadline_ = QDeadlineTimer(kStepLimitMs);
    poll_.start();
}

DialogDriver::~DialogDriver() { poll_.stop(); }

// The wait starts afresh only when the queue was empty. Steps added behind others leave the
// running deadline alone, because Poll() renews it as each step is taken.
DialogDriver& DialogDriver::Then(const QString& what, Condition when, Action act) {
    if (steps_.isEmpty()) deadline_ = QDeadlineTimer(kStepLimitMs);
    steps_.append({what, std::move(when), std::move(act)});
    return *this;
}

QString DialogDriver::Problems() const {
    QStringList all = problems_;
    for (const Step& step : steps_) all.append(QStringLiteral("not reached: ") + step.what);
    return all.join(QStringLiteral("; "));
}

void DialogDriver::Poll() {
    // Between taking a step and running its action, another poll could match the next step against
    // the same window too early.
    if (acting_) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (steps_.isEmpty()) {
        if (!modal || !modal->isVisible()) return;
        // A window acted on may show for a moment longer while a nested one
        // closes; it is a fault only when it stays.
        if (acted_.contains(modal) && !deadline_.hasExpired()) return;
        problems_.append(
            QStringLiteral("%1 window: %2 \"%3\"")
                .arg(acted_.contains(modal) ? QStringLiteral("still open")
                                            : QStringLiteral("unexpected"),
                     QString::fromLatin1(modal->metaObject()->className()),
                     modal->objectName().isEmpty() ? modal->windowTitle() : modal->objectName()));
        // Rejecting ends a dialog's exec() as a cancel does, so the code that opened it gets
        // control back.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        else modal->close();
        return;
    }
    // Tested before the condition, so a step whose window turns up after the deadline is not run.
    if (deadline_.hasExpired()) {
        GiveUp(QStringLiteral("gave up waiting for: ") + steps_.first().what);
        return;
    }
    if (!modal || !modal->isVisible() || !steps_.first().when(modal)) return;
    Step step = steps_.takeFirst();
    acted_.append(modal);
    // Gives the next step its full 20 seconds or, after the last step, gives this window that long
    // to close.
    deadline_ = QDeadlineTimer(kStepLimitMs);
    // The action may open a nested modal window; it runs outside this poll
    // so that the poll goes on inside that window's event loop.
    acting_ = true;
    // The window may be deleted before the zero timer fires; the pointer is then null and the
    // action is skipped.
    QPointer<QWidget> target = modal;
    QTimer::singleShot(0, this, [this, step, target] {
        acting_ = false;
        if (target) step.act(target);
    });
}

// Called with the deadline already expired and not renewed, so the next poll cancels even a window
// that was acted on before. The cleared steps no longer show up as not reached; only the one named
// in the reason is reported.
void DialogDriver::GiveUp(const QString& why) {
    problems_.append(why);
    steps_.clear();  // from now on every modal window is cancelled
}

QFileDialog* AsFileDialog(QWidget* widget, const char* objectName) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    if (!dialog || dialog->objectName() != QLatin1String(objectName)) return nullptr;
    return dialog;
}

QMessageBox* AsMessageBox(QWidget* widget) { return qobject_cast<QMessageBox*>(widget); }

namespace {

QLineEdit* NameEdit(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The button is looked up by its standard role rather than its label, which varies with the
// language and can be changed.
QPushButton* AcceptButton(QFileDialog* dialog) {
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!box) return nullptr;
    return box->button(dialog->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                       : QDialogButtonBox::Save);
}

QComboBox* TypeCombo(QFileDialog* dialog) {
    return dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

}  // namespace

QString NameField(QFileDialog* dialog) {
    QLineEdit* edit = NameEdit(dialog);
    return edit ? edit->text() : QString();
}

void TypeName(QFileDialog* dialog, const QString& name) {
    if (QLineEdit* edit = NameEdit(dialog)) {
        edit->setFocus();
        // With the old text selected, the insertion replaces it: "new" typed over "old" gives
        // "new", not "oldnew".
        edit->selectAll();
        edit->insert(name);  // as typing does: textEdited and textChanged
    }
}

bool AcceptButtonEnabled(QFileDialog* dialog) {
    QPushButton* button = AcceptButton(dialog);
    return button && button->isEnabled();
}

void ClickAccept(QFileDialog* dialog) {
    if (QPushButton* button = AcceptButton(dialog)) button->click();
}

QStringList FileTypes(QFileDialog* dialog) {
    QStringList types;
    if (QComboBox* combo = TypeCombo(dialog))
        for (int i = 0; i < combo->count(); ++i) types.append(combo->itemText(i));
    return types;
}

int SelectedFileType(QFileDialog* dialog) {
    QComboBox* combo = TypeCombo(dialog);
    return combo ? combo->currentIndex() : -1;
}

void ChooseFileType(QFileDialog* dialog, int index) {
    QComboBox* combo = TypeCombo(dialog);
    if (!combo) return;
    // Setting the index from code does not emit the activated signals, so they are raised by hand
    // below.
    combo->setCurrentIndex(index);
    emit combo->activated(index);  // what a choice with the mouse raises
    emit combo->textActivated(combo->itemText(index));
}

QStringList ListedNames(QFileDialog* dialog) {
    QStringList names;
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (!view || !view->model()) return names;
    const QAbstractItemModel* model = view->model();
    // Rows are counted under the view's root index, which stands for the folder shown; the model's
    // top level would be a different list.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row)
        names.append(model->index(row, 0, root).data().toString());
    names.sort();
    return names;
}
