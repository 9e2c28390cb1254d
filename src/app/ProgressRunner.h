#pragma once

#include <chrono>

#include "system/LongWork.h"

class QWidget;

namespace surface {
class WindowPointer;
}

namespace app {

// Runs the long work of the window's commands (reading and writing picture
// files) on a thread of its own, so the window keeps repainting meanwhile;
// until the work is done the window takes no input. Work still running
// after DialogDelay() shows a modal progress dialog over `window`, under the
// default pointer, with a Cancel button for work the user may stop; the
// dialog stays until the work has stopped.
class ProgressRunner {
public:
    static constexpr std::chrono::milliseconds kDialogDelay{500};

    ProgressRunner(QWidget* window, surface::WindowPointer& pointer)
        : window_(window), pointer_(pointer) {}
    ProgressRunner(const ProgressRunner&) = delete;
    ProgressRunner& operator=(const ProgressRunner&) = delete;

    // Returns once the work is done (or has stopped).
    void Run(const sys::LongWork& work);
    // Run, for the operations that take a runner.
    sys::WorkRunner Runner() {
        return [this](const sys::LongWork& work) { Run(work); };
    }

    std::chrono::milliseconds DialogDelay() const { return delay_; }
    // Tests show the dialog at once.
    void SetDialogDelay(std::chrono::milliseconds delay) { delay_ = delay; }

private:
    QWidget* window_;
    surface::WindowPointer& pointer_;
    std::chrono::milliseconds delay_ = kDialogDelay;
};

}  // namespace app
