/*
 * Builds the picture boxes and the undo history that tests of work picture commands need, with
 * helpers to run, undo and compare. Run reads the work picture, executes a command and records the
 * earlier state only if the command was done; Undo and Redo pass the present state to the history
 * and show what comes back. RunCase feeds the entries of kWorkCases through Run. A test takes a
 * WorkSnapshot at a known point and later checks the box against it with VERIFY_WORK, which names
 * the first difference found.
 */
#pragma once

#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <QWidget>

#include <array>
#include <cstring>

#include "app/WorkHistory.h"
#include "app/WorkPictureBox.h"
#include "imaging/CopySelection.h"
#include "imaging/Patterns.h"
#include "imaging/Turns.h"
#include "surface/PictureBox.h"
#include "surface/SelectionShape.h"

// The boxes the work picture's commands touch, set up as the main window sets
// them up, with a history recorded the way the command runner records it: the
// work picture is read before the command and recorded once it has run.
struct HistoryFixture {
    using Border = surface::PictureBox::Border;

    // Must stay the first member: the boxes below take its address in their initialisers, and
    // members are initialised in the order they are declared.
    QWidget form;
    surface::PictureBox& Picture1 = *new surface::PictureBox(&form);
    surface::SelectionShape& Shape1 = *new surface::SelectionShape(&Picture1);
    surface::PictureBox& Picture2m = *new surface::PictureBox(&form, Border::FixedSingle);
    // Sits inside Picture2m, so that box has to be created first.
    surface::PictureBox& Picture2 = *new surface::PictureBox(&Picture2m);
    surface::PictureBox& pctTmp = *new surface::PictureBox(&form);
    app::WorkHistory history;

    explicit HistoryFixture(qsizetype budget = app::WorkHistory::DefaultBudget())
        : history(budget) {
        form.resize(420, 300);
        Picture1.SetAutoSize(true);
        Picture1.SetAutoRedraw(true);
        Picture2m.Move(200, 0);
        Picture2m.SetWidth(160);
        Picture2m.SetHeight(140);
        Picture2.SetAutoRedraw(true);
        Picture2.SetAutoSize(true);
        pctTmp.SetWidth(53);
        pctTmp.SetHeight(49);
        pctTmp.SetAutoRedraw(true);
        pctTmp.SetAutoSize(true);
        pctTmp.SetVisible(false);
    }

    // Copies (left, top, width, height) of the source picture into the work
    // picture; a rectangle of at most 1 x 1 clears it.
    surface::Result Copy(float left, float top, float width, float height) {
        // CopySelection gets its rectangle from the shape, so the shape is moved first.
        Shape1.Move(left, top, width, height);
        return mdlBitmap::CopySelection(Picture1, Picture2, Shape1);
    }

    // The command is any callable without arguments that returns a surface::Result.
    template <typename Command>
    bool Run(app::WorkCommand kind, Command command) {
        // Taken before the command runs, since the command overwrites Picture2.
        app::WorkPicture before = app::WorkPictureOf(Picture2);
        // A command that was refused or had nothing to do leaves no entry, so a later undo does
        // not spend a step on it.
        if (!command().IsDone()) return false;
        history.Record(kind, std::move(before));
        return true;
    }

    bool Undo() { return Show(history.Undo(app::WorkPictureOf(Picture2))); }
    bool Redo() { return Show(history.Redo(app::WorkPictureOf(Picture2))); }

private:
    // With no value there is nothing to undo or redo: the box stays as it is and the caller gets
    // false.
    bool Show(const std::optional<app::WorkPicture>& work) {
        if (work) app::ShowWorkPicture(Picture2, *work);
        return work.has_value();
    }
};

// One of the commands that change the work picture, as the runner would call it.
struct WorkCase {
    const char* name;
    app::WorkCommand kind;
    // A plain function pointer, so the lambdas in the table cannot capture anything and reach the
    // boxes through the fixture they are given.
    surface::Result (*run)(HistoryFixture&);
};

// The size is fixed at 11, one for each entry. Raising it without adding an entry would leave a
// case with a null run. "copy 0 wide" counts as a region copy and not as a clear because its
// height of 6 exceeds 1.
inline const std::array<WorkCase, 11> kWorkCases{{
    {"region copy", app::WorkCommand::RegionCopy,
     [](HistoryFixture& f) { return f.Copy(5, 7, 9, 4); }},
    {"copy 0 wide", app::WorkCommand::RegionCopy,
     [](HistoryFixture& f) { return f.Copy(2, 3, 0, 6); }},
    {"clear", app::WorkCommand::Clear, [](HistoryFixture& f) { return f.Copy(4, 4, 1, 1); }},
    {"mirror pattern", app::WorkCommand::MirrorPattern,
     [](HistoryFixture& f) { return mdlBitmap::MakeMirrorPattern(f.Picture2); }},
    {"tile", app::WorkCommand::TilePattern,
     [](HistoryFixture& f) { return mdlBitmap::MakeTilePattern(f.Picture2); }},
    {"turn 90", app::WorkCommand::Turn90,
     [](HistoryFixture& f) { return mdlBitmap::Turn90(f.Picture2, f.pctTmp); }},
    {"turn 180", app::WorkCommand::Turn180,
     [](HistoryFixture& f) { return mdlBitmap::Turn180(f.Picture2, f.pctTmp); }},
    {"turn 270", app::WorkCommand::Turn270,
     [](HistoryFixture& f) { return mdlBitmap::Turn270(f.Picture2, f.pctTmp); }},
    {"flip left-right", app::WorkCommand::FlipLeftRight,
     [](HistoryFixture& f) { return mdlBitmap::FlipLeftRight(f.Picture2, f.pctTmp); }},
    {"flip top-bottom", app::WorkCommand::FlipTopBottom,
     [](HistoryFixture& f) { return mdlBitmap::FlipTopBottom(f.Picture2, f.pctTmp); }},
    {"swap x-y", app::WorkCommand::SwapXY,
     [](HistoryFixture& f) { return mdlBitmap::SwapXY(f.Picture2, f.pctTmp); }},
}};

inline bool RunCase(HistoryFixture& f, const WorkCase& c) {
    return f.Run(c.kind, [&] { return c.run(f); });
}

// The same size and seed give the same picture, so a failing run can be repeated.
inline QImage RandomPicture(int width, int height, quint32 seed) {
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // bounded() yields 0 to 0xffffff, the three colour bytes. The top byte is set to 0xff, as
        // Format_RGB32 expects: a draw of 0x123456 is stored as 0xff123456.
        for (int x = 0; x < width; ++x) row[x] = 0xff000000u | random.bounded(0x1000000u);
    }
    return image;
}

// What the work box holds, copied so that nothing done to the box later can
// reach it.
struct WorkSnapshot {
    QImage picture;  // deep copy; null for the empty picture
    QImage drawing;  // what the next command reads
    bool fromIcon = false;
    float width = 0, height = 0;

    // QImage shares its pixels between copies, so copy() is called to detach the snapshot from the
    // box.
    static WorkSnapshot Of(const surface::PictureBox& box) {
        return {box.Picture().image.copy(), box.Image().image.copy(), box.Picture().fromIcon,
                box.Width(), box.Height()};
    }
};

// Equal as stored bytes, format and size; the padding at row ends aside.
inline bool SamePixels(const QImage& a, const QImage& b) {
    // Two null pictures are equal, a null and a real one are not; nothing below has to handle
    // null.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    if (a.size() != b.size() || a.format() != b.format()) return false;
    // Only the bytes that hold pixels: 12 pixels at 32 bits make 48. Rows are compared one by one
    // because each may end in padding with arbitrary content.
    const std::size_t rowBytes = std::size_t(a.width()) * std::size_t(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0) return false;
    return true;
}

// Empty when equal, else what differs.
inline QString Difference(const WorkSnapshot& expected, const surface::PictureBox& box) {
    const WorkSnapshot actual = WorkSnapshot::Of(box);
    // Describes size and format only. When just the pixels differ, both texts come out the same,
    // hence "or other pixels" in the messages.
    auto size = [](const QImage& i) {
        return i.isNull() ? QStringLiteral("empty")
                          : QStringLiteral("%1x%2 format %3")
                                .arg(i.width())
                                .arg(i.height())
                                .arg(i.format());
    };
    if (!SamePixels(expected.picture, actual.picture))
        return QStringLiteral("picture: expected %1, got %2 (or other pixels)")
            .arg(size(expected.picture), size(actual.picture));
    if (!SamePixels(expected.drawing, actual.drawing))
        return QStringLiteral("drawing: expected %1, got %2 (or other pixels)")
            .arg(size(expected.drawing), size(actual.drawing));
    // Compared exactly, without tolerance: the box must return to the very same size.
    if (expected.width != actual.width || expected.height != actual.height)
        return QStringLiteral("box: expected %1 x %2, got %3 x %4")
            .arg(expected.width)
            .arg(expected.height)
            .arg(actual.width)
            .arg(actual.height);
    if (expected.fromIcon != actual.fromIcon) return QStringLiteral("icon mark differs");
    return {};
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in: a failure
// has to end the test itself and report the test's own line. The do-while makes it one statement,
// usable after an if without braces.
#define VERIFY_WORK(fixture, expected)                                         \
    do {                                                                       \
        const QString difference = Difference((expected), (fixture).Picture2); \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                \
    } while (false)
