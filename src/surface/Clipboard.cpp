#include "surface/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "pictures/ClipboardData.h"
#include "pictures/Numbers.h"
#include "surface/X11Selection.h"

namespace surface {

namespace {

using namespace std::chrono_literals;
using Outcome = SelectionAnswer::Outcome;

// How long another program may take to say what it offers, and to start
// (or go on) sending a picture. The paste runs behind a progress dialog
// that can stop it, so its wait may be longer.
constexpr std::chrono::milliseconds kOffersWait = 2s;
constexpr std::chrono::milliseconds kPictureWait = 10s;
std::atomic<long long> waitForTesting{0};

std::chrono::milliseconds Wait(std::chrono::milliseconds usual) {
    const long long testing = waitForTesting.load();
    return testing > 0 ? std::chrono::milliseconds(testing) : usual;
}

// No encoded form of a picture within the limits is larger than it is as
// an uncompressed 32-bit BMP file, with room for headers.
constexpr qint64 kMostPictureBytes = 4 * pictures::kMaxPicturePixels + (qint64(1) << 20);

// Whether the clipboard's owner is another program on an X server, which
// the window must not wait on. The program's own data, and the platforms
// whose data is at hand, are read at once.
bool OwnerIsElsewhere() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && !clipboard->ownsClipboard();
}

const QMimeData* ClipboardData() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

// Of data at hand, the one form the picture is read from, in data of its
// own that may be read on any thread.
std::unique_ptr<QMimeData> CopyOfPicture(const QMimeData* data) {
    if (!pictures::HoldsPicture(data)) return nullptr;
    auto copy = std::make_unique<QMimeData>();
    for (const QString& type : pictures::ReadableImageTypes(data->formats())) {
        const QByteArray bytes = data->data(type);
        if (bytes.isEmpty()) continue;
        copy->setData(type, bytes);
        return copy;
    }
    copy->setImageData(data->imageData());
    return copy;
}

QString NotArrived() {
    return QStringLiteral("画像が届きません\n(ｸﾘｯﾌﾟﾎﾞｰﾄﾞの画像を持っているﾌﾟﾛｸﾞﾗﾑが応答しません)");
}

ClipboardRead Refused(const QString& reason) {
    ClipboardRead read;
    read.outcome = ClipboardRead::Outcome::Refused;
    read.loaded.error = reason;
    return read;
}

ClipboardRead OfOutcome(ClipboardRead::Outcome outcome) {
    ClipboardRead read;
    read.outcome = outcome;
    return read;
}

ClipboardRead Decoded(const QMimeData& data, const sys::WorkProgress& progress) {
    ClipboardRead read;
    read.loaded = pictures::ReadPictureFromClipboardData(&data);
    // A stop asked for while the picture was decoded is still a stop.
    if (progress && !progress(1, 1)) return OfOutcome(ClipboardRead::Outcome::Stopped);
    read.outcome =
        read.loaded.ok() ? ClipboardRead::Outcome::Read : ClipboardRead::Outcome::Refused;
    return read;
}

}  // namespace

ClipboardOffers::ClipboardOffers(QObject* parent) : QObject(parent) {}

ClipboardOffers::~ClipboardOffers() {
    {
        const std::lock_guard lock(guard_);
        ending_ = true;
    }
    superseded_ = true;
    wake_.notify_all();
    if (asker_.joinable()) asker_.join();
}

void ClipboardOffers::Ask() {
    if (OwnerIsElsewhere()) {
        AskInTheBackground();
        return;
    }
    const bool holds = pictures::HoldsPicture(ClipboardData());
    if (holds == holds_) return;
    holds_ = holds;
    emit Changed();
}

void ClipboardOffers::AskInTheBackground() {
    {
        const std::lock_guard lock(guard_);
        pending_ = true;
    }
    superseded_ = true;  // an answer still awaited is of a clipboard gone
    wake_.notify_all();
    if (!asker_.joinable()) asker_ = std::thread([this] { Serve(); });
}

// The asking thread: one question at a time, the newest one.
void ClipboardOffers::Serve() {
    while (true) {
        {
            std::unique_lock lock(guard_);
            wake_.wait(lock, [this] { return pending_ || ending_; });
            if (ending_) return;
            pending_ = false;
            superseded_ = false;
        }
        const SelectionAnswer answer =
            X11Selection(Wait(kOffersWait)).Targets([this] { return superseded_.load(); });
        if (answer.outcome == Outcome::Stopped) continue;
        const bool holds =
            answer.outcome == Outcome::Answered
                ? !pictures::ReadableImageTypes(answer.targets).isEmpty()
                : answer.outcome == Outcome::NoAnswer || answer.outcome == Outcome::TooLarge;
        QMetaObject::invokeMethod(
            this,
            [this, holds] {
                if (holds == holds_) return;
                holds_ = holds;
                emit Changed();
            },
            Qt::QueuedConnection);
    }
}

ClipboardPicture::ClipboardPicture() = default;
ClipboardPicture::ClipboardPicture(ClipboardPicture&&) noexcept = default;
ClipboardPicture::~ClipboardPicture() = default;

ClipboardPicture ClipboardPicture::Take() {
    ClipboardPicture picture;
    if (OwnerIsElsewhere()) picture.askOwner_ = true;
    else picture.copy_ = CopyOfPicture(ClipboardData());
    return picture;
}

ClipboardRead ClipboardPicture::Read(const sys::WorkProgress& progress) const {
    if (copy_) return Decoded(*copy_, progress);
    if (!askOwner_) return OfOutcome(ClipboardRead::Outcome::NoPicture);
    const X11Selection selection(Wait(kPictureWait));
    const SelectionAnswer offered =
        selection.Targets([&progress] { return progress && !progress(0, 0); });
    switch (offered.outcome) {
        case Outcome::Answered:
            break;
        case Outcome::Stopped:
            return OfOutcome(ClipboardRead::Outcome::Stopped);
        case Outcome::NoAnswer:
        case Outcome::TooLarge:
            return Refused(NotArrived());
        case Outcome::NoOwner:
        case Outcome::NotOffered:
        case Outcome::NoServer:
            return OfOutcome(ClipboardRead::Outcome::NoPicture);
    }
    const QStringList types = pictures::ReadableImageTypes(offered.targets);
    if (types.isEmpty()) return OfOutcome(ClipboardRead::Outcome::NoPicture);
    const SelectionAnswer sent = selection.Data(types.first(), kMostPictureBytes, progress);
    switch (sent.outcome) {
        case Outcome::Answered:
            break;
        case Outcome::Stopped:
            return OfOutcome(ClipboardRead::Outcome::Stopped);
        case Outcome::TooLarge:
            return Refused(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの画像が大きすぎます"));
        case Outcome::NoAnswer:
            return Refused(NotArrived());
        case Outcome::NoOwner:
        case Outcome::NotOffered:
        case Outcome::NoServer:
            return OfOutcome(ClipboardRead::Outcome::NoPicture);
    }
    QMimeData data;
    data.setData(types.first(), sent.data);
    return Decoded(data, progress);
}

void PutPictureOnClipboard(const QImage& picture) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(picture);
}

void SetClipboardAnswerWaitForTesting(std::chrono::milliseconds wait) {
    waitForTesting = wait.count();
}

}  // namespace surface
