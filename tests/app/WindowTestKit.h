#pragma once

// What the tests of the main window share: random pictures, a window shown
// (and made active, so that its keys reach it) and the check that a pane is
// laid out for what it shows.

#include <QApplication>
#include <QList>
#include <QRandomGenerator>
#include <QtTest>

#include "viewport/PaneLayout.h"
#include "viewport/clsScrWindow.h"

inline QImage RandomPicture(int width, int height, quint32 seed) {
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xff000000u | random.bounded(0x1000000u));
    return image;
}

inline void ShowWindow(QWidget& form) {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) qFatal("the main window did not show");
}

inline void ShowActiveWindow(QWidget& form) {
    ShowWindow(form);
    QApplication::setActiveWindow(&form);
    if (!QTest::qWaitForWindowActive(&form)) qFatal("the main window is not active");
}

// The pane is laid out for what it shows: laying it out again changes none
// of its bars.
inline bool LaidOut(viewport::clsScrWindow& pane) {
    auto bars = [&] {
        return QList<int>{pane.hscrBar()->Visible(), pane.vscrBar()->Visible(),
                          pane.hscrBar()->Max(), pane.vscrBar()->Max()};
    };
    const QList<int> now = bars();
    viewport::LayOutAgain(pane);
    return bars() == now;
}
