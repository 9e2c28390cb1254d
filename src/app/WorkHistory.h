#pragma once

#include <QImage>
#include <QSize>

#include <deque>
#include <optional>

#include "pictures/StoredPicture.h"

namespace app {

// The work picture as the undo history sees it: the stored picture and the
// outer size of the box that shows it. The size matters on its own when the
// picture is empty: a cleared work box is 0 x 0, a copy 0 pixels wide keeps
// its height.
struct WorkPicture {
    pictures::StoredPicture picture;
    float width = 0;
    float height = 0;
};

// The commands that change the work picture.
enum class WorkCommand {
    RegionCopy,  // whatever it left, a copy or the emptied picture
    Clear,
    MirrorPattern,
    TilePattern,
    Turn90,
    Turn180,
    Turn270,
    FlipLeftRight,
    FlipTopBottom,
    SwapXY,
    // A kind of the pattern family: undone as a copy is, by the picture it
    // replaced, since most kinds lose part of their input.
    Pattern,
};

// Undo and redo of the work picture, bounded by the memory it holds rather
// than by a number of steps.
//
// A step keeps only what cannot be computed again: the geometry commands are
// undone by their inverse and the tile by taking its top-left quarter, so
// they keep no pixels; a region copy or clear keeps the picture it replaced,
// and the mirror pattern keeps its input, since the fold loses the triangle
// above the diagonal. A picture with transparent pixels, which the commands
// read drawn over the background, is kept whole whatever the command. Kept
// pictures share memory with the pictures they were taken from (the toolkit
// copies a shared picture before anyone draws on it), so recording never
// copies pixels; but a kept picture's memory cannot serve the next command.
// The history relies on the work box showing its stored picture, as every
// command leaves it.
//
// When the steps outgrow the budget the oldest are dropped; the newest step
// is kept even when it alone exceeds the budget. Recording never fails.
class WorkHistory {
public:
    // A quarter of what the program may use (the machine's physical memory,
    // or the room a memory cgroup leaves it at start), at most 2 GiB.
    static qsizetype DefaultBudget();

    explicit WorkHistory(qsizetype budgetBytes = DefaultBudget());
    ~WorkHistory();
    WorkHistory(const WorkHistory&) = delete;
    WorkHistory& operator=(const WorkHistory&) = delete;

    // After `command` has changed the work picture, which was `before`.
    // Drops the steps that could have been redone. A doubling or geometry
    // command on an empty picture changed nothing and leaves no step.
    void Record(WorkCommand command, WorkPicture before);

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }

    // The work picture as it was before the last step that is done, given the
    // work picture now; the caller shows it. Empty, with the history as it
    // was, when there is no step, when the memory for the picture cannot be
    // had, or when `current` is not what the step left (a change that was
    // not recorded).
    std::optional<WorkPicture> Undo(const WorkPicture& current);
    // The work picture as the next undone step left it; empty as for Undo.
    std::optional<WorkPicture> Redo(const WorkPicture& current);

    // Forgets every step.
    void Clear();

    // Bytes the steps hold: their pictures and their bookkeeping.
    qsizetype HeldBytes() const { return heldBytes_; }
    qsizetype Budget() const { return budget_; }
    // Drops the oldest steps at once if they no longer fit.
    void SetBudget(qsizetype budgetBytes);

    // Steps that can be undone and redone (for tests).
    int UndoCount() const { return static_cast<int>(done_); }
    int RedoCount() const { return static_cast<int>(steps_.size() - done_); }

private:
    // The box's size and the icon mark of one side of a step.
    struct Frame {
        float width = 0, height = 0;
        bool fromIcon = false;
    };
    struct Step {
        WorkCommand command;
        // The copy and clear: the picture not shown now. The mirror pattern:
        // its input. The others: nothing.
        QImage pixels;
        Frame before, after;  // `after` is known once the step has been undone
        QSize beforeSize;     // the picture's, to tell a change not recorded
    };

    static qsizetype BytesOf(const Step& step);
    static Frame FrameOf(const WorkPicture& work);
    static WorkPicture Framed(QImage image, const Frame& frame);
    // Makes `pixels` the picture the step keeps.
    void Keep(Step& step, const QImage& pixels);
    void Trim();

    std::deque<Step> steps_;  // oldest first
    std::size_t done_ = 0;    // steps_[0, done_) are done, the rest undone
    qsizetype heldBytes_ = 0;
    qsizetype budget_;
};

}  // namespace app
