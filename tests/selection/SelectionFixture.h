#pragma once

#include <QAction>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include "selection/SelectionCommands.h"
#include "surface/PictureBox.h"
#include "surface/ScrollBar.h"
#include "surface/SelectionShape.h"
#include "viewport/clsScrWindow.h"

// The part of the main window that the selection touches: the source picture
// with its outline, the work picture in its framed pane with a real scroll
// window, the anchor and the two mode items, wired as the window wires them.
struct SelectionFixture {
    using Border = surface::PictureBox::Border;

    QWidget form;
    surface::PictureBox& Picture1 = *new surface::PictureBox(&form);
    surface::SelectionShape& Shape1 = *new surface::SelectionShape(&Picture1);
    surface::PictureBox& Picture2m = *new surface::PictureBox(&form, Border::FixedSingle);
    surface::PictureBox& Picture2 = *new surface::PictureBox(&Picture2m);
    clsScrWindow ScrWindow2;
    float StartX = -1;
    float StartY = -1;
    QAction mnuEditSquare{QStringLiteral("正方形")};
    QAction mnuEditRectangle{QStringLiteral("長方形")};
    selection::SelectionControls c{Picture1,  Picture2, Shape1,        ScrWindow2,
                                   StartX,    StartY,   mnuEditSquare, mnuEditRectangle};
    // The mouse events in the order Picture1 reported them.
    QStringList events;

    SelectionFixture() {
        form.resize(420, 300);
        Picture1.Move(20, 20);
        Picture1.SetAutoSize(true);
        Picture1.SetAutoRedraw(true);
        Shape1.Move(0, 64, 73, 63);
        Shape1.SetVisible(false);

        Picture2m.Move(250, 0);
        Picture2m.SetWidth(140);
        Picture2m.SetHeight(120);
        Picture2.SetAutoRedraw(true);
        Picture2.SetAutoSize(true);
        ScrWindow2.SetMainWindow(&Picture2m);
        ScrWindow2.SetChildWindow(&Picture2);
        ScrWindow2.SetScrWindow(&form, QStringLiteral("hscr2"), QStringLiteral("vscr2"));

        mnuEditSquare.setCheckable(true);
        mnuEditSquare.setChecked(true);
        mnuEditRectangle.setCheckable(true);

        QObject::connect(&Picture1, &surface::PictureBox::MouseDown,
                         [this](int button, int shift, float x, float y) {
                             events << QStringLiteral("down %1").arg(button);
                             selection::Picture1_MouseDown(c, button, shift, x, y);
                         });
        QObject::connect(&Picture1, &surface::PictureBox::MouseMove,
                         [this](int button, int shift, float x, float y) {
                             events << QStringLiteral("move %1").arg(button);
                             selection::Picture1_MouseMove(c, button, shift, x, y);
                         });
        QObject::connect(&Picture1, &surface::PictureBox::MouseUp,
                         [this](int button, int shift, float x, float y) {
                             events << QStringLiteral("up %1").arg(button);
                             selection::Picture1_MouseUp(c, button, shift, x, y);
                         });
        QObject::connect(&Picture1, &surface::PictureBox::DblClick,
                         [this] { events << QStringLiteral("dblclick"); });
        QObject::connect(&mnuEditSquare, &QAction::triggered,
                         [this] { selection::mnuEditSquare_Click(c); });
        QObject::connect(&mnuEditRectangle, &QAction::triggered,
                         [this] { selection::mnuEditRectangle_Click(c); });
    }

    // A picture whose every pixel differs from its neighbours, so a copy
    // shifted by one pixel shows.
    static QImage Pattern(int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x * 31 + y * 17) % 256));
        return image;
    }

    static QImage Filled(int width, int height, QRgb colour) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    void SetSource(const QImage& image) { Picture1.SetPicture({image, false}); }
    void SetWork(const QImage& image) { Picture2.SetPicture({image, false}); }

    QImage Source() const { return Picture1.Picture().image.convertToFormat(QImage::Format_RGB32); }
    QImage Work() const { return Picture2.Picture().image.convertToFormat(QImage::Format_RGB32); }
    QImage SourceRegion(int left, int top, int width, int height) const {
        return Source().copy(left, top, width, height);
    }
};
