#pragma once

#include <QString>

#include <concepts>
#include <functional>
#include <utility>

#include "surface/Result.h"

namespace painter {

// Told of each save met outside an operation's own result: done when it was
// loaded (the picture has a new size, perhaps), refused with its message
// when it could not be, or when a save was kept without being loaded (the
// message says where). It is called from the event loop, after the
// operation that started the watch has returned.
using LateSaveReport = std::function<void(const surface::Result&)>;

// How the window takes part in the editor's saves.
struct EditorHooks {
    EditorHooks() = default;
    // Only told: every save that would need a question is kept, and told.
    template <typename Report>
    requires std::invocable<Report, const surface::Result&> EditorHooks(
        Report&& reportLate)  // NOLINT: a report alone stands for the hooks
        : report(std::forward<Report>(reportLate)) {}

    LateSaveReport report;
    // Asks the user `question` (yes or no); true: load the save it names.
    // The question says where the file stays when the answer is no.
    std::function<bool(const QString& question)> ask;
    // True while an editor is waited for or its later saves are watched for,
    // false once neither is: the window shows that the edit is still open.
    std::function<void(bool editing)> editing;
};

}  // namespace painter
