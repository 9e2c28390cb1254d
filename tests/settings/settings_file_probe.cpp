// A small program for the settings-file test: prints where it looks for its
// settings file and the editor path it reads from there.
#include "settings/Settings.h"
#include "settings/mdlIni.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace settings;
using mdlIni::ReadIniString;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString file = SettingsFilePath();
    QTextStream out(stdout);
    out << file << '\n' << ReadIniString(file, kSettingsSection, kBmpExeKey, QString()) << '\n';
    return 0;
}
