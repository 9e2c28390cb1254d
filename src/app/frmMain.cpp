#include "app/frmMain.h"

#include <QAction>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>

#include "app/MenuStates.h"
#include "app/SmallCommands.h"
#include "app/mdlSeparator.h"
#include "files/FileCommands.h"
#include "imaging/ImageMenuCommands.h"
#include "painter/LateSaveWatch.h"
#include "painter/PainterCommands.h"
#include "selection/SelectionCommands.h"
#include "settings/Settings.h"
#include "settings/frmOption.h"
#include "settings/mdlIni.h"
#include "surface/Label.h"
#include "surface/Numbers.h"
#include "surface/PictureBox.h"
#include "surface/SelectionShape.h"

using surface::PictureBox;
using surface::RoundHalfEven;

namespace {

// The system colour of the application workspace, behind the pictures.
const QColor kWorkspaceColour(171, 171, 171);
constexpr int kDesignClientWidth = 615;
constexpr int kDesignClientHeight = 378;

std::int32_t Rounded(float value) { return static_cast<std::int32_t>(RoundHalfEven(value)); }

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
    ConnectHandlers();
    resize(kDesignClientWidth, kDesignClientHeight + menuBar()->sizeHint().height());
    layout()->activate();
    Form_Load();
}

frmMain::~frmMain() = default;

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

    for (PictureBox* pane : {Picture1m, Picture1, Picture2m, Picture2})
        pane->SetAcceptsControlDrops(true);
}

void frmMain::CreateMenus() {
    auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };
    auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };

    mnuFile = menu("mnuFile", QStringLiteral("ﾌｧｲﾙ"));
    mnuFileOpen = item(mnuFile, "mnuFileOpen", QStringLiteral("開く"));
    mnuFileSaveas = item(mnuFile, "mnuFileSaveas", QStringLiteral("名前をつけて保存"));
    separator(mnuFile, "mnuLine0");
    mnuFilePaintnew = item(mnuFile, "mnuFilePaintnew", QStringLiteral("ﾍﾟｲﾝﾄで新規作成"));
    mnuFilePaint = item(mnuFile, "mnuFilePaint", QStringLiteral("ﾍﾟｲﾝﾄで編集"));
    separator(mnuFile, "mnuLine3");
    mnuFileExit = item(mnuFile, "mnuFileExit", QStringLiteral("終了"));

    mnuEdit = menu("mnuEdit", QStringLiteral("選択範囲"));
    mnuEditAll = item(mnuEdit, "mnuEditAll", QStringLiteral("全て選択"));
    separator(mnuEdit, "mnuLine1");
    mnuEditSquare = item(mnuEdit, "mnuEditSquare", QStringLiteral("正方形"));
    mnuEditSquare->setCheckable(true);
    mnuEditSquare->setChecked(true);
    mnuEditRectangle = item(mnuEdit, "mnuEditRectangle", QStringLiteral("長方形"));
    mnuEditRectangle->setCheckable(true);
    mnuEditRectangle->setChecked(false);

    mnuChange = menu("mnuChange", QStringLiteral("画像"));
    mnuChangePrismule = item(mnuChange, "mnuChangePrismule", QStringLiteral("Prismule"));
    mnuChangeTile = item(mnuChange, "mnuChangeTile", QStringLiteral("ﾀｲﾙ"));
    separator(mnuChange, "mnuLine2");
    const QString turnCaptions[6] = {
        QStringLiteral("90度回転"),       QStringLiteral("180度回転"),
        QStringLiteral("270度回転"),      QStringLiteral("垂直方向に反転"),
        QStringLiteral("水平方向に反転"), QStringLiteral("XY座標入れ替え"),
    };
    for (int index = 0; index < 6; ++index) {
        mnuTurnChild[index] = item(mnuChange, "mnuTurnChild", turnCaptions[index]);
        mnuTurnChild[index]->setData(index);
    }

    mnuOption = menu("mnuOption", QStringLiteral("ｵﾌﾟｼｮﾝ"));
    mnuOptionSetting = item(mnuOption, "mnuOptionSetting", QStringLiteral("設定"));

    mnuHelp = menu("mnuHelp", QStringLiteral("ﾍﾙﾌﾟ"));
    mnuHelpVersion = item(mnuHelp, "mnuHelpVersion", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
}

void frmMain::ConnectHandlers() {
    connect(mnuFile, &QMenu::aboutToShow, this, &frmMain::mnuFile_Click);
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmMain::mnuEdit_Click);
    connect(mnuChange, &QMenu::aboutToShow, this, &frmMain::mnuChange_Click);
    connect(mnuFileExit, &QAction::triggered, this, &frmMain::mnuFileExit_Click);
    connect(mnuHelpVersion, &QAction::triggered, this, &frmMain::mnuHelpVersion_Click);
    connect(mnuFileOpen, &QAction::triggered, this, &frmMain::mnuFileOpen_Click);
    connect(mnuFileSaveas, &QAction::triggered, this, &frmMain::mnuFileSaveas_Click);
    connect(Picture1, &PictureBox::OLEDragDrop, this, &frmMain::Picture1_OLEDragDrop);
    connect(mnuChangePrismule, &QAction::triggered, this, &frmMain::mnuChangePrismule_Click);
    connect(mnuChangeTile, &QAction::triggered, this, &frmMain::mnuChangeTile_Click);
    for (QAction* item : mnuTurnChild)
        connect(item, &QAction::triggered, this,
                [this, item] { mnuTurnChild_Click(item->data().toInt()); });
    connect(mnuFilePaint, &QAction::triggered, this, &frmMain::mnuFilePaint_Click);
    connect(mnuFilePaintnew, &QAction::triggered, this, &frmMain::mnuFilePaintnew_Click);
    connect(Picture1, &PictureBox::DblClick, this, &frmMain::Picture1_DblClick);
    connect(mnuOptionSetting, &QAction::triggered, this, &frmMain::mnuOptionSetting_Click);

    connect(mnuEditAll, &QAction::triggered, this, &frmMain::mnuEditAll_Click);
    connect(mnuEditSquare, &QAction::triggered, this, &frmMain::mnuEditSquare_Click);
    connect(mnuEditRectangle, &QAction::triggered, this, &frmMain::mnuEditRectangle_Click);
    connect(Picture1, &PictureBox::MouseDown, this, &frmMain::Picture1_MouseDown);
    connect(Picture1, &PictureBox::MouseMove, this, &frmMain::Picture1_MouseMove);
    connect(Picture1, &PictureBox::MouseUp, this, &frmMain::Picture1_MouseUp);

    connect(lblSep, &surface::Label::MouseDown, this, &frmMain::lblSep_MouseDown);
    connect(Picture1m, &PictureBox::DragDrop, this, &frmMain::Picture1m_DragDrop);
    connect(Picture1, &PictureBox::DragDrop, this, &frmMain::Picture1_DragDrop);
    connect(Picture2m, &PictureBox::DragDrop, this, &frmMain::Picture2m_DragDrop);
    connect(Picture2, &PictureBox::DragDrop, this, &frmMain::Picture2_DragDrop);
}

void frmMain::Form_Load() {
    setWindowTitle(QStringLiteral("Prismule"));
    BmpExePath = ReadIniString(SettingsFilePath(), kSettingsSection, kBmpExeKey, QString());
    Shape1->SetVisible(false);

    // The bar reaches far above and below any client area: three screen
    // heights, measured in 1/1440 inch, taken as pixels.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const float screenHeight =
        screen ? static_cast<float>(screen->geometry().height() * 1440.0 /
                                    screen->logicalDotsPerInchY())
               : 0.0f;
    lblSep->SetHeight(3 * screenHeight);
    lblSep->SetTop(-screenHeight);
    lblSep->SetLeft(ScaleWidth() / 2 - lblSep->Width() / 2);

    ScrWindow1.SetMainWindow(Picture1m);
    ScrWindow1.SetChildWindow(Picture1);
    (void)ScrWindow1.SetScrWindow(client_, QStringLiteral("hscr1"), QStringLiteral("vscr1"));
    (void)ScrWindow1.ResizeScrWindow(Rounded(lblSep->Left()), -1);

    Picture1->SetOLEDropMode(1);
    Picture1->SetAutoSize(true);
    Picture1->SetAutoRedraw(true);

    Picture2m->Move(lblSep->Left() + lblSep->Width());

    ScrWindow2.SetMainWindow(Picture2m);
    ScrWindow2.SetChildWindow(Picture2);
    (void)ScrWindow2.SetScrWindow(client_, QStringLiteral("hscr2"), QStringLiteral("vscr2"));
    (void)ScrWindow2.ResizeScrWindow(Rounded(ScaleWidth() - ScrWindow2.MainWindow()->Left()), -1);

    Picture2->SetAutoRedraw(true);
    Picture2->SetAutoSize(true);

    pctTmp->SetAutoRedraw(true);
    pctTmp->SetAutoSize(true);
    pctTmp->SetVisible(false);
    loaded_ = true;
}

void frmMain::Form_Resize() {
    if (!loaded_) return;
    if (ScaleWidth() == 0) return;  // minimised
    if (lblSep->Left() > ScaleWidth()) lblSep->SetLeft(ScaleWidth() - lblSep->Width());
    // A pane that cannot be laid out keeps its previous layout; the next
    // step runs regardless.
    (void)ScrWindow1.ResizeScrWindow(Rounded(lblSep->Left()), Rounded(ScaleHeight()));
    Picture2m->SetLeft(lblSep->Left() + lblSep->Width());
    (void)ScrWindow2.ResizeScrWindow(Rounded(ScaleWidth() - (lblSep->Left() + lblSep->Width())),
                                     Rounded(ScaleHeight()));
}

void frmMain::mnuFile_Click() { ApplyFileMenuStates(*this); }
void frmMain::mnuEdit_Click() { ApplyEditMenuStates(*this); }
void frmMain::mnuChange_Click() { ApplyChangeMenuStates(*this); }
void frmMain::mnuFileExit_Click() { close(); }
void frmMain::mnuFileOpen_Click() {
    painter::EndLateSaveWatch();  // a late save must not replace the opened picture
    mnuFileOpen_Command(this, *Picture1, ScrWindow1);
}

void frmMain::mnuFileSaveas_Click() { mnuFileSaveas_Command(this, *Picture2, pointer_); }

void frmMain::Picture1_OLEDragDrop(const QStringList& files) {
    painter::EndLateSaveWatch();
    Picture1_OLEDragDrop_Command(files, *Picture1, ScrWindow1);
}

void frmMain::mnuChangePrismule_Click() {
    mdlBitmap::mnuChangePrismule_Command(*Picture2, ScrWindow2, pointer_);
}

void frmMain::mnuChangeTile_Click() {
    mdlBitmap::mnuChangeTile_Command(*Picture2, ScrWindow2, pointer_);
}

void frmMain::mnuTurnChild_Click(int index) {
    mdlBitmap::mnuTurnChild_Command(index, *Picture2, *pctTmp, pointer_);
}

void frmMain::mnuFilePaint_Click() { painter::mnuFilePaint_Command(*Picture1, pointer_); }

void frmMain::mnuFilePaintnew_Click() {
    painter::mnuFilePaintnew_Command(*Picture1, *pctTmp, pointer_);
}

// A double click on the source picture edits it, exactly as the menu does.
void frmMain::Picture1_DblClick() { mnuFilePaint_Click(); }

void frmMain::mnuHelpVersion_Click() { ShowVersionBox(); }
void frmMain::mnuOptionSetting_Click() { frmOption::ShowModal(); }

selection::SelectionControls frmMain::Selection() {
    return {*Picture1, *Picture2,     *Shape1,        ScrWindow2,
            StartX,    StartY,        *mnuEditSquare, *mnuEditRectangle};
}

void frmMain::mnuEditAll_Click() {
    auto controls = Selection();
    selection::mnuEditAll_Click(controls);
}

void frmMain::mnuEditSquare_Click() {
    auto controls = Selection();
    selection::mnuEditSquare_Click(controls);
}

void frmMain::mnuEditRectangle_Click() {
    auto controls = Selection();
    selection::mnuEditRectangle_Click(controls);
}

void frmMain::Picture1_MouseDown(int button, int shift, float x, float y) {
    auto controls = Selection();
    selection::Picture1_MouseDown(controls, button, shift, x, y);
}

void frmMain::Picture1_MouseMove(int button, int shift, float x, float y) {
    auto controls = Selection();
    selection::Picture1_MouseMove(controls, button, shift, x, y);
}

void frmMain::Picture1_MouseUp(int button, int shift, float x, float y) {
    auto controls = Selection();
    selection::Picture1_MouseUp(controls, button, shift, x, y);
}

void frmMain::lblSep_MouseDown(int, int, float x, float y) { mdlSeparator::BeginBarDrag(*lblSep, x, y); }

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
