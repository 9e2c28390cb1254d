#include "files/mdlDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

#include "files/DialogFilter.h"

namespace mdlDialog {

namespace {

// Qt's save dialog takes a name in a folder that does not exist; this one
// warns and stays open, as it does for the other names it refuses.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        // The toolkit reads a typed name with double quotes as a list of
        // quoted names and would hand back another file than the one typed
        // (a file "q" for 'say "q".bmp'); such a name is refused instead.
        if (const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name && name->text().contains(u'"')) {
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("%1\nﾌｧｲﾙ名に \" は使えません").arg(name->text()));
            return;
        }
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo chosen(files.first());
            if (!chosen.isDir() && !QFileInfo(chosen.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                                     QStringLiteral("%1\nﾌｫﾙﾀﾞが見つかりません")
                                         .arg(QDir::toNativeSeparators(chosen.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }
};

// Qt's own dialog rather than the desktop's, so that it behaves the same
// everywhere. The descriptions are shown without the patterns the toolkit
// needs appended to them.
void Prepare(QFileDialog& dialog, const char* objectName, const QString& filter) {
    dialog.setObjectName(QString::fromLatin1(objectName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The owner and every other window wait, so no command can run while
    // the user chooses.
    dialog.setWindowModality(Qt::ApplicationModal);
    const QStringList nameFilters = NameFiltersFromPairs(filter);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        dialog.selectNameFilter(nameFilters.first());
    }
}

// The index of the name filter selected. With the details hidden, the
// toolkit gives the filter as shown, its patterns cut off.
int SelectedFilterIndex(const QFileDialog& dialog) {
    const QString selected = dialog.selectedNameFilter();
    const QStringList filters = dialog.nameFilters();
    if (const qsizetype exact = filters.indexOf(selected); exact >= 0) return int(exact);
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (filters[i].startsWith(selected + QStringLiteral(" ("))) return int(i);
    return 0;
}

QString Run(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

}  // namespace

QString ShowOpenDialog(QWidget* owner, const QString& initialDir, const QString& filter,
                       const QString& caption) {
    QFileDialog dialog(owner, caption, initialDir);
    Prepare(dialog, kOpenDialogName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Run(dialog);
}

QString ShowSaveDialog(QWidget* owner, const QString& defaultName, const QString& filter,
                       const QString& caption, const QString& initialDir, int* chosenPair) {
    SaveDialog dialog(owner, caption, initialDir);
    Prepare(dialog, kSaveDialogName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString());  // the name comes back as typed
    dialog.selectFile(defaultName);
    const QString path = Run(dialog);
    if (chosenPair) *chosenPair = SelectedFilterIndex(dialog);
    return path;
}

}  // namespace mdlDialog
