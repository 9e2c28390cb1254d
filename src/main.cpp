#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>

#include "app/StartArguments.h"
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

// `prismule --help` prints the usage and ends; it opens no window, so it
// works without a display too.
bool PrintedHelp(int& argc, char* argv[]) {
    QCoreApplication console(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Prismule"));
    app::InstallToolkitTranslation(console);
    const QString help = app::ReadStartArguments(QCoreApplication::arguments()).help;
    if (help.isEmpty()) return false;
    std::fputs(help.toLocal8Bit().constData(), stdout);
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (PrintedHelp(argc, argv)) return 0;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Prismule"));
    QApplication::setWindowIcon(ApplicationIcon());
    app::InstallToolkitTranslation(application);
    // Read once the toolkit has taken its own options (-platform and the like).
    const app::StartArguments start = app::ReadStartArguments(QApplication::arguments());
    app::frmMain window;
    window.show();
    // The picture opens, and a refusal is told, with the window on the screen.
    QTimer::singleShot(0, &window, [&] { window.OpenAtStart(start); });
    return QApplication::exec();
}
