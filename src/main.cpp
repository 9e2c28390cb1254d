#include <QApplication>

#include "app/ToolkitTranslation.h"
#include "app/frmMain.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Prismule"));
    InstallToolkitTranslation(app);
    frmMain window;
    window.show();
    return QApplication::exec();
}
