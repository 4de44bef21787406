// Test helpers: a scripted Trakt on 127.0.0.1, a clock the tests move, and the trakt module
// started by a real host beside a fake accounts module.
#pragma once

#include "application/trakt_service.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/system/credential_store.hpp"

#include "local_server.hpp"
#include "log_capture.hpp"
#include "switchable_store.hpp"
#include "temp_dir.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::trakt_testing {

using testing_support::LogCapture;
using testing_support::SwitchableStore;
using testing_support::TempDir;
using trakt::Client;
using trakt::Tokens;
using Json = nlohmann::json;

// The JSON value of a fixture text (throws when it does not read).
Json json_of(std::string_view text);
// The JSON text written one canonical way (keys sorted, no spaces), or "<not JSON>".
std::string canonical_json(std::string_view text);
// The value at the JSON pointer ("/episode/season") in canonical form, or "" when absent.
std::string json_at(std::string_view text, std::string_view pointer);

// One request as the server saw it.
struct Seen {
    std::string method;
    std::string path;   // without the query
    std::string target; // path and query
    std::string authorization;
    std::string api_key;
    std::string api_version;
    std::string body;
};

struct Reply {
    int status = 200;
    std::string body = "{}";
};

// An HTTP server on 127.0.0.1 answering by method and path (the query is not matched):
// "GET /sync/watched/shows". A scripted path gives its replies in turn and then repeats the
// last one; anything unknown is a 404 with "{}".
class FakeTrakt {
public:
    FakeTrakt();
    ~FakeTrakt();
    FakeTrakt(const FakeTrakt&) = delete;
    FakeTrakt& operator=(const FakeTrakt&) = delete;

    void serve(std::string route, std::string body, int status = 200);
    void script(std::string route, std::vector<Reply> replies);
    // Replies to this route wait until release().
    void hold(std::string route);
    void release();
    std::string address() const; // "http://127.0.0.1:<port>"

    std::vector<Seen> requests() const;
    std::vector<Seen> requests(std::string_view route) const;
    int hits(std::string_view route) const;
    // Waits until the route has been asked at least `count` times; false when it was not in time.
    bool wait_for(std::string_view route, int count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    testing_support::LocalServer http_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::condition_variable released_;
    bool open_ = false;
    std::map<std::string, std::vector<Reply>, std::less<>> replies_;
    std::map<std::string, std::size_t, std::less<>> next_;
    std::vector<std::string> held_;
    std::vector<Seen> log_;
};

// A steady clock that moves only when a poller sleeps or a test advances it.
class FakeClock {
public:
    SignInClock clock();
    void advance(std::chrono::milliseconds by);
    std::vector<std::chrono::milliseconds> sleeps() const;
    void slept(std::chrono::milliseconds by);
    std::chrono::steady_clock::time_point now() const;

private:
    mutable std::mutex mutex_;
    std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::now();
    std::vector<std::chrono::milliseconds> sleeps_;
};

// The household: a master account (with a profile) and a user account.
AccountId master_account();
AccountId user_account();
IdentityState master();
IdentityState master_profile();
IdentityState user();

class FakeAccounts final : public AccountsService {
public:
    std::atomic<bool> unlocked{false};
    Task<ServiceOutcome<std::vector<AccountSummary>>> list_accounts() override;
    Task<ServiceResult<AccountSummary>> create_account(std::string, std::optional<std::string>) override;
    Task<ServiceResult<void>> delete_account(AccountId) override;
    Task<ServiceResult<void>> sign_in_account(AccountId, std::optional<std::string>) override;
    void sign_out_account() override {}
    Task<ServiceResult<void>> unlock_settings(std::string) override;
    Task<bool> settings_unlocked() override;
    std::vector<std::string> account_avatars() const override { return {}; }
    Task<ServiceResult<AccountSummary>> edit_account(AccountId, std::string, std::string) override;
};

inline constexpr std::string_view kPosters = "http://posters.test";
// The poster address of an IMDb id.
std::string poster(std::string_view imdb);

// The trakt module started by a real host with the build's composition, talking to `trakt`.
class Harness {
public:
    explicit Harness(const FakeTrakt& trakt);
    ~Harness();

    std::shared_ptr<trakt::TraktService> service() const { return service_; }
    std::shared_ptr<CatalogSourceService> catalogs() const;
    std::shared_ptr<CollectionResolverService> resolver() const;
    std::shared_ptr<ConnectionService> connection() const;
    bool provides(std::string_view key) const;
    EventBus& bus() const;

    // Run a task on the host's runtime and wait for its result.
    ServiceOutcome<std::vector<CatalogInfo>> run(Task<ServiceOutcome<std::vector<CatalogInfo>>> task);
    ServiceOutcome<CatalogPage> run(Task<ServiceOutcome<CatalogPage>> task);
    ServiceResult<ConnectionCard> run(Task<ServiceResult<ConnectionCard>> task);
    ServiceResult<std::string> run(Task<ServiceResult<std::string>> task);
    std::optional<Tokens> run(Task<std::optional<Tokens>> task);
    ServiceResult<std::vector<Json>> run(Task<ServiceResult<std::vector<Json>>> task);
    // Starts a task on the runtime; its result arrives in the returned slot's future.
    std::shared_ptr<std::promise<std::optional<Tokens>>> start(Task<std::optional<Tokens>> task);

    // Shortcuts.
    ServiceResult<ConnectionCard> card(IdentityState who);
    ServiceResult<std::string> action(IdentityState who, std::string id);
    void save_keys(Client client = {"client-1", "secret-1"});
    void save_tokens(const IdentityState& who, const Tokens& tokens);
    std::optional<Tokens> stored_tokens(const IdentityState& who);

    std::shared_ptr<SwitchableStore> credentials = std::make_shared<SwitchableStore>();
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

private:
    struct Host;
    TempDir data_{"nortavine-trakt"};
    std::unique_ptr<Host> host_;
    std::shared_ptr<trakt::TraktService> service_;
};

// Tokens that expire `left` from now, with the given lifetime.
Tokens tokens_expiring_in(std::chrono::seconds left, std::optional<std::int64_t> lifetime = 86'400,
                          std::string access = "access-1", std::string username = "alice");

// Waits until `done` holds; false when it did not within `limit`.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace nortavine::trakt_testing
