#include "files/FileCommands.h"

#include <QDir>

#include "files/LoadPictureFile.h"
#include "files/mdlDialog.h"
#include "surface/MousePointer.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "surface/PictureFile.h"
#include "viewport/clsScrWindow.h"

namespace {

QString JoinedFilter(const QStringList& pairs) { return pairs.join(QChar(0)); }

// The loader refuses a picture over 32,767 pixels a side, so the bars'
// ranges always fit and the layout does not fail here.
void LayOutSourcePane(clsScrWindow& ScrWindow1) {
    (void)ScrWindow1.ResizeScrWindow(-1, -1);
}

}  // namespace

QString OpenPictureFilter() {
    return JoinedFilter({
        QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ ﾌｧｲﾙ(*.bmp)"), QStringLiteral("*.bmp"),
        QStringLiteral("JPEG(*.jpg;*.jpeg;*.jpe)"), QStringLiteral("*.jpg;*.jpeg;*.jpe"),
        QStringLiteral("ｱｲｺﾝ ﾌｧｲﾙ(*.ico)"), QStringLiteral("*.ico"),
        QStringLiteral("全てのﾌｧｲﾙ"), QStringLiteral("*.*"),
    });
}

QString SavePictureFilter() {
    return JoinedFilter({
        QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ ﾌｧｲﾙ(*.bmp)"), QStringLiteral("*.bmp"),
        QStringLiteral("全てのﾌｧｲﾙ (*.*)"), QStringLiteral("*.*"),
    });
}

void mnuFileOpen_Command(QWidget* owner, surface::PictureBox& Picture1, clsScrWindow& ScrWindow1) {
    const QString path = mdlDialog::ShowOpenDialog(owner, QString(), OpenPictureFilter(),
                                                   QStringLiteral("ファイルを開く"));
    mdlBitmap::LoadPictureFile(path, Picture1);
    LayOutSourcePane(ScrWindow1);
}

void Picture1_OLEDragDrop_Command(const QStringList& files, surface::PictureBox& Picture1,
                                  clsScrWindow& ScrWindow1) {
    mdlBitmap::LoadPictureFile(files.value(0), Picture1);
    LayOutSourcePane(ScrWindow1);
}

void mnuFileSaveas_Command(QWidget* owner, surface::PictureBox& Picture2,
                           surface::WindowPointer& pointer) {
    if (Picture2.Picture().IsEmpty()) return;
    const QString path = mdlDialog::ShowSaveDialog(owner, QStringLiteral("untitled.bmp"),
                                                   SavePictureFilter(),
                                                   QStringLiteral("名前をつけて保存"));
    if (path.isEmpty()) return;
    pointer.SetMousePointer(surface::vbHourglass);
    const QString error = surface::SavePicture(Picture2.Picture(), path);
    // The pointer is back before the message, which waits for the user.
    pointer.SetMousePointer(surface::vbDefault);
    if (!error.isEmpty()) {
        surface::MsgBox(QDir::toNativeSeparators(path) + u'\n' + error, surface::vbCritical);
    }
}
