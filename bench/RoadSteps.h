#pragma once

// The road a user takes with a large picture, step by step through the
// program's operations, and the same road in a plain toolkit program: open
// a JPEG, select all, make the mirror pattern, save the result. Shared by
// the road rows of the bench and the fresh-process road program.

#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include "BenchSupport.h"
#include "files/FileCommands.h"
#include "files/LoadPictureFile.h"
#include "imaging/Patterns.h"
#include "selection/SelectionCommands.h"
#include "surface/SelectionShape.h"

namespace bench {

inline QImage ToolkitMirror(const QImage& source) {
    const int w = source.width(), h = source.height(), m = std::min(w, h);
    QImage folded = source.copy();
    {
        QPainter painter(&folded);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setClipRegion(QRegion(QPolygon({QPoint(1, 0), QPoint(m, 0), QPoint(m, m - 1)})));
        painter.drawImage(0, 0, source.transformed(QTransform(0, 1, 1, 0, 0, 0)));
    }
    QImage result(2 * w, 2 * h, QImage::Format_RGB32);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, folded);
    painter.drawImage(w, 0, folded.mirrored(true, false));
    painter.drawImage(0, h, folded.mirrored(false, true));
    painter.drawImage(w, h, folded.mirrored(true, true));
    return result;
}

// The toolkit's plain decode. Its readers refuse pictures of more than
// 128 MiB unless told otherwise, as a program that opens large pictures
// tells them.
inline QImage ToolkitRead(const QString& path) {
    const int saved = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    QImage image = QImageReader(path).read();
    QImageReader::setAllocationLimit(saved);
    return image;
}

inline bool ToolkitRoad(const QString& from, const QString& to, const char* format = "bmp") {
    QImage picture = ToolkitRead(from);
    if (picture.isNull()) return false;
    const QImage work = picture.copy();
    picture = QImage();
    const QImage result = ToolkitMirror(work);
    QSaveFile file(to);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!QImageWriter(&file, format).write(result)) return false;
    return file.commit();
}

// The program's road, step by step; false when a step did not do its work.
inline bool ProgramRoad(const QString& from, const QString& to, double steps[4],
                        files::SaveFormat format = files::SaveFormat::Bmp) {
    Boxes boxes;
    surface::PictureBox& Picture1 = *new surface::PictureBox(&boxes.form);
    Picture1.SetAutoSize(true);
    Picture1.SetAutoRedraw(true);
    surface::SelectionShape& Shape1 = *new surface::SelectionShape(&Picture1);
    float startX = -1, startY = -1;
    bool ok = true;
    steps[0] = Time([&] { ok = files::LoadPictureFile(from, Picture1).IsDone(); });
    steps[1] = Time([&] {
        ok =
            ok && selection::SelectAll({Picture1, Shape1, startX, startY}, boxes.Picture2).IsDone();
    });
    steps[2] = Time([&] { ok = ok && mdlBitmap::MakeMirrorPattern(boxes.Picture2).IsDone(); });
    steps[3] = Time(
        [&] { ok = ok && files::SavePictureFile(boxes.Picture2.Picture(), to, format).IsDone(); });
    return ok;
}

}  // namespace bench
