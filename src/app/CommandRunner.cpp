/*
 * Runs commands one after another: a command that arrives while Running() holds is queued with its
 * arguments, and the queue is drained when the current one ends. Run checks the needed picture,
 * marks the command as running, then has Perform do the work and Report show any message. The form
 * with a question asks first, inside the same mark. Perform keeps the undo record, the layout and
 * the repaint in step with the result.
 */
#include "app/CommandRunner.h"

#include <optional>

#include "app/CommandRunnerInput.h"
#include "app/WorkPictureBox.h"
#include "surface/MousePointer.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "viewport/PaneLayout.h"

namespace app {

using surface::Result;

namespace {

bool Unmet(const CommandPolicy& policy) {
    return policy.needs && policy.needs->Picture().IsEmpty();
}

}  // namespace

// Marks a command as running from its start to the end of its message. The
// first that lets no other start has the window's input ignored until the
// last such ends.
class CommandRunner::Exclusive {
public:
    Exclusive(CommandRunner& runner, const CommandPolicy& policy)
        : runner_(runner), counts_(!policy.othersRunWhileItWaits) {
        if (!counts_) return;
        // With two such commands nested, the count goes 0, 1, 2 and back; input is ignored from
        // the first step up to the last step down.
        if (runner_.exclusive_++ == 0 && runner_.window_)
            runner_.ignoredInput_ = std::make_unique<InputIgnoredDuringCommand>(runner_.window_);
    }
    ~Exclusive() {
        if (counts_ && --runner_.exclusive_ == 0) runner_.ignoredInput_.reset();
    }
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;

private:
    CommandRunner& runner_;
    bool counts_;
};

CommandRunner::CommandRunner(surface::WindowPointer& pointer) : pointer_(pointer) {}
CommandRunner::~CommandRunner() = default;

void CommandRunner::Run(const CommandPolicy& policy, const Operation& operation) {
    if (Running()) {
        held_.push_back([this, policy, operation] { Run(policy, operation); });
        return;
    }
    // Checked after the queueing, so a held command is judged by the picture present when its turn
    // comes.
    if (Unmet(policy)) return;
    {
        // The block ends the mark before RunHeld, whose loop does nothing while a command is
        // running.
        const Exclusive running(*this, policy);
        Report(Perform(policy, operation));
    }
    RunHeld();
}

void CommandRunner::Run(const CommandPolicy& policy, const Question& ask,
                        const Answered& operation) {
    if (Running()) {
        held_.push_back([this, policy, ask, operation] { Run(policy, ask, operation); });
        return;
    }
    if (Unmet(policy)) return;
    {
        const Exclusive running(*this, policy);
        Ask(policy, ask, operation);
    }
    RunHeld();
}

void CommandRunner::RunHeld() {
    while (!Running() && !held_.empty()) {
        const std::function<void()> next = std::move(held_.front());
        // Removed before the call, because next() goes through Run, which drains this same queue
        // again.
        held_.pop_front();
        next();
    }
}

void CommandRunner::Ask(const CommandPolicy& policy, const Question& ask,
                        const Answered& operation) {
    const QString answer = ask();
    CommandPolicy afterAnswer = policy;
    // Nothing to wait for without an answer.
    if (answer.isEmpty()) afterAnswer.busy = false;
    Report(Perform(afterAnswer,
                   [&] { return answer.isEmpty() ? Result::NothingToDo() : operation(answer); }));
}

Result CommandRunner::Perform(const CommandPolicy& policy, const Operation& operation) {
    std::optional<surface::BusyPointer> busy;
    if (policy.busy) busy.emplace(pointer_);
    std::optional<WorkPicture> before;
    // Taken before the operation changes the picture, but recorded only if the result is done.
    // Needs work_ set whenever history_ is.
    if (policy.records && history_) before = WorkPictureOf(*work_);
    Result result = operation();
    if (before && result.IsDone()) history_->Record(*policy.records, std::move(*before));
    if (policy.layOut && (result.IsDone() || policy.layOutAlways))
        viewport::LayOutAgain(*policy.layOut);
    if (policy.repaint && result.IsDone()) policy.repaint->Refresh();
    if (afterEach_) afterEach_();
    return result;
}

void CommandRunner::Report(const Result& result) {
    if (result.IsNothingToDo() || result.Message().isEmpty()) return;
    const surface::NormalPointer normal(pointer_);
    surface::MsgBox(result.Message(),
                    result.IsRefused() ? surface::vbCritical : surface::vbExclamation);
}

}  // namespace app
