// Test helpers: a scripted Plex (account service and media server in one) on 127.0.0.1, a
// sign-in clock the test moves, and the plex module started by a real host.
#pragma once

#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/host/sign_in.hpp"

#include "local_server.hpp"
#include "log_capture.hpp"
#include "switchable_store.hpp"
#include "temp_dir.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::plex_testing {

using testing_support::LogCapture;
using testing_support::SwitchableStore;
using testing_support::TempDir;
using testing_support::unreachable_address;

// One request as the server saw it.
struct SeenRequest {
    std::string method;
    std::string target; // path and query as sent
    std::string path;
    std::map<std::string, std::string> headers; // the X-Plex-* and Accept headers
    std::string body;

    std::string header(const std::string& name) const {
        auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
    bool has_header(const std::string& name) const { return headers.contains(name); }
};

// Answers GET and POST by path (the query is not matched); anything unknown is a 404 with "{}".
class FakePlex {
public:
    FakePlex();
    ~FakePlex();
    FakePlex(const FakePlex&) = delete;
    FakePlex& operator=(const FakePlex&) = delete;

    void serve(std::string path, std::string body, int status = 200);
    // "http://127.0.0.1:<port>"
    std::string address() const;

    std::vector<SeenRequest> requests() const;
    std::vector<SeenRequest> requests_to(std::string_view path) const;
    int hits(std::string_view path) const;
    void clear_log();
    // Waits until at least `count` requests of that path have arrived.
    bool wait_for_hits(std::string_view path, int count,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    struct Reply {
        int status;
        std::string body;
    };
    testing_support::LocalServer http_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::map<std::string, Reply, std::less<>> replies_;
    std::vector<SeenRequest> log_;
};

// A poller clock that stands still until the test moves it. Each sleep records its length,
// moves nothing and yields briefly, so a poller waiting for the user keeps polling.
class FakeClock {
public:
    SignInClock clock();
    void advance(std::chrono::seconds by) { offset_ += by.count(); }
    std::chrono::steady_clock::time_point now() const {
        return start_ + std::chrono::seconds(offset_.load());
    }
    std::vector<std::chrono::milliseconds> sleeps() const;
    void record(std::chrono::milliseconds delay);

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<long long> offset_{0};
    mutable std::mutex mutex_;
    std::vector<std::chrono::milliseconds> sleeps_;
};

AccountId account_a();
AccountId account_b();
IdentityState account_scope();                   // account A, no profile
IdentityState profile_scope(std::uint64_t low);  // account A with a profile
IdentityState other_account();                   // account B

// The credential entry of account A's session.
std::string session_entry();
// A session JSON text for a server at `server`.
std::string session_text(const std::string& server, std::string_view name = "Home",
                         std::string_view server_token = "server-token-1");

// The plex module started by a real host with the build's composition.
class Harness {
public:
    explicit Harness(const FakePlex& plex, bool with_store = true);
    explicit Harness(std::string account_address, bool with_store = true);
    ~Harness();

    std::shared_ptr<CatalogSourceService> catalogs() const;
    std::shared_ptr<SourceProviderService> sources() const;
    std::shared_ptr<ConnectionService> connection() const;
    bool provides(std::string_view key) const;
    void publish(const HostEvent& event) const;

    ServiceOutcome<std::vector<CatalogInfo>> run(Task<ServiceOutcome<std::vector<CatalogInfo>>> task);
    ServiceOutcome<CatalogPage> run(Task<ServiceOutcome<CatalogPage>> task);
    ServiceOutcome<std::vector<SourceEntry>> run(Task<ServiceOutcome<std::vector<SourceEntry>>> task);
    ServiceResult<ConnectionCard> run(Task<ServiceResult<ConnectionCard>> task);
    ServiceResult<std::string> run(Task<ServiceResult<std::string>> task);

    ConnectionCard card(const IdentityState& identity);
    ServiceResult<std::string> act(const IdentityState& identity, std::string action);
    // Waits until the card of `identity` satisfies `ready` (checked again every few ms).
    bool card_becomes(const IdentityState& identity, const std::function<bool(const ConnectionCard&)>& ready,
                      std::chrono::milliseconds limit = std::chrono::seconds(10));

    std::shared_ptr<SwitchableStore> credentials = std::make_shared<SwitchableStore>();
    FakeClock time;

private:
    template <class T>
    T wait(Task<T> task);
    template <class I>
    std::shared_ptr<I> service(std::string_view key) const;

    struct Host;
    TempDir data_{"nortavine-plex"};
    std::unique_ptr<Host> host_;
};

// A movie or series title as the application hands it over.
MediaRef movie(std::string imdb, std::string title);
MediaRef series(std::string imdb, std::string title);

} // namespace nortavine::plex_testing
