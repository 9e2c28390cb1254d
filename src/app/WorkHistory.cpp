/*
 * Keeps undo and redo steps for the work picture in one list, where done_ separates the steps that
 * can be undone from those that can be redone. Record adds a step with the picture as it was
 * before a command; Undo and Redo take the picture now shown, return the one to show instead and
 * move done_ by one. Steps computed from the shown picture store no pixels, the others hold a
 * picture. heldBytes_ follows the changes to the list, and Trim drops steps when it exceeds the
 * budget.
 */
#include "app/WorkHistory.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "imaging/PixelBuffers.h"
#include "imaging/PixelKernels.h"
#include "system/MemoryRoom.h"

namespace app {

namespace {

namespace kernels = imaging::kernels;
using Kernel = void (*)(kernels::ConstPixels, kernels::Pixels);

constexpr qsizetype kLargestBudget = qsizetype(2) << 30;
// Where the machine does not say how much memory it has.
constexpr qsizetype kFallbackBudget = qsizetype(512) << 20;

// How a step is taken back: Replaced swaps in a stored picture, Mirror stores the picture before
// and computes the one after, Tile cuts out a quarter, and Geometry runs the inverse operation.
enum class Kind { Replaced, Mirror, Tile, Geometry };

Kind KindOf(WorkCommand command) {
    switch (command) {
        case WorkCommand::RegionCopy:
        case WorkCommand::Clear:
        case WorkCommand::Pattern:
            return Kind::Replaced;
        case WorkCommand::MirrorPattern:
            return Kind::Mirror;
        case WorkCommand::TilePattern:
            return Kind::Tile;
        default:
            return Kind::Geometry;
    }
}

// crosswise marks the operations that exchange width and height, so a 100 x 60 picture becomes 60
// x 100.
struct Geometry {
    Kernel forward, inverse;
    bool crosswise;
};

Geometry GeometryOf(WorkCommand command) {
    switch (command) {
        case WorkCommand::Turn90:
            return {kernels::Turn90, kernels::Turn270, true};
        case WorkCommand::Turn180:
            return {kernels::Turn180, kernels::Turn180, false};
        case WorkCommand::Turn270:
            return {kernels::Turn270, kernels::Turn90, true};
        case WorkCommand::FlipLeftRight:
            return {kernels::FlipLeftRight, kernels::FlipLeftRight, false};
        case WorkCommand::FlipTopBottom:
            return {kernels::FlipTopBottom, kernels::FlipTopBottom, false};
        default:
            return {kernels::SwapXY, kernels::SwapXY, true};
    }
}

// The picture's size after the command, from its size before.
QSize SizeAfter(WorkCommand command, QSize before) {
    switch (KindOf(command)) {
        case Kind::Mirror:
        case Kind::Tile:
            return before * 2;
        case Kind::Geometry:
            return GeometryOf(command).crosswise ? before.transposed() : before;
        case Kind::Replaced:
            break;
    }
    // A replaced picture's size does not follow from the earlier one, so Undo and Redo skip the
    // size check for it.
    return {};
}

// The commands compute their result from the opaque drawing of the picture;
// only a picture that is that drawing can be computed back.
bool Recomputable(const QImage& before) {
    return !before.isNull() && before.format() == QImage::Format_RGB32;
}

QImage Apply(Kernel kernel, const QImage& source, QSize size) {
    QImage result = imaging::NewPixelBuffer(size);
    if (!result.isNull()) kernel(kernels::View(source), kernels::View(result));
    return result;
}

// The top-left quarter of a tile is the picture it was made from.
QImage TopLeftQuarter(const QImage& tile) {
    const QSize size = tile.size() / 2;
    QImage result = imaging::NewPixelBuffer(size);
    if (result.isNull()) return result;
    const std::size_t rowBytes = std::size_t(size.width()) * 4;
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(result.scanLine(y), tile.constScanLine(y), rowBytes);
    return result;
}

}  // namespace

qsizetype WorkHistory::DefaultBudget() {
    const qint64 usable = sys::UsableMemory();
    if (usable <= 0) return kFallbackBudget;
    // A quarter of the memory, up to the cap: 4 GiB gives 1 GiB, 16 GiB gives 2 GiB.
    return std::min(qsizetype(usable) / 4, kLargestBudget);
}

WorkHistory::WorkHistory(qsizetype budgetBytes) : budget_(std::max<qsizetype>(0, budgetBytes)) {}

WorkHistory::~WorkHistory() = default;

qsizetype WorkHistory::BytesOf(const Step& step) {
    // The step itself counts too, so steps without pixels also use up the budget.
    return qsizetype(sizeof(Step)) + (step.pixels.isNull() ? 0 : step.pixels.sizeInBytes());
}

WorkHistory::Frame WorkHistory::FrameOf(const WorkPicture& work) {
    return {work.width, work.height, work.picture.fromIcon};
}

WorkPicture WorkHistory::Framed(QImage image, const Frame& frame) {
    return {{std::move(image), frame.fromIcon}, frame.width, frame.height};
}

void WorkHistory::Keep(Step& step, const QImage& pixels) {
    // The old size has to be taken off before the pixels change, because BytesOf reads them from
    // the step.
    heldBytes_ -= BytesOf(step);
    step.pixels = pixels;
    heldBytes_ += BytesOf(step);
}

void WorkHistory::Record(WorkCommand command, WorkPicture before) {
    const QImage& image = before.picture.image;
    // A region copy or a clear may start from an empty picture; the other commands leave no step
    // then.
    const bool changesAPicture =
        KindOf(command) != Kind::Replaced || command == WorkCommand::Pattern;
    if (changesAPicture && image.isNull()) return;

    // A new command makes the undone steps unreachable, so they go first.
    while (steps_.size() > done_) {
        heldBytes_ -= BytesOf(steps_.back());
        steps_.pop_back();
    }
    // The size is read here because image refers to the pixels that are moved out of before
    // further down.
    Step step{command, {}, FrameOf(before), {}, image.size()};
    // A picture the command could not have read as it is cannot be computed
    // back either: it is kept as a copy would keep it.
    if (KindOf(command) != Kind::Replaced && !Recomputable(image))
        step.command = WorkCommand::RegionCopy;
    if (KindOf(step.command) == Kind::Replaced || KindOf(step.command) == Kind::Mirror)
        step.pixels = std::move(before.picture.image);
    heldBytes_ += BytesOf(step);
    steps_.push_back(std::move(step));
    done_ = steps_.size();
    Trim();
}

std::optional<WorkPicture> WorkHistory::Undo(const WorkPicture& current) {
    if (!CanUndo()) return std::nullopt;
    Step& step = steps_[done_ - 1];
    const QImage& now = current.picture.image;
    const Kind kind = KindOf(step.command);
    // A picture of the wrong size did not come from this step; the history stays as it was.
    if (kind != Kind::Replaced && now.size() != SizeAfter(step.command, step.beforeSize))
        return std::nullopt;

    QImage restored;
    switch (kind) {
        case Kind::Replaced:
            restored = step.pixels;
            break;
        case Kind::Mirror:
            restored = step.pixels;
            break;
        case Kind::Tile:
            restored = TopLeftQuarter(now);
            break;
        case Kind::Geometry:
            restored = Apply(GeometryOf(step.command).inverse, now, step.beforeSize);
            break;
    }
    // A null result is right only if the picture before was empty; otherwise it could not be made,
    // and done_ does not move.
    if (restored.isNull() && !step.beforeSize.isEmpty()) return std::nullopt;

    step.after = FrameOf(current);
    // The step now holds the picture being left, for Redo; restored already shares the old pixels.
    if (kind == Kind::Replaced) Keep(step, now);
    // Built before Trim, which may drop the very step that is read here.
    WorkPicture result = Framed(std::move(restored), step.before);
    --done_;
    Trim();
    return result;
}

std::optional<WorkPicture> WorkHistory::Redo(const WorkPicture& current) {
    if (!CanRedo()) return std::nullopt;
    Step& step = steps_[done_];
    const QImage& now = current.picture.image;
    const Kind kind = KindOf(step.command);
    if (kind != Kind::Replaced && now.size() != step.beforeSize) return std::nullopt;

    const QSize after = SizeAfter(step.command, step.beforeSize);
    QImage redone;
    switch (kind) {
        case Kind::Replaced:
            redone = step.pixels;
            break;
        case Kind::Mirror:
            redone = Apply(kernels::MirrorPattern, step.pixels, after);
            break;
        case Kind::Tile:
            redone = Apply(kernels::TilePattern, now, after);
            break;
        case Kind::Geometry:
            redone = Apply(GeometryOf(step.command).forward, now, after);
            break;
    }
    // Only a replaced step may lead to an empty picture, as after a clear.
    if (redone.isNull() && kind != Kind::Replaced) return std::nullopt;

    if (kind == Kind::Replaced) {
        step.before = FrameOf(current);
        Keep(step, now);
    }
    WorkPicture result = Framed(std::move(redone), step.after);
    ++done_;
    Trim();
    return result;
}

void WorkHistory::Clear() {
    steps_.clear();
    done_ = 0;
    heldBytes_ = 0;
}

void WorkHistory::SetBudget(qsizetype budgetBytes) {
    budget_ = std::max<qsizetype>(0, budgetBytes);
    Trim();
}

// One step is kept even when it alone exceeds the budget, so a budget of 0 still leaves the latest
// command to undo after Record.
void WorkHistory::Trim() {
    // The oldest step first; once nothing is left to undo, the redo step
    // farthest away, so the ones left still follow on from the picture shown.
    while (heldBytes_ > budget_ && steps_.size() > 1) {
        if (done_ > 0) {
            heldBytes_ -= BytesOf(steps_.front());
            steps_.pop_front();
            // Removing the front shifts the steps down by one, so done_ moves with them.
            --done_;
        } else {
            heldBytes_ -= BytesOf(steps_.back());
            steps_.pop_back();
        }
    }
}

}  // namespace app
