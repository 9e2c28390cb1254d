#pragma once

#include <QString>

class QWidget;

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "app/WorkHistory.h"
#include "surface/Result.h"

namespace surface {
class PictureBox;
class WindowPointer;
}  // namespace surface

namespace viewport {
class clsScrWindow;
}

namespace app {

// What the program does around an operation, stated by each command.
struct CommandPolicy {
    // Nothing at all happens, the pointer untouched, while this box holds no
    // picture.
    const surface::PictureBox* needs = nullptr;
    // A long operation: the hourglass shows until it returns.
    bool busy = false;
    // The pane laid out again after the operation: when it was done, or with
    // layOutAlways also when it had nothing to do or was refused.
    viewport::clsScrWindow* layOut = nullptr;
    bool layOutAlways = false;
    // A box repainted at once when the operation was done.
    surface::PictureBox* repaint = nullptr;
    // A command that changes the work picture: when it was done, its step is
    // recorded in the work history (see RecordWorkSteps).
    std::optional<WorkCommand> records = std::nullopt;
    // A command that waits for as long as the user likes (for an editor to
    // end): other commands run while it waits.
    bool othersRunWhileItWaits = false;
};

class InputIgnoredDuringCommand;

// Runs the window's commands with the program's policy applied in one place:
// the busy pointer, which returns on every path; the re-layout or repaint a
// command asks for; and for a refused operation the critical message with
// its reason, shown once the pointer is back to the default (also inside
// another command's wait, whose hourglass returns after the message). The
// steps of the commands that change the work picture are recorded here.
//
// One command at a time: while a command runs (its event step, its progress
// dialog, its message included), the guarded window ignores what a person
// does to it, as under a modal dialog, and still repaints; a command asked
// for meanwhile by other means (an editor's late save, a timer) is held and
// run once the running one has ended, one after the other in the order
// asked. Only a command that waits for the user (an editor) lets others run
// inside its wait.
class CommandRunner {
public:
    using Operation = std::function<surface::Result()>;
    using Question = std::function<QString()>;
    using Answered = std::function<surface::Result(const QString&)>;

    explicit CommandRunner(surface::WindowPointer& pointer);
    ~CommandRunner();
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // The window whose input is ignored while a command runs.
    void GuardInputTo(QWidget* window) { window_ = window; }
    // Whether a command runs that lets no other start.
    bool Running() const { return exclusive_ > 0; }

    void Run(const CommandPolicy& policy, const Operation& operation);

    // A command that first asks the user (a file dialog, shown before the
    // hourglass): an empty answer leaves nothing to do; otherwise the
    // operation runs on the answer.
    void Run(const CommandPolicy& policy, const Question& ask, const Answered& operation);

    // Where the commands that say what they record put their steps: the
    // history of the work picture that `work` shows.
    void RecordWorkSteps(const surface::PictureBox& work, WorkHistory& history) {
        work_ = &work;
        history_ = &history;
    }

    // Called after every command, whatever its result, before its message:
    // for what follows the pictures (the items' states, the repeated view).
    void SetAfterEach(std::function<void()> after) { afterEach_ = std::move(after); }

    // The critical message of a refusal, or the warning of a done operation
    // that has a notice, under the default pointer; nothing for any other
    // result. For what arrives outside a command too (an
    // editor's late save that cannot be loaded).
    void Report(const surface::Result& result);

private:
    class Exclusive;

    surface::Result Perform(const CommandPolicy& policy, const Operation& operation);
    void Ask(const CommandPolicy& policy, const Question& ask, const Answered& operation);
    // Runs what was held, once nothing runs.
    void RunHeld();

    surface::WindowPointer& pointer_;
    QWidget* window_ = nullptr;
    int exclusive_ = 0;
    std::unique_ptr<InputIgnoredDuringCommand> ignoredInput_;
    std::deque<std::function<void()>> held_;
    const surface::PictureBox* work_ = nullptr;
    WorkHistory* history_ = nullptr;
    std::function<void()> afterEach_;
};

}  // namespace app
