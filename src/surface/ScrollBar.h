#pragma once

#include <QScrollBar>

#include "surface/FloatGeometry.h"

namespace surface {

// A scroll bar created at run time on a window: geometry in the window's
// client pixels, 16-bit range. Change is raised after the value changed: by an
// arrow or trough click, at the end of a thumb drag (tracking is off), or when
// a new Max pulls the value down.
class ScrollBar : public FloatGeometry<QScrollBar> {
    Q_OBJECT

public:
    ScrollBar(Qt::Orientation orientation, QWidget* form);

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Value() const { return value(); }
    void SetMax(int max) { setMaximum(max); }
    void SetValue(int value) { setValue(value); }
    void SetSmallChange(int step) { setSingleStep(step); }
    void SetLargeChange(int step) { setPageStep(step); }

signals:
    void Change();
};

// The window's `Controls.Add` for scroll bars: a new bar of that kind and
// name on `form`, with default values.
ScrollBar* AddScrollBar(QWidget* form, Qt::Orientation orientation, const QString& name);

}  // namespace surface
