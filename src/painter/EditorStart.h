#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace painter {

// The paint programs tried, in order, when no editor is configured: the old
// platform's own first, for a setup that provides one, then common Linux ones.
QStringList SystemPaintProgramNames();

// The full path of the first of those found on PATH; empty when none is.
QString FindSystemPaintProgram();

struct EditorStart {
    enum class Outcome {
        Started,
        NotFound,     // the program file is not there: error 53
        FailedToRun,  // it is there but could not be started (no right, a folder ...)
    };
    Outcome outcome = Outcome::NotFound;
    std::unique_ptr<QProcess> process;  // running, when Started
    QString reason;                     // why it could not be started, when FailedToRun
};

// Starts `program` with `file` as its one argument, never through a shell,
// so blanks, quotes and shell signs in either reach nobody but the program.
// A program without "/" is looked up on PATH. The editor's output goes where
// ours goes and it reads nothing from us, so it runs on unharmed should this
// program end first.
EditorStart StartEditor(const QString& program, const QString& file);

}  // namespace painter
