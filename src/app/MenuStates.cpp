#include "app/MenuStates.h"

#include <QAction>

#include "app/frmMain.h"
#include "surface/PictureBox.h"

namespace {
bool HoldsPicture(const surface::PictureBox* box) { return !box->Picture().IsEmpty(); }
}  // namespace

void ApplyFileMenuStates(frmMain& form) {
    form.mnuFilePaint->setEnabled(HoldsPicture(form.Picture1));
    form.mnuFileSaveas->setEnabled(HoldsPicture(form.Picture2));
}

void ApplyEditMenuStates(frmMain& form) {
    const bool source = HoldsPicture(form.Picture1);
    form.mnuEditAll->setEnabled(source);
    form.mnuEditRectangle->setEnabled(source);
    form.mnuEditSquare->setEnabled(source);
}

void ApplyChangeMenuStates(frmMain& form) {
    const bool work = HoldsPicture(form.Picture2);
    form.mnuChangePrismule->setEnabled(work);
    form.mnuChangeTile->setEnabled(work);
    for (QAction* item : form.mnuTurnChild) item->setEnabled(work);
}
