#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include "system/FileStamp.h"

namespace painter {

// An editor may write its file slowly, in several goes. What it writes is
// taken only once it has come to rest: the entry's state (size, times,
// identity) seen unchanged from one look to the next.
class SettlingFile {
public:
    enum class Seen {
        AsDealtWith,  // as it was when last dealt with
        Changing,     // another state than at the look before: perhaps still written
        Settled,      // a new state, unchanged since the look before
    };

    SettlingFile(QString path, const sys::FileStamp& dealtWith);

    const QString& Path() const { return path_; }
    // One look at the entry.
    Seen Look();
    // What was last seen is dealt with (loaded, offered, found no picture):
    // only a later change is news.
    void DealtWith();
    // The entry now is not as last dealt with: a change not yet taken.
    bool HoldsNews() const;

private:
    QString path_;
    sys::FileStamp dealtWith_;
    std::optional<sys::FileStamp> seen_;  // the state of the last look, when news
};

// Looks at `file` once at once and then once per `poll`, the window handling
// its events in between, until it is settled or back as dealt with. False
// when the wait was cut short because the application is quitting.
bool WaitUntilSettled(SettlingFile& file, std::chrono::milliseconds poll);

// For tests: called with the file's path before each look at a file an
// editor may be writing, so a test can write on between the looks as a
// slow editor does. An empty function ends it.
void SetLookHookForTesting(std::function<void(const QString&)> hook);

}  // namespace painter
