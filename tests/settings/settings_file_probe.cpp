// A small program for the settings-file tests. Without arguments it prints
// where it looks for its settings file, the editor path it reads from
// there, as the main window does at start-up, and why it refuses the
// user's own file (an empty line when it does not). With "--confirm-options TEXT"
// it confirms the options dialog with TEXT in its field, then prints the
// settings file and each message the dialog showed.
#include "settings/Settings.h"
#include "settings/frmOption.h"
#include "settings/mdlIni.h"
#include "surface/MsgBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextStream>

#include <cstring>

using namespace settings;
using mdlIni::ReadIniString;

namespace {

int ConfirmOptions(int argc, char* argv[], const QString& text) {
    QApplication app(argc, argv);
    surface::MsgBoxRecorder messages;
    frmOption dialog;
    dialog.cmbBmpApp->setText(text);
    dialog.cmdOK_Click();
    QTextStream out(stdout);
    out << SettingsFilePath() << '\n' << messages.shown.size() << '\n';
    for (const auto& shown : messages.shown) out << shown.prompt << '\n';
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], "--confirm-options") == 0)
        return ConfirmOptions(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    const QString file = SettingsFilePath();
    QTextStream out(stdout);
    out << file << '\n' << ReadIniString(file, kSettingsSection, kBmpExeKey, QString()) << '\n';
    out << QString(SettingsFileRefusal()).replace(u'\n', u' ') << '\n';
    return 0;
}
