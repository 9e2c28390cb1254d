#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace app {

// Menu items are enabled only as their menus open, so between openings
// their states may be out of date. A key would then run an item its menu
// would not offer. The gate applies the menu states just before the toolkit
// matches a key pressed in `window` to a shortcut, so a key runs its item
// exactly when the item, shown now, would be enabled.
class ShortcutGate : public QObject {
public:
    ShortcutGate(QWidget* window, std::function<void()> applyMenuStates);
    ~ShortcutGate() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void()> applyMenuStates_;
};

}  // namespace app
