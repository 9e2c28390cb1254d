// The clipboard held by another program on a real X server (run under
// Xvfb): an owner that answers late, or never, or sends a large picture in
// pieces, as a small X client in this test plays it.
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "MainWindowProbe.h"
#include "app/frmMain.h"
#include "settings/Settings.h"
#include "surface/Clipboard.h"
#include "surface/MsgBox.h"

using namespace std::chrono_literals;

namespace {

// A fixed pattern, in which seed changes the red channel alone: at x = 2, y = 3 with seed 5 the
// pixel is red 10, green 23, blue 1.
QImage Picture(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * seed) & 0xff, (y * 7 + x) & 0xff, (x ^ y) & 0xff));
    return image;
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png", 100);  // uncompressed: large pictures come in pieces
    return bytes;
}

// Another program that takes the clipboard and answers requests for it as
// told: the list of forms it offers (at once, once let go, or never), and
// a PNG picture (sent, in pieces when large, or never).
class FakeOwner {
public:
    enum class Offers { AtOnce, WhenLetGo, Never };
    enum class Sends { Picture, Never };

    // Takes the clipboard before the thread starts; from then on the thread alone reads the
    // connection's events. When the connection fails, Ok() stays false and no thread runs.
    FakeOwner(Offers offers, Sends sends, QByteArray png = {})
        : offers_(offers), sends_(sends), png_(std::move(png)) {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard_ = Atom("CLIPBOARD");
        targets_ = Atom("TARGETS");
        png_atom_ = Atom("image/png");
        incr_ = Atom("INCR");
        xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        thread_ = std::thread([this] { Serve(); });
        ok_ = true;
    }
    ~FakeOwner() {
        // The order matters: the thread uses the connection until Serve sees ending_, so it is
        // joined before the disconnect. A connection that failed has to be disconnected as well.
        ending_ = true;
        if (thread_.joinable()) thread_.join();
        if (connection_) xcb_disconnect(connection_);
    }
    bool Ok() const { return ok_; }

    // Called on the owner's thread when a request of each kind arrives.
    std::function<void()> onOffersAsked, onPictureAsked;
    void LetGo() { letGo_ = true; }
    std::atomic<int> offersAsked{0}, pictureAsked{0};

private:
    // Asks the server for the number behind a name, creating it if needed (the 0), and waits for
    // the reply. The reply is heap memory the caller frees; a failed request gives none and yields
    // XCB_ATOM_NONE.
    xcb_atom_t Atom(const char* name) {
        const auto cookie = xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    // Tells the requestor that its answer is ready in the property, so the data has to be Put
    // before. A property of XCB_ATOM_NONE is the protocol's way to refuse.
    void Notify(const xcb_selection_request_event_t& request, bool answered) {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = answered ? request.property : xcb_atom_t(XCB_ATOM_NONE);
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(connection_);
    }

    // `count` is in units of `format` bits: two atoms at 32 are 8 bytes, while at 8 it is the byte
    // count. The request is just queued; the caller flushes, through Notify or itself.
    void Put(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, int format,
             const void* data, uint32_t count) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, property, type,
                            uint8_t(format), count, data);
    }

    void AnswerOffers(const xcb_selection_request_event_t& request) {
        const xcb_atom_t offered[] = {targets_, png_atom_};
        Put(request.requestor, request.property, XCB_ATOM_ATOM, 32, offered, 2);
        Notify(request, true);
    }

    // Large pictures go in pieces: the requestor deletes the property for
    // each next one.
    static constexpr qsizetype kPiece = 64 * 1024;
    // Up to 64 KiB the picture goes straight into the property. Above that the INCR protocol
    // starts: the property first holds just the total size under the type INCR, and NextPiece
    // sends the data once the requestor has deleted it.
    void SendPicture(const xcb_selection_request_event_t& request) {
        if (png_.size() <= kPiece) {
            Put(request.requestor, request.property, png_atom_, 8, png_.constData(),
                uint32_t(png_.size()));
            Notify(request, true);
            return;
        }
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // The window belongs to another client, so its property changes have to be asked for, and
        // before the INCR property is written, or the first deletion could be missed. Event masks
        // are per client, so the requestor's own stays as it was.
        xcb_change_window_attributes(connection_, request.requestor, XCB_CW_EVENT_MASK, &events);
        const uint32_t size = uint32_t(png_.size());
        Put(request.requestor, request.property, incr_, 32, &size, 1);
        Notify(request, true);
        incremental_ = request;
        sent_ = 0;
    }

    void NextPiece(const xcb_property_notify_event_t& notify) {
        // Putting a piece raises a property event too; the test for XCB_PROPERTY_DELETE skips
        // those, or pieces would overwrite each other before they are read.
        if (!incremental_ || notify.window != incremental_->requestor ||
            notify.atom != incremental_->property || notify.state != XCB_PROPERTY_DELETE)
            return;
        // A picture of 180000 bytes goes as 65536, 65536, 48928 and then 0. The empty piece tells
        // the requestor that the transfer is over; incremental_ is then dropped, so later
        // deletions are ignored.
        const qsizetype piece = std::min(kPiece, png_.size() - sent_);
        Put(incremental_->requestor, incremental_->property, png_atom_, 8, png_.constData() + sent_,
            uint32_t(piece));
        xcb_flush(connection_);
        sent_ += piece;
        if (piece == 0) incremental_.reset();
    }

    // Runs on the owner's thread and handles one event at a time until ending_ is set. Requests
    // under Offers::WhenLetGo wait in `held`; as letGo_ stays set, later ones are answered on the
    // next pass.
    void Serve() {
        std::vector<xcb_selection_request_event_t> held;
        while (!ending_) {
            if (letGo_) {
                for (const auto& request : held) AnswerOffers(request);
                held.clear();
            }
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                // No event is queued: sleep until the socket has data, but for at most 20 ms, so
                // that ending_ and letGo_ are noticed without an event.
                pollfd socket{xcb_get_file_descriptor(connection_), POLLIN, 0};
                ::poll(&socket, 1, 20);
                continue;
            }
            // The top bit marks events that a client sent with SendEvent; it is masked off so that
            // the type compares either way.
            const int type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                // Copied, because the event is freed at the end of the pass while a held or
                // incremental request is needed longer.
                const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (request.target == targets_) {
                    ++offersAsked;
                    if (onOffersAsked) onOffersAsked();
                    if (offers_ == Offers::AtOnce) AnswerOffers(request);
                    else if (offers_ == Offers::WhenLetGo) held.push_back(request);
                } else if (request.target == png_atom_) {
                    ++pictureAsked;
                    if (onPictureAsked) onPictureAsked();
                    if (sends_ == Sends::Picture) SendPicture(request);
                } else {
                    // A form the owner does not have is refused at once, so the requestor need not
                    // wait for it.
                    Notify(request, false);
                }
            } else if (type == XCB_PROPERTY_NOTIFY) {
                NextPiece(*reinterpret_cast<xcb_property_notify_event_t*>(event));
            }
            std::free(event);
        }
    }

    Offers offers_;
    Sends sends_;
    QByteArray png_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = 0, targets_ = 0, png_atom_ = 0, incr_ = 0;
    std::optional<xcb_selection_request_event_t> incremental_;
    qsizetype sent_ = 0;
    std::atomic<bool> ending_{false}, letGo_{false};
    std::thread thread_;
    bool ok_ = false;
};

// Runs `call` on the window's thread as soon as that thread is free.
void OnWindowsThread(std::function<void()> call) {
    // Queued, so a call from the owner's thread returns at once and `call` runs when the window's
    // thread next handles events. What it captures by reference must still exist then.
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
}

struct Window {
    app::frmMain form;
    MainWindowProbe w{form};
    Window() {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) qFatal("the main window did not show");
    }
};

}  // namespace

class ClipboardOwnerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pasteItemFollowsAnOwnerThatAnswersLate();
    void pasteAnOwnerNeverSendsIsTold();
    void pasteArrivesFromAnotherProgram_data();
    void pasteArrivesFromAnotherProgram();
    void pasteWaitingForAnOwnerCanBeStopped();

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

void ClipboardOwnerTest::initTestCase() {
    // A skip in initTestCase skips the whole class.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
}

void ClipboardOwnerTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    settings::SetSettingsFilePathForTesting(folder_->filePath(QStringLiteral("prismule.ini")));
}

void ClipboardOwnerTest::cleanup() {
    // cleanup also runs when a check has ended a test early, so a changed wait does not reach the
    // next test.
    surface::SetClipboardAnswerWaitForTesting(0ms);
    settings::SetSettingsFilePathForTesting(QString());
}

// The owner answers what it offers only once the window's thread has run
// something after the question came: a window that waited on the owner
// would not, and would miss the answer. The item follows the answer.
void ClipboardOwnerTest::pasteItemFollowsAnOwnerThatAnswersLate() {
    Window f;
    QVERIFY(!f.w.mnuEditPaste->isEnabled());
    FakeOwner owner(FakeOwner::Offers::WhenLetGo, FakeOwner::Sends::Picture, Png(Picture(9, 7, 3)));
    QVERIFY(owner.Ok());
    std::atomic<bool> windowRan{false};
    owner.onOffersAsked = [&] {
        OnWindowsThread([&] {
            windowRan = true;
            owner.LetGo();
        });
    };
    // The macro runs the event loop while it waits, which lets the queued call and the owner's
    // answer through.
    QTRY_VERIFY_WITH_TIMEOUT(f.w.mnuEditPaste->isEnabled(), 20000);
    QVERIFY(windowRan);
    QVERIFY(owner.offersAsked >= 1);
}

// An owner that offers a picture and never sends it: the window goes on
// running while the paste waits, and the paste says the picture did not
// arrive; the source picture stays.
void ClipboardOwnerTest::pasteAnOwnerNeverSendsIsTold() {
    surface::SetClipboardAnswerWaitForTesting(300ms);
    Window f;
    const QImage before = Picture(6, 6, 1);
    f.w.Picture1->SetPicture({before, false});
    FakeOwner owner(FakeOwner::Offers::AtOnce, FakeOwner::Sends::Never);
    QVERIFY(owner.Ok());
    QTRY_VERIFY_WITH_TIMEOUT(f.w.mnuEditPaste->isEnabled(), 20000);
    bool pasting = false;
    std::atomic<bool> ranWhilePasting{false};
    // trigger() does not return while the paste lasts, so the queued call can see pasting as true
    // just when the paste itself lets events run. Both sides use pasting on the window's thread,
    // so a plain bool is enough.
    owner.onPictureAsked = [&] { OnWindowsThread([&] { ranWhilePasting = pasting; }); };
    surface::MsgBoxRecorder messages;
    pasting = true;
    f.w.mnuEditPaste->trigger();
    pasting = false;

    QVERIFY(owner.pictureAsked >= 1);
    QVERIFY2(ranWhilePasting, "the window runs while the paste waits for the picture");
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].prompt.contains(QStringLiteral("画像が届きません")),
             qPrintable(messages.shown[0].prompt));
    QCOMPARE(f.w.Picture1->Picture().image, before);
}

void ClipboardOwnerTest::pasteArrivesFromAnotherProgram_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("small, in one piece") << QSize(20, 10);
    // At 3 bytes a pixel 300 x 200 is about 180000 bytes, above kPiece; 20 x 10 is about 600.
    QTest::newRow("large, in pieces") << QSize(300, 200);
}

void ClipboardOwnerTest::pasteArrivesFromAnotherProgram() {
    QFETCH(QSize, size);
    Window f;
    const QImage picture = Picture(size.width(), size.height(), 5);
    FakeOwner owner(FakeOwner::Offers::AtOnce, FakeOwner::Sends::Picture, Png(picture));
    QVERIFY(owner.Ok());
    QTRY_VERIFY_WITH_TIMEOUT(f.w.mnuEditPaste->isEnabled(), 20000);
    surface::MsgBoxRecorder messages;
    f.w.mnuEditPaste->trigger();
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.shown.value(0).prompt));
    QCOMPARE(f.w.Picture1->Picture().image, picture);
}

// While the owner keeps the picture back, the paste's progress dialog
// shows; its Cancel ends the paste, the source picture as it was, no word.
void ClipboardOwnerTest::pasteWaitingForAnOwnerCanBeStopped() {
    // Long enough that Cancel, not the end of the wait, finishes the paste.
    surface::SetClipboardAnswerWaitForTesting(60s);
    Window f;
    const QImage before = Picture(6, 6, 2);
    f.w.Picture1->SetPicture({before, false});
    FakeOwner owner(FakeOwner::Offers::AtOnce, FakeOwner::Sends::Never);
    QVERIFY(owner.Ok());
    QTRY_VERIFY_WITH_TIMEOUT(f.w.mnuEditPaste->isEnabled(), 20000);
    bool cancelled = false;
    QTimer watch;
    // The click has to come from inside trigger(), which blocks until the paste ends, so a timer
    // looks every 50 ms for a visible progress dialog. `cancelled` limits it to one click.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget);
                dialog && dialog->isVisible())
                if (QPushButton* button = dialog->findChild<QPushButton*>(); button && !cancelled) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    cancelled = true;
                }
    });
    watch.start(50);
    surface::MsgBoxRecorder messages;
    f.w.mnuEditPaste->trigger();
    watch.stop();

    // Without a click the paste would have ended some other way, and the checks below would prove
    // nothing about Cancel.
    QVERIFY(cancelled);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(f.w.Picture1->Picture().image, before);
}

QTEST_MAIN(ClipboardOwnerTest)
#include "tst_ClipboardOwner.moc"
