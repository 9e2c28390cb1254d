#include <QApplication>
#include <QIcon>

#include "app/ToolkitTranslation.h"
#include "app/frmMain.h"

namespace {

// Each size as drawn, so that no desktop shrinks a large one into a blur.
// 256 pixels is left to the installed theme: X refuses a window icon that
// large (the property exceeds the maximum request length).
QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/prismule-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Prismule"));
    QApplication::setWindowIcon(ApplicationIcon());
    app::InstallToolkitTranslation(application);
    app::frmMain window;
    window.show();
    return QApplication::exec();
}
