#include "app/CommandRunner.h"

#include <optional>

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

void CommandRunner::Run(const CommandPolicy& policy, const Operation& operation) {
    if (Unmet(policy)) return;
    Report(Perform(policy, operation));
}

void CommandRunner::Run(const CommandPolicy& policy, const Question& ask,
                        const Answered& operation) {
    if (Unmet(policy)) return;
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
