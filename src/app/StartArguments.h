#pragma once

#include <QString>
#include <QStringList>

namespace app {

// What the command line asks of the start: `prismule [FILE]`, where FILE is
// a picture to open into the source pane, as a path or a file: URL. A file
// manager's "Open with" passes it the same way.
struct StartArguments {
    // The absolute path of the picture to open; empty when none was named.
    QString file;
    // For the user when part of the command line was not taken (an unknown
    // option, a file that is not on this machine); the window opens anyway.
    QString refusal;
    // Asked for with -h or --help: print it and end without a window.
    QString help;
};

// Reads `arguments` as QCoreApplication::arguments() gives them, the
// program's name first. Relative paths are taken from the working folder.
// "--" ends the options, so a file whose name starts with "-" can be named.
// Of several files only the first is taken, as of several dropped files.
StartArguments ReadStartArguments(const QStringList& arguments);

}  // namespace app
