// The phone keyboard: while a form offers the phone, a small HTTP/1.1 server of our own on the
// local network serves a phone one page with an input per field, and the page posts what is
// typed back as JSON. The server checks the page's access token, validates the posted changes
// and hands each accepted post to a callback as a PhoneMessage.
//
// Everything runs on the background runtime; nothing here knows about Qt. The address of a
// running link carries its access token: it is shown to the user (as a QR code) and never
// logged, nor are the values a phone posts.
#pragma once

#include "nortavine/contracts/service.hpp"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// One field of the form on the TV. The id is the input's name on the phone page and the key of
// the values the phone sends back. A secret field's value never leaves the TV: the page shows
// it as an empty password input whatever `value` holds. A multi-line field is a text area on
// the page and keeps the line feeds the phone sends; every other field keeps none.
struct PhoneField {
    std::string id;
    std::string label;
    std::string value;
    bool secret = false;
    bool multiline = false;
    friend bool operator==(const PhoneField&, const PhoneField&) = default;
};

// What one post of the phone page carries: the fields changed since the page loaded (field id
// to its new text; possibly none) and whether the user pressed "Send to TV". `another_phone`: the
// post came from another phone than the one typing until then, which took over (the phone typing
// before is told so, and nothing it sends is handed on any more).
struct PhoneMessage {
    std::map<std::string, std::string> changes;
    bool submit = false;
    bool another_phone = false;
    friend bool operator==(const PhoneMessage&, const PhoneMessage&) = default;
};

// How the form on the TV is finished once the phone has sent it: with the form's own button on the
// TV ("Save", "Sign in"), or, for the on-screen keyboard's entry, by "Send to TV" itself, which
// enters the text.
enum class PhoneFinish : std::uint8_t { OnTheTv, BySending };
// What says so: the phone page's line under the form, its status once "Send to TV" went through,
// and the panel's instructions on the TV.
std::string_view phone_page_hint(PhoneFinish finish);
std::string_view phone_sent_status(PhoneFinish finish);
std::string_view phone_panel_instructions(PhoneFinish finish);

// The server's fixed limits. Tests shorten the waits; the app keeps the defaults.
//
// A peer is the address a connection comes from. A peer that has shown the link's token (a
// request line with the right one) is known from then on; every other peer is a stranger. The
// bounds are taken as a connection is accepted, with what it has sent already: each peer, known
// or not, has at most `max_requests_per_second` connections taken in a second; a stranger has at
// most `max_peer_connections` at once, a known peer (or a connection that has shown the token)
// `max_known_peer_connections`. A stranger's connection whose request line has not come yet
// holds one of `max_connections` places shared by all strangers; when they are all held, a new
// connection takes the place of the oldest one of the stranger holding the most, which is closed.
// The token is checked as soon as the request line is in: a request without it is answered and
// closed at once, the rest of its head and its body never waited for. So strangers, however many
// or however slow, take neither the places of the phone that opened the page nor those of a new
// phone showing the token, whose request line comes at once.
struct PhoneLinkLimits {
    std::size_t read_chunk = 4096;                        // bytes per read
    std::size_t max_head = 16384;                         // request head, blank line included
    std::size_t max_body = 65536;                         // request body
    std::chrono::milliseconds head_time{2500};            // the request line and headers of a connection
    std::chrono::milliseconds connection_time{20000};     // the whole exchange of one connection
    std::chrono::milliseconds accept_wait{1000};          // longest wait between two flag checks
    std::chrono::milliseconds linger_idle{15000};         // time from the closing before a lingering link stops
    std::chrono::milliseconds accept_retry{100};          // pause after a failed accept
    std::size_t max_connections = 16;                     // strangers' connections before their request line
    std::size_t max_peer_connections = 4;                 // one stranger's connections at once
    std::size_t max_known_peer_connections = 16;          // one known peer's connections at once
    std::size_t max_requests_per_second = 40;             // connections taken per second, per peer
    std::size_t max_known_peers = 16;                     // peers remembered as known; later ones stay strangers
};

// The monotonic clock the link decides by (deadlines, linger, the request rate).
using PhoneClock = std::function<std::chrono::steady_clock::time_point()>;

struct PhoneLinkOptions {
    PhoneLinkLimits limits{};
    // What the page tells the phone about finishing the form.
    PhoneFinish finish = PhoneFinish::OnTheTv;
    // Empty: std::chrono::steady_clock::now.
    PhoneClock clock;
    // The dotted IPv4 address to listen on and to put in the page address instead of the
    // address found by local_network_address (tests use 127.0.0.1).
    std::optional<std::string> bind_address;
};

// The flags one running link shares with its accept loop.
struct PhoneLinkFlags {
    // The link's clock; set before the link's handle is made, never changed after.
    PhoneClock clock;
    std::atomic<bool> linger_claimed{false}; // the first linger() took `linger_from`
    std::atomic<std::chrono::steady_clock::rep> linger_from{0}; // when linger() was first called
    std::atomic<bool> linger{false};  // closed on the TV: answer nothing more, stop after the linger time
    std::atomic<bool> stop{false};    // stop at the next check
    std::atomic<bool> running{true};  // cleared when the accept loop has stopped and closed its listener
    std::atomic<std::size_t> connections{0}; // connections being served now
};

// One running link. Move-only; destroying it, or assigning another link to it, stops the link it
// held (at the accept loop's next check, at most about a second later). Every member may be
// called from any thread.
class PhoneLinkHandle {
public:
    PhoneLinkHandle(std::string address, std::shared_ptr<PhoneLinkFlags> flags);
    PhoneLinkHandle(PhoneLinkHandle&& other) noexcept = default;
    PhoneLinkHandle& operator=(PhoneLinkHandle&& other) noexcept;
    PhoneLinkHandle(const PhoneLinkHandle&) = delete;
    PhoneLinkHandle& operator=(const PhoneLinkHandle&) = delete;
    ~PhoneLinkHandle();

    // "http://<address>:<port>/?t=<token>": what the QR code shows. It carries the access
    // token, so it is shown to the user and never logged.
    const std::string& address() const { return address_; }
    // The form was closed on the TV: from now on no request is taken (a page still open gets
    // "410 Gone" for every request with the right token, and no message is handed on), and the
    // link stops once the linger time has passed since this first call. Nothing renews it.
    void linger() const;
    // Stop at the accept loop's next check.
    void stop() const;
    // False once the accept loop has stopped and closed its listener.
    bool running() const;
    // The connections being served now (each ends within the connection time).
    std::size_t connections() const;

private:
    std::string address_;
    std::shared_ptr<PhoneLinkFlags> flags_;
};

// Starts a link for a form: finds the local address, listens on it on a port the system picks,
// makes a fresh access token and starts the accept loop, which keeps running after this
// returns. `on_message` is called on a runtime thread for every accepted post (one at a time
// per connection, possibly from several threads at once; it must only hand the message on).
// The error is a text for the user: "This device isn't on a network a phone can reach." or
// "The phone link couldn't start: " with the system's reason.
Task<std::expected<PhoneLinkHandle, std::string>> start_phone_link(std::string title, std::vector<PhoneField> fields,
                                                                   std::function<void(PhoneMessage)> on_message,
                                                                   PhoneLinkOptions options);
// With the default options. (A plain function, so the options are never a temporary inside
// the caller's co_await.)
Task<std::expected<PhoneLinkHandle, std::string>> start_phone_link(std::string title, std::vector<PhoneField> fields,
                                                                   std::function<void(PhoneMessage)> on_message);

// The PC's IPv4 address on the local network in dotted form: the address the system would
// send from towards a public address (nothing is sent). None when there is no route, or when
// that address is unspecified or loopback.
std::optional<std::string> local_network_address();

// Text safe inside HTML text and double-quoted attribute values: & < > " ' become entities.
std::string escape_html(std::string_view text);

// The posted changes: one JSON object whose every member names a field's id and holds a
// string (a repeated name: the later value counts). None for anything else: a syntax error, a
// value that is not an object, an unknown id, a value of another kind, or text after it. Each
// value is outside text, cleaned by phone_field_text for its field.
std::optional<std::map<std::string, std::string>> parse_phone_changes(std::string_view body,
                                                                      std::span<const PhoneField> fields);

// A value from the phone as its field takes it (cleaned_typed_text of nortavine/text/typed_text.hpp):
// without control characters, bidirectional controls, the format characters that hide text, the
// fillers, noncharacters and private-use characters that show as nothing or stand for nothing,
// and the combining marks piled past a few on one character, which could hide, reorder or cover
// what the TV shows or a service gets; a multi-line field keeps its line feeds and line and
// paragraph separators (U+2028, U+2029), every other field takes none. Ill-formed bytes are kept
// as they are (the JSON reader lets none through).
std::string phone_field_text(std::string_view text, bool multiline);

// What the phone page says once the TV has closed its form (the link answers "Gone"); its inputs
// are disabled then and it sends nothing more.
inline constexpr std::string_view kPhonePageClosedText =
    "Closed on the TV: what you type here no longer reaches it. To type from your phone again, open "
    "the phone panel on the TV and scan its new code.";

// What the phone page says once another phone has taken over the form: the page that sent changes
// last is the one the TV takes, and every page before it is told so; its inputs are disabled then
// and it sends nothing more.
inline constexpr std::string_view kPhonePageTakenOverText =
    "Another phone took over typing for this form, so what you type here no longer reaches the TV. "
    "To type from this phone again, scan the code on the TV again.";

// What a phone is told when the address it opened does not carry this link's token: an old code
// (the panel opened again since), or an address cut short or mistyped. The answer says nothing
// else and shows nothing of the link.
inline constexpr std::string_view kPhoneWrongLinkText =
    "This address doesn't reach the TV: it is old or incomplete. Open the phone panel on the TV and "
    "scan its code again.";

// What the phone page says when a send or ping cannot reach the TV at all: the link has stopped
// (some time after the form closed) or the phone is off the network.
inline constexpr std::string_view kPhonePageLostText =
    "Can't reach the TV. Check that this phone is on the same Wi-Fi, or open the phone panel on the "
    "TV again and scan its new code.";

// The phone page: a heading with the form title, one input per field (in order), the line that
// says how the form is finished, and the script that posts the changes with `token` and `page`
// (the number of this load of the page, which tells the phones apart).
std::string phone_page_html(std::string_view title, std::span<const PhoneField> fields, std::string_view token,
                            PhoneFinish finish = PhoneFinish::OnTheTv, std::uint64_t page = 0);

// The answer to a request without the link's token: a small page for the phone's browser with
// kPhoneWrongLinkText.
std::string phone_wrong_link_html();

} // namespace nortavine::desktop
