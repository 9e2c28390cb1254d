#pragma once

#include <QString>

#include <chrono>

class QProcess;

namespace mdlFunction {

// How often a waiting painter command looks whether the editor has ended.
inline constexpr std::chrono::milliseconds kPollInterval{1000};

// The user's own folder for the file handed to the editor, ending with "/".
// It lies under the system temporary location and is private: a real folder
// (not a link), owned by the user, closed to everyone else. When the usual
// name is taken by anything else, a fresh private folder is made instead, so
// a link planted in the shared temporary folder is never written through.
// Empty when no such folder can be made.
QString GetTempFolder();

// The same, with what stood in the way when no folder can be had.
struct TempFolder {
    QString path;    // as GetTempFolder() returns it
    QString tried;   // when `path` is empty: where the folder was to be made
    QString reason;  // when `path` is empty: why it could not be, for the user
};
TempFolder FindTempFolder();

// Waits until `process` has ended while the window keeps handling its events
// (repaints, menus, timers), looking once per poll, the first time one poll
// after the call; so a program that hands the file on and ends at once is
// noticed at the first poll. The program polls at kPollInterval; a test that
// only needs a poll to happen may pass a shorter one.
//
// Returns true when the process ended. Returns false at once when there is
// no process or it is not running, and false when the wait was cut short
// because the application is quitting: the editor may then still be saving.
bool WaitForTerm(QProcess* process, std::chrono::milliseconds poll = kPollInterval);

}  // namespace mdlFunction
