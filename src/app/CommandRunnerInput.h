#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace app {

// While it lives, what a person does to `window` is ignored, as under a
// modal dialog: keys (and so the menus' keys), mouse buttons and moves,
// the wheel, drops. The window still repaints, lays itself out and runs its
// timers; dialogs of its own (a progress dialog, a message) take their
// input as usual. The command runner holds one while a command runs.
class InputIgnoredDuringCommand : public QObject {
public:
    explicit InputIgnoredDuringCommand(QWidget* window);
    ~InputIgnoredDuringCommand() override;
    InputIgnoredDuringCommand(const InputIgnoredDuringCommand&) = delete;
    InputIgnoredDuringCommand& operator=(const InputIgnoredDuringCommand&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ForWindow(QObject* receiver) const;

    QPointer<QWidget> window_;
};

}  // namespace app
