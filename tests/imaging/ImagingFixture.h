#pragma once

#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <set>

#include "surface/PictureBox.h"
#include "system/ParallelRows.h"

// The boxes the image operations work on, set up as the main window sets them
// up: the work picture in its frame, and the hidden scratch box.
struct ImagingFixture {
    using Border = surface::PictureBox::Border;

    QWidget form;
    surface::PictureBox& Picture2m = *new surface::PictureBox(&form, Border::FixedSingle);
    surface::PictureBox& Picture2 = *new surface::PictureBox(&Picture2m);
    surface::PictureBox& pctTmp = *new surface::PictureBox(&form);

    ImagingFixture() {
        form.resize(420, 300);
        Picture2m.Move(200, 0);
        Picture2m.SetWidth(160);
        Picture2m.SetHeight(140);
        Picture2.SetAutoRedraw(true);
        Picture2.SetAutoSize(true);
        pctTmp.Move(340, 268);
        pctTmp.SetWidth(53);
        pctTmp.SetHeight(49);
        pctTmp.SetAutoRedraw(true);
        pctTmp.SetAutoSize(true);
        pctTmp.SetVisible(false);
    }

    void SetWork(const QImage& image) { Picture2.SetPicture({image, false}); }
    QImage Work() const { return Picture2.Picture().image.convertToFormat(QImage::Format_RGB32); }
};

// Pictures written as rows of letters, one colour per letter.
inline QRgb LetterColour(QChar letter) {
    const int n = letter.unicode() - 'a' + 1;
    return qRgb((n * 37) % 256, (n * 91) % 256, (n * 53) % 256);
}

inline QImage FromRows(const QStringList& rows) {
    QImage image(static_cast<int>(rows.first().size()), static_cast<int>(rows.size()),
                 QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, LetterColour(rows[y][x]));
    return image;
}

inline QImage RandomPicture(int width, int height, quint32 seed) {
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    return image;
}

inline QImage AsRgb32(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// The worker thread counts a faster form is checked with: 1, 2 and the
// machine's.
inline QList<int> ThreadCounts() {
    const std::set<int> counts{1, 2, sys::MachineThreads()};
    return {counts.begin(), counts.end()};
}
