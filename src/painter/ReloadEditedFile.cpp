/*
 * Reads an editor's saved file back into a picture box and turns each failure into a message for
 * the user. The file is opened and checked as a TempFileEntry first, then decoded through the name
 * of that open descriptor, so the check and the read concern the same file.
 */
#include "painter/ReloadEditedFile.h"

#include "painter/TempFileEntry.h"
#include "pictures/PictureFile.h"
#include "surface/PictureBox.h"

namespace painter {

using surface::Result;

namespace {

Result CannotReload(const QString& file, const QString& reason, bool kept) {
    QString prompt = QStringLiteral("編集したﾌｧｲﾙを読み込めません\n%1\n%2").arg(file, reason);
    // The editor's work may be in that file: the user is told where it is.
    if (kept) prompt += QStringLiteral("\nﾌｧｲﾙはそのまま残してあります");
    return Result::Refused(surface::Refusal::Unreadable, prompt);
}

}  // namespace

Result ReloadEditedFile(surface::PictureBox* picture, const QString& file, bool reportGone) {
    const TempFileEntry entry = TempFileEntry::Open(file);
    if (entry.Gone())
        return reportGone ? CannotReload(file, entry.Refusal(), false) : Result::NothingToDo();
    if (!entry.IsOpen()) return CannotReload(file, entry.Refusal(), true);
    // `entry` must outlive this call: its destructor closes the descriptor that the name leads to.
    const pictures::LoadResult loaded = pictures::LoadPicture(entry.NameOfOpenedFile());
    if (!loaded.ok()) return CannotReload(file, loaded.error, true);
    if (picture) picture->SetPicture(loaded.picture);
    return Result::Done();
}

}  // namespace painter
