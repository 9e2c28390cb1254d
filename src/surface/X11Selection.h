#pragma once

#include <QByteArray>
#include <QStringList>

#include <chrono>
#include <functional>

#include "system/LongWork.h"

// The X server's clipboard (the CLIPBOARD selection), asked over a connection
// of the program's own. The toolkit asks the clipboard's owner on the
// window's thread and waits seconds for an owner that never answers; asked
// here, only the thread that asks waits, and no longer than it is told.
namespace surface {

struct SelectionAnswer {
    enum class Outcome {
        Answered,    // `data` (or `targets`) hold the owner's answer
        NoOwner,     // nobody holds the clipboard
        NotOffered,  // the owner does not offer that form
        NoAnswer,    // the owner did not answer in time
        Stopped,     // the progress said stop
        TooLarge,    // the owner offers more bytes than were allowed
        NoServer,    // no connection to the X server could be made
    };
    Outcome outcome = Outcome::NoServer;
    QByteArray data;
    QStringList targets;
};

// Asks the owner of the clipboard of the X server the program's window is
// on (DISPLAY). Each step of the owner's answer (its start, each piece of a
// long one) must come within `wait`.
class X11Selection {
public:
    explicit X11Selection(std::chrono::milliseconds wait) : wait_(wait) {}

    // The forms (MIME types and X target names) the owner offers. `stop`,
    // polled while waiting, ends the wait early.
    SelectionAnswer Targets(const std::function<bool()>& stop = {}) const;

    // The owner's data in the form `target`, at most `mostBytes` of it;
    // `progress` is told the bytes in after each piece, and a stop it says
    // ends the transfer.
    SelectionAnswer Data(const QString& target, qint64 mostBytes,
                         const sys::WorkProgress& progress = {}) const;

private:
    std::chrono::milliseconds wait_;
};

}  // namespace surface
