#include "app/MenuKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace app {

namespace {

// An item that can run: neither a separator nor disabled, and shown.
bool CanRun(const QAction* item) {
    return item->isVisible() && item->isEnabled() && !item->isSeparator();
}

}  // namespace

void OpenMenusWithF10(QMenuBar& bar) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F10), bar.window());
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, &bar, [&bar] {
        for (QAction* menu : bar.actions()) {
            if (!CanRun(menu) || !menu->menu()) continue;
            // Opening the menu sets its items' states first.
            bar.setActiveAction(menu);
            for (QAction* item : menu->menu()->actions()) {
                if (CanRun(item)) {
                    menu->menu()->setActiveAction(item);
                    break;
                }
            }
            return;
        }
    });
}

}  // namespace app
