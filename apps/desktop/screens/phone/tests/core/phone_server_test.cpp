// The phone link over real sockets: servers and clients on this machine's loopback only, with a
// clock the tests move instead of waiting.
#include "screens/phone/core/phone_link.hpp"

#include "hostile_clients.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace nortavine::desktop {
namespace {

using namespace std::chrono_literals;

// A monotonic clock that moves only when a test says so.
struct TestClock {
    const std::chrono::steady_clock::time_point base = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> offset_ms{0};
    std::chrono::steady_clock::time_point now() const { return base + std::chrono::milliseconds(offset_ms.load()); }
    void advance(std::chrono::milliseconds by) { offset_ms.fetch_add(by.count()); }
};

// ---- a plain blocking client

int connect_to(std::uint16_t port, const char* host = "127.0.0.1") {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, host, &address.sin_addr);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Everything the server sends until it closes (empty when it closes without an answer);
// "<still open>" when it neither answers nor closes within the client's 5 s.
std::string read_all(int fd) {
    std::string out;
    char chunk[4096];
    while (true) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return "<still open>";
        if (got <= 0) break;
        out.append(chunk, static_cast<std::size_t>(got));
    }
    return out;
}

struct Reply {
    std::string status; // "200 OK"; empty when the server closed without an answer
    std::string head;
    std::string body;
};

Reply parse_reply(const std::string& raw) {
    Reply reply;
    if (raw == "<still open>") reply.status = raw;
    const std::size_t end = raw.find("\r\n\r\n");
    if (!raw.starts_with("HTTP/1.1 ") || end == std::string::npos) return reply;
    reply.head = raw.substr(0, end + 4);
    reply.status = raw.substr(9, raw.find("\r\n") - 9);
    reply.body = raw.substr(end + 4);
    return reply;
}

Reply ask(std::uint16_t port, std::string_view request) {
    const int fd = connect_to(port);
    if (fd < 0) return {};
    send_all(fd, request);
    Reply reply = parse_reply(read_all(fd));
    ::close(fd);
    return reply;
}

std::string post(std::string_view path, std::string_view body) {
    return std::string("POST ") + std::string(path) + " HTTP/1.1\r\nHost: tv\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

template <class Ready>
bool eventually(Ready ready, std::chrono::milliseconds limit = 5s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (ready()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return ready();
}

// The waits of a test link: short real-time ticks, the link's time limits on the test clock.
PhoneLinkLimits quick_limits() {
    PhoneLinkLimits limits;
    limits.accept_wait = 20ms;
    limits.accept_retry = 100ms;
    limits.max_requests_per_second = 1000;
    return limits;
}

class PhoneServer : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = Runtime::start();
        ASSERT_TRUE(started) << started.error();
        runtime = std::move(*started);
    }
    void TearDown() override { runtime->shutdown(); }

    std::expected<PhoneLinkHandle, std::string> try_start(PhoneLinkLimits limits, std::string bind = "127.0.0.1",
                                                          bool real_clock = false) {
        PhoneLinkOptions options;
        options.limits = limits;
        if (!real_clock) options.clock = [clock = clock] { return clock->now(); };
        options.bind_address = std::move(bind);
        auto sink = [this](PhoneMessage message) {
            const std::scoped_lock hold(lock);
            messages.push_back(std::move(message));
        };
        return wait_for_task(runtime->handle(), start_phone_link("Sign in", fields, sink, std::move(options)));
    }

    PhoneLinkHandle start(PhoneLinkLimits limits = quick_limits(), bool real_clock = false) {
        auto link = try_start(limits, "127.0.0.1", real_clock);
        if (!link) throw std::runtime_error(link.error());
        const std::string& address = link->address();
        const std::size_t colon = address.rfind(':');
        port = static_cast<std::uint16_t>(std::stoi(address.substr(colon + 1)));
        token = address.substr(address.find("?t=") + 3);
        return std::move(*link);
    }

    std::vector<PhoneMessage> received() {
        const std::scoped_lock hold(lock);
        return messages;
    }

    // Waits a few of the link's ticks, for a check that something did not happen.
    static void let_it_run() { std::this_thread::sleep_for(150ms); }

    std::unique_ptr<Runtime> runtime;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::vector<PhoneField> fields = {{"sync-email", "Email", "me@example.org", false},
                                      {"sync-password", "Password", "kept-on-the-tv", true}};
    std::uint16_t port = 0;
    std::string token;
    std::mutex lock;
    std::vector<PhoneMessage> messages;
};

TEST_F(PhoneServer, AddressNamesTheListenerAndAFreshToken) {
    const PhoneLinkHandle first = start();
    const std::string first_token = token;
    EXPECT_TRUE(std::regex_match(first.address(), std::regex(R"(http://127\.0\.0\.1:[0-9]+/\?t=[0-9a-f]{64})")))
        << "unexpected address form";
    const PhoneLinkHandle second = start();
    EXPECT_NE(token, first_token);
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(second.running());
}

// A listener of the test's own on every address, to learn whether 127.0.0.2 reaches this machine.
bool any_address_listener_reachable_at(const char* host) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t size = sizeof address;
    const bool listening = ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                           ::listen(listener, 4) == 0 &&
                           ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    const int client = listening ? connect_to(ntohs(address.sin_port), host) : -1;
    if (client >= 0) ::close(client);
    ::close(listener);
    return client >= 0;
}

TEST_F(PhoneServer, ListensOnlyOnTheAddressItShows) {
    if (!any_address_listener_reachable_at("127.0.0.2")) GTEST_SKIP() << "127.0.0.2 does not reach this machine";
    const PhoneLinkHandle link = start();
    const int shown = connect_to(port, "127.0.0.1");
    EXPECT_GE(shown, 0);
    if (shown >= 0) ::close(shown);
    // Another address of this machine: a listener on every address would take it.
    const int other = connect_to(port, "127.0.0.2");
    EXPECT_LT(other, 0) << "the listener answers on an address it does not show";
    if (other >= 0) ::close(other);
}

TEST_F(PhoneServer, StartErrorsAreTextsForTheUser) {
    const auto bad = try_start(quick_limits(), "not an address");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with("The phone link couldn't start: ")) << bad.error();
    // An address this machine does not have.
    const auto elsewhere = try_start(quick_limits(), "192.0.2.1");
    ASSERT_FALSE(elsewhere);
    EXPECT_TRUE(elsewhere.error().starts_with("The phone link couldn't start: ")) << elsewhere.error();
    EXPECT_GT(elsewhere.error().size(), std::string_view("The phone link couldn't start: ").size());
}

TEST_F(PhoneServer, LocalNetworkAddressIsAReachableIpv4OrNone) {
    const std::optional<std::string> address = local_network_address();
    if (!address) GTEST_SKIP() << "this machine has no route to other networks";
    in_addr parsed{};
    ASSERT_EQ(::inet_pton(AF_INET, address->c_str(), &parsed), 1) << *address;
    EXPECT_FALSE(address->starts_with("127."));
    EXPECT_NE(*address, "0.0.0.0");
}

TEST_F(PhoneServer, TokenAndRouteTable) {
    const PhoneLinkHandle link = start();
    std::string wrong_last = token;
    wrong_last.back() = wrong_last.back() == '0' ? '1' : '0';
    std::string upper = token;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(upper, token) << "the token has no letters";
    const std::string short_token = token.substr(0, token.size() - 1);
    struct Case {
        std::string request_line;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"GET /?t=" + token, "200 OK"},
        {"GET /?lang=en&t=" + token, "200 OK"},
        {"GET /?t=" + token + "&x=1", "200 OK"},
        {"POST /ping?t=" + token, "200 OK"},
        {"GET /", "403 Forbidden"},
        {"GET /?x=" + token, "403 Forbidden"},
        {"GET /?T=" + token, "403 Forbidden"},
        {"GET /?t=" + wrong_last, "403 Forbidden"},
        {"GET /?t=" + short_token, "403 Forbidden"},
        {"GET /?t=" + token + "0", "403 Forbidden"},
        {"GET /?t=" + upper, "403 Forbidden"},
        {"GET /?t=", "403 Forbidden"},
        {"GET /missing", "403 Forbidden"}, // the token comes before the route
        {"GET /missing?t=" + token, "404 Not Found"},
        {"GET /index.html?t=" + token, "404 Not Found"},
        {"GET /../../etc/passwd?t=" + token, "404 Not Found"},
        {"GET /%2e%2e/%2e%2e/etc/passwd?t=" + token, "404 Not Found"},
        {"GET //etc/passwd?t=" + token, "404 Not Found"},
        {"GET /phone_link.cpp?t=" + token, "404 Not Found"},
        {"get /?t=" + token, "404 Not Found"},
        {"POST /?t=" + token, "404 Not Found"},
        {"GET /ping?t=" + token, "404 Not Found"},
        {"GET /form?t=" + token, "404 Not Found"},
        {"PUT /form?t=" + token, "404 Not Found"},
        {"POST /Form?t=" + token, "404 Not Found"},
        {"POST /form/?t=" + token, "404 Not Found"},
    };
    for (const Case& c : cases) {
        const Reply reply = ask(port, c.request_line + " HTTP/1.1\r\nHost: tv\r\n\r\n");
        EXPECT_EQ(reply.status, c.status) << c.request_line.substr(0, 24);
        if (c.status == "200 OK") continue;
        if (c.status == "403 Forbidden") {
            // A page for the phone's browser that says what to do, and shows nothing of the link.
            EXPECT_EQ(reply.body, phone_wrong_link_html());
            EXPECT_NE(reply.body.find(escape_html(kPhoneWrongLinkText)), std::string::npos);
            EXPECT_EQ(reply.body.find(token.substr(0, 16)), std::string::npos);
            EXPECT_NE(reply.head.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
            continue;
        }
        EXPECT_EQ(reply.body, c.status == "404 Not Found" ? "Not found" : "Bad request");
        EXPECT_NE(reply.head.find("Content-Type: text/plain\r\n"), std::string::npos);
    }
    // A request line without a target.
    EXPECT_EQ(ask(port, "GET\r\nHost: tv\r\n\r\n").status, "400 Bad Request");
    EXPECT_TRUE(received().empty());
}

TEST_F(PhoneServer, PageAndAnswerHeaders) {
    const PhoneLinkHandle link = start();
    const Reply page = ask(port, "GET /?t=" + token + " HTTP/1.1\r\n\r\n");
    ASSERT_EQ(page.status, "200 OK");
    EXPECT_EQ(page.head, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                             std::to_string(page.body.size()) +
                             "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
                             "Referrer-Policy: no-referrer\r\nConnection: close\r\n\r\n");
    EXPECT_NE(page.body.find("<h2>Sign in</h2>"), std::string::npos);
    EXPECT_NE(page.body.find("value=\"me@example.org\""), std::string::npos);
    EXPECT_EQ(page.body.find("kept-on-the-tv"), std::string::npos) << "a secret value reached the phone";
    EXPECT_NE(page.body.find(token), std::string::npos);

    const Reply ping = ask(port, "POST /ping?t=" + token + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(ping.status, "200 OK");
    EXPECT_EQ(ping.body, "ok");
}

TEST_F(PhoneServer, PostedChangesBecomeMessages) {
    const PhoneLinkHandle link = start();
    const std::string form = "/form?t=" + token;
    const std::string submit = "/form-submit?t=" + token;

    Reply reply = ask(port, post(form, R"({"sync-email":"new@example.org"})"));
    EXPECT_EQ(reply.status, "200 OK");
    EXPECT_EQ(reply.body, "ok");
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0], (PhoneMessage{{{"sync-email", "new@example.org"}}, false}));

    struct Rejected {
        std::string request;
        std::string_view what;
    };
    const std::vector<Rejected> rejected = {
        {post(form, R"({"sync-email":"a","unknown":"b"})"), "an unknown id"},
        {post(form, R"({"sync-email":5})"), "a number"},
        {post(form, ""), "no body"},
        {post(submit, "[]"), "an array"},
        {"POST " + form + " HTTP/1.1\r\nContent-Length: ten\r\n\r\n{}", "a length of letters"},
    };
    for (const Rejected& r : rejected) {
        reply = ask(port, r.request);
        EXPECT_EQ(reply.status, "400 Bad Request") << r.what;
        EXPECT_EQ(reply.body, "Bad request") << r.what;
    }
    EXPECT_EQ(received().size(), 1u);

    reply = ask(port, post(submit, "{}"));
    EXPECT_EQ(reply.status, "200 OK");
    ASSERT_EQ(received().size(), 2u);
    EXPECT_EQ(received()[1], (PhoneMessage{{}, true}));

    // A body longer than its length is cut to it.
    const std::string object = R"({"sync-password":"s3cret"})";
    reply = ask(port, "POST " + form + " HTTP/1.1\r\ncontent-LENGTH: " + std::to_string(object.size()) +
                               "\r\n\r\n" + object + "trailing bytes");
    EXPECT_EQ(reply.status, "200 OK");
    ASSERT_EQ(received().size(), 3u);
    EXPECT_EQ(received()[2], (PhoneMessage{{{"sync-password", "s3cret"}}, false}));
}

TEST_F(PhoneServer, BodyLengthLimit) {
    const PhoneLinkHandle link = start();
    const std::string prefix = R"({"sync-email":")";
    const std::string suffix = R"("})";
    const std::string largest = prefix + std::string(65536 - prefix.size() - suffix.size(), 'x') + suffix;
    ASSERT_EQ(largest.size(), 65536u);
    Reply reply = ask(port, post("/form?t=" + token, largest));
    EXPECT_EQ(reply.status, "200 OK");
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].changes.at("sync-email").size(), 65536 - prefix.size() - suffix.size());

    reply = ask(port, "POST /form?t=" + token + " HTTP/1.1\r\nContent-Length: 65537\r\n\r\n");
    EXPECT_EQ(reply.status, "400 Bad Request");
    reply = ask(port, "POST /form?t=" + token + " HTTP/1.1\r\nContent-Length: 18446744073709551617\r\n\r\n");
    EXPECT_EQ(reply.status, "400 Bad Request");
    EXPECT_EQ(received().size(), 1u);
}

TEST_F(PhoneServer, TruncatedRequestsAreBad) {
    const PhoneLinkHandle link = start();
    for (const std::string& partial : {std::string("GET /?t=") + token + " HTTP/1.1\r\nHost: tv\r\n",
                                      "POST /form?t=" + token + " HTTP/1.1\r\nContent-Length: 20\r\n\r\n{\"sync"}) {
        const int fd = connect_to(port);
        ASSERT_GE(fd, 0);
        send_all(fd, partial);
        ::shutdown(fd, SHUT_WR);
        EXPECT_EQ(parse_reply(read_all(fd)).status, "400 Bad Request");
        ::close(fd);
    }
    EXPECT_TRUE(received().empty());
}

TEST_F(PhoneServer, HeadInPiecesIsAssembled) {
    const PhoneLinkHandle link = start();
    const std::string request = post("/form-submit?t=" + token, R"({"sync-email":"x"})");
    const int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    // Pieces that split the blank line itself too.
    const std::size_t blank = request.find("\r\n\r\n");
    const std::vector<std::size_t> cuts = {3, 9, 40, blank + 1, blank + 3, request.size() - 2, request.size()};
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        send_all(fd, std::string_view(request).substr(at, cut - at));
        at = cut;
        std::this_thread::sleep_for(15ms);
    }
    EXPECT_EQ(parse_reply(read_all(fd)).status, "200 OK");
    ::close(fd);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0], (PhoneMessage{{{"sync-email", "x"}}, true}));
}

TEST_F(PhoneServer, HeadSizeLimit) {
    const PhoneLinkHandle link = start();
    const std::string line = "GET /?t=" + token + " HTTP/1.1\r\n";
    auto head_of = [&](std::size_t size) {
        const std::size_t filler = size - line.size() - std::string_view("X-Pad: \r\n\r\n").size();
        return line + "X-Pad: " + std::string(filler, 'p') + "\r\n\r\n";
    };
    ASSERT_EQ(head_of(16384).size(), 16384u);
    EXPECT_EQ(ask(port, head_of(16384)).status, "200 OK");
    EXPECT_EQ(ask(port, head_of(16385)).status, "400 Bad Request");
    // No blank line at all: the answer comes once the head is too long, not at the deadline.
    EXPECT_EQ(ask(port, line + "X-Pad: " + std::string(40000, 'p')).status, "400 Bad Request");
}

TEST_F(PhoneServer, ConnectionDeadlineClosesWithoutAnAnswer) {
    const PhoneLinkHandle link = start();
    const std::string request = post("/form?t=" + token, R"({"sync-email":"slow"})");
    const std::size_t body_at = request.find("\r\n\r\n") + 4;

    // The head at once, the body just within the time: the request is still answered.
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    send_all(fd, request.substr(0, body_at + 3));
    ASSERT_TRUE(eventually([&] { return link.connections() == 1; }));
    let_it_run();
    clock->advance(19999ms);
    let_it_run();
    send_all(fd, request.substr(body_at + 3));
    EXPECT_EQ(parse_reply(read_all(fd)).status, "200 OK");
    ::close(fd);
    ASSERT_TRUE(eventually([&] { return link.connections() == 0; }));
    EXPECT_EQ(received().size(), 1u);

    // Out of time: closed where it stands, with nothing sent.
    fd = connect_to(port);
    ASSERT_GE(fd, 0);
    send_all(fd, request.substr(0, body_at + 3));
    ASSERT_TRUE(eventually([&] { return link.connections() == 1; }));
    let_it_run();
    clock->advance(20000ms);
    EXPECT_EQ(read_all(fd), "");
    ::close(fd);
    EXPECT_TRUE(eventually([&] { return link.connections() == 0; }));
    EXPECT_TRUE(link.running());
    EXPECT_EQ(received().size(), 1u);
}

// A phone's request line and headers arrive in milliseconds: a head that trickles in is cut off
// after its own short time, however little it has been sent.
TEST_F(PhoneServer, HeadDeadlineClosesASlowHead) {
    const PhoneLinkHandle link = start();
    const std::string request = "GET /?t=" + token + " HTTP/1.1\r\n\r\n";

    // Just within the head's time.
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    send_all(fd, request.substr(0, 10));
    ASSERT_TRUE(eventually([&] { return link.connections() == 1; }));
    clock->advance(2499ms);
    let_it_run();
    send_all(fd, request.substr(10));
    EXPECT_EQ(parse_reply(read_all(fd)).status, "200 OK");
    ::close(fd);
    ASSERT_TRUE(eventually([&] { return link.connections() == 0; }));

    // Past it: closed without an answer, long before the whole exchange's 20 s.
    fd = connect_to(port);
    ASSERT_GE(fd, 0);
    send_all(fd, request.substr(0, 10));
    ASSERT_TRUE(eventually([&] { return link.connections() == 1; }));
    clock->advance(1000ms);
    let_it_run();
    send_all(fd, request.substr(10, 3)); // bytes keep coming, the head never ends
    clock->advance(1500ms);
    EXPECT_EQ(read_all(fd), "");
    ::close(fd);
    EXPECT_TRUE(eventually([&] { return link.connections() == 0; }));
    EXPECT_TRUE(link.running());
}

TEST_F(PhoneServer, StopAndDropEndTheLink) {
    PhoneLinkHandle link = start();
    link.stop();
    EXPECT_TRUE(eventually([&] { return !link.running(); }));
    EXPECT_LT(connect_to(port), 0) << "the listener is still open";

    std::optional<PhoneLinkHandle> held = start();
    const std::uint16_t first_port = port;
    EXPECT_EQ(ask(first_port, "POST /ping?t=" + token + " HTTP/1.1\r\n\r\n").status, "200 OK");
    // Putting a new link in a handle's place stops the link it held.
    *held = start();
    EXPECT_TRUE(eventually([&] { return connect_to(first_port) < 0; }));
    EXPECT_TRUE(held->running());
    EXPECT_EQ(ask(port, "POST /ping?t=" + token + " HTTP/1.1\r\n\r\n").status, "200 OK");
    // Dropping the handle stops its link.
    held.reset();
    EXPECT_TRUE(eventually([&] { return connect_to(port) < 0; }));
}

// The linger counts from the closing on the TV, whatever came before it.
TEST_F(PhoneServer, LingerStopsTheLingerTimeAfterTheClosing) {
    const PhoneLinkHandle link = start();
    clock->advance(10s);
    link.linger();
    clock->advance(15s); // 15 s since the closing: still running
    let_it_run();
    EXPECT_TRUE(link.running());
    clock->advance(1ms);
    EXPECT_TRUE(eventually([&] { return !link.running(); }));
    EXPECT_LT(connect_to(port), 0);
}

// The phone page pings every 5 s while it is open: no ping, nor any other request with the
// token, keeps a closed link up.
TEST_F(PhoneServer, PingsNeverRenewTheLinger) {
    const PhoneLinkHandle link = start();
    EXPECT_EQ(ask(port, "POST /ping?t=" + token + " HTTP/1.1\r\n\r\n").status, "200 OK");
    link.linger();
    for (int n = 0; n < 3; ++n) {
        clock->advance(5s);
        let_it_run();
        ASSERT_TRUE(link.running()) << "stopped before its time, at " << (n + 1) * 5 << " s";
        EXPECT_EQ(ask(port, "POST /ping?t=" + token + " HTTP/1.1\r\n\r\n").status, "410 Gone");
    }
    clock->advance(1ms); // 15 s and a bit since the closing, 1 ms since the last ping
    EXPECT_TRUE(eventually([&] { return !link.running(); }));
    EXPECT_LT(connect_to(port), 0);
}

// Once closed on the TV, the link hands no message on: a form posted while it lingers is
// answered "Gone" and changes nothing; a stranger still gets "Forbidden".
TEST_F(PhoneServer, ALingeringLinkHandsNothingOn) {
    const PhoneLinkHandle link = start();
    EXPECT_EQ(ask(port, post("/form?t=" + token, R"({"sync-email":"before"})")).status, "200 OK");
    link.linger();
    clock->advance(5s);
    for (const std::string& path : {"/form?t=" + token, "/form-submit?t=" + token}) {
        const Reply reply = ask(port, post(path, R"({"sync-email":"late"})"));
        EXPECT_EQ(reply.status, "410 Gone") << path.substr(0, 12);
        EXPECT_EQ(reply.body, "Closed on the TV");
    }
    EXPECT_EQ(ask(port, "GET /?t=" + token + " HTTP/1.1\r\n\r\n").status, "410 Gone");
    EXPECT_EQ(ask(port, post("/form", R"({"sync-email":"late"})")).status, "403 Forbidden");
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0], (PhoneMessage{{{"sync-email", "before"}}, false}));
}

TEST_F(PhoneServer, LingerSetLongAfterTheStartStillWaitsTheLingerTime) {
    const PhoneLinkHandle link = start();
    EXPECT_EQ(ask(port, "POST /ping?t=" + token + " HTTP/1.1\r\n\r\n").status, "200 OK");
    clock->advance(1h);
    let_it_run();
    EXPECT_TRUE(link.running()) << "without linger the link runs on";
    link.linger();
    clock->advance(10s);
    link.linger(); // a second call moves nothing
    clock->advance(5s);
    let_it_run();
    EXPECT_TRUE(link.running());
    clock->advance(1ms);
    EXPECT_TRUE(eventually([&] { return !link.running(); }));
}

// Strangers' connections that have not sent their request line yet are bounded; a new one takes
// the place of the oldest, which is closed unanswered.
TEST_F(PhoneServer, WaitingConnectionsAreBoundedAndTheOldestGivesWay) {
    PhoneLinkLimits limits = quick_limits();
    limits.max_connections = 3;
    const PhoneLinkHandle link = start(limits);
    std::vector<int> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(connect_to(port));
        ASSERT_GE(idle.back(), 0);
        send_all(idle.back(), "GET");
        ASSERT_TRUE(eventually([&] { return link.connections() == idle.size(); }));
    }
    // A fourth that is still silent takes the first one's place...
    const int fourth = connect_to(port);
    ASSERT_GE(fourth, 0);
    EXPECT_EQ(read_all(idle[0]), "") << "the oldest keeps its place";
    EXPECT_TRUE(eventually([&] { return link.connections() == 3; }));
    // ...and a fifth the second one's; it shows the token and is served.
    const int fifth = connect_to(port);
    ASSERT_GE(fifth, 0);
    EXPECT_EQ(read_all(idle[1]), "");
    send_all(fifth, "POST /ping?t=" + token + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(parse_reply(read_all(fifth)).status, "200 OK");
    // The newer ones are still there: they finish their request and are answered.
    send_all(idle[2], " /ping?t=" + token + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(parse_reply(read_all(idle[2])).status, "404 Not Found") << "\"GET /ping\" is no route";
    send_all(fourth, "POST /ping?t=" + token + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(parse_reply(read_all(fourth)).status, "200 OK");
    ::close(fourth);
    ::close(fifth);
    for (const int fd : idle) ::close(fd);
    EXPECT_TRUE(eventually([&] { return link.connections() == 0; }));
}

TEST_F(PhoneServer, RequestsPerSecondAreBounded) {
    PhoneLinkLimits limits = quick_limits();
    limits.max_requests_per_second = 3;
    const PhoneLinkHandle link = start(limits);
    const std::string ping = "POST /ping?t=" + token + " HTTP/1.1\r\n\r\n";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ask(port, ping).status, "200 OK") << i;
    EXPECT_EQ(ask(port, ping).status, "");
    EXPECT_EQ(ask(port, ping).status, "");
    clock->advance(1s);
    EXPECT_EQ(ask(port, ping).status, "200 OK");
}

TEST_F(PhoneServer, AFailingReceiverStillGetsTheAnswer) {
    PhoneLinkOptions options;
    options.limits = quick_limits();
    options.bind_address = "127.0.0.1";
    auto sink = [](PhoneMessage) { throw std::runtime_error("the receiver is gone"); };
    auto link = wait_for_task(runtime->handle(), start_phone_link("Sign in", fields, sink, std::move(options)));
    ASSERT_TRUE(link);
    const std::string& address = link->address();
    port = static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
    token = address.substr(address.find("?t=") + 3);
    EXPECT_EQ(ask(port, post("/form-submit?t=" + token, "{}")).status, "200 OK");
    EXPECT_TRUE(link->running());
}

TEST_F(PhoneServer, NeitherTheAddressNorPostedValuesAreLogged) {
    std::mutex lines_lock;
    std::vector<std::string> lines;
    log::set_minimum_level(log::Level::Debug);
    log::set_sink([&](std::string_view tag, log::Level, std::string_view text) {
        const std::scoped_lock hold(lines_lock);
        lines.push_back(std::string(tag) + " " + std::string(text));
    });
    {
        PhoneLinkHandle link = start();
        EXPECT_EQ(ask(port, post("/form?t=" + token, R"({"sync-password":"pa55word"})")).status, "200 OK");
        EXPECT_EQ(ask(port, "GET /?t=" + token + " HTTP/1.1\r\n\r\n").status, "200 OK");
        link.stop();
        EXPECT_TRUE(eventually([&] { return !link.running(); }));
    }
    log::set_sink({});
    log::set_minimum_level(log::Level::Info);
    const std::scoped_lock hold(lines_lock);
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(token), std::string::npos);
        EXPECT_EQ(line.find(std::to_string(port)), std::string::npos);
        EXPECT_EQ(line.find("pa55word"), std::string::npos);
    }
}

// ---- strangers on the network: other loopback addresses stand for other devices

using testing_support::ConnectionFlood;
using testing_support::connect_from;
using testing_support::loopback_sources;
using testing_support::loopback_sources_from;
using testing_support::loopback_source_usable;
using testing_support::SlowConnections;

// The app's limits, with short real-time ticks.
PhoneLinkLimits app_limits() {
    PhoneLinkLimits limits;
    limits.accept_wait = 20ms;
    return limits;
}

struct Timed {
    std::string status;
    std::chrono::milliseconds took{};
};

// A ping with the token from 127.0.0.1 (the phone), given a second at most.
Timed phone_ping(std::uint16_t port, const std::string& token) {
    const auto begun = std::chrono::steady_clock::now();
    Timed timed;
    const int fd = connect_from("127.0.0.1", "127.0.0.1", port, 1000ms);
    if (fd >= 0) {
        send_all(fd, "POST /ping?t=" + token + " HTTP/1.1\r\nHost: tv\r\n\r\n");
        timed.status = parse_reply(read_all(fd)).status;
        ::close(fd);
    }
    timed.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
    return timed;
}

// Pings as the phone page does, only faster, for `span`: every ping must be answered in time.
::testing::AssertionResult phone_stays_served(std::uint16_t port, const std::string& token,
                                              std::chrono::milliseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    int pings = 0;
    int failed = 0;
    std::string first_failure;
    while (std::chrono::steady_clock::now() < until) {
        const Timed ping = phone_ping(port, token);
        ++pings;
        if (ping.status != "200 OK" || ping.took >= 1s) {
            if (failed++ == 0)
                first_failure = "\"" + ping.status + "\" after " + std::to_string(ping.took.count()) + " ms";
        }
        std::this_thread::sleep_for(100ms);
    }
    if (failed == 0) return ::testing::AssertionSuccess() << pings << " pings";
    return ::testing::AssertionFailure() << failed << " of " << pings << " pings failed; the first: " << first_failure;
}

// Connections held open from `source`, each with a few bytes of a head that never ends.
std::vector<int> idle_from(const std::string& source, std::uint16_t port, int count) {
    std::vector<int> fds;
    for (int n = 0; n < count; ++n) {
        const int fd = connect_from(source, "127.0.0.1", port);
        if (fd < 0) break;
        send_all(fd, "GET");
        fds.push_back(fd);
    }
    return fds;
}

// A request from `source`, as a phone at that address sends it.
Reply ask_from(const std::string& source, std::uint16_t port, std::string_view request) {
    const int fd = connect_from(source, "127.0.0.1", port);
    if (fd < 0) return {};
    send_all(fd, request);
    Reply reply = parse_reply(read_all(fd));
    ::close(fd);
    return reply;
}

// The number a served page sends with its posts ("" when the page has none).
std::string page_number(const std::string& page) {
    std::smatch found;
    return std::regex_search(page, found, std::regex(R"re(var page = "([0-9]+)";)re")) ? found[1].str() : std::string();
}

// Two phones on one form: the one that sends last is the one the TV takes, and the phone typing
// before is told so at its next send or ping, nothing it sends handed on. Loading the page again
// on the same phone is no other phone; a phone told it was taken over takes over again with a
// new page.
TEST_F(PhoneServer, APhoneThatSendsTakesOverAndThePhoneBeforeIsTold) {
    if (!loopback_source_usable("127.0.0.2")) GTEST_SKIP() << "127.0.0.2 cannot be a source here";
    const PhoneLinkHandle link = start();
    struct Phone {
        std::string source;
        std::string page;
    };
    std::map<std::string, Phone> phones;
    const auto open_page = [&](const std::string& name, const std::string& source) {
        const Reply page = ask_from(source, port, "GET /?t=" + token + " HTTP/1.1\r\n\r\n");
        phones[name] = Phone{source, page_number(page.body)};
        return page.status == "200 OK" && !phones[name].page.empty();
    };
    ASSERT_TRUE(open_page("first", "127.0.0.1"));
    ASSERT_TRUE(open_page("second", "127.0.0.2"));
    EXPECT_NE(phones["first"].page, phones["second"].page);

    struct Step {
        std::string phone; // a page opened before (or "reloaded" / "rescanned", opened at this step)
        std::string path;
        std::string status;
        std::optional<bool> another_phone; // the message handed on; none: nothing handed on
    };
    const std::vector<Step> steps = {
        {"first", "/form", "200 OK", false},
        {"first", "/ping", "200 OK", std::nullopt},
        {"second", "/ping", "200 OK", std::nullopt},        // only open: it has taken nothing over
        {"second", "/form", "200 OK", true},                 // the second phone types
        {"first", "/ping", "409 Conflict", std::nullopt},    // the first is told
        {"first", "/form", "409 Conflict", std::nullopt},    // and its text is not taken
        {"first", "/form-submit", "409 Conflict", std::nullopt},
        {"second", "/form-submit", "200 OK", false},
        {"reloaded", "/form", "200 OK", false},               // the second phone's page loaded again
        {"second", "/ping", "409 Conflict", std::nullopt},    // its old page is out
        {"rescanned", "/form", "200 OK", true},              // the first phone scans the code again
        {"reloaded", "/form", "409 Conflict", std::nullopt},
        {"rescanned", "/ping", "200 OK", std::nullopt},
    };
    std::size_t handed_on = 0;
    for (const Step& step : steps) {
        if (step.phone == "reloaded" && !phones.contains("reloaded")) {
            ASSERT_TRUE(open_page("reloaded", "127.0.0.2"));
        }
        if (step.phone == "rescanned" && !phones.contains("rescanned")) {
            ASSERT_TRUE(open_page("rescanned", "127.0.0.1"));
        }
        const Phone& phone = phones[step.phone];
        const std::string target = step.path + "?t=" + token + "&p=" + phone.page;
        const std::string request =
            step.path == "/ping" ? "POST " + target + " HTTP/1.1\r\n\r\n" : post(target, R"({"sync-email":")" + step.phone + R"("})");
        const Reply reply = ask_from(phone.source, port, request);
        const std::string what = step.phone + " " + step.path;
        EXPECT_EQ(reply.status, step.status) << what;
        if (step.status == "409 Conflict") {
            EXPECT_EQ(reply.body, "Taken over by another phone") << what;
        }
        if (!step.another_phone) {
            EXPECT_EQ(received().size(), handed_on) << what;
            continue;
        }
        ASSERT_EQ(received().size(), handed_on + 1) << what;
        const PhoneMessage message = received()[handed_on++];
        EXPECT_EQ(message.changes.at("sync-email"), step.phone) << what;
        EXPECT_EQ(message.submit, step.path == "/form-submit") << what;
        EXPECT_EQ(message.another_phone, *step.another_phone) << what;
    }
}

TEST_F(PhoneServer, OneStrangerHasOnlyAFewConnectionsAtOnce) {
    if (!loopback_source_usable("127.0.0.2")) GTEST_SKIP() << "127.0.0.2 cannot be a source here";
    const PhoneLinkHandle link = start();
    std::vector<int> held = idle_from("127.0.0.2", port, 4);
    ASSERT_EQ(held.size(), 4u);
    ASSERT_TRUE(eventually([&] { return link.connections() == 4; }));
    // A fifth from the same address is closed at once, unanswered (a request line without the
    // token would be answered "Forbidden" at once all the same: it holds no place).
    const int fifth = connect_from("127.0.0.2", "127.0.0.1", port);
    ASSERT_GE(fifth, 0);
    EXPECT_EQ(read_all(fifth), "");
    ::close(fifth);
    // Another address still has its own places.
    const int other = connect_from("127.0.0.3", "127.0.0.1", port);
    ASSERT_GE(other, 0);
    send_all(other, "POST /ping HTTP/1.1\r\n\r\n");
    EXPECT_EQ(parse_reply(read_all(other)).status, "403 Forbidden");
    ::close(other);
    EXPECT_TRUE(eventually([&] { return link.connections() == 4; }));
    for (const int fd : held) ::close(fd);
}

TEST_F(PhoneServer, APeerThatShowedTheTokenIsServedWhileStrangersHoldThePlaces) {
    if (!loopback_source_usable("127.0.0.5")) GTEST_SKIP() << "127.0.0.2 to 127.0.0.5 cannot be sources here";
    PhoneLinkLimits limits = quick_limits();
    limits.max_connections = 3;
    const PhoneLinkHandle link = start(limits);
    EXPECT_EQ(ask(port, "GET /?t=" + token + " HTTP/1.1\r\n\r\n").status, "200 OK"); // the phone opens the page
    // That first connection came as a stranger's: its place is given back once the link has
    // closed it, a moment after the answer was read.
    ASSERT_TRUE(eventually([&] { return link.connections() == 0; }));
    std::vector<int> held;
    for (const std::string& source : loopback_sources(2, 3)) {
        std::vector<int> fds = idle_from(source, port, 1);
        held.insert(held.end(), fds.begin(), fds.end());
    }
    ASSERT_EQ(held.size(), 3u);
    ASSERT_TRUE(eventually([&] { return link.connections() == 3; }));
    // The strangers' places are taken: a new phone that shows the token is served all the same...
    const int stranger = connect_from("127.0.0.5", "127.0.0.1", port);
    ASSERT_GE(stranger, 0);
    send_all(stranger, "POST /ping?t=" + token + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(parse_reply(read_all(stranger)).status, "200 OK");
    ::close(stranger);
    // ...and so is the phone.
    EXPECT_EQ(ask(port, "POST /ping?t=" + token + " HTTP/1.1\r\n\r\n").status, "200 OK");
    EXPECT_EQ(ask(port, post("/form?t=" + token, R"({"sync-email":"still here"})")).status, "200 OK");
    EXPECT_EQ(received().size(), 1u);
    for (const int fd : held) ::close(fd);
}

// Slow connections from other devices, each trickling a head and made again as soon as the
// server drops it, more than the server takes at once: the phone's pings are answered within a
// second all along.
TEST_F(PhoneServer, SlowConnectionsLeaveThePhoneServed) {
    if (!loopback_source_usable("127.0.0.9")) GTEST_SKIP() << "127.0.0.2 to 127.0.0.9 cannot be sources here";
    const PhoneLinkHandle link = start(app_limits(), true);
    ASSERT_EQ(phone_ping(port, token).status, "200 OK") << "the phone opened the page";
    SlowConnections slow({.sources = loopback_sources(2, 8), .port = port, .per_source = 8,
                          .trickle = 200ms, .duration = 8000ms, .max_connections = 5000});
    ASSERT_TRUE(eventually([&] { return link.connections() >= 16; }, 3s)) << "the strangers never took the places";
    EXPECT_TRUE(phone_stays_served(port, token, 4000ms));
    EXPECT_GT(slow.made(), 16u);
    slow.stop();
    EXPECT_TRUE(eventually([&] { return link.connections() == 0; }));
}

// A flood at the rate seen from another device (33,000 connections in 10 s), from several
// addresses: the phone's pings are answered within a second all along.
TEST_F(PhoneServer, AFloodLeavesThePhoneServed) {
    if (!loopback_source_usable("127.0.0.5")) GTEST_SKIP() << "127.0.0.2 to 127.0.0.5 cannot be sources here";
    const PhoneLinkHandle link = start(app_limits(), true);
    ASSERT_EQ(phone_ping(port, token).status, "200 OK") << "the phone opened the page";
    ConnectionFlood flood({.sources = loopback_sources(2, 4), .port = port, .request = "POST /ping HTTP/1.1\r\n\r\n",
                           .per_second = 3300, .threads = 4, .duration = 5000ms, .max_connections = 20000});
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(phone_stays_served(port, token, 4000ms));
    flood.stop();
    // A slow machine floods at less than the rate asked for; far past the 40 a second allowed is
    // what counts.
    EXPECT_GT(flood.connected(), 1000u) << "the flood never ran";
    EXPECT_TRUE(eventually([&] { return link.connections() == 0; }));
}

// A request without the token is answered and closed at once, from the request line alone:
// neither the rest of the head nor a body is waited for, and the client's end is not waited on
// (the test's clock stands still, so no deadline closes anything here).
TEST_F(PhoneServer, ARequestWithoutTheTokenIsAnsweredAndClosedAtOnce) {
    if (!loopback_source_usable("127.0.0.2")) GTEST_SKIP() << "127.0.0.2 cannot be a source here";
    const PhoneLinkHandle link = start();
    std::string wrong = token;
    wrong.front() = wrong.front() == '0' ? '1' : '0';
    struct Case {
        std::string source;
        std::string request;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"127.0.0.2", "GET / HTTP/1.1\r\nHost: tv\r\n\r\n", "403 Forbidden"},
        {"127.0.0.2", "GET /favicon.ico HTTP/1.1\r\nHost: tv\r\n\r\n", "403 Forbidden"},
        {"127.0.0.2", "POST /form HTTP/1.1\r\nContent-Length: 4096\r\n\r\n", "403 Forbidden"},
        {"127.0.0.2", "POST /form?t=" + wrong + " HTTP/1.1\r\nContent-Length: 20\r\n\r\n{\"sync", "403 Forbidden"},
        {"127.0.0.2", "GET /?t=" + wrong + " HTTP/1.1\r\n", "403 Forbidden"},
        {"127.0.0.2", "GET /?t=" + wrong + " HTTP/1.1\r\nHost: t", "403 Forbidden"},
        {"127.0.0.2", "POST /ping HTTP/1.1\n", "403 Forbidden"},
        {"127.0.0.2", "GET\r\n", "400 Bad Request"},
        // The phone's own address, once known, is held to the same.
        {"127.0.0.1", "POST /form HTTP/1.1\r\nContent-Length: 4096\r\n\r\n", "403 Forbidden"},
    };
    ASSERT_EQ(ask(port, "POST /ping?t=" + token + " HTTP/1.1\r\n\r\n").status, "200 OK");
    for (const Case& c : cases) {
        const int fd = connect_from(c.source, "127.0.0.1", port, 5000ms);
        ASSERT_GE(fd, 0);
        send_all(fd, c.request);
        // read_all gives "<still open>" when the server neither answers nor ends its side.
        const std::string raw = read_all(fd);
        EXPECT_EQ(parse_reply(raw).status, c.status) << c.request.substr(0, 30) << ": " << raw.substr(0, 40);
        // Its place is given back while the client still holds its end.
        EXPECT_TRUE(eventually([&] { return link.connections() == 0; }))
            << c.request.substr(0, 30) << ": the link still holds the connection";
        ::close(fd);
    }
    EXPECT_TRUE(received().empty());
}

// A new phone: one that has not loaded the page yet, so a stranger to the link, from an address
// never seen before. Its first page load, given `limit`.
Timed first_page_load(const std::string& phone, std::uint16_t port, const std::string& token,
                      std::chrono::milliseconds limit) {
    const auto begun = std::chrono::steady_clock::now();
    Timed timed;
    const int fd = connect_from(phone, "127.0.0.1", port, limit);
    if (fd >= 0) {
        send_all(fd, "GET /?t=" + token + " HTTP/1.1\r\nHost: tv\r\nAccept: text/html\r\n\r\n");
        const Reply reply = parse_reply(read_all(fd));
        timed.status = reply.body.find("<form id=\"f\">") == std::string::npos ? "no page: " + reply.status
                                                                                 : reply.status;
        ::close(fd);
    }
    timed.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
    return timed;
}

// Strangers on other addresses keep every place they can while new phones load the page, one
// after another, each from an address of its own: every load is served, and the figure of those
// served within a second (what a phone needs) is written out.
TEST_F(PhoneServer, ANewPhoneIsServedWhileStrangersAttack) {
    if (!loopback_source_usable("127.0.2.200") || !loopback_source_usable("127.0.3.1"))
        GTEST_SKIP() << "127.0.x.y cannot be sources here";
    const std::string slow_body_head =
        "POST /form HTTP/1.1\r\nHost: tv\r\nContent-Type: application/json\r\nContent-Length: 4096\r\n\r\n";
    std::shared_ptr<SlowConnections> slow;
    std::shared_ptr<ConnectionFlood> flood;
    auto held = [&](SlowConnections::Options options) {
        slow = std::make_shared<SlowConnections>(std::move(options));
        return std::function<bool()>([&] { return slow->made() >= 16; });
    };
    auto flooding = [&](std::string request) {
        flood = std::make_shared<ConnectionFlood>(ConnectionFlood::Options{
            .sources = loopback_sources_from("127.0.1.1", 398), .port = port, .request = std::move(request),
            .per_second = 3300, .threads = 4, .duration = 60s, .max_connections = 200000});
        return std::function<bool()>([&] { return flood->connected() >= 200; });
    };
    struct Case {
        std::string name;
        std::function<std::function<bool()>()> begin;
    };
    const std::vector<Case> cases = {
        {"4 addresses holding 4 answered GETs each",
         [&] {
             return held({.sources = loopback_sources(2, 4), .port = port, .per_source = 4,
                          .opening = "GET / HTTP/1.1\r\nHost: tv\r\n\r\n", .trickled = "", .trickle = 50ms,
                          .duration = 60s});
         }},
        {"4 addresses with 4 fast heads each and a body of a byte a second",
         [&] {
             return held({.sources = loopback_sources(2, 4), .port = port, .per_source = 4,
                          .opening = slow_body_head, .trickled = std::string(4096, 'x'), .trickle = 1000ms,
                          .duration = 60s});
         }},
        {"8 addresses with 8 slow heads each",
         [&] {
             return held({.sources = loopback_sources(2, 8), .port = port, .per_source = 8, .trickle = 200ms,
                          .duration = 60s});
         }},
        {"a flood of GETs from 398 addresses", [&] { return flooding("GET / HTTP/1.1\r\nHost: tv\r\n\r\n"); }},
        {"a flood of silent connections from 398 addresses", [&] { return flooding(""); }},
    };
    constexpr int kLoads = 20;
    int phone = 0;
    for (const Case& c : cases) {
        const PhoneLinkHandle link = start(app_limits(), true);
        const std::function<bool()> attacking = c.begin();
        ASSERT_TRUE(eventually(attacking, 5s)) << c.name << ": the attack never started";
        int served = 0;
        int within_a_second = 0;
        std::chrono::milliseconds slowest{};
        std::string first_failure;
        for (int n = 0; n < kLoads; ++n) {
            ++phone;
            const std::string address = "127.0.3." + std::to_string(phone);
            const Timed load = first_page_load(address, port, token, 4000ms);
            if (load.status == "200 OK") {
                ++served;
                if (load.took < 1s) ++within_a_second;
                slowest = std::max(slowest, load.took);
            } else if (first_failure.empty()) {
                first_failure = "\"" + load.status + "\" after " + std::to_string(load.took.count()) + " ms";
            }
            std::this_thread::sleep_for(50ms);
        }
        if (slow) slow->stop();
        if (flood) flood->stop();
        slow.reset();
        flood.reset();
        std::printf("new phone, %s: %d of %d served within a second, %d served, slowest %lld ms\n", c.name.c_str(),
                    within_a_second, kLoads, served, static_cast<long long>(slowest.count()));
        EXPECT_EQ(served, kLoads) << c.name << "; the first failure: " << first_failure;
    }
}

// The descriptor of the link's listener, found among the process's sockets by its port.
int listener_descriptor(std::uint16_t port) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        int listening = 0;
        socklen_t size = sizeof listening;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening != 1) continue;
        sockaddr_in address{};
        socklen_t address_size = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &address_size) != 0) continue;
        if (address.sin_family == AF_INET && ntohs(address.sin_port) == port) return fd;
    }
    return -1;
}

double process_cpu_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A listener that the system has shut fails every accept at once: the loop pauses between tries
// instead of spinning, and still stops when asked.
TEST_F(PhoneServer, FailedAcceptsPauseInsteadOfSpinning) {
    const PhoneLinkHandle link = start();
    const int listener = listener_descriptor(port);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::shutdown(listener, SHUT_RD), 0); // from now on accept fails with EINVAL
    std::this_thread::sleep_for(50ms);
    const double before = process_cpu_ms();
    std::this_thread::sleep_for(500ms);
    const double used = process_cpu_ms() - before;
    EXPECT_LT(used, 150.0) << "the accept loop spins while accepts fail";
    EXPECT_TRUE(link.running());
    link.stop();
    EXPECT_TRUE(eventually([&] { return !link.running(); }));
}

} // namespace
} // namespace nortavine::desktop
