#include "app/frmMain.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <optional>

#include <memory>
#include <utility>

#include "app/MenuKeys.h"
#include "app/MenuStates.h"
#include "app/PatternGallery.h"
#include "app/ShortcutGate.h"
#include "app/SmallCommands.h"
#include "app/StartFile.h"
#include "app/WedgesDialog.h"
#include "app/WorkPictureBox.h"
#include "app/mdlSeparator.h"
#include "files/ClipboardCommands.h"
#include "files/FileCommands.h"
#include "files/LoadPictureFile.h"
#include "imaging/PatternCommands.h"
#include "imaging/Patterns.h"
#include "painter/LateSaveWatch.h"
#include "painter/PainterCommands.h"
#include "selection/SelectionCommands.h"
#include "settings/PatternSettings.h"
#include "settings/RememberedFolders.h"
#include "settings/Settings.h"
#include "settings/ViewSettings.h"
#include "settings/frmOption.h"
#include "settings/mdlIni.h"
#include "surface/Clipboard.h"
#include "surface/Label.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "surface/RepeatingPictureBox.h"
#include "surface/SelectionShape.h"
#include "viewport/PaneLayout.h"
#include "viewport/WheelScrolling.h"

namespace app {

using mdlBitmap::TurnKind;
using surface::PictureBox;
using viewport::LayOutInto;

namespace {

// The system colour of the application workspace, behind the pictures.
const QColor kWorkspaceColour(171, 171, 171);
constexpr int kDesignClientWidth = 615;
constexpr int kDesignClientHeight = 378;

// The step a geometry command leaves in the work history.
WorkCommand StepOf(TurnKind kind) {
    switch (kind) {
        case TurnKind::Clockwise90:
            return WorkCommand::Turn90;
        case TurnKind::Clockwise180:
            return WorkCommand::Turn180;
        case TurnKind::Clockwise270:
            return WorkCommand::Turn270;
        case TurnKind::FlipLeftRight:
            return WorkCommand::FlipLeftRight;
        case TurnKind::FlipTopBottom:
            return WorkCommand::FlipTopBottom;
        case TurnKind::SwapXY:
            break;
    }
    return WorkCommand::SwapXY;
}

}  // namespace

// The window's client area; its resize is the window's Resize event.
class frmMain::ClientArea : public QWidget {
public:
    explicit ClientArea(frmMain* form) : QWidget(form), form_(form) {}

protected:
    void resizeEvent(QResizeEvent*) override { form_->Form_Resize(); }

private:
    frmMain* form_;
};

frmMain::frmMain() {
    client_ = new ClientArea(this);
    client_->setObjectName(QStringLiteral("frmMain"));
    setCentralWidget(client_);
    CreateControls();
    CreateMenus();
    new ShortcutGate(this, [this] { ApplyMenuStates(); });
    OpenMenusWithF10(*menuBar());
    ConnectControls();
    commands_.RecordWorkSteps(*Picture2, history_);
    commands_.GuardInputTo(this);
    commands_.SetAfterEach([this] { AfterCommand(); });
    // At the exit a file the editor left unchanged goes; a save not loaded
    // stays, and is told.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &painter::EndLateSaveWatch);
    resize(kDesignClientWidth, kDesignClientHeight + menuBar()->sizeHint().height());
    layout()->activate();
    Form_Load();
}

// The watch for an editor's late save loads into Picture1 and reports
// through this window: it ends with the window, at the latest.
frmMain::~frmMain() { painter::EndLateSaveWatch(); }

float frmMain::ScaleWidth() const { return static_cast<float>(client_->width()); }
float frmMain::ScaleHeight() const { return static_cast<float>(client_->height()); }

void frmMain::CreateControls() {
    // A picture box at its design rectangle.
    auto box = [](QWidget* container, const char* name, PictureBox::Border border, float left,
                  float top, float width, float height) {
        auto* control = new PictureBox(container, border);
        control->setObjectName(QString::fromLatin1(name));
        control->Move(left, top);
        control->SetWidth(width);
        control->SetHeight(height);
        return control;
    };
    constexpr auto framed = PictureBox::Border::FixedSingle;
    constexpr auto plain = PictureBox::Border::None;

    Picture1m = box(client_, "Picture1m", framed, 0, 0, 209, 197);
    Picture1m->SetBackColor(kWorkspaceColour);
    Picture1 = box(Picture1m, "Picture1", plain, 0, 0, 1, 1);

    Shape1 = new surface::SelectionShape(Picture1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->Move(0, 64, 73, 63);

    lblSep = new surface::Label(client_);
    lblSep->setObjectName(QStringLiteral("lblSep"));
    lblSep->SetLeft(216);
    lblSep->SetTop(-4);
    lblSep->SetWidth(5);
    lblSep->SetHeight(267);
    lblSep->setCursor(Qt::SizeHorCursor);

    Picture2m = box(client_, "Picture2m", framed, 324, 0, 177, 197);
    Picture2m->SetBackColor(kWorkspaceColour);
    Picture2 = box(Picture2m, "Picture2", plain, 0, 0, 1, 1);

    pctTmp = box(client_, "pctTmp", plain, 340, 268, 53, 49);

    pctRepeat = new surface::RepeatingPictureBox(Picture2m);
    pctRepeat->setObjectName(QStringLiteral("pctRepeat"));
    pctRepeat->SetVisible(false);

    pctLive = box(Picture2m, "pctLive", plain, 0, 0, 1, 1);
    pctLive->SetVisible(false);

    for (PictureBox* pane :
         {Picture1m, Picture1, Picture2m, Picture2, static_cast<PictureBox*>(pctRepeat)})
        pane->SetAcceptsControlDrops(true);

    // The gallery: a panel right of the work pane, shown from the view menu
    // only; the client area, and so both panes, give it room.
    dockGallery_ = new QDockWidget(QStringLiteral("模様の一覧"), this);
    dockGallery_->setObjectName(QStringLiteral("dockGallery"));
    dockGallery_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // The commands read the drawing; an empty picture offers nothing.
    gallery_ = new PatternGallery(
        [this] { return Picture2->Picture().IsEmpty() ? QImage() : Picture2->Image().image; });
    auto* scroller = new QScrollArea;
    scroller->setWidget(gallery_);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setMinimumWidth(gallery_->sizeHint().width() + 24);
    dockGallery_->setWidget(scroller);
    addDockWidget(Qt::RightDockWidgetArea, dockGallery_);
    dockGallery_->hide();
    connect(gallery_, &PatternGallery::Chosen, this, &frmMain::MakePattern);
}

void frmMain::CreateMenus() {
    // A top-level menu; its Click is raised as it opens. The Click sets its
    // items' states, so it is also what a key asks before it runs an item.
    auto menu = [this](const char* name, QStringView caption, Handler click) {
        QMenu* created = menuBar()->addMenu(caption.toString());
        created->setObjectName(QString::fromLatin1(name));
        created->menuAction()->setObjectName(QString::fromLatin1(name));
        if (click) {
            connect(created, &QMenu::aboutToShow, this, click);
            menuStateRules_.push_back(click);
        }
        return created;
    };
    // An item, created, captioned, named and wired in one.
    auto item = [this](QMenu* in, const char* name, QStringView caption, Handler click) {
        QAction* action = in->addAction(caption.toString());
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, click);
        return action;
    };
    auto checkable = [](QAction* action, bool checked) {
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };
    auto separator = [](QMenu* in, const char* name) {
        in->addSeparator()->setObjectName(QString::fromLatin1(name));
    };
    // An item of the mnuTurnChild array: the shared handler gets its index,
    // which stands for `kind` wherever the item sits in the menu.
    auto turn = [this](int index, QStringView caption, TurnKind kind) {
        QAction* action = mnuChange->addAction(caption.toString());
        action->setObjectName(QStringLiteral("mnuTurnChild"));
        mnuTurnChild[index] = action;
        turnKinds_[index] = kind;
        connect(action, &QAction::triggered, this, [this, index] { mnuTurnChild_Click(index); });
    };

    mnuFile = menu("mnuFile", u"ﾌｧｲﾙ", &frmMain::mnuFile_Click);
    mnuFileOpen = item(mnuFile, "mnuFileOpen", u"開く", &frmMain::mnuFileOpen_Click);
    mnuFileSaveas =
        item(mnuFile, "mnuFileSaveas", u"名前をつけて保存", &frmMain::mnuFileSaveas_Click);
    separator(mnuFile, "mnuLine0");
    mnuFilePaintnew =
        item(mnuFile, "mnuFilePaintnew", u"ﾍﾟｲﾝﾄで新規作成", &frmMain::mnuFilePaintnew_Click);
    mnuFilePaint = item(mnuFile, "mnuFilePaint", u"ﾍﾟｲﾝﾄで編集", &frmMain::mnuFilePaint_Click);
    separator(mnuFile, "mnuLine3");
    mnuFileExit = item(mnuFile, "mnuFileExit", u"終了", &frmMain::mnuFileExit_Click);

    mnuEdit = menu("mnuEdit", u"選択範囲", &frmMain::mnuEdit_Click);
    mnuEditAll = item(mnuEdit, "mnuEditAll", u"全て選択", &frmMain::mnuEditAll_Click);
    separator(mnuEdit, "mnuLine1");
    mnuEditSquare =
        checkable(item(mnuEdit, "mnuEditSquare", u"正方形", &frmMain::mnuEditSquare_Click), true);
    mnuEditRectangle = checkable(
        item(mnuEdit, "mnuEditRectangle", u"長方形", &frmMain::mnuEditRectangle_Click), false);
    separator(mnuEdit, "mnuLine5");
    mnuEditCopy = item(mnuEdit, "mnuEditCopy", u"ｺﾋﾟｰ", &frmMain::mnuEditCopy_Click);
    mnuEditCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEditPaste = item(mnuEdit, "mnuEditPaste", u"貼り付け", &frmMain::mnuEditPaste_Click);
    mnuEditPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));

    mnuChange = menu("mnuChange", u"画像", &frmMain::mnuChange_Click);
    mnuChangePrismule =
        item(mnuChange, "mnuChangePrismule", u"Prismule", &frmMain::mnuChangePrismule_Click);
    mnuChangeTile = item(mnuChange, "mnuChangeTile", u"ﾀｲﾙ", &frmMain::mnuChangeTile_Click);
    mnuChangePattern = mnuChange->addMenu(QStringLiteral("模様"));
    mnuChangePattern->setObjectName(QStringLiteral("mnuChangePattern"));
    mnuChangePattern->menuAction()->setObjectName(QStringLiteral("mnuChangePattern"));
    for (const imaging::PatternKindInfo& kind : imaging::PatternKinds()) {
        const int index = static_cast<int>(mnuPatternChild.size());
        QAction* action = mnuChangePattern->addAction(QString::fromUtf16(kind.caption));
        action->setObjectName(QStringLiteral("mnuPatternChild"));
        if (kind.squareMotif)
            action->setStatusTip(QStringLiteral("長方形の画像からは左上の正方形を使います"));
        connect(action, &QAction::triggered, this, [this, index] { mnuPatternChild_Click(index); });
        mnuPatternChild.push_back(action);
    }
    separator(mnuChange, "mnuLine2");
    turn(0, u"90度回転", TurnKind::Clockwise90);
    turn(1, u"180度回転", TurnKind::Clockwise180);
    turn(2, u"270度回転", TurnKind::Clockwise270);
    turn(3, u"垂直方向に反転", TurnKind::FlipLeftRight);
    turn(4, u"水平方向に反転", TurnKind::FlipTopBottom);
    turn(5, u"XY座標入れ替え", TurnKind::SwapXY);
    separator(mnuChange, "mnuLine4");
    mnuChangeUndo = item(mnuChange, "mnuChangeUndo", u"元に戻す", &frmMain::mnuChangeUndo_Click);
    mnuChangeUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuChangeRedo = item(mnuChange, "mnuChangeRedo", u"やり直し", &frmMain::mnuChangeRedo_Click);
    mnuChangeRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    mnuView = menu("mnuView", u"表示", nullptr);
    mnuViewRepeat = checkable(
        item(mnuView, "mnuViewRepeat", u"並べて表示", &frmMain::mnuViewRepeat_Click), false);
    mnuViewLive = checkable(
        item(mnuView, "mnuViewLive", u"ﾄﾞﾗｯｸﾞ中も模様を表示", &frmMain::mnuViewLive_Click), false);
    mnuViewGallery = checkable(
        item(mnuView, "mnuViewGallery", u"模様の一覧", &frmMain::mnuViewGallery_Click), false);

    mnuOption = menu("mnuOption", u"ｵﾌﾟｼｮﾝ", nullptr);
    mnuOptionSetting =
        item(mnuOption, "mnuOptionSetting", u"設定", &frmMain::mnuOptionSetting_Click);

    mnuHelp = menu("mnuHelp", u"ﾍﾙﾌﾟ", nullptr);
    mnuHelpVersion =
        item(mnuHelp, "mnuHelpVersion", u"ﾊﾞｰｼﾞｮﾝ情報", &frmMain::mnuHelpVersion_Click);

    // Keys, shown beside the captions. A key runs its item, and only while
    // the item's menu would offer it (see ShortcutGate).
    auto keys = [](QAction* action, QList<QKeySequence> sequences) {
        action->setShortcuts(sequences);
    };
    const auto ctrl = Qt::CTRL, shift = Qt::SHIFT;
    keys(mnuFileOpen, {ctrl | Qt::Key_O});
    keys(mnuFileSaveas, {ctrl | Qt::Key_S, ctrl | shift | Qt::Key_S});
    keys(mnuFilePaintnew, {ctrl | Qt::Key_N});
    keys(mnuFilePaint, {ctrl | Qt::Key_E});
    keys(mnuFileExit, {ctrl | Qt::Key_Q});
    keys(mnuEditAll, {ctrl | Qt::Key_A});
    keys(mnuChangePrismule, {ctrl | Qt::Key_M});
    keys(mnuChangeTile, {ctrl | Qt::Key_T});
    keys(mnuTurnChild[0], {ctrl | Qt::Key_R});
    keys(mnuTurnChild[2], {ctrl | shift | Qt::Key_R});

    // The arrow keys move the selection, with Shift ten pixels at a time.
    const auto arrow = [this](Qt::Key key, float dx, float dy) {
        for (const int step : {1, 10}) {
            auto* action = new QAction(this);
            action->setObjectName(QStringLiteral("actSelectionMove"));
            action->setShortcut(step == 1 ? QKeySequence(key) : QKeySequence(Qt::SHIFT | key));
            connect(action, &QAction::triggered, this,
                    [this, dx, dy, step] { Selection_KeyMove(dx * step, dy * step); });
            addAction(action);
        }
    };
    arrow(Qt::Key_Left, -1, 0);
    arrow(Qt::Key_Right, 1, 0);
    arrow(Qt::Key_Up, 0, -1);
    arrow(Qt::Key_Down, 0, 1);
}

void frmMain::ApplyMenuStates() {
    for (Handler rule : menuStateRules_) (this->*rule)();
}

void frmMain::ConnectControls() {
    connect(Picture1m, &PictureBox::OLEDragDrop, this, &frmMain::Picture1m_OLEDragDrop);
    connect(Picture1, &PictureBox::OLEDragDrop, this, &frmMain::Picture1_OLEDragDrop);
    connect(Picture1m, &PictureBox::MoveOnlyDrop, this, &frmMain::Picture1_MoveOnlyDrop);
    connect(Picture1, &PictureBox::MoveOnlyDrop, this, &frmMain::Picture1_MoveOnlyDrop);
    connect(Picture1, &PictureBox::DblClick, this, &frmMain::Picture1_DblClick);
    connect(Picture1, &PictureBox::MouseDown, this, &frmMain::Picture1_MouseDown);
    connect(Picture1, &PictureBox::MouseMove, this, &frmMain::Picture1_MouseMove);
    connect(Picture1, &PictureBox::MouseUp, this, &frmMain::Picture1_MouseUp);

    connect(lblSep, &surface::Label::MouseDown, this, &frmMain::lblSep_MouseDown);
    connect(Picture1m, &PictureBox::DragDrop, this, &frmMain::Picture1m_DragDrop);
    connect(Picture1, &PictureBox::DragDrop, this, &frmMain::Picture1_DragDrop);
    connect(Picture2m, &PictureBox::DragDrop, this, &frmMain::Picture2m_DragDrop);
    connect(Picture2, &PictureBox::DragDrop, this, &frmMain::Picture2_DragDrop);
    connect(pctRepeat, &PictureBox::DragDrop, this, &frmMain::pctRepeat_DragDrop);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, &clipboardOffers_,
                &surface::ClipboardOffers::Ask);
    connect(&clipboardOffers_, &surface::ClipboardOffers::Changed, this, [this] {
        ApplyClipboardMenuStates(*Picture2, clipboardOffers_.HoldsPicture(), *mnuEditCopy,
                                 *mnuEditPaste);
    });
}

void frmMain::Form_Load() {
    setWindowTitle(QStringLiteral("Prismule"));
    settings::BmpExePath = mdlIni::ReadIniString(
        settings::SettingsFilePath(), settings::kSettingsSection, settings::kBmpExeKey, QString());
    const settings::RememberedFolders kept = settings::ReadRememberedFolders();
    folders_ =
        files::StartFolders(kept.open, kept.save, [this](const QString& open, const QString& save) {
            QString notKept;
            if (!settings::KeepRememberedFolders({open, save}, &notKept) && !foldersNotKeptTold_) {
                foldersNotKeptTold_ = true;
                foldersNotKept_ = notKept;
            }
        });
    Shape1->SetVisible(false);

    // The bar reaches far above and below any client area: three screen
    // heights, measured in 1/1440 inch, taken as pixels.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const float screenHeight = screen ? static_cast<float>(screen->geometry().height() * 1440.0 /
                                                           screen->logicalDotsPerInchY())
                                      : 0.0f;
    lblSep->SetHeight(3 * screenHeight);
    lblSep->SetTop(-screenHeight);
    lblSep->SetLeft(ScaleWidth() / 2 - lblSep->Width() / 2);

    ScrWindow1.SetMainWindow(Picture1m);
    ScrWindow1.SetChildWindow(Picture1);
    (void)ScrWindow1.SetScrWindow(client_, QStringLiteral("hscr1"), QStringLiteral("vscr1"));
    LayOutInto(ScrWindow1, lblSep->Left(), -1);
    viewport::ScrollWithWheel(ScrWindow1);

    // Files are dropped anywhere on the source pane: the frame around a
    // small (or the empty 1 x 1) picture takes them as the picture does.
    Picture1m->SetOLEDropMode(1);
    Picture1->SetOLEDropMode(1);
    Picture1->SetAutoSize(true);
    Picture1->SetAutoRedraw(true);

    Picture2m->Move(lblSep->Left() + lblSep->Width());

    ScrWindow2.SetMainWindow(Picture2m);
    ScrWindow2.SetChildWindow(Picture2);
    (void)ScrWindow2.SetScrWindow(client_, QStringLiteral("hscr2"), QStringLiteral("vscr2"));
    LayOutInto(ScrWindow2, ScaleWidth() - ScrWindow2.MainWindow()->Left(), -1);
    viewport::ScrollWithWheel(ScrWindow2);

    Picture2->SetAutoRedraw(true);
    Picture2->SetAutoSize(true);

    pctTmp->SetAutoRedraw(true);
    pctTmp->SetAutoSize(true);
    pctTmp->SetVisible(false);

    wedges_ = std::clamp(settings::ReadPatternWedges(imaging::kDefaultWedges),
                         imaging::kFewestWedges, imaging::kMostWedges);
    repeatedView_ = std::make_unique<RepeatedView>(*Picture2, *pctRepeat, ScrWindow2);
    mnuViewRepeat->setChecked(settings::ReadRepeatedView());
    repeatedView_->SetOn(mnuViewRepeat->isChecked());
    liveView_ = std::make_unique<LiveView>(*this, *Picture1, *Shape1, ScrWindow2, *pctLive,
                                           *Picture2, *repeatedView_);
    liveView_->SetPattern({}, [this] { mnuChangePrismule_Click(); });
    mnuViewLive->setChecked(settings::ReadLiveView());
    liveView_->SetOn(mnuViewLive->isChecked());
    clipboardOffers_.Ask();
    AfterCommand();
    loaded_ = true;
}

void frmMain::Form_Resize() {
    if (!loaded_) return;
    if (ScaleWidth() == 0) return;  // minimised
    if (lblSep->Left() > ScaleWidth()) lblSep->SetLeft(ScaleWidth() - lblSep->Width());
    // A pane that cannot be laid out keeps its previous layout; the next
    // step runs regardless.
    LayOutInto(ScrWindow1, lblSep->Left(), ScaleHeight());
    Picture2m->SetLeft(lblSep->Left() + lblSep->Width());
    LayOutInto(ScrWindow2, ScaleWidth() - (lblSep->Left() + lblSep->Width()), ScaleHeight());
}

void frmMain::mnuFile_Click() {
    ApplyFileMenuStates(*Picture1, *Picture2, *mnuFilePaint, *mnuFileSaveas);
}

void frmMain::mnuEdit_Click() {
    ApplyEditMenuStates(*Picture1, *mnuEditAll, *mnuEditSquare, *mnuEditRectangle);
    clipboardOffers_.Ask();
    ApplyClipboardMenuStates(*Picture2, clipboardOffers_.HoldsPicture(), *mnuEditCopy,
                             *mnuEditPaste);
}

void frmMain::mnuChange_Click() {
    ApplyChangeMenuStates(*Picture2, *mnuChangePrismule, *mnuChangeTile, mnuTurnChild);
    ApplyPatternMenuStates(*Picture2, *mnuChangePattern->menuAction(), mnuPatternChild);
    ApplyHistoryMenuStates(history_, *mnuChangeUndo, *mnuChangeRedo);
}

// The items whose keys act without their menu being opened are kept as the
// menu would set them.
void frmMain::AfterCommand() {
    ApplyHistoryMenuStates(history_, *mnuChangeUndo, *mnuChangeRedo);
    ApplyClipboardMenuStates(*Picture2, clipboardOffers_.HoldsPicture(), *mnuEditCopy,
                             *mnuEditPaste);
    repeatedView_->Follow();
    gallery_->Follow(wedges_);
    // The first time the folders could not be kept, once the command is done.
    if (!foldersNotKept_.isEmpty()) {
        const QString told = std::exchange(foldersNotKept_, QString());
        commands_.Report(surface::Result::Refused(surface::Refusal::NotWritten, told));
    }
    if (liveView_) liveView_->ShowStatus();
}

void frmMain::mnuFileExit_Click() { close(); }

// The source pane is laid out again also when nothing was loaded.
void frmMain::mnuFileOpen_Click() {
    commands_.Run(
        {.busy = true, .layOut = &ScrWindow1, .layOutAlways = true},
        [this] { return files::AskPictureToOpen(this, folders_.ForOpening()); },
        [this](const QString& path) {
            return Remembered(files::LoadPictureFile(path, *Picture1, fileWork_.Runner()), path,
                              false);
        });
}

// The file's form follows the filter chosen in the dialog.
void frmMain::mnuFileSaveas_Click() {
    // Shared by the question and the save, which may run after this returns.
    const auto format = std::make_shared<files::SaveFormat>(files::SaveFormat::Bmp);
    commands_.Run(
        {.needs = Picture2, .busy = true},
        [this, format] {
            return files::AskNameToSaveUnder(this, folders_.ForSaving(), format.get());
        },
        [this, format](const QString& path) {
            return Remembered(
                files::SavePictureFile(Picture2->Picture(), path, *format, fileWork_.Runner()),
                path, true);
        });
}

// Of the files dropped, the first is loaded and the rest ignored.
void frmMain::Picture1_OLEDragDrop(const QStringList& dropped) {
    const QString path = dropped.value(0);
    commands_.Run({.busy = true, .layOut = &ScrWindow1, .layOutAlways = true}, [this, path] {
        return Remembered(files::LoadPictureFile(path, *Picture1, fileWork_.Runner()), path, false);
    });
}

// The picture named on the command line is opened as the open command
// opens a chosen one, once the window shows; what was not taken of the
// command line is told first.
void frmMain::OpenAtStart(const StartArguments& start) {
    if (const QString refusal = settings::SettingsFileRefusal(); !refusal.isEmpty()) {
        commands_.Run({}, [refusal] {
            return surface::Result::Refused(surface::Refusal::Untrusted, refusal);
        });
    }
    if (!start.refusal.isEmpty()) {
        commands_.Run({}, [refusal = start.refusal] {
            return surface::Result::Refused(surface::Refusal::NotUnderstood, refusal);
        });
    }
    if (start.file.isEmpty()) return;
    commands_.Run(
        {.busy = true, .layOut = &ScrWindow1, .layOutAlways = true}, [this, file = start.file] {
            return Remembered(LoadStartFile(file, *Picture1, fileWork_.Runner()), file, false);
        });
}

// A picture opened, dropped or saved: the dialogs start in its folder from
// now on. Keeping the folders may fail (a settings file that cannot be
// written); they then hold for this run, which is told once (see
// AfterCommand), not on every open.
surface::Result frmMain::Remembered(surface::Result result, const QString& path, bool saved) {
    if (result.IsDone()) {
        if (saved) folders_.Saved(path);
        else folders_.Opened(path);
    }
    return result;
}

void frmMain::Picture1m_OLEDragDrop(const QStringList& dropped) { Picture1_OLEDragDrop(dropped); }

// Refused by the pane already; the user is told why and how to drop it.
void frmMain::Picture1_MoveOnlyDrop() {
    commands_.Run({}, [] { return files::MoveOnlyDropRefused(); });
}

void frmMain::mnuChangePrismule_Click() {
    liveView_->SetPattern({.command = imaging::ShownPattern::Command::MirrorPattern},
                          [this] { mnuChangePrismule_Click(); });
    commands_.Run({.needs = Picture2,
                   .busy = true,
                   .layOut = &ScrWindow2,
                   .records = WorkCommand::MirrorPattern},
                  [this] { return mdlBitmap::MakeMirrorPattern(*Picture2); });
}

void frmMain::mnuChangeTile_Click() {
    liveView_->SetPattern({.command = imaging::ShownPattern::Command::TilePattern},
                          [this] { mnuChangeTile_Click(); });
    commands_.Run({.needs = Picture2,
                   .busy = true,
                   .layOut = &ScrWindow2,
                   .records = WorkCommand::TilePattern},
                  [this] { return mdlBitmap::MakeTilePattern(*Picture2); });
}

// The kaleidoscope asks for its number of wedges first, which is kept for the
// next start once it has been answered.
void frmMain::mnuPatternChild_Click(int index) {
    const imaging::PatternKind kind = imaging::PatternKinds()[std::size_t(index)].kind;
    if (kind != imaging::PatternKind::Kaleidoscope) {
        MakePattern(kind);
        return;
    }
    bool answered = false;
    commands_.Run(
        {.needs = Picture2, .busy = true, .layOut = &ScrWindow2, .records = WorkCommand::Pattern},
        [this] {
            const std::optional<int> wedges = AskWedges(this, wedges_);
            return wedges ? QString::number(*wedges) : QString();
        },
        [this, kind, &answered](const QString& answer) {
            wedges_ = answer.toInt();
            answered = true;
            return mdlBitmap::MakePattern(kind, *Picture2, wedges_);
        });
    if (!answered) return;
    ShowInLiveView(kind);
    commands_.Run({}, [this] { return settings::KeepPatternWedges(wedges_); });
}

// The kind chosen is the one a drag shows, and its release makes it as the
// gallery does, with the wedges last answered.
void frmMain::ShowInLiveView(imaging::PatternKind kind) {
    liveView_->SetPattern(
        {.command = imaging::ShownPattern::Command::Family, .kind = kind, .wedges = wedges_},
        [this, kind] { MakePattern(kind); });
}

void frmMain::MakePattern(imaging::PatternKind kind) {
    ShowInLiveView(kind);
    commands_.Run(
        {.needs = Picture2, .busy = true, .layOut = &ScrWindow2, .records = WorkCommand::Pattern},
        [this, kind] { return mdlBitmap::MakePattern(kind, *Picture2, wedges_); });
}

// The picture is repainted at once, and the work pane's bars follow its new
// shape.
void frmMain::mnuTurnChild_Click(int index) {
    const CommandPolicy policy{.busy = true,
                               .layOut = &ScrWindow2,
                               .repaint = Picture2,
                               .records = StepOf(turnKinds_[index])};
    commands_.Run(policy,
                  [this, index] { return mdlBitmap::Turn(turnKinds_[index], *Picture2, *pctTmp); });
}

// The source pane's bars follow the picture the editor saved. The window
// takes other commands while the editor runs.
void frmMain::mnuFilePaint_Click() {
    commands_.Run(
        {.needs = Picture1, .busy = true, .layOut = &ScrWindow1, .othersRunWhileItWaits = true},
        [this] {
            return painter::EditPicture(*Picture1, settings::BmpExePath, EditorSaveHooks());
        });
}

void frmMain::mnuFilePaintnew_Click() {
    commands_.Run({.busy = true, .layOut = &ScrWindow1, .othersRunWhileItWaits = true}, [this] {
        return painter::EditNewPicture(*Picture1, *pctTmp, settings::BmpExePath, EditorSaveHooks());
    });
}

// A late save arrives after its command has returned: loaded, the source
// pane's bars follow it; refused or kept, it is told as any refusal is. A
// save that would replace a picture the user put in since, or one saved
// under another name, is asked about first. The title shows while the edit
// is open.
painter::EditorHooks frmMain::EditorSaveHooks() {
    painter::EditorHooks hooks([this](const surface::Result& result) {
        commands_.Run({.layOut = &ScrWindow1}, [result] { return result; });
    });
    hooks.ask = [this](const QString& question) {
        const surface::NormalPointer normal(pointer_);
        return surface::MsgBox(question, surface::vbYesNo | surface::vbQuestion) == surface::vbYes;
    };
    hooks.editing = [this](bool open) {
        setWindowTitle(open ? QStringLiteral("Prismule — 編集中") : QStringLiteral("Prismule"));
    };
    return hooks;
}

// A double click on the source picture edits it, exactly as the menu does.
void frmMain::Picture1_DblClick() { mnuFilePaint_Click(); }

void frmMain::mnuHelpVersion_Click() { ShowVersionBox(); }
void frmMain::mnuOptionSetting_Click() { settings::frmOption::ShowModal(); }

selection::Rubberband frmMain::Selection() { return {*Picture1, *Shape1, StartX, StartY}; }

void frmMain::mnuEditAll_Click() {
    commands_.Run({.busy = true,
                   .layOut = &ScrWindow2,
                   .layOutAlways = true,
                   .records = WorkCommand::RegionCopy},
                  [this] { return selection::SelectAll(Selection(), *Picture2); });
}

void frmMain::mnuEditCopy_Click() {
    commands_.Run({.needs = Picture2}, [this] { return files::CopyPictureToClipboard(*Picture2); });
}

// Taken into the source pane as an opened file is.
void frmMain::mnuEditPaste_Click() {
    commands_.Run({.busy = true, .layOut = &ScrWindow1, .layOutAlways = true}, [this] {
        return files::PastePictureFromClipboard(*Picture1, fileWork_.Runner());
    });
}

// Undo and redo lay the pane out again, whatever the command undone.
void frmMain::mnuChangeUndo_Click() {
    commands_.Run({.busy = true, .layOut = &ScrWindow2},
                  [this] { return UndoWorkStep(history_, *Picture2); });
}

void frmMain::mnuChangeRedo_Click() {
    commands_.Run({.busy = true, .layOut = &ScrWindow2},
                  [this] { return RedoWorkStep(history_, *Picture2); });
}

// The item has checked or cleared itself; the choice is kept for the next
// start.
void frmMain::mnuViewRepeat_Click() {
    const bool on = mnuViewRepeat->isChecked();
    repeatedView_->SetOn(on);
    commands_.Run({}, [on] { return settings::KeepRepeatedView(on); });
}

// As the repeated view: kept for the next start.
void frmMain::mnuViewLive_Click() {
    const bool on = mnuViewLive->isChecked();
    liveView_->SetOn(on);
    commands_.Run({}, [on] { return settings::KeepLiveView(on); });
}

// The item has checked or cleared itself. The window grows by the panel's
// width (and to the gallery's height), as far as the screen allows, so the
// panes keep their room; it gives that back when the panel goes.
void frmMain::mnuViewGallery_Click() {
    const bool on = mnuViewGallery->isChecked();
    if (on == dockGallery_->isVisible()) return;
    const QScreen* screen = this->screen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(1 << 20, 1 << 20);
    if (on) {
        dockGallery_->show();
        const QSize before = size();
        const int wider = dockGallery_->sizeHint().width();
        const int taller = std::max(0, gallery_->sizeHint().height() + 40 - Client()->height());
        resize(std::min(room.width(), width() + wider), std::min(room.height(), height() + taller));
        galleryGrowth_ = size() - before;
    } else {
        dockGallery_->hide();
        resize(size() - galleryGrowth_);
        galleryGrowth_ = QSize();
    }
}

void frmMain::mnuEditSquare_Click() { CheckOneOf(*mnuEditSquare, *mnuEditRectangle); }
void frmMain::mnuEditRectangle_Click() { CheckOneOf(*mnuEditRectangle, *mnuEditSquare); }

void frmMain::Picture1_MouseDown(int button, int, float x, float y) {
    selection::BeginSelection(Selection(), button, x, y);
    if (button == 1) liveView_->FollowDrag();
}

void frmMain::Picture1_MouseMove(int button, int, float x, float y) {
    selection::ExtendSelection(Selection(), button, x, y, mnuEditSquare->isChecked());
    if (button == 1 && StartX >= 0) liveView_->FollowDrag();
}

// Every release copies the rectangle, and the work pane is laid out again.
void frmMain::Picture1_MouseUp(int button, int, float, float) {
    if (liveView_->IsOn()) {
        CopyWithLivePattern(button);
        return;
    }
    const CommandPolicy policy{
        .layOut = &ScrWindow2, .layOutAlways = true, .records = WorkCommand::RegionCopy};
    commands_.Run(policy, [this, button] {
        return selection::FinishSelection(Selection(), button, *Picture2);
    });
}

// A release or key that arrives while the pattern is made (in its event
// step) starts no second copy: it ends a drag and nothing more.
void frmMain::CopyWithLivePattern(int button) {
    liveView_->EndDrag();
    if (commands_.Running()) {
        if (button == 1) StartX = StartY = -1;
        return;
    }
    bool copied = false;
    const CommandPolicy policy{
        .layOut = &ScrWindow2, .layOutAlways = true, .records = WorkCommand::RegionCopy};
    commands_.Run(policy, [this, button, &copied] {
        surface::Result result = selection::FinishSelection(Selection(), button, *Picture2);
        copied = result.IsDone();
        return result;
    });
    if (!copied) return;
    liveView_->RunPattern();
    ScrWindow2.hscrBar()->SetValue(0);
    ScrWindow2.vscrBar()->SetValue(0);
}

// The rectangle is copied again as its release copies it.
void frmMain::Selection_KeyMove(float dx, float dy) {
    if (commands_.Running()) return;
    if (!selection::MoveSelection(Selection(), dx, dy)) return;
    if (liveView_->IsOn()) {
        CopyWithLivePattern(0);
        return;
    }
    commands_.Run({.layOut = &ScrWindow2, .layOutAlways = true, .records = WorkCommand::RegionCopy},
                  [this] { return selection::FinishSelection(Selection(), 0, *Picture2); });
}

void frmMain::lblSep_MouseDown(int, int, float x, float y) {
    mdlSeparator::BeginBarDrag(*lblSep, x, y);
}

void frmMain::Picture1m_DragDrop(QObject*, float x, float) {
    mdlSeparator::MoveSeparator(*lblSep, mdlSeparator::DropPointToWindowX(*Picture1m, nullptr, x),
                                ScrWindow1, ScrWindow2);
}

void frmMain::Picture1_DragDrop(QObject*, float x, float) {
    mdlSeparator::MoveSeparator(*lblSep, mdlSeparator::DropPointToWindowX(*Picture1m, Picture1, x),
                                ScrWindow1, ScrWindow2);
}

void frmMain::Picture2m_DragDrop(QObject*, float x, float) {
    mdlSeparator::MoveSeparator(*lblSep, mdlSeparator::DropPointToWindowX(*Picture2m, nullptr, x),
                                ScrWindow1, ScrWindow2);
}

void frmMain::Picture2_DragDrop(QObject*, float x, float) {
    mdlSeparator::MoveSeparator(*lblSep, mdlSeparator::DropPointToWindowX(*Picture2m, Picture2, x),
                                ScrWindow1, ScrWindow2);
}

void frmMain::pctRepeat_DragDrop(QObject*, float x, float) {
    mdlSeparator::MoveSeparator(*lblSep, mdlSeparator::DropPointToWindowX(*Picture2m, pctRepeat, x),
                                ScrWindow1, ScrWindow2);
}

}  // namespace app
