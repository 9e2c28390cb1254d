/*
 * Draws a small preview of the work picture in each pattern kind and offers them as a grid of
 * buttons that emit Chosen with their kind. The buttons, the pictures and the list of kinds share
 * one index order, which Refresh relies on. Follow marks the previews stale and redraws them at
 * once only while the gallery is visible; otherwise showEvent does it, so many changes while
 * hidden cost one redraw.
 */
#include "app/PatternGallery.h"

#include <QGridLayout>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>

#include "imaging/PatternMap.h"
#include "system/ParallelRows.h"

namespace app {

std::vector<QImage> GalleryPictures(const QImage& work, int wedges, int side) {
    const auto kinds = imaging::PatternKinds();
    // One entry per kind even when the work picture cannot be used; the entries are then null
    // images, which Refresh turns into blank, disabled buttons.
    std::vector<QImage> pictures(kinds.size());
    if (work.isNull() || work.format() != QImage::Format_RGB32) return pictures;
    // Each entry gets pixels of its own before the threads start, so the pieces write to separate
    // images and need no lock.
    for (QImage& picture : pictures) picture = QImage(side, side, QImage::Format_RGB32);
    const imaging::kernels::ConstPixels motif = imaging::kernels::View(work);
    // One kind per piece, the kinds over the threads: each window is too
    // small to be worth cutting further.
    sys::ParallelRows(int(kinds.size()), std::int64_t(1) << 20, [&](int first, int last) {
        for (int k = first; k < last; ++k) {
            const imaging::PatternMap map(kinds[std::size_t(k)].kind, work.size(), wedges);
            map.Render(motif, {0, 0}, imaging::kernels::View(pictures[std::size_t(k)]));
        }
    });
    return pictures;
}

PatternGallery::PatternGallery(std::function<QImage()> work, QWidget* parent)
    : QWidget(parent), work_(std::move(work)) {
    setObjectName(QStringLiteral("PatternGallery"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    constexpr int kColumns = 3;
    const auto kinds = imaging::PatternKinds();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("gallery_") + QString::fromLatin1(kinds[k].symbol));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(kSide, kSide));
        button->setAutoRaise(true);
        const QString caption = QString::fromUtf16(kinds[k].caption);
        button->setText(kinds[k].kind == imaging::PatternKind::Kaleidoscope
                            ? QStringLiteral("Dn")
                            : QString::fromLatin1(kinds[k].symbol));
        button->setToolTip(QString(caption).remove(QStringLiteral("...")));
        // The handler outlives this loop, so it captures a copy of the kind and not a reference to
        // a local.
        const imaging::PatternKind kind = kinds[k].kind;
        connect(button, &QToolButton::clicked, this, [this, kind] { emit Chosen(kind); });
        // Fills row by row: with three columns, index 4 lands in row 1, column 1, both counted
        // from 0.
        grid->addWidget(button, int(k) / kColumns, int(k) % kColumns);
        buttons_.push_back(button);
    }
    pictures_.resize(kinds.size());
    // Calls work_ during construction, so whatever that callback reads must exist by then.
    Refresh();
}

void PatternGallery::Follow(int wedges) {
    wedges_ = wedges;
    stale_ = true;
    if (isVisible()) Refresh();
}

void PatternGallery::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) Refresh();
}

void PatternGallery::Refresh() {
    stale_ = false;
    pictures_ = GalleryPictures(work_ ? work_() : QImage(), wedges_, kSide);
    for (std::size_t k = 0; k < buttons_.size(); ++k) {
        QPixmap shown(kSide, kSide);
        // A new QPixmap has undefined contents, so without a picture it has to be filled.
        if (pictures_[k].isNull()) shown.fill(palette().color(QPalette::Window));
        else shown = QPixmap::fromImage(pictures_[k]);
        buttons_[k]->setIcon(QIcon(shown));
        buttons_[k]->setEnabled(!pictures_[k].isNull());
    }
}

}  // namespace app
