// Test helpers: a scripted Simkl on 127.0.0.1, a credential store that reports its writes and
// can be made to fail, a hand-driven sign-in clock, and the simkl module in a real host beside a
// fake accounts module. The harness also builds a second service object on the host's runtime
// whose background tasks are kept for the test to run, so that pollers and reports can be run
// to their end one at a time.
#pragma once

#include "simkl_service.hpp"

#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/host/sign_in.hpp"
#include "nortavine/system/credential_store.hpp"

#include "local_server.hpp"
#include "log_capture.hpp"
#include "temp_dir.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::simkl_testing {

using testing_support::LogCapture;
using testing_support::TempDir;

// One request as the server saw it.
struct SeenRequest {
    std::string method;
    std::string target;        // path and query as sent
    std::string api_key;       // simkl-api-key, or empty
    std::string authorization; // Authorization, or empty
    std::string body;
};

// Answers by path (the query is not matched); a path may be given a queue of replies, used one
// per request, the last one repeating. Anything unknown is a 404 with "{}".
class FakeSimkl {
public:
    FakeSimkl();
    ~FakeSimkl();
    FakeSimkl(const FakeSimkl&) = delete;
    FakeSimkl& operator=(const FakeSimkl&) = delete;

    void serve(std::string path, std::string body, int status = 200);
    void serve_in_turn(std::string path, std::vector<std::string> bodies);
    std::string address() const; // "http://127.0.0.1:<port>"

    std::vector<SeenRequest> requests() const;
    std::vector<std::string> targets() const;
    // Requests whose path (without the query) is `path`.
    int hits(std::string_view path) const;
    void clear_log();
    // Waits until a request for `path` has been answered; false when none came in time.
    bool wait_for(std::string_view path, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    struct Reply {
        int status;
        std::string body;
    };
    testing_support::LocalServer http_;
    mutable std::mutex mutex_;
    mutable std::condition_variable answered_;
    std::map<std::string, std::deque<Reply>, std::less<>> replies_;
    std::vector<SeenRequest> log_;
    std::vector<std::string> answered_paths_;
};

// In memory; every call fails while `failing` is set; writes can be waited for.
class WatchedStore final : public CredentialStore {
public:
    std::atomic<bool> failing{false};
    std::expected<std::optional<std::string>, CredentialError> read(std::string_view name) override;
    std::expected<void, CredentialError> write(std::string_view name, std::string_view secret) override;
    std::expected<void, CredentialError> remove(std::string_view name) override;
    std::expected<std::vector<std::string>, CredentialError> list(std::string_view prefix) override;
    // The secret under `name`, read past `failing`.
    std::optional<std::string> peek(std::string_view name);
    void put(std::string_view name, std::string_view secret) { (void)memory_.write(name, secret); }
    // Waits until `name` has been written; false when it was not in time.
    bool wait_for_write(std::string_view name, std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    MemoryCredentialStore memory_;
    std::mutex mutex_;
    std::condition_variable written_;
    std::vector<std::string> writes_;
};

// A clock that moves only when the poller pauses: every pause is recorded and returns at once,
// the clock moved on by its length.
class FakeClock {
public:
    std::chrono::steady_clock::time_point now() const;
    void advance(std::chrono::milliseconds span);
    std::vector<std::chrono::milliseconds> pauses() const;
    SignInClock sign_in_clock(); // holds a reference to this clock: keep it alive longer

private:
    mutable std::mutex mutex_;
    std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
    std::vector<std::chrono::milliseconds> pauses_;
};

// The household: a master account with a profile, and a user account with a profile.
AccountId master_account();
AccountId user_account();
IdentityState master();
IdentityState user();
IdentityState user_profile();
IdentityState user_other_profile();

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

// Whether two JSON texts hold the same value (false when either is not JSON).
bool same_json(std::string_view a, std::string_view b);
// A PIN reply with code "AB12C" and address "https://simkl.example/pin", plus `members`
// (JSON object members, without braces).
std::string pin_reply(std::string_view members);

inline constexpr std::string_view kPosters = "http://posters.test";
inline constexpr std::string_view kClientIdEntry = "simkl-client-id";
// "simkl-token:<account>:<profile or default>"
std::string token_entry(const IdentityState& identity);

class Harness {
public:
    explicit Harness(const FakeSimkl& simkl);
    ~Harness();

    // The services of the module in the host.
    std::shared_ptr<CatalogSourceService> catalogs() const;
    std::shared_ptr<ConnectionService> connection() const;
    bool provides(std::string_view key) const;
    void publish(const HostEvent& event) const;

    // The service whose background tasks wait for run_spawned().
    const simkl::Service& direct() const { return direct_; }
    std::size_t spawned() const;
    // Runs every kept task to its end, one after another, tasks they start included.
    void run_spawned();

    ServiceResult<ConnectionCard> run(Task<ServiceResult<ConnectionCard>> task);
    ServiceResult<std::string> run(Task<ServiceResult<std::string>> task);
    ServiceOutcome<std::vector<CatalogInfo>> run(Task<ServiceOutcome<std::vector<CatalogInfo>>> task);
    ServiceOutcome<CatalogPage> run(Task<ServiceOutcome<CatalogPage>> task);
    void run(Task<void> task);

    std::shared_ptr<WatchedStore> credentials = std::make_shared<WatchedStore>();
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();
    FakeClock clock;

private:
    struct Host;
    TempDir data_{"nortavine-simkl"};
    std::unique_ptr<Host> host_;
    simkl::Service direct_;
    mutable std::mutex spawned_mutex_;
    std::deque<Task<void>> kept_;
    std::size_t spawned_ = 0;
};

// Starts the simkl module under a composition that declares only `provides` for it; gives why
// it did not start ("" when it did) and whether any of its services reached the registry.
struct StartFailure {
    std::string reason;
    bool anything_provided = false;
};
StartFailure start_with_only(std::vector<std::string_view> provides);

} // namespace nortavine::simkl_testing
