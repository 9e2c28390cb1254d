#include <QApplication>
#include <QIcon>

#include "app/frmMain.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Prismule"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/prismule-256.png")));
    frmMain window;
    window.show();
    return QApplication::exec();
}
