#include "painter/EditorStart.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace painter {

namespace {

// Whether a program name names a file at all; one that does but cannot be
// run is a different failure from one that is not there.
bool ProgramFileExists(const QString& program) {
    if (program.contains(QLatin1Char('/'))) return QFileInfo::exists(program);
    return !QStandardPaths::findExecutable(program).isEmpty();
}

}  // namespace

QStringList SystemPaintProgramNames() {
    return {QStringLiteral("mspaint.exe"), QStringLiteral("kolourpaint"), QStringLiteral("pinta"),
            QStringLiteral("mtpaint"), QStringLiteral("gimp")};
}

QString FindSystemPaintProgram() {
    for (const QString& name : SystemPaintProgramNames()) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty()) return found;
    }
    return {};
}

EditorStart StartEditor(const QString& program, const QString& file) {
    EditorStart start;
    if (program.isEmpty()) return start;
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(program, {file});
    if (process->waitForStarted()) {
        start.outcome = EditorStart::Outcome::Started;
        start.process = std::move(process);
    } else if (ProgramFileExists(program)) {
        start.outcome = EditorStart::Outcome::FailedToRun;
        start.reason = process->errorString();
    }
    return start;
}

}  // namespace painter
