// A scripted HTTP service on 127.0.0.1 for client tests: replies set per route, every request
// recorded, replies that wait until the test releases them, and waits on what has arrived.
// httplib.h stays out of this header; the server is compiled once in the test support library.
//
// A route is either a path ("/3/movie/603", any method) or a method and a path
// ("GET /sync/watched"); a route with a query ("GET /Items?ids=1") matches that exact target
// first. The query is otherwise not matched. Anything unknown is a 404 with "{}". A server
// made with Matching::ExactTargets answers only the routes that are a method and the exact
// target (path and query as sent, escapes kept).
#pragma once

#include "local_server.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::testing_support {

// One request as the server saw it.
struct SeenRequest {
    std::string method;
    std::string path;   // decoded, without the query
    std::string target; // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first value of the header (its name in any case), or "" when it was not sent.
    std::string header(std::string_view name) const;
    bool has_header(std::string_view name) const;
};

struct ScriptedReply {
    int status = 200;
    std::string body = "{}";
    std::string content_type = "application/json"; // empty: the body goes without a type
};

class ScriptedServer {
public:
    enum class Matching : std::uint8_t { Routes, ExactTargets };

    // `threads`: how many requests are served at once (0: the library's default).
    explicit ScriptedServer(int threads = 0, Matching matching = Matching::Routes);
    ~ScriptedServer(); // releases held replies, then stops
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    void serve(std::string route, std::string body, int status = 200);
    void serve(std::string route, ScriptedReply reply);
    // Replies given in turn, one a request; the last one then repeats.
    void script(std::string route, std::vector<ScriptedReply> replies);
    // Requests on this route wait until the next release().
    void hold(std::string route);
    // Lets every waiting request go and ends every hold; a later hold() holds again.
    void release();
    // Every later reply waits this long first, outside any hold (requests are still served at once).
    void delay_replies(std::chrono::milliseconds delay) { delay_ms_ = static_cast<int>(delay.count()); }
    // Releases held replies and stops serving: the port is closed afterwards. Does nothing twice.
    void stop();

    std::string address() const { return http_.url(); } // "http://127.0.0.1:<port>"

    std::vector<SeenRequest> requests() const;
    // The requests on `route` (a path, or a method and a path).
    std::vector<SeenRequest> requests_to(std::string_view route) const;
    int hits(std::string_view route) const;
    std::vector<std::string> targets() const;
    // Forgets the requests, the answers and the events seen so far.
    void clear_log();

    // Waits until `count` requests on `route` have arrived; false when they did not in time.
    bool wait_for(std::string_view route, std::size_t count = 1,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Waits until `count` requests of any route have arrived.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Waits until a request on `route` has had its reply.
    bool wait_for_answer(std::string_view route, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // The order in which replies started and ended ("+target", "-target"), and the most
    // requests in flight at once.
    std::vector<std::string> events() const;
    int most_in_flight() const { return most_in_flight_.load(); }

private:
    struct Script {
        std::vector<ScriptedReply> replies;
        std::size_t next = 0;
    };
    struct Exchange;
    void handle(Exchange& exchange);

    Matching matching_;
    LocalServer http_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::condition_variable released_;
    std::uint64_t releases_ = 0; // release() calls so far
    std::map<std::string, Script, std::less<>> scripts_;
    std::vector<std::string> held_;
    std::vector<SeenRequest> log_;
    std::vector<SeenRequest> answered_;
    std::vector<std::string> events_;
    std::atomic<int> in_flight_{0};
    std::atomic<int> most_in_flight_{0};
    std::atomic<int> delay_ms_{0};
};

} // namespace nortavine::testing_support
