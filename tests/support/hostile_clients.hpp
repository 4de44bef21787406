// Clients that try to wear a server down, for tests of its bounds: connections that trickle a
// request head and are renewed as soon as the server drops them, and a flood of connections
// opened and closed at a set rate. Both send only to an address on this machine's loopback
// (127.0.0.0/8), come from loopback source addresses of their own (127.0.0.2 and up, so a server
// can tell them from the test's own client on 127.0.0.1), are bounded in count and in time, and
// stop by themselves (or when destroyed). Header-only: plain POSIX sockets on threads.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nortavine::testing_support {

// Whether `address` is a loopback address (127.0.0.0/8) in dotted form.
inline bool is_loopback_text(const std::string& address) {
    in_addr parsed{};
    return ::inet_pton(AF_INET, address.c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127;
}

// A blocking TCP connection from `source` (a loopback address, port chosen by the system) to
// `host`:`port` (a loopback address), with `timeout` on connecting, sending and receiving; -1
// when it cannot be made or either address is not loopback.
inline int connect_from(const std::string& source, const std::string& host, std::uint16_t port,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
    if (!is_loopback_text(source) || !is_loopback_text(host)) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    timeval limit{static_cast<time_t>(seconds.count()),
                  static_cast<suseconds_t>(std::chrono::duration_cast<std::chrono::microseconds>(timeout - seconds).count())};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit); // also bounds connect()
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
#ifdef IP_BIND_ADDRESS_NO_PORT
    // The port is picked at connect(), per destination: many connections do not run out of ports.
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
#endif
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &to.sin_addr);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// "127.0.0.<first>" to "127.0.0.<first + count - 1>".
inline std::vector<std::string> loopback_sources(int first, int count) {
    std::vector<std::string> out;
    for (int n = first; n < first + count && n < 255; ++n) out.push_back("127.0.0." + std::to_string(n));
    return out;
}

// `count` loopback addresses from `first` on (its last part at most 254), skipping those that end
// in .0 or .255: enough for a flood from hundreds of addresses.
inline std::vector<std::string> loopback_sources_from(const std::string& first, int count) {
    std::vector<std::string> out;
    in_addr parsed{};
    if (!is_loopback_text(first) || ::inet_pton(AF_INET, first.c_str(), &parsed) != 1) return out;
    std::uint32_t at = ntohl(parsed.s_addr);
    while (static_cast<int>(out.size()) < count && (at >> 24) == 127) {
        const std::uint32_t last = at & 0xff;
        if (last != 0 && last != 255) {
            in_addr next{};
            next.s_addr = htonl(at);
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &next, text, sizeof text);
            out.emplace_back(text);
        }
        ++at;
    }
    return out;
}

// Whether a connection from `source` reaches a listener of this machine on 127.0.0.1 (every
// 127.x address is this machine's on Linux; elsewhere the tests that need it skip).
inline bool loopback_source_usable(const std::string& source) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool listening = ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                           ::listen(listener, 4) == 0 &&
                           ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    const int client = listening ? connect_from(source, "127.0.0.1", ntohs(address.sin_port)) : -1;
    if (client >= 0) ::close(client);
    ::close(listener);
    return client >= 0;
}

// Holds up to `per_source` connections from each source at once: each sends `opening` as soon as
// it is made, then one byte of `trickled` every `trickle` (a request head that never ends, by
// default), reads and drops whatever the server sends and never closes; a connection the server
// has closed is made again at once. Stops after `duration` or `max_connections` connections made
// in all.
class SlowConnections {
public:
    struct Options {
        std::vector<std::string> sources;
        std::string host = "127.0.0.1";
        std::uint16_t port = 0;
        std::size_t per_source = 8;
        std::string opening;
        std::string trickled = "GET /?t=not-the-token HTTP/1.1\r\nHost: tv\r\nX-Slow: ";
        std::chrono::milliseconds trickle{200};
        std::chrono::milliseconds duration{6000};
        std::size_t max_connections = 5000;
    };

    explicit SlowConnections(Options options) : options_(std::move(options)) {
        thread_ = std::thread([this] { run(); });
    }
    SlowConnections(const SlowConnections&) = delete;
    SlowConnections& operator=(const SlowConnections&) = delete;
    ~SlowConnections() { stop(); }

    void stop() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
    }
    // Connections made so far, and how many of them are open now.
    std::size_t made() const { return made_.load(); }
    std::size_t open() const { return open_.load(); }

private:
    struct Slot {
        std::string source;
        int fd = -1;
        std::size_t sent = 0;
    };

    void run() {
        const std::string& trickled = options_.trickled;
        std::vector<Slot> connections;
        for (const std::string& source : options_.sources)
            for (std::size_t n = 0; n < options_.per_source; ++n) connections.push_back(Slot{source});
        const auto until = std::chrono::steady_clock::now() + options_.duration;
        while (!stop_.load() && std::chrono::steady_clock::now() < until) {
            std::size_t open = 0;
            for (Slot& slot : connections) {
                if (slot.fd >= 0) {
                    // A closed connection shows when the server's end is read or a byte cannot be sent.
                    bool closed = false;
                    char sink[512];
                    while (true) {
                        const ssize_t got = ::recv(slot.fd, sink, sizeof sink, MSG_DONTWAIT);
                        if (got > 0) continue;
                        closed = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                        break;
                    }
                    if (!closed && !trickled.empty()) {
                        const char next = slot.sent < trickled.size() ? trickled[slot.sent] : 'x';
                        closed = ::send(slot.fd, &next, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1;
                    }
                    if (closed) {
                        ::close(slot.fd);
                        slot.fd = -1;
                    } else {
                        ++slot.sent;
                    }
                }
                if (slot.fd < 0 && made_.load() < options_.max_connections) {
                    slot.fd = connect_from(slot.source, options_.host, options_.port, std::chrono::milliseconds(500));
                    slot.sent = 0;
                    if (slot.fd >= 0) {
                        made_.fetch_add(1);
                        if (!options_.opening.empty() &&
                            ::send(slot.fd, options_.opening.data(), options_.opening.size(), MSG_NOSIGNAL) < 0) {
                            ::close(slot.fd);
                            slot.fd = -1;
                        }
                    }
                }
                if (slot.fd >= 0) ++open;
            }
            open_.store(open);
            std::this_thread::sleep_for(options_.trickle);
        }
        for (Slot& slot : connections)
            if (slot.fd >= 0) ::close(slot.fd);
        open_.store(0);
    }

    Options options_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> made_{0};
    std::atomic<std::size_t> open_{0};
    std::thread thread_;
};

// Opens connections at `per_second` in all, spread over `threads` threads and the sources in
// turn; each sends `request` (possibly nothing) and is closed at once. Stops after `duration` or
// `max_connections` connections tried in all.
class ConnectionFlood {
public:
    struct Options {
        std::vector<std::string> sources;
        std::string host = "127.0.0.1";
        std::uint16_t port = 0;
        std::string request;
        std::size_t per_second = 3300;
        std::size_t threads = 4;
        std::chrono::milliseconds duration{5000};
        std::size_t max_connections = 40000;
    };

    explicit ConnectionFlood(Options options) : options_(std::move(options)) {
        const std::size_t threads = std::max<std::size_t>(options_.threads, 1);
        for (std::size_t n = 0; n < threads; ++n) threads_.emplace_back([this, n, threads] { run(n, threads); });
    }
    ConnectionFlood(const ConnectionFlood&) = delete;
    ConnectionFlood& operator=(const ConnectionFlood&) = delete;
    ~ConnectionFlood() { stop(); }

    void stop() {
        stop_.store(true);
        for (std::thread& thread : threads_)
            if (thread.joinable()) thread.join();
    }
    std::size_t tried() const { return tried_.load(); }
    std::size_t connected() const { return connected_.load(); }

private:
    void run(std::size_t index, std::size_t threads) {
        if (options_.sources.empty()) return;
        const auto start = std::chrono::steady_clock::now();
        const auto until = start + options_.duration;
        const double per_thread = static_cast<double>(std::max<std::size_t>(options_.per_second, 1)) / threads;
        std::size_t mine = 0;
        while (!stop_.load()) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= until || tried_.fetch_add(1) >= options_.max_connections) break;
            // Paced: the n-th connection of this thread no sooner than n / rate after the start.
            const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(static_cast<double>(mine) / per_thread));
            if (due > now) std::this_thread::sleep_until(due);
            const std::string& source = options_.sources[(index + mine * threads) % options_.sources.size()];
            ++mine;
            const int fd = connect_from(source, options_.host, options_.port, std::chrono::milliseconds(500));
            if (fd < 0) continue;
            connected_.fetch_add(1);
            if (!options_.request.empty()) ::send(fd, options_.request.data(), options_.request.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    }

    Options options_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> tried_{0};
    std::atomic<std::size_t> connected_{0};
    std::vector<std::thread> threads_;
};

} // namespace nortavine::testing_support
