// A scripted add-on: an HTTP server on 127.0.0.1 answering GET requests from a table of exact
// request targets (path and query as sent, escapes kept). Anything else is a 404 with "{}".
#pragma once

#include "local_server.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::testing_support {

class FakeAddon {
public:
    FakeAddon();
    ~FakeAddon();
    FakeAddon(const FakeAddon&) = delete;
    FakeAddon& operator=(const FakeAddon&) = delete;

    void serve(std::string target, std::string body, int status = 200);
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path = "/manifest.json") const;
    std::string base() const { return url(""); }
    // Requests of that exact target so far.
    int hits(std::string_view target) const;
    // Every request target so far, in order.
    std::vector<std::string> targets() const;
    void clear_log();
    // Every later reply waits this long first (requests are still served at once).
    void delay_replies(std::chrono::milliseconds delay) { delay_ms_ = static_cast<int>(delay.count()); }
    // Stops serving: the port is closed afterwards.
    void stop();

private:
    struct Reply {
        int status;
        std::string body;
    };
    LocalServer http_;
    mutable std::mutex mutex_;
    std::map<std::string, Reply, std::less<>> replies_;
    std::vector<std::string> log_;
    std::atomic<int> delay_ms_{0};
};

// An add-on address on 127.0.0.1 where nothing listens.
std::string unreachable_url(std::string_view path = "/manifest.json");

} // namespace nortavine::testing_support
