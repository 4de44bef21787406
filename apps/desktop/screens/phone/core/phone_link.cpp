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
#include <mutex>
#include <system_error>
#include <utility>

namespace nortavine::desktop {

namespace {

constexpr log::Logger kPhoneLog("phone");

using PhoneTime = std::chrono::steady_clock::time_point;
using PhoneTcp = asio::ip::tcp;

constexpr std::string_view kPhoneNoNetwork = "This device isn't on a network a phone can reach.";
constexpr std::string_view kPhoneCouldNotStart = "The phone link couldn't start: ";

// What one link's accept loop and connection tasks share. Only `last_contact` changes.
struct PhoneLinkState {
    std::string title;
    std::vector<PhoneField> fields;
    std::string token;
    std::function<void(PhoneMessage)> on_message;
    PhoneLinkLimits limits;
    PhoneClock clock;
    std::shared_ptr<PhoneLinkFlags> flags;
    std::mutex contact_lock;
    // The latest request with the right token; none before the first.
    std::optional<PhoneTime> last_contact;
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

// What a connection ends with: an answer, or a close without one (the deadline passed).
struct PhoneAnswer {
    bool answered = true;
    std::string_view status;
    std::string_view content_type;
    std::string body;
};

PhoneAnswer phone_no_answer() { return PhoneAnswer{false, {}, {}, {}}; }
PhoneAnswer phone_ok(std::string_view content_type, std::string body) {
    return PhoneAnswer{true, "200 OK", content_type, std::move(body)};
}
PhoneAnswer phone_bad_request() { return PhoneAnswer{true, "400 Bad Request", "text/plain", "Bad request"}; }
PhoneAnswer phone_forbidden() { return PhoneAnswer{true, "403 Forbidden", "text/plain", "Forbidden"}; }
PhoneAnswer phone_not_found() { return PhoneAnswer{true, "404 Not Found", "text/plain", "Not found"}; }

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

// Keeps the count of connections being served.
struct PhoneConnectionCount {
    explicit PhoneConnectionCount(std::shared_ptr<PhoneLinkFlags> counted) : flags(std::move(counted)) {}
    PhoneConnectionCount(const PhoneConnectionCount&) = delete;
    PhoneConnectionCount& operator=(const PhoneConnectionCount&) = delete;
    ~PhoneConnectionCount() { flags->connections.fetch_sub(1); }
    std::shared_ptr<PhoneLinkFlags> flags;
};

void phone_deliver(const PhoneLinkState& state, PhoneMessage message) {
    if (!state.on_message) return;
    try {
        state.on_message(std::move(message));
    } catch (...) {
        // The receiving side has gone; the phone still gets its "ok".
    }
}

// The answer to a complete request. The token comes before the route: every path needs it.
PhoneAnswer phone_route(PhoneLinkState& state, const PhoneRequestHead& head, std::string_view body) {
    const std::optional<std::string_view> token = phone_request_token(head.target);
    if (!token || !phone_tokens_match(*token, state.token)) return phone_forbidden();
    {
        const std::scoped_lock lock(state.contact_lock);
        state.last_contact = state.clock();
    }
    const std::string_view path = phone_request_path(head.target);
    if (head.method == "GET" && path == "/") {
        return phone_ok("text/html; charset=utf-8", phone_page_html(state.title, state.fields, state.token));
    }
    if (head.method == "POST" && path == "/ping") return phone_ok("text/plain", "ok");
    if (head.method == "POST" && (path == "/form" || path == "/form-submit")) {
        std::optional<std::map<std::string, std::string>> changes = parse_phone_changes(body, state.fields);
        if (!changes) return phone_bad_request();
        PhoneMessage message{std::move(*changes), path == "/form-submit"};
        phone_deliver(state, std::move(message));
        return phone_ok("text/plain", "ok");
    }
    return phone_not_found();
}

// Reads one request (head, then body) and routes it.
Task<PhoneAnswer> phone_exchange(std::shared_ptr<PhoneTcp::socket> socket, std::shared_ptr<PhoneLinkState> state) {
    const PhoneLinkLimits& limits = state->limits;
    std::vector<char> chunk(std::max<std::size_t>(limits.read_chunk, 1));
    std::string buffer;
    std::optional<std::size_t> head_end;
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
    co_return phone_route(*state, head, body);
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

Task<void> handle_phone_connection(std::shared_ptr<PhoneTcp::socket> socket, std::shared_ptr<PhoneLinkState> state) {
    const PhoneConnectionCount count(state->flags);
    const PhoneLinkLimits& limits = state->limits;
    auto dog = std::make_shared<PhoneWatchdog>(socket->get_executor(), socket, state->clock,
                                               state->clock() + limits.connection_time, limits.accept_wait);
    phone_watch(dog);
    const PhoneAnswer answer = co_await phone_exchange(socket, state);
    if (answer.answered && socket->is_open()) {
        std::string text = phone_response_text(answer.status, answer.content_type, answer.body);
        const std::size_t drain_limit = limits.max_head + limits.max_body;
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

bool phone_link_idle(PhoneLinkState& state, PhoneTime started) {
    std::optional<PhoneTime> contact;
    {
        const std::scoped_lock lock(state.contact_lock);
        contact = state.last_contact;
    }
    return state.clock() - contact.value_or(started) > state.limits.linger_idle;
}

// Runs on the listener's strand. Waits for a connection at most `accept_wait` at a time, so
// that the flags are looked at regularly; refuses connections beyond the bounds at once.
Task<void> phone_accept_loop(std::shared_ptr<PhoneTcp::acceptor> listener, std::shared_ptr<PhoneLinkState> state,
                             asio::any_io_executor workers) {
    const PhoneLoopEnd end(listener, state->flags);
    const PhoneLinkLimits& limits = state->limits;
    PhoneLinkFlags& flags = *state->flags;
    const PhoneTime started = state->clock();
    PhoneTime window_start = started;
    std::size_t window_taken = 0;
    asio::steady_timer wait_timer(listener->get_executor());
    // Which wait is current; a wait that ran out after its accept had finished cancels nothing.
    auto round = std::make_shared<std::uint64_t>(0);
    while (true) {
        if (flags.stop.load()) break;
        if (flags.linger.load() && phone_link_idle(*state, started)) break;

        const std::uint64_t mine = ++*round;
        wait_timer.expires_after(limits.accept_wait);
        wait_timer.async_wait([listener, round, mine](const std::error_code& error) {
            if (error || *round != mine) return;
            std::error_code ignored;
            listener->cancel(ignored);
        });
        const asio::any_io_executor connection_executor = asio::make_strand(workers);
        std::error_code error;
        auto token = asio::redirect_error(asio::use_awaitable, error);
        PhoneTcp::socket socket = co_await listener->async_accept(connection_executor, token);
        ++*round;
        wait_timer.cancel();
        if (error == asio::error::operation_aborted) continue; // the wait ran out
        if (error) {
            // Out of descriptors, a connection reset before it was taken...: the connection
            // may still be waiting, so pause rather than try again at once.
            if (log::enabled(log::Level::Debug))
                kPhoneLog.debug("could not take a phone connection: " + error.message());
            asio::steady_timer pause(listener->get_executor(), limits.accept_retry);
            std::error_code ignored;
            auto pause_token = asio::redirect_error(asio::use_awaitable, ignored);
            co_await pause.async_wait(pause_token);
            continue;
        }

        const PhoneTime now = state->clock();
        if (now - window_start >= std::chrono::seconds(1)) {
            window_start = now;
            window_taken = 0;
        }
        if (flags.connections.load() >= limits.max_connections || window_taken >= limits.max_requests_per_second) {
            std::error_code ignored;
            socket.close(ignored);
            continue;
        }
        ++window_taken;
        flags.connections.fetch_add(1);
        auto connection = std::make_shared<PhoneTcp::socket>(std::move(socket));
        asio::co_spawn(connection_executor, handle_phone_connection(connection, state), phone_task_ended);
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
    if (flags_) flags_->linger.store(true);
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
    state->limits = options.limits;
    state->clock = options.clock ? std::move(options.clock)
                                 : PhoneClock([] { return std::chrono::steady_clock::now(); });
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
