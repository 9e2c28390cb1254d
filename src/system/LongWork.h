#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Work that may take a while, such as reading or writing a large file. The
// operation says what the work is; whoever calls the operation decides
// where it runs and what the user sees meanwhile.
namespace sys {

// How far the work has come: `done` of `total` (bytes, say; a total of 0
// when it is not known). Called on the thread that does the work. False
// when the user asked to stop: the work stops at its next safe point and
// leaves everything as it was.
using WorkProgress = std::function<bool(qint64 done, qint64 total)>;

struct LongWork {
    QString label;             // what the user is told while it runs
    bool cancellable = false;  // whether the user may stop it
    // The work itself. It may run on any thread: it touches no widget and
    // hands its result back through what it captured.
    std::function<void(const WorkProgress&)> run;
};

// Runs `work` and returns once it is done.
using WorkRunner = std::function<void(const LongWork& work)>;

// Runs the work right here, on the calling thread, never stopping it.
void RunHere(const LongWork& work);

}  // namespace sys
