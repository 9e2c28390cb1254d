/*
 * Fetches the clipboard's offered forms or its data from the X server through xcb. Targets and
 * Data each open a Connection of their own, check that there is an owner, and let FirstAnswer send
 * the request, wait for the owner's notice and take the property holding the answer. Data goes on
 * piece by piece when that answer is marked INCR. The order is fixed: Convert before the first
 * wait, and Take before waiting for the next piece.
 */
#include "surface/X11Selection.h"

#include <QtEndian>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace surface {

namespace {

using Clock = std::chrono::steady_clock;
using Outcome = SelectionAnswer::Outcome;

// How often a wait looks at its stop.
constexpr std::chrono::milliseconds kStopPoll{50};
// The longest piece asked of the server at once, in 32-bit units.
constexpr uint32_t kPieceUnits = 1 << 18;

// xcb hands out replies and events from malloc, so they must go back through free, not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// A connection with a window of its own that receives the owner's answers.
class Connection {
public:
    Connection() {
        int screenNumber = 0;
        // A null name makes xcb take DISPLAY. The result is non-null even on failure and must
        // still be disconnected, so the early returns below leave that to the destructor and ok_
        // at false.
        connection_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection_)) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        // Steps to the screen DISPLAY names: ":0.1" gives screenNumber 1 and one step. The rem
        // test stops the walk at the last screen.
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
        if (screens.rem == 0) return;
        window_ = xcb_generate_id(connection_);
        // AwaitNewPiece depends on these events; without the mask the server would not report the
        // owner's writes to the property. SelectionNotify needs no mask.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &events);
        clipboard_ = Atom("CLIPBOARD");
        property_ = Atom("PRISMULE_CLIPBOARD");
        incr_ = Atom("INCR");
        targets_ = Atom("TARGETS");
        ok_ = clipboard_ && property_ && incr_ && targets_;
    }
    ~Connection() {
        if (connection_) xcb_disconnect(connection_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Ok() const { return ok_ && !xcb_connection_has_error(connection_); }

    xcb_atom_t Atom(const QByteArray& name) {
        // The 0 makes the server create a name it does not know yet, so NONE here means a failed
        // request, not an unknown form.
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.constData());
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection_, cookie, nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QStringList Names(const std::vector<xcb_atom_t>& atoms) {
        // Sending all requests before reading the first reply saves a round trip per atom. An atom
        // the server cannot name is left out, so the list may be shorter than `atoms`.
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        for (const xcb_atom_t atom : atoms) cookies.push_back(xcb_get_atom_name(connection_, atom));
        QStringList names;
        for (const xcb_get_atom_name_cookie_t& cookie : cookies) {
            const Reply<xcb_get_atom_name_reply_t> reply(
                xcb_get_atom_name_reply(connection_, cookie, nullptr));
            if (!reply) continue;
            names << QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                         xcb_get_atom_name_name_length(reply.get()));
        }
        return names;
    }

    bool HasOwner() {
        const Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr));
        return reply && reply->owner != XCB_WINDOW_NONE;
    }

    // Asks the owner for `target`; its answer is a SelectionNotify.
    void Convert(xcb_atom_t target) {
        xcb_convert_selection(connection_, window_, clipboard_, target, property_,
                              XCB_CURRENT_TIME);
        // Requests sit in xcb's buffer until flushed, and Await only polls the socket; left
        // unsent, this one would run into the deadline.
        xcb_flush(connection_);
    }

    // The owner's notice that the answer is in the property (true) or that
    // it has none (false); nothing when it did not come before `deadline`.
    std::optional<bool> AwaitNotify(Clock::time_point deadline, const std::function<bool()>& stop,
                                    bool* stopped) {
        Reply<xcb_generic_event_t> event = Await(deadline, stop, stopped, [&](auto* e) {
            // The top bit marks events sent by another client, as an owner's SelectionNotify is;
            // it must be masked off before the type is compared.
            if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
            const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(e);
            return notify->requestor == window_ && notify->selection == clipboard_;
        });
        if (!event) return std::nullopt;
        return reinterpret_cast<xcb_selection_notify_event_t*>(event.get())->property !=
               XCB_ATOM_NONE;
    }

    // The owner put the next piece of a long answer into the property.
    bool AwaitNewPiece(Clock::time_point deadline, const std::function<bool()>& stop,
                       bool* stopped) {
        return Await(deadline, stop, stopped, [&](auto* e) {
                   // Take's own deletion raises a PropertyNotify too, with another state; without
                   // the state test below it would pass for a new piece.
                   if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
                   const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(e);
                   return notify->window == window_ && notify->atom == property_ &&
                          notify->state == XCB_PROPERTY_NEW_VALUE;
               }) != nullptr;
    }

    struct Property {
        xcb_atom_t type = XCB_ATOM_NONE;
        uint8_t format = 0;
        QByteArray bytes;
    };

    // Reads the property whole and deletes it (which tells the owner of a
    // long answer to send the next piece); nothing when it would pass
    // `mostBytes`.
    std::optional<Property> Take(qint64 mostBytes, bool* tooLarge) {
        Property property;
        uint32_t offset = 0;
        while (true) {
            // The 1 asks for deletion, which the server carries out only with the read that leaves
            // bytes_after at 0. Offsets count 4-byte units: 2,500,000 bytes come as 1,048,576,
            // 1,048,576 and 402,848, read at 0, 262,144 and 524,288.
            const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY,
                                 offset, kPieceUnits),
                nullptr));
            if (!reply) return std::nullopt;
            const int length = xcb_get_property_value_length(reply.get());
            // The sum is the whole property's size, so the first reply settles the matter before
            // anything is appended; exactly `mostBytes` still passes. The explicit delete is
            // needed because a read with bytes left over deletes nothing.
            if (property.bytes.size() + length + qint64(reply->bytes_after) > mostBytes) {
                *tooLarge = true;
                xcb_delete_property(connection_, window_, property_);
                xcb_flush(connection_);
                return std::nullopt;
            }
            property.type = reply->type;
            property.format = reply->format;
            property.bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                  length);
            offset += static_cast<uint32_t>(length) / 4;
            if (reply->bytes_after == 0) break;
        }
        xcb_flush(connection_);
        return property;
    }

    xcb_atom_t Incr() const { return incr_; }
    xcb_atom_t TargetsAtom() const { return targets_; }

private:
    // Drains what has arrived before testing the deadline, so an event already here counts even
    // when time is up. Events that are not wanted are dropped for good, so waits must be made in
    // the order the events come. Null means a broken connection, a stop or the deadline; only a
    // stop sets `stopped`.
    template <typename Wanted>
    Reply<xcb_generic_event_t> Await(Clock::time_point deadline, const std::function<bool()>& stop,
                                     bool* stopped, Wanted wanted) {
        while (true) {
            while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
                Reply<xcb_generic_event_t> event(raw);
                if (wanted(event.get())) return event;
            }
            if (xcb_connection_has_error(connection_)) return nullptr;
            if (stop && stop()) {
                *stopped = true;
                return nullptr;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return nullptr;
            // Sleeps at most 50 ms so that `stop` is asked again: 120 ms left becomes waits of 50,
            // 50 and about 20. The loop looks for events whatever poll returns.
            pollfd socket{xcb_get_file_descriptor(connection_), POLLIN, 0};
            (void)::poll(&socket, 1, static_cast<int>(std::min(left, kStopPoll).count()));
        }
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE, property_ = XCB_ATOM_NONE, incr_ = XCB_ATOM_NONE,
               targets_ = XCB_ATOM_NONE;
    bool ok_ = false;
};

SelectionAnswer Failed(Outcome outcome) {
    SelectionAnswer answer;
    answer.outcome = outcome;
    return answer;
}

// Asks the owner for `target` and takes the property its answer is put in,
// at most `mostBytes` of it; nothing when it fails, `failed` saying why.
std::optional<Connection::Property> FirstAnswer(Connection& x, xcb_atom_t target,
                                                std::chrono::milliseconds wait,
                                                const std::function<bool()>& stop, qint64 mostBytes,
                                                Outcome* failed) {
    x.Convert(target);
    bool stopped = false;
    const std::optional<bool> notified = x.AwaitNotify(Clock::now() + wait, stop, &stopped);
    // A stop is told apart first because it also leaves `notified` empty. Otherwise empty means
    // silence until the deadline or a lost connection, and false is the owner's refusal.
    if (stopped || !notified || !*notified) {
        *failed = stopped ? Outcome::Stopped : !notified ? Outcome::NoAnswer : Outcome::NotOffered;
        return std::nullopt;
    }
    bool tooLarge = false;
    std::optional<Connection::Property> property = x.Take(mostBytes, &tooLarge);
    if (!property) *failed = tooLarge ? Outcome::TooLarge : Outcome::NoAnswer;
    return property;
}

}  // namespace

SelectionAnswer X11Selection::Targets(const std::function<bool()>& stop) const {
    Connection x;
    if (!x.Ok()) return Failed(Outcome::NoServer);
    if (!x.HasOwner()) return Failed(Outcome::NoOwner);
    Outcome failed = Outcome::NoAnswer;
    const std::optional<Connection::Property> property =
        FirstAnswer(x, x.TargetsAtom(), wait_, stop, 1 << 20, &failed);
    if (!property) return Failed(failed);
    std::vector<xcb_atom_t> atoms;
    // Atoms are 32-bit values in this machine's byte order. An answer in another format gives an
    // empty list but still counts as Answered.
    if (property->format == 32)
        for (qsizetype at = 0; at + 4 <= property->bytes.size(); at += 4)
            atoms.push_back(qFromUnaligned<xcb_atom_t>(property->bytes.constData() + at));
    SelectionAnswer answer;
    answer.outcome = Outcome::Answered;
    answer.targets = x.Names(atoms);
    return answer;
}

SelectionAnswer X11Selection::Data(const QString& target, qint64 mostBytes,
                                   const sys::WorkProgress& progress) const {
    Connection x;
    if (!x.Ok()) return Failed(Outcome::NoServer);
    if (!x.HasOwner()) return Failed(Outcome::NoOwner);
    const xcb_atom_t atom = x.Atom(target.toLatin1());
    if (atom == XCB_ATOM_NONE) return Failed(Outcome::NotOffered);
    // While waiting, progress is called with 0 of 0 merely to hear whether to go on; an empty
    // progress never stops the wait.
    const auto stop = [&] { return progress && !progress(0, 0); };
    Outcome failed = Outcome::NoAnswer;
    std::optional<Connection::Property> first =
        FirstAnswer(x, atom, wait_, stop, mostBytes, &failed);
    if (!first) return Failed(failed);
    SelectionAnswer answer;
    if (first->type != x.Incr()) {
        answer.outcome = Outcome::Answered;
        answer.data = std::move(first->bytes);
        return answer;
    }
    // A long answer comes in pieces, each one put into the property once the
    // one before has been taken; an empty piece ends it. The first property
    // holds the owner's estimate of the whole.
    const qint64 estimate =
        first->bytes.size() >= 4 ? qFromUnaligned<quint32>(first->bytes.constData()) : 0;
    QByteArray data;
    bool stopped = false;
    bool tooLarge = false;
    while (true) {
        if (!x.AwaitNewPiece(Clock::now() + wait_, stop, &stopped))
            return Failed(stopped ? Outcome::Stopped : Outcome::NoAnswer);
        // The limit holds for the sum: with 1,000 allowed and 600 in, a piece of 500 is refused
        // because only 400 are left.
        const std::optional<Connection::Property> piece =
            x.Take(mostBytes - data.size(), &tooLarge);
        if (!piece) return Failed(tooLarge ? Outcome::TooLarge : Outcome::NoAnswer);
        if (piece->bytes.isEmpty()) break;
        data += piece->bytes;
        // The estimate can be too low or 0, so the total is raised to the bytes in: 1,200 in of an
        // estimated 1,000 is told as 1,200 of 1,200.
        if (progress && !progress(data.size(), std::max<qint64>(estimate, data.size())))
            return Failed(Outcome::Stopped);
    }
    answer.outcome = Outcome::Answered;
    answer.data = std::move(data);
    return answer;
}

}  // namespace surface
