#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

#include "surface/ScrollBar.h"

namespace surface {
class PictureBox;
}  // namespace surface

namespace viewport {

// A pane as a scrolling viewport: a container picture box (MainWindow) that
// holds a child picture box (ChildWindow), and two scroll bars created on the
// window along the container's right and bottom edges. A bar shows only when
// the child does not fit the container's inner area in its direction; the
// child's offset is minus the bars' values.
class clsScrWindow : public QObject {
    Q_OBJECT

public:
    clsScrWindow() = default;
    ~clsScrWindow() override;

    surface::PictureBox* MainWindow() const { return mainWindow_; }
    void SetMainWindow(surface::PictureBox* box) { mainWindow_ = box; }
    surface::PictureBox* ChildWindow() const { return childWindow_; }
    void SetChildWindow(surface::PictureBox* box) { childWindow_ = box; }

    std::int32_t VLargeChange() const { return vLargeChange_; }
    void SetVLargeChange(std::int32_t value);
    std::int32_t VSmallChange() const { return vSmallChange_; }
    void SetVSmallChange(std::int32_t value);
    std::int32_t HLargeChange() const { return hLargeChange_; }
    void SetHLargeChange(std::int32_t value);
    std::int32_t HSmallChange() const { return hSmallChange_; }
    void SetHSmallChange(std::int32_t value);

    // The pane's outer size, bars included; writing lays the pane out anew.
    std::int32_t Height() const;
    bool SetHeight(std::int32_t value) { return ResizeScrWindow(-1, value); }
    std::int32_t Width() const;
    bool SetWidth(std::int32_t value) { return ResizeScrWindow(value, -1); }

    // Creates the two bars on `form` (the window's client area, which holds
    // the container) under the given names, then lays the pane out once.
    bool SetScrWindow(QWidget* form, const QString& hScrName, const QString& vScrName);

    // Fits the container and its bars into an outer box of that size; -1
    // keeps the current outer size in that direction, other negatives count
    // as 0. Returns false when a bar's range does not fit 16 bits: the
    // geometry and visibility are then already applied, the ranges are not.
    [[nodiscard]] bool ResizeScrWindow(std::int32_t windowWidth, std::int32_t windowHeight);

    surface::ScrollBar* hscrBar() const { return hscrBar_; }
    surface::ScrollBar* vscrBar() const { return vscrBar_; }

private:
    void hscrBar_Change();
    void vscrBar_Change();

    surface::PictureBox* mainWindow_ = nullptr;
    surface::PictureBox* childWindow_ = nullptr;
    QPointer<surface::ScrollBar> hscrBar_;
    QPointer<surface::ScrollBar> vscrBar_;
    std::int32_t vLargeChange_ = 600;
    std::int32_t vSmallChange_ = 60;
    std::int32_t hLargeChange_ = 600;
    std::int32_t hSmallChange_ = 60;
};

}  // namespace viewport
