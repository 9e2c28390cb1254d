#include "painter/ReloadEditedFile.h"

#include "painter/TempFileEntry.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "surface/PictureFile.h"

namespace painter {

namespace {

void CannotReload(const QString& file, const QString& reason, bool kept) {
    QString prompt = QStringLiteral("編集したﾌｧｲﾙを読み込めません\n%1\n%2").arg(file, reason);
    // The editor's work may be in that file: the user is told where it is.
    if (kept) prompt += QStringLiteral("\nﾌｧｲﾙはそのまま残してあります");
    surface::MsgBox(prompt, surface::vbCritical);
}

}  // namespace

ReloadOutcome ReloadEditedFile(surface::PictureBox* Picture1, const QString& file, bool reportGone) {
    const TempFileEntry entry = TempFileEntry::Open(file);
    if (entry.Gone()) {
        if (reportGone) CannotReload(file, entry.Refusal(), false);
        return ReloadOutcome::Gone;
    }
    if (!entry.IsOpen()) {
        CannotReload(file, entry.Refusal(), true);
        return ReloadOutcome::Refused;
    }
    const surface::LoadResult loaded = surface::LoadPicture(entry.NameOfOpenedFile());
    if (!loaded.ok()) {
        CannotReload(file, loaded.error, true);
        return ReloadOutcome::Refused;
    }
    if (Picture1) Picture1->SetPicture(loaded.picture);
    return ReloadOutcome::Loaded;
}

}  // namespace painter
