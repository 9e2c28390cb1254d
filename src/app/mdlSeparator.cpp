/*
 * Carries out the drag of the splitter bar and lays both panes out again where it is dropped.
 * BeginBarDrag moves nothing: it sends the name "lblSep" as drag data. DropPointToWindowX turns
 * the drop's x into window pixels, which MoveSeparator takes as the bar's new left edge.
 */
#include "app/mdlSeparator.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "pictures/Numbers.h"
#include "surface/Label.h"
#include "surface/PictureBox.h"
#include "viewport/PaneLayout.h"
#include "viewport/clsScrWindow.h"

namespace mdlSeparator {

using pictures::ToPixels;

void MoveSeparator(surface::Label& bar, float x, viewport::clsScrWindow& left,
                   viewport::clsScrWindow& right) {
    bar.SetLeft(x);
    surface::PictureBox* workFrame = right.MainWindow();
    // Comes before the layout, since the right pane's width is measured from this edge: with a
    // window 800 wide and a bar 4 wide at 300, the panes get 300 and 496.
    workFrame->Move(bar.Left() + bar.Width());
    const QWidget* window = workFrame->parentWidget();
    const float scaleHeight = surface::ContainerScaleHeight(window);
    const float scaleWidth = surface::ContainerScaleWidth(window);
    viewport::LayOutInto(left, bar.Left(), scaleHeight);
    viewport::LayOutInto(right, scaleWidth - workFrame->Left(), scaleHeight);
}

float DropPointToWindowX(const surface::PictureBox& frame, const surface::PictureBox* picture,
                         float x) {
    // One side's border: 204 outside and 200 inside give 2.
    const float border = pictures::ToInt16((frame.Width() - frame.ScaleWidth()) / 2.0).value_or(0);
    // A picture scrolled to -50 puts its x of 120 at 70 in the frame.
    const float inFrame = picture ? picture->Left() + x : x;
    return border + frame.Left() + inFrame;
}

void BeginBarDrag(surface::Label& bar, float x, float y) {
    // The outline covers the part of the bar inside the window, so the pixmap
    // stays small although the bar reaches far above and below.
    const QWidget* window = bar.parentWidget();
    const int visibleTop = std::max(0, ToPixels(-bar.Top()));
    const int height = std::max(1, window ? window->height() : bar.height());
    const int width = std::max(1, bar.width());
    QPixmap outline(width, height);
    outline.fill(Qt::transparent);
    {
        QPainter painter(&outline);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(0, 0, width - 1, height - 1);
    }
    auto* data = new QMimeData;
    data->setData(surface::PictureBox::ControlDragMimeType(), QByteArray("lblSep"));
    auto* drag = new QDrag(&bar);
    drag->setMimeData(data);
    drag->setPixmap(outline);
    // The outline starts at the bar's first visible row, so with the bar's top at -1000 a grab at
    // y 1200 holds row 200.
    drag->setHotSpot(QPoint(ToPixels(x), ToPixels(y) - visibleTop));
    drag->exec(Qt::MoveAction);
}

}  // namespace mdlSeparator
