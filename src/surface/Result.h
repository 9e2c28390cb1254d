#pragma once

#include <QString>

#include <utility>

namespace surface {

// Why an operation on pictures or files was refused.
enum class Refusal {
    TooLarge,       // the result would exceed the picture limits
    NoMemory,       // the memory for the result is not there
    Unreadable,     // the file is not a picture the program reads
    NotWritten,     // a file could not be written
    NoTempFolder,   // no private folder for the file handed to the editor
    EditorMissing,  // the editor program is not there
    EditorFailed,   // it is there but could not be started
    EditorRunning,  // an editor started earlier is still being waited for
    NotLoaded,      // an editor's save was kept without being loaded
    NotUnderstood,  // the command line asked for something the program cannot take
    Untrusted,      // a settings file another user could have written
    MoveOnlyDrop,   // files dropped as a move only, which would let their folder lose them
};

// What an operation did: its work, nothing (nothing to act on, a question
// cancelled, a file that is not there), or it refused, with the reason and
// the words the user is to be told. Operations only report; showing the
// words is the command's business.
class [[nodiscard]] Result {
public:
    static Result Done() { return Result(State::Done); }
    // Done, with something the user should know about what was done (a
    // picture file that ended early).
    static Result Done(QString notice) {
        Result result(State::Done);
        result.message_ = std::move(notice);
        return result;
    }
    static Result NothingToDo() { return Result(State::NothingToDo); }
    static Result Refused(Refusal reason, QString message) {
        Result result(State::Refused);
        result.reason_ = reason;
        result.message_ = std::move(message);
        return result;
    }

    bool IsDone() const { return state_ == State::Done; }
    bool IsNothingToDo() const { return state_ == State::NothingToDo; }
    bool IsRefused() const { return state_ == State::Refused; }
    // Meaningful when refused.
    Refusal Reason() const { return reason_; }
    // The words of a refusal, or the notice of a done operation (empty
    // when it has none).
    const QString& Message() const { return message_; }

private:
    enum class State { Done, NothingToDo, Refused };
    explicit Result(State state) : state_(state) {}

    State state_;
    Refusal reason_ = Refusal::TooLarge;
    QString message_;
};

}  // namespace surface
