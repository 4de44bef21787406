#include "scripted_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <thread>

namespace nortavine::testing_support {

namespace {

bool same_name(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // std::tolower is undefined for a negative char, hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Whether the request is on `route`: "/path" for any method, or "GET /path".
bool on_route(const SeenRequest& seen, std::string_view route) {
    // "GET /a" splits at index 3 into method and path. The comparison is with the path, so a route
    // with a query matches nothing here, unlike in the script lookup.
    const auto space = route.find(' ');
    if (space == std::string_view::npos) return seen.path == route;
    return route.substr(0, space) == seen.method && route.substr(space + 1) == seen.path;
}

} // namespace

std::string SeenRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (same_name(key, name)) return value;
    return {};
}

bool SeenRequest::has_header(std::string_view name) const {
    return std::ranges::any_of(headers, [&](const auto& entry) { return same_name(entry.first, name); });
}

struct ScriptedServer::Exchange {
    const httplib::Request& request;
    httplib::Response& response;
};

ScriptedServer::ScriptedServer(int threads, Matching matching) : matching_(matching) {
    auto& server = http_.server();
    // A held request keeps its worker thread, so with `threads` at 1 a hold on one route stalls
    // the others too.
    if (threads > 0) server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Exchange exchange{request, response};
        handle(exchange);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    // One request per connection, so that stopping never waits for an idle keep-alive.
    server.set_keep_alive_max_count(1);
    http_.start("the scripted server could not bind");
}

// The mutex, conditions and logs are declared after http_ and so are destroyed before it; serving
// must have ended by then.
ScriptedServer::~ScriptedServer() { stop(); }

void ScriptedServer::stop() {
    // Must come first: a handler still blocked on a hold would keep the server from finishing.
    release();
    http_.stop();
}

void ScriptedServer::handle(Exchange& exchange) {
    const auto& request = exchange.request;
    // Sleeps before taking the lock; until the delay ends the request is neither logged nor
    // counted in flight.
    if (const int delay = delay_ms_.load(); delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    SeenRequest seen{request.method, request.path, request.target, {}, request.body};
    for (const auto& [name, value] : request.headers) seen.headers.emplace_back(name, value);

    const int now = ++in_flight_;
    int most = most_in_flight_.load();
    // A failed exchange reloads `most`: with now 3 and most 2, if another thread stores 4 first,
    // the loop sees 4 and ends.
    while (now > most && !most_in_flight_.compare_exchange_weak(most, now)) {
    }
    std::unique_lock lock(mutex_);
    log_.push_back(seen);
    events_.push_back("+" + request.target);
    arrived_.notify_all();
    if (std::ranges::any_of(held_, [&](const std::string& route) { return on_route(seen, route); })) {
        // Waits for the count to change rather than for held_ to empty, so a new hold() on the
        // same route right after release() cannot trap this request again.
        const std::uint64_t held_at = releases_;
        released_.wait(lock, [&] { return releases_ != held_at; });
    }

    // Looked up after the hold, so a script set while the request waited is the one used.
    auto found = scripts_.find(request.method + " " + request.target);
    if (matching_ == Matching::Routes) {
        if (found == scripts_.end()) found = scripts_.find(request.method + " " + request.path);
        if (found == scripts_.end()) found = scripts_.find(request.path);
    }
    ScriptedReply reply{404, "{}"};
    if (found != scripts_.end() && !found->second.replies.empty()) {
        auto& script = found->second;
        // With two replies, successive requests take indexes 0, 1, 1; the emptiness check above
        // keeps size() - 1 from wrapping.
        reply = script.replies[std::min(script.next, script.replies.size() - 1)];
        ++script.next;
    }
    exchange.response.status = reply.status;
    if (!reply.content_type.empty())
        exchange.response.set_content(reply.body, reply.content_type);
    else
        exchange.response.body = reply.body;
    events_.push_back("-" + request.target);
    answered_.push_back(std::move(seen));
    --in_flight_;
    arrived_.notify_all();
}

void ScriptedServer::serve(std::string route, std::string body, int status) {
    serve(std::move(route), ScriptedReply{status, std::move(body)});
}

void ScriptedServer::serve(std::string route, ScriptedReply reply) {
    std::vector<ScriptedReply> replies;
    replies.push_back(std::move(reply));
    script(std::move(route), std::move(replies));
}

void ScriptedServer::script(std::string route, std::vector<ScriptedReply> replies) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier script for the route and starts again at its first reply.
    scripts_.insert_or_assign(std::move(route), Script{std::move(replies), 0});
}

void ScriptedServer::hold(std::string route) {
    std::lock_guard lock(mutex_);
    held_.push_back(std::move(route));
}

void ScriptedServer::release() {
    {
        std::lock_guard lock(mutex_);
        // Changed under the lock, so a handler about to wait cannot miss it.
        ++releases_;
        held_.clear();
    }
    released_.notify_all();
}

std::vector<SeenRequest> ScriptedServer::requests() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<SeenRequest> ScriptedServer::requests_to(std::string_view route) const {
    std::lock_guard lock(mutex_);
    std::vector<SeenRequest> out;
    for (const auto& seen : log_)
        if (on_route(seen, route)) out.push_back(seen);
    return out;
}

int ScriptedServer::hits(std::string_view route) const { return static_cast<int>(requests_to(route).size()); }

std::vector<std::string> ScriptedServer::targets() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& seen : log_) out.push_back(seen.target);
    return out;
}

// A request still held at this point later adds its "-" event and its answer without a matching
// "+".
void ScriptedServer::clear_log() {
    std::lock_guard lock(mutex_);
    log_.clear();
    answered_.clear();
    events_.clear();
}

bool ScriptedServer::wait_for(std::string_view route, std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] {
        return static_cast<std::size_t>(std::ranges::count_if(log_, [&](const SeenRequest& seen) {
                   return on_route(seen, route);
               })) >= count;
    });
}

bool ScriptedServer::wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return log_.size() >= count; });
}

// True once handle() has filled in the reply, which may be before the client has received it.
bool ScriptedServer::wait_for_answer(std::string_view route, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] {
        return std::ranges::any_of(answered_, [&](const SeenRequest& seen) { return on_route(seen, route); });
    });
}

std::vector<std::string> ScriptedServer::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

} // namespace nortavine::testing_support
