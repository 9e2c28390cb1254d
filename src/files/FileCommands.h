#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class clsScrWindow;

namespace surface {
class PictureBox;
class WindowPointer;
}  // namespace surface

// The file types offered by the open and the save dialog (see DialogFilter.h).
QString OpenPictureFilter();
QString SavePictureFilter();

// "開く": asks for a picture file, loads it into Picture1 and lays the
// source pane out again, also when nothing was loaded.
void mnuFileOpen_Command(QWidget* owner, surface::PictureBox& Picture1, clsScrWindow& ScrWindow1);

// Files dropped on Picture1: the first is loaded, the rest ignored; then the
// source pane is laid out again.
void Picture1_OLEDragDrop_Command(const QStringList& files, surface::PictureBox& Picture1,
                                  clsScrWindow& ScrWindow1);

// "名前をつけて保存": asks for a name and writes the work picture there as a
// BMP file, whatever the name, under the hourglass. Nothing happens while the
// work picture is empty. A failed write leaves an existing file as it was
// and says why.
void mnuFileSaveas_Command(QWidget* owner, surface::PictureBox& Picture2,
                           surface::WindowPointer& pointer);
