// A scripted add-on: an HTTP server on 127.0.0.1 answering GET requests from a table of exact
// request targets (path and query as sent, escapes kept). Anything else is a 404 with "{}".
// It is the scripted server matching exact targets, seen through the calls add-on tests use.
#pragma once

#include "local_server.hpp"
#include "scripted_server.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::testing_support {

class FakeAddon {
public:
    FakeAddon() = default;
    FakeAddon(const FakeAddon&) = delete;
    FakeAddon& operator=(const FakeAddon&) = delete;

    void serve(std::string target, std::string body, int status = 200) {
        server_.serve("GET " + target, std::move(body), status);
    }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path = "/manifest.json") const { return server_.address() + std::string(path); }
    std::string base() const { return url(""); }
    // Requests of that exact target so far.
    int hits(std::string_view target) const;
    // Every request target so far, in order.
    std::vector<std::string> targets() const { return server_.targets(); }
    void clear_log() { server_.clear_log(); }
    // Every later reply waits this long first (requests are still served at once).
    void delay_replies(std::chrono::milliseconds delay) { server_.delay_replies(delay); }
    // Stops serving: the port is closed afterwards.
    void stop() { server_.stop(); }

private:
    ScriptedServer server_{0, ScriptedServer::Matching::ExactTargets};
};

// An add-on address on 127.0.0.1 where nothing listens.
std::string unreachable_url(std::string_view path = "/manifest.json");

} // namespace nortavine::testing_support
