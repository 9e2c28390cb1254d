#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

#include "imaging/PatternKinds.h"

class QToolButton;

namespace app {

// The top-left `side` x `side` window of every kind's result made from
// `work` as the motif (laid side by side where the result is smaller), in
// menu order, computed as windows of the kinds' maps: the cost follows the
// windows, not the results. An empty work picture gives null pictures.
std::vector<QImage> GalleryPictures(const QImage& work, int wedges, int side);

// The pattern family at a glance: a small picture of every kind, made from
// the work picture and kept current by Follow; a click on one asks for that
// kind (Chosen). Each button is named "gallery_" and the kind's symbol.
class PatternGallery : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 72;

    // `work` gives the work picture as the commands read it (the work box's
    // drawing; null when empty), asked for only while pictures are made, so
    // the gallery never holds on to it.
    explicit PatternGallery(std::function<QImage()> work, QWidget* parent = nullptr);

    // Shows the kinds made from the work picture as it is now, the
    // kaleidoscope with `wedges`. While the gallery is hidden it only notes
    // that it must be made again when shown.
    void Follow(int wedges);

    // What the button of the kind at `index` (menu order) shows.
    const QImage& Picture(int index) const { return pictures_[std::size_t(index)]; }

signals:
    void Chosen(imaging::PatternKind kind);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();

    std::vector<QToolButton*> buttons_;
    std::vector<QImage> pictures_;
    std::function<QImage()> work_;
    int wedges_ = imaging::kDefaultWedges;
    bool stale_ = true;
};

}  // namespace app
