/*
 * Builds the version text from the program's version constant and shows it in an information box;
 * VersionText gives the same text without opening one.
 */
#include "app/SmallCommands.h"

#include "app/ProgramVersion.h"
#include "surface/MsgBox.h"

namespace app {

QString VersionText() {
    return QStringLiteral("Prismule") + QStringLiteral(" Ver.") +
           QString::fromLatin1(kProgramVersion) + QStringLiteral("\n") + QStringLiteral("\n") +
           QStringLiteral("画像の一部から模様を作るツールです");
}

void ShowVersionBox() {
    surface::MsgBox(VersionText(), surface::vbInformation, QStringLiteral("Prismule"));
}

}  // namespace app
