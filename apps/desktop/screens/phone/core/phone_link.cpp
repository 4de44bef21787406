// The phone link's server: the listener and its accept loop, one task per connection, the
// access token and the local address.
#include "screens/phone/core/phone_link.hpp"

#include "screens/phone/core/phone_http.hpp"

#include "nortavine/log/log.hpp"

#include <asio/buffer.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/address_v4.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace nortavine::desktop {

namespace {

constexpr log::Logger kPhoneLog("phone");

using PhoneTime = std::chrono::steady_clock::time_point;
using PhoneTcp = asio::ip::tcp;

constexpr std::string_view kPhoneNoNetwork = "This device isn't on a network a phone can reach.";
constexpr std::string_view kPhoneCouldNotStart = "The phone link couldn't start: ";

// A peer: the IPv4 address a connection comes from.
using PhonePeer = asio::ip::address_v4::uint_type;

// A stranger's connection whose request line has not come yet: it holds one of the strangers'
// places until it does, or until a newer connection takes its place.
struct PhoneWaiting {
    std::shared_ptr<PhoneTcp::socket> socket;
    PhonePeer peer = 0;
};

// Who is connected: the peers that have shown the token, the connections open now per peer, and
// the strangers' connections waiting for their request line (by the order they came in). The
// accept loop counts a connection in as it takes it; the connection's task counts it out as it
// ends.
struct PhonePeers {
    std::mutex lock;
    std::set<PhonePeer> known;
    std::map<PhonePeer, std::size_t> open;
    std::map<std::uint64_t, PhoneWaiting> waiting;
    std::uint64_t next_waiting = 0;
};

// Which load of the phone page types into the form. Every page served has a number of its own
// (from 1; 0 stands for a client that names none); the page that sends changes is the one typing
// from then on, and the page typing before it is taken over: it is told so from then on and
// nothing it sends is handed on. A page that was never typing may take over at any time, so the
// phone told it was taken over takes over again by scanning the code (a new page).
struct PhoneTyping {
    std::mutex lock;
    std::uint64_t pages = 0;
    bool anyone = false;       // some page has sent changes
    std::uint64_t page = 0;    // the page typing, while `anyone`
    PhonePeer peer = 0;        // where it sends from
    std::set<std::uint64_t> taken_over;
};
// The taken-over pages remembered; past it the oldest are forgotten (they are long closed).
constexpr std::size_t kPhoneMostTakenOver = 256;

// What one link's accept loop and connection tasks share. Only `peers` and `typing` change.
struct PhoneLinkState {
    std::string title;
    std::vector<PhoneField> fields;
    std::string token;
    std::function<void(PhoneMessage)> on_message;
    PhoneFinish finish = PhoneFinish::OnTheTv;
    PhoneLinkLimits limits;
    PhoneClock clock;
    std::shared_ptr<PhoneLinkFlags> flags;
    PhonePeers peers;
    PhoneTyping typing;
};

std::string phone_start_error(const std::error_code& error) {
    return std::string(kPhoneCouldNotStart) + error.message();
}

// 256 bits from the system's random source as 64 lowercase hex digits.
std::expected<std::string, std::error_code> make_phone_token() {
    std::array<unsigned char, 32> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(std::error_code(errno, std::system_category()));
        }
        filled += static_cast<std::size_t>(got);
    }
    constexpr char digits[] = "0123456789abcdef";
    std::string token;
    token.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        token += digits[byte >> 4];
        token += digits[byte & 0xf];
    }
    return token;
}

// ---- one connection

// What a connection ends with: an answer, or a close without one (the deadline passed, or a newer
// stranger took its place). An answer to a request without the token is the last thing the
// connection does: nothing more is waited for from that client.
struct PhoneAnswer {
    bool answered = true;
    std::string_view status;
    std::string_view content_type;
    std::string body;
    bool refused = false;
};

PhoneAnswer phone_no_answer() { return PhoneAnswer{false, {}, {}, {}}; }
PhoneAnswer phone_ok(std::string_view content_type, std::string body) {
    return PhoneAnswer{true, "200 OK", content_type, std::move(body)};
}
PhoneAnswer phone_bad_request() { return PhoneAnswer{true, "400 Bad Request", "text/plain", "Bad request"}; }
PhoneAnswer phone_forbidden() { return PhoneAnswer{true, "403 Forbidden", "text/html; charset=utf-8", phone_wrong_link_html()}; }
PhoneAnswer phone_not_found() { return PhoneAnswer{true, "404 Not Found", "text/plain", "Not found"}; }
PhoneAnswer phone_gone() { return PhoneAnswer{true, "410 Gone", "text/plain", "Closed on the TV"}; }
PhoneAnswer phone_taken_over() { return PhoneAnswer{true, "409 Conflict", "text/plain", "Taken over by another phone"}; }

// Closes a connection's socket once its time is up, checking the link's clock at least every
// `tick` of real time (so a test's clock is followed too).
struct PhoneWatchdog {
    PhoneWatchdog(const asio::any_io_executor& executor, std::shared_ptr<PhoneTcp::socket> watched, PhoneClock now,
                  PhoneTime until, std::chrono::milliseconds every)
        : timer(executor), socket(std::move(watched)), clock(std::move(now)), deadline(until), tick(every) {}
    asio::steady_timer timer;
    std::shared_ptr<PhoneTcp::socket> socket;
    PhoneClock clock;
    PhoneTime deadline;
    std::chrono::milliseconds tick;
    bool finished = false;
};

void phone_watch(const std::shared_ptr<PhoneWatchdog>& dog) {
    if (dog->finished) return;
    const PhoneTime now = dog->clock();
    if (now >= dog->deadline) {
        std::error_code ignored;
        dog->socket->close(ignored);
        return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::steady_clock::duration>(dog->deadline - now);
    dog->timer.expires_after(std::min<std::chrono::steady_clock::duration>(left, dog->tick));
    dog->timer.async_wait([dog](const std::error_code& error) {
        if (!error) phone_watch(dog);
    });
}

// One connection as it was counted in when it was taken: its peer, and its place among the
// strangers' waiting connections while it holds one.
struct PhoneConnectionPeer {
    PhonePeer address = 0;
    std::optional<std::uint64_t> waiting;
};

// Counts a connection out when it ends (it was counted in by the accept loop).
struct PhoneConnectionCount {
    PhoneConnectionCount(std::shared_ptr<PhoneLinkState> counted, PhoneConnectionPeer peer)
        : state(std::move(counted)), from(peer) {}
    PhoneConnectionCount(const PhoneConnectionCount&) = delete;
    PhoneConnectionCount& operator=(const PhoneConnectionCount&) = delete;
    ~PhoneConnectionCount() {
        {
            const std::scoped_lock lock(state->peers.lock);
            const auto open = state->peers.open.find(from.address);
            if (open != state->peers.open.end() && --open->second == 0) state->peers.open.erase(open);
            if (from.waiting) state->peers.waiting.erase(*from.waiting);
        }
        state->flags->connections.fetch_sub(1);
    }
    std::shared_ptr<PhoneLinkState> state;
    PhoneConnectionPeer from;
};

void phone_deliver(const PhoneLinkState& state, PhoneMessage message) {
    if (!state.on_message) return;
    try {
        state.on_message(std::move(message));
    } catch (...) {
        // The receiving side has gone; the phone still gets its "ok".
    }
}

// The request line has been read: the connection gives up its place among the strangers' waiting
// ones, and a peer that showed the token is known from then on. False when the connection had
// lost its place to a newer one before (it is being closed).
bool phone_settle(PhoneLinkState& state, PhoneConnectionPeer& connection, PhoneLineVerdict verdict) {
    const std::scoped_lock lock(state.peers.lock);
    if (connection.waiting) {
        const bool held = state.peers.waiting.erase(*connection.waiting) == 1;
        connection.waiting.reset();
        if (!held) return false;
    }
    if (verdict == PhoneLineVerdict::Token && state.peers.known.size() < state.limits.max_known_peers)
        state.peers.known.insert(connection.address);
    return true;
}

// What a page's send does to who is typing.
enum class PhoneTypingTurn : std::uint8_t {
    Typing,       // the page was typing already (or is the first to send)
    TookOver,     // the page takes over from a page typing on another phone
    TakenOver,    // another page took over from this one: nothing it sends counts
};

PhoneTypingTurn phone_take_typing(PhoneTyping& typing, std::uint64_t page, PhonePeer peer) {
    const std::scoped_lock lock(typing.lock);
    if (typing.taken_over.contains(page)) return PhoneTypingTurn::TakenOver;
    if (!typing.anyone || typing.page == page) {
        typing.anyone = true;
        typing.page = page;
        typing.peer = peer;
        return PhoneTypingTurn::Typing;
    }
    // The same phone with the page loaded again is no other phone, though its old page is out.
    const bool other_phone = typing.peer != peer;
    typing.taken_over.insert(typing.page);
    if (typing.taken_over.size() > kPhoneMostTakenOver) typing.taken_over.erase(typing.taken_over.begin());
    typing.page = page;
    typing.peer = peer;
    return other_phone ? PhoneTypingTurn::TookOver : PhoneTypingTurn::Typing;
}

bool phone_page_taken_over(PhoneTyping& typing, std::uint64_t page) {
    const std::scoped_lock lock(typing.lock);
    return typing.taken_over.contains(page);
}

std::uint64_t phone_next_page(PhoneTyping& typing) {
    const std::scoped_lock lock(typing.lock);
    return ++typing.pages;
}

// The answer to a complete request whose request line showed the token (which comes before the
// route: every path needs it). A link closed on the TV answers it with "Gone"; a page another
// phone took over from is answered "Conflict".
PhoneAnswer phone_route(PhoneLinkState& state, const PhoneRequestHead& head, std::string_view body, PhonePeer peer) {
    if (state.flags->linger.load()) return phone_gone();
    const std::string_view path = phone_request_path(head.target);
    const std::uint64_t page = phone_request_page(head.target);
    if (head.method == "GET" && path == "/") {
        return phone_ok("text/html; charset=utf-8", phone_page_html(state.title, state.fields, state.token, state.finish,
                                                                    phone_next_page(state.typing)));
    }
    if (head.method == "POST" && path == "/ping") {
        if (phone_page_taken_over(state.typing, page)) return phone_taken_over();
        return phone_ok("text/plain", "ok");
    }
    if (head.method == "POST" && (path == "/form" || path == "/form-submit")) {
        std::optional<std::map<std::string, std::string>> changes = parse_phone_changes(body, state.fields);
        if (!changes) return phone_bad_request();
        const PhoneTypingTurn turn = phone_take_typing(state.typing, page, peer);
        if (turn == PhoneTypingTurn::TakenOver) return phone_taken_over();
        if (turn == PhoneTypingTurn::TookOver) kPhoneLog.info("another phone took over the form");
        PhoneMessage message{std::move(*changes), path == "/form-submit", turn == PhoneTypingTurn::TookOver};
        phone_deliver(state, std::move(message));
        return phone_ok("text/plain", "ok");
    }
    return phone_not_found();
}

PhoneAnswer phone_refused(PhoneAnswer answer) {
    answer.refused = true;
    return answer;
}

// Reads one request (request line, rest of the head, then body) and routes it, starting with the
// bytes `buffer` already holds. The token is checked as soon as the request line is in: a request
// without it is answered at once, its head and body never waited for. Once the head is in, the
// watchdog's deadline moves from the head's time to the whole exchange's.
Task<PhoneAnswer> phone_exchange(std::shared_ptr<PhoneTcp::socket> socket, std::shared_ptr<PhoneLinkState> state,
                                 std::shared_ptr<PhoneWatchdog> dog, PhoneTime started, PhoneConnectionPeer& peer,
                                 std::string buffer) {
    const PhoneLinkLimits& limits = state->limits;
    std::vector<char> chunk(std::max<std::size_t>(limits.read_chunk, 1));
    PhoneLineVerdict verdict = phone_request_line_verdict(buffer, state->token, limits.max_head);
    while (verdict == PhoneLineVerdict::Incomplete) {
        std::error_code error;
        auto token = asio::redirect_error(asio::use_awaitable, error);
        const std::size_t got = co_await socket->async_read_some(asio::buffer(chunk), token);
        if (!socket->is_open()) co_return phone_no_answer();
        if (error || got == 0) {
            if (!phone_settle(*state, peer, PhoneLineVerdict::Malformed)) co_return phone_no_answer();
            co_return phone_refused(phone_bad_request());
        }
        buffer.append(chunk.data(), got);
        verdict = phone_request_line_verdict(buffer, state->token, limits.max_head);
    }
    if (!phone_settle(*state, peer, verdict)) co_return phone_no_answer();
    if (verdict == PhoneLineVerdict::Malformed) co_return phone_refused(phone_bad_request());
    if (verdict == PhoneLineVerdict::NoToken) co_return phone_refused(phone_forbidden());

    std::optional<std::size_t> head_end = phone_head_end(buffer);
    if (!head_end && buffer.size() > limits.max_head) co_return phone_bad_request();
    while (!head_end) {
        std::error_code error;
        auto token = asio::redirect_error(asio::use_awaitable, error);
        const std::size_t got = co_await socket->async_read_some(asio::buffer(chunk), token);
        if (!socket->is_open()) co_return phone_no_answer();
        if (error || got == 0) co_return phone_bad_request();
        // A blank line may straddle two reads.
        const std::size_t from = buffer.size() < 3 ? 0 : buffer.size() - 3;
        buffer.append(chunk.data(), got);
        const std::optional<std::size_t> found = phone_head_end(std::string_view(buffer).substr(from));
        if (found) head_end = from + *found;
        else if (buffer.size() > limits.max_head) co_return phone_bad_request();
    }
    if (*head_end > limits.max_head) co_return phone_bad_request();
    dog->deadline = started + limits.connection_time;
    const PhoneHeadResult parsed = parse_phone_head(std::string_view(buffer).substr(0, *head_end), limits.max_body);
    if (!parsed.head) co_return phone_bad_request();
    const PhoneRequestHead& head = *parsed.head;

    std::string body = buffer.substr(*head_end);
    buffer = std::string();
    while (body.size() < head.body_length) {
        std::error_code error;
        auto token = asio::redirect_error(asio::use_awaitable, error);
        const std::size_t got = co_await socket->async_read_some(asio::buffer(chunk), token);
        if (!socket->is_open()) co_return phone_no_answer();
        if (error || got == 0) co_return phone_bad_request();
        body.append(chunk.data(), got);
    }
    body.resize(head.body_length);
    co_return phone_route(*state, head, body, peer.address);
}

// Answers a request without the token and closes the connection at once, without waiting for
// anything: the answer is small enough for the send buffer of a connection that has sent nothing
// before, and of what the client sent only what has come already is read (at most `drain_limit`
// bytes), so that the close does not reset the connection when the client sent no more. The
// socket must not block (see phone_take_waiting). Failures end it quietly.
void phone_refuse(PhoneTcp::socket& socket, const PhoneAnswer& answer, std::size_t drain_limit,
                  std::size_t chunk_size) {
    const std::string text = phone_response_text(answer.status, answer.content_type, answer.body);
    std::error_code error;
    asio::write(socket, asio::buffer(text), error);
    if (!error) socket.shutdown(PhoneTcp::socket::shutdown_send, error);
    std::vector<char> sink(std::max<std::size_t>(chunk_size, 1));
    std::size_t drained = 0;
    while (!error && drained <= drain_limit) drained += socket.read_some(asio::buffer(sink), error);
    std::error_code ignored;
    socket.close(ignored);
}

// Writes the whole answer, ends the sending side, then takes what the phone still sends until
// it closes (at most `drain_limit` bytes), so that closing does not reset the connection
// before the phone has read the answer. Failures end it quietly.
Task<void> write_phone_response(std::shared_ptr<PhoneTcp::socket> socket, std::string text, std::size_t drain_limit,
                                std::size_t chunk_size) {
    std::error_code error;
    auto token = asio::redirect_error(asio::use_awaitable, error);
    co_await asio::async_write(*socket, asio::buffer(text), token);
    if (!error) socket->shutdown(PhoneTcp::socket::shutdown_send, error);
    std::vector<char> sink(std::max<std::size_t>(chunk_size, 1));
    std::size_t drained = 0;
    while (!error && socket->is_open() && drained <= drain_limit) {
        const std::size_t got = co_await socket->async_read_some(asio::buffer(sink), token);
        drained += got;
    }
}

// Serves one connection, starting with the bytes read as it was taken. The head has a short time
// of its own (a phone's arrives at once), so a connection that only trickles bytes holds its
// place for no longer than that.
Task<void> handle_phone_connection(std::shared_ptr<PhoneTcp::socket> socket, std::shared_ptr<PhoneLinkState> state,
                                   PhoneConnectionPeer peer, std::string first) {
    PhoneConnectionCount count(state, peer);
    const PhoneLinkLimits& limits = state->limits;
    const PhoneTime started = state->clock();
    auto dog = std::make_shared<PhoneWatchdog>(socket->get_executor(), socket, state->clock,
                                               started + std::min(limits.head_time, limits.connection_time),
                                               limits.accept_wait);
    phone_watch(dog);
    const PhoneAnswer answer = co_await phone_exchange(socket, state, dog, started, count.from, std::move(first));
    const std::size_t drain_limit = limits.max_head + limits.max_body;
    if (answer.answered && answer.refused && socket->is_open()) {
        phone_refuse(*socket, answer, drain_limit, limits.read_chunk);
    } else if (answer.answered && socket->is_open()) {
        std::string text = phone_response_text(answer.status, answer.content_type, answer.body);
        co_await write_phone_response(socket, std::move(text), drain_limit, limits.read_chunk);
    }
    dog->finished = true;
    dog->timer.cancel();
    std::error_code ignored;
    socket->close(ignored);
}

void phone_task_ended(std::exception_ptr error) {
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        kPhoneLog.error(std::string("a phone connection failed: ") + failure.what());
    } catch (...) {
        kPhoneLog.error("a phone connection failed");
    }
}

// ---- the accept loop

// Closes the listener and marks the link stopped however the loop ends.
struct PhoneLoopEnd {
    PhoneLoopEnd(std::shared_ptr<PhoneTcp::acceptor> closed, std::shared_ptr<PhoneLinkFlags> marked)
        : listener(std::move(closed)), flags(std::move(marked)) {}
    PhoneLoopEnd(const PhoneLoopEnd&) = delete;
    PhoneLoopEnd& operator=(const PhoneLoopEnd&) = delete;
    ~PhoneLoopEnd() {
        std::error_code ignored;
        listener->close(ignored);
        flags->running.store(false);
        kPhoneLog.info("phone link stopped");
    }
    std::shared_ptr<PhoneTcp::acceptor> listener;
    std::shared_ptr<PhoneLinkFlags> flags;
};

// Whether a lingering link's time is up: the linger time since linger() was first called.
bool phone_linger_over(const PhoneLinkState& state) {
    const PhoneTime from{std::chrono::steady_clock::duration(state.flags->linger_from.load())};
    return state.clock() - from > state.limits.linger_idle;
}

// The connections taken in the current second, per peer. A new second starts them all again, so
// the table never holds more than a second's peers.
struct PhoneRate {
    PhoneTime window_start;
    std::map<PhonePeer, std::size_t> taken;
};

// The waiting connection that gives its place to a newcomer: one of the peer with the most
// waiting connections, the oldest of them. So strangers that hold many places lose them first,
// and a phone's connection, whose request line comes at once, is the last to go.
using PhoneWaitingList = std::map<std::uint64_t, PhoneWaiting>;
PhoneWaitingList::iterator phone_oldest_of_the_most(PhoneWaitingList& waiting) {
    std::map<PhonePeer, std::size_t> per_peer;
    for (const auto& [order, each] : waiting) ++per_peer[each.peer];
    auto chosen = waiting.end();
    std::size_t most = 0;
    for (auto at = waiting.begin(); at != waiting.end(); ++at) {
        const std::size_t count = per_peer[at->second.peer];
        if (count > most) {
            most = count;
            chosen = at;
        }
    }
    return chosen;
}

// Counts a new connection from `peer` in, or answers false when a bound refuses it. `verdict` is
// what the bytes read as it was taken say: a request line without the token is only counted in
// the second's connections (it is answered at once and holds nothing); a connection that showed
// the token is not a stranger's; a stranger's whose request line has not come yet takes one of
// the strangers' places, the place of an older one (closed at once: `evicted`) when all are taken.
bool phone_admit(PhoneLinkState& state, PhoneRate& rate, PhonePeer peer, PhoneLineVerdict verdict,
                 const std::shared_ptr<PhoneTcp::socket>& socket, PhoneConnectionPeer& counted,
                 std::shared_ptr<PhoneTcp::socket>& evicted) {
    const PhoneLinkLimits& limits = state.limits;
    const PhoneTime now = state.clock();
    if (now - rate.window_start >= std::chrono::seconds(1)) {
        rate.window_start = now;
        rate.taken.clear();
    }
    std::size_t& peer_taken = rate.taken[peer];
    if (peer_taken >= limits.max_requests_per_second) return false;
    ++peer_taken;
    if (verdict == PhoneLineVerdict::NoToken || verdict == PhoneLineVerdict::Malformed) return true;
    const std::scoped_lock lock(state.peers.lock);
    const bool stranger = !state.peers.known.contains(peer) && verdict != PhoneLineVerdict::Token;
    const auto open = state.peers.open.find(peer);
    const std::size_t peer_open = open == state.peers.open.end() ? 0 : open->second;
    if (peer_open >= (stranger ? limits.max_peer_connections : limits.max_known_peer_connections)) return false;
    counted = PhoneConnectionPeer{peer, std::nullopt};
    if (stranger && verdict == PhoneLineVerdict::Incomplete) {
        PhoneWaitingList& waiting = state.peers.waiting;
        if (waiting.size() >= limits.max_connections) {
            const auto victim = phone_oldest_of_the_most(waiting);
            if (victim == waiting.end()) return false;
            evicted = std::move(victim->second.socket);
            waiting.erase(victim);
        }
        const std::uint64_t order = state.peers.next_waiting++;
        waiting.emplace(order, PhoneWaiting{socket, peer});
        counted.waiting = order;
    }
    if (verdict == PhoneLineVerdict::Token && state.peers.known.size() < limits.max_known_peers)
        state.peers.known.insert(peer);
    ++state.peers.open[peer];
    return true;
}

// Closes a connection that gave its place to a newer one, on its own strand.
void phone_evict(std::shared_ptr<PhoneTcp::socket> socket) {
    const asio::any_io_executor executor = socket->get_executor();
    asio::post(executor, [socket = std::move(socket)] {
        std::error_code ignored;
        socket->close(ignored);
    });
}

// Takes the connections waiting now, at most `most`, without waiting: each is read once (what has
// come already: a phone sends its request line at once), then counted in and served, or refused
// and closed at once. A flood is taken as fast as the system hands it over, so the phone's
// connection never waits long behind it in the listener's queue. Answers the error of an accept
// that failed other than for an empty queue.
std::error_code phone_take_waiting(PhoneTcp::acceptor& listener, const std::shared_ptr<PhoneLinkState>& state,
                                   PhoneRate& rate, const asio::any_io_executor& workers, std::size_t most) {
    for (std::size_t n = 0; n < most; ++n) {
        const asio::any_io_executor connection_executor = asio::make_strand(workers);
        std::error_code error;
        PhoneTcp::socket socket = listener.accept(connection_executor, error);
        if (error == asio::error::would_block || error == asio::error::try_again) return {};
        if (error) return error;
        std::error_code peer_error;
        const PhoneTcp::endpoint remote = socket.remote_endpoint(peer_error);
        if (peer_error || !remote.address().is_v4()) {
            std::error_code ignored;
            socket.close(ignored);
            continue;
        }
        // Synchronous reads and writes of this socket never block from now on; its asynchronous
        // ones are not affected.
        std::error_code read_error;
        socket.non_blocking(true, read_error);
        std::string first(std::max<std::size_t>(state->limits.read_chunk, 1), '\0');
        const std::size_t got = read_error ? 0 : socket.read_some(asio::buffer(first), read_error);
        first.resize(read_error ? 0 : got);
        // A client that has sent all it will send, without a request line, takes no place: its
        // request is bad now.
        const PhoneLineVerdict verdict = read_error == asio::error::eof
                                             ? PhoneLineVerdict::Malformed
                                             : phone_request_line_verdict(first, state->token, state->limits.max_head);
        auto connection = std::make_shared<PhoneTcp::socket>(std::move(socket));
        PhoneConnectionPeer counted;
        std::shared_ptr<PhoneTcp::socket> evicted;
        const bool admitted =
            phone_admit(*state, rate, remote.address().to_v4().to_uint(), verdict, connection, counted, evicted);
        if (evicted) phone_evict(std::move(evicted));
        if (admitted && (verdict == PhoneLineVerdict::NoToken || verdict == PhoneLineVerdict::Malformed)) {
            // Refused from its request line: answered here, so that a flood costs no task.
            const PhoneAnswer answer = verdict == PhoneLineVerdict::NoToken ? phone_forbidden() : phone_bad_request();
            phone_refuse(*connection, answer, state->limits.max_head + state->limits.max_body,
                         state->limits.read_chunk);
            continue;
        }
        if (!admitted) {
            std::error_code ignored;
            connection->close(ignored);
            continue;
        }
        state->flags->connections.fetch_add(1);
        asio::co_spawn(connection_executor, handle_phone_connection(connection, state, counted, std::move(first)),
                       phone_task_ended);
    }
    return {};
}

// Runs on the listener's strand. Waits for connections at most `accept_wait` at a time, so
// that the flags are looked at regularly, then takes those waiting; refuses connections beyond
// the bounds at once (see PhoneLinkLimits).
Task<void> phone_accept_loop(std::shared_ptr<PhoneTcp::acceptor> listener, std::shared_ptr<PhoneLinkState> state,
                             asio::any_io_executor workers) {
    const PhoneLoopEnd end(listener, state->flags);
    const PhoneLinkLimits& limits = state->limits;
    PhoneLinkFlags& flags = *state->flags;
    PhoneRate rate{state->clock(), {}};
    asio::steady_timer wait_timer(listener->get_executor());
    // Which wait is current; a wait that ran out after its own had finished cancels nothing.
    auto round = std::make_shared<std::uint64_t>(0);
    std::error_code mode_error;
    listener->non_blocking(true, mode_error);
    while (true) {
        if (flags.stop.load()) break;
        if (flags.linger.load() && phone_linger_over(*state)) break;

        const std::uint64_t mine = ++*round;
        wait_timer.expires_after(limits.accept_wait);
        wait_timer.async_wait([listener, round, mine](const std::error_code& error) {
            if (error || *round != mine) return;
            std::error_code ignored;
            listener->cancel(ignored);
        });
        std::error_code error;
        auto token = asio::redirect_error(asio::use_awaitable, error);
        co_await listener->async_wait(PhoneTcp::acceptor::wait_read, token);
        ++*round;
        wait_timer.cancel();
        if (error == asio::error::operation_aborted) continue; // the wait ran out
        if (!error) error = phone_take_waiting(*listener, state, rate, workers, 512);
        if (error) {
            // Out of descriptors, a connection reset before it was taken...: the connection
            // may still be waiting, so pause rather than try again at once.
            if (log::enabled(log::Level::Debug))
                kPhoneLog.debug("could not take a phone connection: " + error.message());
            asio::steady_timer pause(listener->get_executor(), limits.accept_retry);
            std::error_code ignored;
            auto pause_token = asio::redirect_error(asio::use_awaitable, ignored);
            co_await pause.async_wait(pause_token);
        }
    }
}

} // namespace

PhoneLinkHandle::PhoneLinkHandle(std::string address, std::shared_ptr<PhoneLinkFlags> flags)
    : address_(std::move(address)), flags_(std::move(flags)) {}

PhoneLinkHandle& PhoneLinkHandle::operator=(PhoneLinkHandle&& other) noexcept {
    if (this != &other) {
        stop();
        address_ = std::move(other.address_);
        flags_ = std::move(other.flags_);
    }
    return *this;
}

PhoneLinkHandle::~PhoneLinkHandle() { stop(); }

void PhoneLinkHandle::linger() const {
    if (!flags_) return;
    bool first = false;
    if (!flags_->linger_claimed.compare_exchange_strong(first, true)) return;
    const PhoneTime now = flags_->clock ? flags_->clock() : std::chrono::steady_clock::now();
    flags_->linger_from.store(now.time_since_epoch().count());
    flags_->linger.store(true);
}

void PhoneLinkHandle::stop() const {
    if (flags_) flags_->stop.store(true);
}

bool PhoneLinkHandle::running() const { return flags_ && flags_->running.load(); }

std::size_t PhoneLinkHandle::connections() const { return flags_ ? flags_->connections.load() : 0; }

Task<std::expected<PhoneLinkHandle, std::string>> start_phone_link(std::string title, std::vector<PhoneField> fields,
                                                                   std::function<void(PhoneMessage)> on_message,
                                                                   PhoneLinkOptions options) {
    std::string address_text;
    if (options.bind_address) {
        address_text = *options.bind_address;
    } else {
        std::optional<std::string> found = local_network_address();
        if (!found) co_return std::unexpected(std::string(kPhoneNoNetwork));
        address_text = std::move(*found);
    }
    std::error_code error;
    const asio::ip::address_v4 address = asio::ip::make_address_v4(address_text, error);
    if (error) co_return std::unexpected(phone_start_error(error));
    std::expected<std::string, std::error_code> token = make_phone_token();
    if (!token) co_return std::unexpected(phone_start_error(token.error()));

    const asio::any_io_executor workers = co_await asio::this_coro::executor;
    const asio::any_io_executor loop_executor = asio::make_strand(workers);
    auto listener = std::make_shared<PhoneTcp::acceptor>(loop_executor);
    listener->open(PhoneTcp::v4(), error);
    if (!error) listener->bind(PhoneTcp::endpoint(address, 0), error);
    if (!error) listener->listen(asio::socket_base::max_listen_connections, error);
    PhoneTcp::endpoint local;
    if (!error) local = listener->local_endpoint(error);
    if (error) co_return std::unexpected(phone_start_error(error));

    std::string page_address =
        "http://" + address.to_string() + ":" + std::to_string(local.port()) + "/?t=" + *token;
    auto flags = std::make_shared<PhoneLinkFlags>();
    auto state = std::make_shared<PhoneLinkState>();
    state->title = std::move(title);
    state->fields = std::move(fields);
    for (PhoneField& field : state->fields) {
        if (field.secret) field.value.clear();
    }
    state->token = std::move(*token);
    state->on_message = std::move(on_message);
    state->finish = options.finish;
    state->limits = options.limits;
    state->clock = options.clock ? std::move(options.clock)
                                 : PhoneClock([] { return std::chrono::steady_clock::now(); });
    flags->clock = state->clock;
    state->flags = flags;

    asio::co_spawn(loop_executor, phone_accept_loop(listener, state, workers), phone_task_ended);
    kPhoneLog.info("phone link started");
    co_return PhoneLinkHandle(std::move(page_address), std::move(flags));
}

Task<std::expected<PhoneLinkHandle, std::string>> start_phone_link(std::string title, std::vector<PhoneField> fields,
                                                                   std::function<void(PhoneMessage)> on_message) {
    return start_phone_link(std::move(title), std::move(fields), std::move(on_message), PhoneLinkOptions{});
}

std::optional<std::string> local_network_address() {
    asio::io_context context;
    asio::ip::udp::socket socket(context);
    std::error_code error;
    socket.open(asio::ip::udp::v4(), error);
    if (!error) socket.bind(asio::ip::udp::endpoint(asio::ip::udp::v4(), 0), error);
    // A documentation address: "connecting" a UDP socket only picks the route; nothing is sent.
    const asio::ip::address_v4 outside(asio::ip::address_v4::bytes_type{192, 0, 2, 1});
    if (!error) socket.connect(asio::ip::udp::endpoint(outside, 9), error);
    asio::ip::udp::endpoint local;
    if (!error) local = socket.local_endpoint(error);
    std::error_code ignored;
    socket.close(ignored);
    if (error) return std::nullopt;
    const asio::ip::address address = local.address();
    if (address.is_unspecified() || address.is_loopback()) return std::nullopt;
    return address.to_string();
}

} // namespace nortavine::desktop
