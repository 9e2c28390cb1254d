#pragma once

// Small pieces shared by the painter tests: fake editors written as shell
// scripts, pictures made in code, and checks on folders and files.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>

#include <sys/stat.h>
#include <unistd.h>

#include "painter/mdlFunction.h"
#include "surface/PictureBox.h"

namespace painter_test {

// The poll of a wait that only needs to happen, not to take the program's
// one second.
inline constexpr std::chrono::milliseconds kQuickPoll{10};

// Late saves are looked for once per poll and loaded when they stayed still
// for one more: a few of the program's polls are plenty, even for the short
// poll the tests use.
inline constexpr int kLateSaveTimeout = 8 * int(mdlFunction::kPollInterval.count());

inline constexpr QRgb kBlue = qRgb(0, 0, 255);
inline constexpr QRgb kRed = qRgb(255, 0, 0);
inline constexpr QRgb kGreen = qRgb(0, 255, 0);

// The line that tells a file was kept where it is.
inline const QString kKeptLine = QStringLiteral("ﾌｧｲﾙはそのまま残してあります");

// Quotes a path for the fake editors' scripts (the test paths hold blanks
// and shell signs but never a single quote).
inline QString Quoted(const QString& path) { return QLatin1Char('\'') + path + QLatin1Char('\''); }

// Writes an executable shell script; `body` sees the file to edit as "$1".
inline bool WriteEditor(const QString& path, const QString& body) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QString script = QStringLiteral("#!/bin/sh\nPATH=/usr/bin:/bin\n") + body + u'\n';
    file.write(script.toUtf8());
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
}

// A body that records its arguments, one a line after their count, and
// keeps a copy of the file it was given.
inline QString RecordingBody(const QString& log, const QString& copy) {
    return QStringLiteral(
               "printf '%s\\n' \"$#\" > %1\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> %1; done\n"
               "cp \"$1\" %2\n")
        .arg(Quoted(log), Quoted(copy));
}

// A body that waits until the file `go` exists (ten seconds at most, so an
// editor of a failed test does not linger).
inline QString WaitingFor(const QString& go) {
    return QStringLiteral(
               "i=0\nwhile [ ! -e %1 ] && [ $i -lt 500 ]; do sleep 0.02; i=$((i+1)); done\n")
        .arg(Quoted(go));
}

// The file whose appearance tells step `step` of a handing-on editor to go.
inline QString GoFile(const QString& folder, int step) {
    return folder + QStringLiteral("/GO%1").arg(step);
}

// An editor, written in `folder`, that ends at once and leaves a child doing
// `steps` in turn, step i when GoFile(folder, i) appears, as an editor that
// passes the file to its running instance does; each step sees the file as
// "$1". Empty when it cannot be written.
inline QString HandingOnEditor(const QString& folder, const QStringList& steps) {
    QString child;
    for (int i = 0; i < steps.size(); ++i)
        child += WaitingFor(GoFile(folder, i + 1)) + steps[i] + u'\n';
    const QString path = folder + QStringLiteral("/handing on editor");
    const QString body = QStringLiteral("(\n%1) >/dev/null 2>&1 &\nexit 0").arg(child);
    return WriteEditor(path, body) ? path : QString();
}

inline QStringList ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

inline QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Pixels compared as opaque RGB, whatever the formats.
inline bool SamePixels(const QImage& a, const QImage& b) {
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// A folder only this user can open, and not a link.
inline bool IsPrivateFolder(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The temporary location the code under test uses.
inline void UseTempLocation(const QString& folder) {
    QDir().mkpath(folder);
    qputenv("TMPDIR", QFile::encodeName(folder));
}

// A folder of its own for each case, under `root`; empty when it cannot be
// made.
inline QString NewCaseFolder(const QTemporaryDir& root) {
    static int count = 0;
    const QString folder = root.filePath(QStringLiteral("case %1").arg(++count));
    return QDir().mkpath(folder) ? folder : QString();
}

// The source box as the window holds it: drawn on, sized to its picture,
// here showing `picture`.
inline surface::PictureBox* NewSourceBox(QWidget* host, const QImage& picture) {
    auto* box = new surface::PictureBox(host);
    box->SetAutoRedraw(true);
    box->SetAutoSize(true);
    box->SetPicture({picture, false});
    return box;
}

}  // namespace painter_test
