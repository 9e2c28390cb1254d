/*
 * Builds a small dialog on the stack, runs it and returns the spin box's value only when it was
 * accepted. The widgets are children of the dialog and go with it when the function returns.
 */
#include "app/WedgesDialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "imaging/PatternKinds.h"

namespace app {

std::optional<int> AskWedges(QWidget* parent, int current) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgWedges"));
    dialog.setWindowTitle(QStringLiteral("丸い万華鏡"));
    auto* label = new QLabel(QStringLiteral("鏡の数:"), &dialog);
    auto* wedges = new QSpinBox(&dialog);
    wedges->setObjectName(QStringLiteral("spnWedges"));
    // The range is set first, so setValue pulls a current outside it to the nearest end.
    wedges->setRange(imaging::kFewestWedges, imaging::kMostWedges);
    wedges->setValue(current);
    label->setBuddy(wedges);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), &dialog);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(wedges);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(row);
    layout->addLayout(buttons);
    // The size hint is final only once the layout holds both rows.
    dialog.setFixedSize(dialog.sizeHint());
    // With the number selected, typing replaces it at once.
    wedges->selectAll();
    wedges->setFocus();

    // Esc and the close box also end as a rejection.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return wedges->value();
}

}  // namespace app
