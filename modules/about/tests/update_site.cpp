/*
 * Answers feed and package requests on server threads while the test's own thread scripts the
 * answers and reads the counts. The mutex `lock_` guards the state both sides share. The condition
 * variable `changed_` works in both directions: an arriving package request wakes a test waiting
 * for it, and release() or stop() wakes the requests being held. The two free functions prepare
 * the feed text and a package's checksum for it.
 */
#include "update_site.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <array>
#include <thread>

namespace nortavine::about::testing {

std::string feed_json(std::string_view version, std::string_view url, std::string_view sha256, std::uint64_t size) {
    nlohmann::json entry{{"version", version}, {"url", url}, {"sha256", sha256}, {"size", size}};
    // The doubled braces make `releases` an object keyed by platform; with single braces the pair
    // would become a two-element array.
    nlohmann::json feed{{"schema", 1}, {"product", "nortavine2"}, {"releases", {{"linux-x86_64", entry}}}};
    return feed.dump();
}

std::string sha256_hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xAF gives "a", then "f".
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0x0F]);
    }
    return text;
}

UpdateSiteServer::UpdateSiteServer() {
    auto& http = server_.server();
    // A held or endless request keeps its thread busy, so several are needed to answer the feed
    // meanwhile.
    http.new_task_queue = [] { return new httplib::ThreadPool(8); };
    // One request a connection, so stopping never waits for an idle client's connection.
    http.set_keep_alive_max_count(1);
    http.Get(R"(/Updates/nortavine2/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string name = request.matches[1];
        std::unique_lock guard(lock_);
        agents_.push_back(request.get_header_value("User-Agent"));
        if (name == "latest.php") {
            ++feed_hits_;
            response.status = feed_status_;
            response.set_content(feed_, "application/json");
            return;
        }
        // Counted before the hold and the lookup, so wait_for_package_hits() sees a request that
        // is still held, and a 404 counts too.
        ++hits_[name];
        changed_.notify_all();
        // Waiting gives up `lock_`, so the test can still change routes or call release(). The
        // lookup follows the wait and finds the route as it stands then.
        changed_.wait(guard, [this] { return !holding_ || stopping_; });
        const auto found = routes_.find(name);
        if (found == routes_.end()) {
            response.status = 404;
            return;
        }
        // A copy, since the test may replace the route once the lock is released.
        const Route route = found->second;
        guard.unlock();
        switch (route.kind) {
        case Route::Kind::Body:
            response.status = route.status;
            response.set_content(route.body, "application/vnd.debian.binary-package");
            break;
        // For a redirect, `body` holds the target location.
        case Route::Kind::Redirect: response.set_redirect(route.body, route.status); break;
        case Route::Kind::Endless:
            response.set_chunked_content_provider("application/octet-stream",
                                                  [this](std::size_t, httplib::DataSink& sink) {
                                                      std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                                      {
                                                          std::lock_guard stop_guard(lock_);
                                                          // Returning false ends the transfer, so an endless
                                                          // package notices a stop at its next byte, after
                                                          // about 50 ms.
                                                          if (stopping_) return false;
                                                      }
                                                      return sink.write("x", 1);
                                                  });
            break;
        }
    });
    server_.start();
}

// `server_` is declared first and so destroyed last; its handlers use the members that go before
// it, hence the stop while all still exist.
UpdateSiteServer::~UpdateSiteServer() { stop(); }

void UpdateSiteServer::stop() {
    {
        std::lock_guard guard(lock_);
        // Set before the server is stopped, so that held and endless requests can finish instead
        // of keeping their threads.
        stopping_ = true;
    }
    changed_.notify_all();
    server_.stop();
}

void UpdateSiteServer::set_feed(std::string body, int status) {
    std::lock_guard guard(lock_);
    feed_ = std::move(body);
    feed_status_ = status;
}

void UpdateSiteServer::set_package(std::string name, std::string body, int status) {
    std::lock_guard guard(lock_);
    routes_[std::move(name)] = Route{Route::Kind::Body, std::move(body), status};
}

void UpdateSiteServer::set_redirect(std::string name, std::string location, int status) {
    std::lock_guard guard(lock_);
    routes_[std::move(name)] = Route{Route::Kind::Redirect, std::move(location), status};
}

void UpdateSiteServer::set_endless(std::string name) {
    std::lock_guard guard(lock_);
    routes_[std::move(name)] = Route{Route::Kind::Endless, {}, 200};
}

void UpdateSiteServer::hold_packages() {
    std::lock_guard guard(lock_);
    holding_ = true;
}

void UpdateSiteServer::release() {
    {
        std::lock_guard guard(lock_);
        holding_ = false;
    }
    changed_.notify_all();
}

int UpdateSiteServer::feed_hits() const {
    std::lock_guard guard(lock_);
    return feed_hits_;
}

int UpdateSiteServer::package_hits(std::string_view name) const {
    std::lock_guard guard(lock_);
    const auto found = hits_.find(name);
    return found == hits_.end() ? 0 : found->second;
}

std::vector<std::string> UpdateSiteServer::user_agents() const {
    std::lock_guard guard(lock_);
    return agents_;
}

bool UpdateSiteServer::wait_for_package_hits(std::string_view name, int count, std::chrono::milliseconds limit) const {
    std::unique_lock guard(lock_);
    // Arrivals from before the call count as well; when the limit passes first, the result is
    // false.
    return changed_.wait_for(guard, limit, [&] {
        const auto found = hits_.find(name);
        return found != hits_.end() && found->second >= count;
    });
}

} // namespace nortavine::about::testing
