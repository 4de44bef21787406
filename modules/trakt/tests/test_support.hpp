// Test helpers: a scripted Trakt on 127.0.0.1, a clock the tests move, and the trakt module
// started by a real host beside a fake accounts module.
#pragma once

#include "application/trakt_service.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/system/credential_store.hpp"

#include "fake_accounts.hpp"
#include "fake_sign_in_clock.hpp"
#include "log_capture.hpp"
#include "scripted_server.hpp"
#include "switchable_store.hpp"
#include "temp_dir.hpp"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::testing_support {
class HostedModule;
}

namespace nortavine::trakt_testing {

using testing_support::FakeAccounts;
using testing_support::LogCapture;
using testing_support::master;
using testing_support::master_account;
using testing_support::master_profile;
using testing_support::SwitchableStore;
using testing_support::TempDir;
using testing_support::user;
using testing_support::user_account;
using trakt::Client;
using trakt::Tokens;
using Json = nlohmann::json;

// The JSON value of a fixture text (throws when it does not read).
Json json_of(std::string_view text);
// The JSON text written one canonical way (keys sorted, no spaces), or "<not JSON>".
std::string canonical_json(std::string_view text);
// The value at the JSON pointer ("/episode/season") in canonical form, or "" when absent.
std::string json_at(std::string_view text, std::string_view pointer);

using Seen = testing_support::SeenRequest;
using Reply = testing_support::ScriptedReply;
using FakeClock = testing_support::FakeSignInClock;

// Trakt on 127.0.0.1, answering by method and path (the query is not matched):
// "GET /sync/watched/shows". A scripted route gives its replies in turn and then repeats the
// last one.
class FakeTrakt : public testing_support::ScriptedServer {
public:
    FakeTrakt() : ScriptedServer(24) {}
    using ScriptedServer::requests;
    std::vector<Seen> requests(std::string_view route) const { return requests_to(route); }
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

    RuntimeHandle runtime() const;
    // Run a task on the host's runtime and wait for its result.
    template <class T>
    T run(Task<T> task) {
        return wait_for_task(runtime(), std::move(task));
    }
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
    std::unique_ptr<testing_support::HostedModule> hosted_;
    std::shared_ptr<trakt::TraktService> service_;
};

// Tokens that expire `left` from now, with the given lifetime.
Tokens tokens_expiring_in(std::chrono::seconds left, std::optional<std::int64_t> lifetime = 86'400,
                          std::string access = "access-1", std::string username = "alice");

// Waits until `done` holds; false when it did not within `limit`.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace nortavine::trakt_testing
