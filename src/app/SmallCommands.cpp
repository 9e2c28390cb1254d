#include "app/SmallCommands.h"

#include "surface/MsgBox.h"

QString VersionText() {
    return QStringLiteral("Prismule") + QStringLiteral(" Ver.1.1") + QStringLiteral("\n") +
           QStringLiteral("\n") + QStringLiteral("画像の一部から模様を作るツールです");
}

void ShowVersionBox() {
    surface::MsgBox(VersionText(), surface::vbInformation, QStringLiteral("Prismule"));
}
