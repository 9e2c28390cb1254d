/*
 * Finds the main window's controls and menu items once, while the probe is constructed, and keeps
 * plain pointers that tests read and trigger directly. Objects with a name of their own are found
 * through Named, which ends the test program when one is missing; the six turn items share one
 * name and are gathered from their menu instead. The probe owns nothing it points to, so the
 * window has to outlive it.
 */
#pragma once

// The main window's controls and menu items as a test reaches them: by the
// object names the window gives them, as a user reaches them by their place
// on screen.

#include <QAction>
#include <QMenu>
#include <QtGlobal>

#include <array>

#include "app/frmMain.h"
#include "surface/Label.h"
#include "surface/PictureBox.h"
#include "surface/RepeatingPictureBox.h"
#include "surface/ScrollBar.h"
#include "surface/SelectionShape.h"

// findChild searches the whole tree below `parent` and matches class and name together, so an
// object of that name but another class counts as missing. qFatal ends the program here, with the
// name, instead of at a later null access.
template <class Object>
Object* Named(const QObject& parent, const char* name) {
    auto* found = parent.findChild<Object*>(QString::fromLatin1(name));
    if (!found) qFatal("the main window has no %s", name);
    return found;
}

struct MainWindowProbe {
    explicit MainWindowProbe(const app::frmMain& window) : form(window) {
        int index = 0;
        // The member initialisers have run by now, so mnuChange is set. The bound on index keeps
        // the writes inside the array of 6.
        for (QAction* item : mnuChange->actions())
            if (item->objectName() == QLatin1String("mnuTurnChild") && index < 6)
                mnuTurnChild[index++] = item;
        if (index != 6) qFatal("the image menu holds %d turn items", index);
    }

    // The item of `menu` with that caption; null when there is none.
    static QAction* Captioned(const QMenu* menu, const QString& caption) {
        // The caption must match in full, and the first match wins.
        for (QAction* item : menu->actions())
            if (item->text() == caption) return item;
        return nullptr;
    }

    surface::ScrollBar* Bar(const char* name) const {
        return Named<surface::ScrollBar>(form, name);
    }

    // Declared first: the initialisers below run in declaration order and look their objects up in
    // it.
    const app::frmMain& form;
    surface::PictureBox* Picture1m = Named<surface::PictureBox>(form, "Picture1m");
    surface::PictureBox* Picture1 = Named<surface::PictureBox>(form, "Picture1");
    surface::SelectionShape* Shape1 = Named<surface::SelectionShape>(form, "Shape1");
    surface::Label* lblSep = Named<surface::Label>(form, "lblSep");
    surface::PictureBox* Picture2m = Named<surface::PictureBox>(form, "Picture2m");
    surface::PictureBox* Picture2 = Named<surface::PictureBox>(form, "Picture2");
    surface::PictureBox* pctTmp = Named<surface::PictureBox>(form, "pctTmp");
    surface::RepeatingPictureBox* pctRepeat =
        Named<surface::RepeatingPictureBox>(form, "pctRepeat");

    QMenu* mnuFile = Named<QMenu>(form, "mnuFile");
    QAction* mnuFileOpen = Named<QAction>(form, "mnuFileOpen");
    QAction* mnuFileSaveas = Named<QAction>(form, "mnuFileSaveas");
    QAction* mnuFilePaintnew = Named<QAction>(form, "mnuFilePaintnew");
    QAction* mnuFilePaint = Named<QAction>(form, "mnuFilePaint");
    QAction* mnuFileExit = Named<QAction>(form, "mnuFileExit");
    QMenu* mnuEdit = Named<QMenu>(form, "mnuEdit");
    QAction* mnuEditAll = Named<QAction>(form, "mnuEditAll");
    QAction* mnuEditSquare = Named<QAction>(form, "mnuEditSquare");
    QAction* mnuEditRectangle = Named<QAction>(form, "mnuEditRectangle");
    QAction* mnuEditCopy = Named<QAction>(form, "mnuEditCopy");
    QAction* mnuEditPaste = Named<QAction>(form, "mnuEditPaste");
    QMenu* mnuChange = Named<QMenu>(form, "mnuChange");
    QAction* mnuChangePrismule = Named<QAction>(form, "mnuChangePrismule");
    QAction* mnuChangeTile = Named<QAction>(form, "mnuChangeTile");
    std::array<QAction*, 6> mnuTurnChild{};  // in menu order
    QAction* mnuChangeUndo = Named<QAction>(form, "mnuChangeUndo");
    QAction* mnuChangeRedo = Named<QAction>(form, "mnuChangeRedo");
    QMenu* mnuView = Named<QMenu>(form, "mnuView");
    QAction* mnuViewRepeat = Named<QAction>(form, "mnuViewRepeat");
    QAction* mnuOptionSetting = Named<QAction>(form, "mnuOptionSetting");
    QAction* mnuHelpVersion = Named<QAction>(form, "mnuHelpVersion");
};
