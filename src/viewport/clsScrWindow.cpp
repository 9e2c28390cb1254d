/*
 * Fits a container, its child picture and two scroll bars into one outer box, and moves the child
 * when a bar changes. SetScrWindow makes the bars and must come after both picture boxes are set;
 * Height, Width and ResizeScrWindow use the bars without a null check. ResizeScrWindow settles the
 * bars' visibility first, then their places, then their ranges. A bar's Change signal comes back
 * to the two handlers, which turn its value into the child's negative offset.
 */
#include "viewport/clsScrWindow.h"

#include "pictures/Numbers.h"
#include "surface/PictureBox.h"
#include "surface/ScrollBar.h"

using pictures::ToPixels;
using surface::PictureBox;
using surface::ScrollBar;

namespace viewport {

namespace {

constexpr float kBarThickness = 15;

// A step size on a bar, which holds 16 bits; a value that does not fit
// leaves the bar's step as it was.
void SetBarStep(ScrollBar* bar, std::int32_t value, bool large) {
    if (!bar) return;
    const auto step = pictures::ToInt16(value);
    if (!step) return;
    if (large) bar->SetLargeChange(*step);
    else bar->SetSmallChange(*step);
}

}  // namespace

// The bars are not deleted here, just cut off from this object; a QPointer is already null when
// its bar went first.
clsScrWindow::~clsScrWindow() {
    if (vscrBar_) disconnect(vscrBar_, nullptr, this, nullptr);
    vscrBar_ = nullptr;
    if (hscrBar_) disconnect(hscrBar_, nullptr, this, nullptr);
    hscrBar_ = nullptr;
}

// Before the bar exists the value is just stored; SetScrWindow applies it later.
void clsScrWindow::SetVLargeChange(std::int32_t value) {
    vLargeChange_ = value;
    SetBarStep(vscrBar_, value, true);
}

void clsScrWindow::SetVSmallChange(std::int32_t value) {
    vSmallChange_ = value;
    SetBarStep(vscrBar_, value, false);
}

void clsScrWindow::SetHLargeChange(std::int32_t value) {
    hLargeChange_ = value;
    SetBarStep(hscrBar_, value, true);
}

void clsScrWindow::SetHSmallChange(std::int32_t value) {
    hSmallChange_ = value;
    SetBarStep(hscrBar_, value, false);
}

std::int32_t clsScrWindow::Height() const {
    const float barHeight = hscrBar_->Visible() ? hscrBar_->Height() : 0.0f;
    return ToPixels(mainWindow_->Height() + barHeight);
}

std::int32_t clsScrWindow::Width() const {
    const float barWidth = vscrBar_->Visible() ? vscrBar_->Width() : 0.0f;
    return ToPixels(mainWindow_->Width() + barWidth);
}

bool clsScrWindow::SetScrWindow(QWidget* form, const QString& hScrName, const QString& vScrName) {
    childWindow_->SetTop(0);
    childWindow_->SetLeft(0);

    hscrBar_ = surface::AddScrollBar(form, Qt::Horizontal, hScrName);
    connect(hscrBar_, &ScrollBar::Change, this, &clsScrWindow::hscrBar_Change);
    vscrBar_ = surface::AddScrollBar(form, Qt::Vertical, vScrName);
    connect(vscrBar_, &ScrollBar::Change, this, &clsScrWindow::vscrBar_Change);

    hscrBar_->SetHeight(kBarThickness);
    SetBarStep(hscrBar_, hLargeChange_, true);
    SetBarStep(hscrBar_, hSmallChange_, false);
    hscrBar_->SetVisible(true);

    vscrBar_->SetWidth(kBarThickness);
    SetBarStep(vscrBar_, vLargeChange_, true);
    SetBarStep(vscrBar_, vSmallChange_, false);
    vscrBar_->SetVisible(true);

    return ResizeScrWindow(-1, -1);
}

bool clsScrWindow::ResizeScrWindow(std::int32_t windowWidth, std::int32_t windowHeight) {
    PictureBox& B = *mainWindow_;
    PictureBox& C = *childWindow_;
    ScrollBar& V = *vscrBar_;
    ScrollBar& Hz = *hscrBar_;

    // 1. The outer size; -1 keeps the current one.
    std::int32_t W, H;
    // Both outer sizes are read before any width, height or visibility below changes, since a
    // visible bar counts towards them. A container 285 wide beside a visible bar 15 wide gives W =
    // 300.
    if (windowWidth == -1) W = ToPixels(V.Visible() ? B.Width() + V.Width() : B.Width());
    else if (windowWidth < 0) W = 0;
    else W = windowWidth;
    if (windowHeight == -1) H = ToPixels(Hz.Visible() ? B.Height() + Hz.Height() : B.Height());
    else if (windowHeight < 0) H = 0;
    else H = windowHeight;

    // A box narrower than the bar leaves 0, not a negative size: 10 - 15 gives 0.
    const auto beside = [](std::int32_t outer, float bar) {
        const float rest = static_cast<float>(outer) - bar;
        return rest >= 0 ? rest : 0.0f;
    };

    // 2. First guess of the vertical need, against the whole outer height.
    if (C.Height() > static_cast<float>(H)) B.SetWidth(beside(W, V.Width()));
    else B.SetWidth(static_cast<float>(W));
    // 3. Horizontal need with that width.
    if (B.ScaleWidth() < C.Width()) B.SetHeight(beside(H, Hz.Height()));
    else B.SetHeight(static_cast<float>(H));
    // 4. Vertical decision with that height.
    if (B.ScaleHeight() < C.Height()) {
        // One bar can bring in the other. With no border, a 110 x 90 child in a 100 x 100 box
        // passes step 2 at width 100, but step 3 cuts the height to 85, so 90 no longer fits and V
        // shows; step 5 then finds 85 < 110 and shows Hz.
        V.SetVisible(true);
        B.SetWidth(beside(W, V.Width()));
    } else {
        V.SetVisible(false);
        B.SetWidth(static_cast<float>(W));
    }
    // 5. Horizontal decision with the width step 4 chose.
    if (B.ScaleWidth() < C.Width()) {
        Hz.SetVisible(true);
        B.SetHeight(beside(H, Hz.Height()));
    } else {
        Hz.SetVisible(false);
        B.SetHeight(static_cast<float>(H));
    }

    // 6. The bars against the container's outer edges, hidden ones too.
    V.SetHeight(B.Height());
    Hz.SetWidth(B.Width());
    V.SetTop(B.Top());
    V.SetLeft(B.Left() + B.Width());
    Hz.SetTop(B.Top() + B.Height());
    Hz.SetLeft(B.Left());

    // 7. Ranges; a lower Max pulls the value, and with it the child, back.
    const float vOverflow = C.Height() - B.ScaleHeight();
    // The range is the hidden part: a child 433 high in an inner height of 285 gives 148, and
    // value 148 puts its bottom edge on the container's.
    const auto vMax = pictures::ToInt16(vOverflow > 0 ? vOverflow : 0.0f);
    if (!vMax) return false;
    V.SetMax(*vMax);
    const float hOverflow = C.Width() - B.ScaleWidth();
    const auto hMax = pictures::ToInt16(hOverflow > 0 ? hOverflow : 0.0f);
    if (!hMax) return false;
    Hz.SetMax(*hMax);

    // 8.
    B.Refresh();
    return true;
}

// Left is passed on unchanged, so the two directions scroll independently.
void clsScrWindow::vscrBar_Change() {
    if (!childWindow_ || !vscrBar_) return;
    childWindow_->Move(childWindow_->Left(), -static_cast<float>(vscrBar_->Value()));
}

void clsScrWindow::hscrBar_Change() {
    if (!childWindow_ || !hscrBar_) return;
    childWindow_->Move(-static_cast<float>(hscrBar_->Value()), childWindow_->Top());
}

}  // namespace viewport
