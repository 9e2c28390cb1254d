#pragma once

#include <QImage>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "pictures/PictureFile.h"
#include "system/LongWork.h"

class QMimeData;

// The system clipboard, asked without the window ever waiting on another
// program. On an X server the clipboard's owner is another program that
// may answer late or never; it is asked over a connection of the program's
// own, off the window's thread and for a limited time (see X11Selection).
// Where the clipboard is the program's own or the platform's data is at
// hand (the offscreen platform of the tests), it is read at once.
namespace surface {

// Whether the clipboard offers a picture, as last found out.
class ClipboardOffers : public QObject {
    Q_OBJECT

public:
    explicit ClipboardOffers(QObject* parent = nullptr);
    ~ClipboardOffers() override;

    // Finds out again (the clipboard changed, a menu opens): at once where
    // that waits on no one, else in the background, Changed() following the
    // answer. An owner that does not answer in time is taken to offer a
    // picture: the paste then asks again and says what it meets.
    void Ask();
    bool HoldsPicture() const { return holds_; }

signals:
    void Changed();

private:
    void AskInTheBackground();
    void Serve();

    bool holds_ = false;
    std::mutex guard_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool ending_ = false;
    std::atomic<bool> superseded_{false};
    std::thread asker_;
};

// What a paste found.
struct ClipboardRead {
    enum class Outcome { Read, NoPicture, Stopped, Refused };
    Outcome outcome = Outcome::NoPicture;
    pictures::LoadResult loaded;  // Read: the picture; Refused: why, for the user
};

// The clipboard's picture for a paste: taken on the window's thread
// without waiting on anyone, then read (and decoded as a picture file is)
// on any thread.
class ClipboardPicture {
public:
    ClipboardPicture(ClipboardPicture&&) noexcept;
    ~ClipboardPicture();

    // On the window's thread.
    static ClipboardPicture Take();

    // Known already: the clipboard offers no picture.
    bool NothingOffered() const { return !copy_ && !askOwner_; }

    // Once, on any thread. `progress` is told the bytes received from
    // another program; when it says stop, the read ends as Stopped, also
    // after the picture is decoded.
    ClipboardRead Read(const sys::WorkProgress& progress) const;

private:
    ClipboardPicture();

    std::unique_ptr<QMimeData> copy_;  // the data, where it was at hand
    bool askOwner_ = false;            // else: the X server's owner is asked
};

// Puts `picture` on the system clipboard as an image; other programs take it
// in the format they ask for (PNG, BMP, ...).
void PutPictureOnClipboard(const QImage& picture);

// For tests: how long another program's answer (its start, or the next
// piece of a long one) is waited for; zero goes back to the usual times.
void SetClipboardAnswerWaitForTesting(std::chrono::milliseconds wait);

}  // namespace surface
