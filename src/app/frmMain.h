#pragma once

#include <QMainWindow>

#include <array>
#include <memory>
#include <vector>

#include "app/CommandRunner.h"
#include "app/LiveView.h"
#include "app/ProgressRunner.h"
#include "app/RepeatedView.h"
#include "app/StartArguments.h"
#include "app/WorkHistory.h"
#include "files/StartFolders.h"
#include "imaging/PatternKinds.h"
#include "imaging/Turns.h"
#include "painter/LateSaveWatch.h"
#include "selection/SelectionControls.h"
#include "surface/Clipboard.h"
#include "surface/MousePointer.h"
#include "viewport/clsScrWindow.h"

class QAction;
class QDockWidget;
class QMenu;

namespace surface {
class Label;
class PictureBox;
class RepeatingPictureBox;
class SelectionShape;
}  // namespace surface

namespace app {

class PatternGallery;

// The main window: two panes side by side (source left, work right) divided
// by a splitter bar, a hidden scratch box and the menu bar. It owns every
// control; the handlers below are its event table, and each hands one
// operation to the command runner, which applies the program's policy.
// The controls are reached from outside by their object names.
class frmMain : public QMainWindow {
    Q_OBJECT

public:
    frmMain();
    ~frmMain() override;

    // Client area, the window's pixel scale.
    QWidget* Client() const { return client_; }
    float ScaleWidth() const;
    float ScaleHeight() const;
    int MousePointer() const { return pointer_.MousePointer(); }
    void SetMousePointer(int value) { pointer_.SetMousePointer(value); }

    // What the command line asked for, run once the window shows; before
    // it, why the user's own settings file was not read, if it was not.
    void OpenAtStart(const StartArguments& start);

    // Members.
    viewport::clsScrWindow ScrWindow1;
    viewport::clsScrWindow ScrWindow2;
    float StartX = -1;
    float StartY = -1;

private:
    using Handler = void (frmMain::*)();

    void CreateControls();
    void CreateMenus();
    // Every top-level menu's Click, as if each menu had just opened.
    void ApplyMenuStates();
    void ConnectControls();
    selection::Rubberband Selection();
    painter::EditorHooks EditorSaveHooks();
    // `result` as it is; when done, the dialogs start in the folder of `path`
    // from now on (the save dialog's when `saved`, else the open dialog's).
    surface::Result Remembered(surface::Result result, const QString& path, bool saved);

    void Form_Load();
    void Form_Resize();

    void mnuFile_Click();
    void mnuEdit_Click();
    void mnuChange_Click();
    void mnuFileExit_Click();
    void mnuEditAll_Click();
    void mnuEditSquare_Click();
    void mnuEditRectangle_Click();
    void mnuFileOpen_Click();
    void mnuFileSaveas_Click();
    void Picture1_OLEDragDrop(const QStringList& files);
    void Picture1m_OLEDragDrop(const QStringList& files);
    void Picture1_MoveOnlyDrop();
    void mnuChangePrismule_Click();
    void mnuChangeTile_Click();
    void mnuPatternChild_Click(int index);
    // The kind of the pattern family, the kaleidoscope with the wedges kept.
    void ShowInLiveView(imaging::PatternKind kind);
    void MakePattern(imaging::PatternKind kind);
    void mnuTurnChild_Click(int index);
    void mnuFilePaint_Click();
    void mnuFilePaintnew_Click();
    void Picture1_DblClick();
    void mnuHelpVersion_Click();
    void mnuOptionSetting_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuChangeUndo_Click();
    void mnuChangeRedo_Click();
    void mnuViewRepeat_Click();
    void mnuViewLive_Click();
    void mnuViewGallery_Click();
    // What follows every command: the states of the items that can change
    // without their menu being opened, and the repeated view.
    void AfterCommand();

    void Picture1_MouseDown(int button, int shift, float x, float y);
    void Picture1_MouseMove(int button, int shift, float x, float y);
    void Picture1_MouseUp(int button, int shift, float x, float y);
    // An arrow key: the shown selection moves and is copied again.
    void Selection_KeyMove(float dx, float dy);
    // The release with the live view on: the copy, then the command whose
    // pattern the drag showed, each its own step; the pane shows the
    // pattern's top-left corner.
    void CopyWithLivePattern(int button);

    void lblSep_MouseDown(int button, int shift, float x, float y);
    void Picture1m_DragDrop(QObject* source, float x, float y);
    void Picture1_DragDrop(QObject* source, float x, float y);
    void Picture2m_DragDrop(QObject* source, float x, float y);
    void Picture2_DragDrop(QObject* source, float x, float y);
    void pctRepeat_DragDrop(QObject* source, float x, float y);

    // Controls.
    surface::PictureBox* Picture1m = nullptr;
    surface::PictureBox* Picture1 = nullptr;
    surface::SelectionShape* Shape1 = nullptr;
    surface::Label* lblSep = nullptr;
    surface::PictureBox* Picture2m = nullptr;
    surface::PictureBox* Picture2 = nullptr;
    surface::PictureBox* pctTmp = nullptr;
    // Stands in for Picture2 in the work pane while the view repeats it.
    surface::RepeatingPictureBox* pctRepeat = nullptr;
    // Lies over the work pane with the pattern of a selection being dragged.
    surface::PictureBox* pctLive = nullptr;

    // Menus.
    QMenu* mnuFile = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileSaveas = nullptr;
    QAction* mnuFilePaintnew = nullptr;
    QAction* mnuFilePaint = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEditAll = nullptr;
    QAction* mnuEditSquare = nullptr;
    QAction* mnuEditRectangle = nullptr;
    QAction* mnuEditCopy = nullptr;
    QAction* mnuEditPaste = nullptr;
    QMenu* mnuChange = nullptr;
    QAction* mnuChangePrismule = nullptr;
    QAction* mnuChangeTile = nullptr;
    QMenu* mnuChangePattern = nullptr;
    // The pattern family, in the order of imaging::PatternKinds().
    std::vector<QAction*> mnuPatternChild;
    std::array<QAction*, 6> mnuTurnChild{};
    // What each item of mnuTurnChild does, by its index.
    std::array<mdlBitmap::TurnKind, 6> turnKinds_{};
    QAction* mnuChangeUndo = nullptr;
    QAction* mnuChangeRedo = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuViewRepeat = nullptr;
    QAction* mnuViewLive = nullptr;
    QAction* mnuViewGallery = nullptr;
    QMenu* mnuOption = nullptr;
    QAction* mnuOptionSetting = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpVersion = nullptr;
    // The Clicks of the menus that set their items' states, in menu order.
    std::vector<Handler> menuStateRules_;

    class ClientArea;
    QWidget* client_ = nullptr;
    surface::WindowPointer pointer_;
    CommandRunner commands_{pointer_};
    // Opening and saving files off the window's thread, behind a progress
    // dialog when they take long.
    ProgressRunner fileWork_{this, pointer_};
    // Where the open and the save dialogs start.
    files::StartFolders folders_;
    WorkHistory history_;
    std::unique_ptr<RepeatedView> repeatedView_;
    std::unique_ptr<LiveView> liveView_;
    // The pattern family's gallery, in a panel right of the work pane.
    QDockWidget* dockGallery_ = nullptr;
    PatternGallery* gallery_ = nullptr;
    QSize galleryGrowth_;                   // what the window grew by to show it
    int wedges_ = imaging::kDefaultWedges;  // the kaleidoscope's
    // Whether the clipboard offers a picture, found out without waiting on
    // the program that holds it.
    surface::ClipboardOffers clipboardOffers_;
    // The folders the dialogs start in could not be kept in the settings
    // file: what to tell, once the command is done; told once a run.
    QString foldersNotKept_;
    bool foldersNotKeptTold_ = false;
    bool loaded_ = false;
};

}  // namespace app
