#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>

#include "selection/SelectionCommands.h"
#include "surface/PictureBox.h"
#include "surface/SelectionShape.h"

// The part of the main window that the selection touches: the source picture
// with its outline, the work picture in its framed pane, the anchor and the
// mode, with the mouse events of the source picture wired as the window
// wires them.
struct SelectionFixture {
    using Border = surface::PictureBox::Border;

    QWidget form;
    surface::PictureBox& Picture1 = *new surface::PictureBox(&form);
    surface::SelectionShape& Shape1 = *new surface::SelectionShape(&Picture1);
    surface::PictureBox& Picture2m = *new surface::PictureBox(&form, Border::FixedSingle);
    surface::PictureBox& Picture2 = *new surface::PictureBox(&Picture2m);
    float StartX = -1;
    float StartY = -1;
    bool square = true;  // the window's square mode, checked at start
    selection::Rubberband band{Picture1, Shape1, StartX, StartY};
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

        QObject::connect(&Picture1, &surface::PictureBox::MouseDown,
                         [this](int button, int shift, float x, float y) {
                             events << QStringLiteral("down %1").arg(button);
                             MouseDown(button, shift, x, y);
                         });
        QObject::connect(&Picture1, &surface::PictureBox::MouseMove,
                         [this](int button, int shift, float x, float y) {
                             events << QStringLiteral("move %1").arg(button);
                             MouseMove(button, shift, x, y);
                         });
        QObject::connect(&Picture1, &surface::PictureBox::MouseUp,
                         [this](int button, int shift, float x, float y) {
                             events << QStringLiteral("up %1").arg(button);
                             MouseUp(button, shift, x, y);
                         });
        QObject::connect(&Picture1, &surface::PictureBox::DblClick,
                         [this] { events << QStringLiteral("dblclick"); });
    }

    // What the window's handlers of the same names do with the selection.
    void MouseDown(int button, int, float x, float y) {
        selection::BeginSelection(band, button, x, y);
    }
    void MouseMove(int buttons, int, float x, float y) {
        selection::ExtendSelection(band, buttons, x, y, square);
    }
    void MouseUp(int button, int, float, float) {
        (void)selection::FinishSelection(band, button, Picture2);
    }
    void SelectAll() { (void)selection::SelectAll(band, Picture2); }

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
