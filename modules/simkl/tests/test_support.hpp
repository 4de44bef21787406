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

#include "fake_accounts.hpp"
#include "fake_sign_in_clock.hpp"
#include "module_start.hpp"
#include "log_capture.hpp"
#include "scripted_server.hpp"
#include "switchable_store.hpp"
#include "temp_dir.hpp"

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::testing_support {
class HostedModule;
}

namespace nortavine::simkl_testing {

using testing_support::FakeAccounts;
using testing_support::LogCapture;
using testing_support::master;
using testing_support::master_account;
using testing_support::StartFailure;
using testing_support::SwitchableStore;
using testing_support::TempDir;
using testing_support::user;
using testing_support::user_account;

using testing_support::SeenRequest;
using FakeClock = testing_support::FakeSignInClock;

// Simkl on 127.0.0.1, answering by path (the query is not matched); a path may be given replies
// in turn, one a request, the last one repeating.
class FakeSimkl : public testing_support::ScriptedServer {
public:
    void serve_in_turn(std::string path, std::vector<std::string> bodies) {
        std::vector<testing_support::ScriptedReply> replies;
        for (auto& body : bodies) replies.push_back(testing_support::ScriptedReply{200, std::move(body)});
        script(std::move(path), std::move(replies));
    }
};

// The household: a master account, and a user account with two profiles.
IdentityState user_profile();
IdentityState user_other_profile();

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
    // Runs the oldest kept task to its end; false when none was kept.
    bool run_next();

    ServiceResult<ConnectionCard> run(Task<ServiceResult<ConnectionCard>> task);
    ServiceResult<std::string> run(Task<ServiceResult<std::string>> task);
    ServiceOutcome<std::vector<CatalogInfo>> run(Task<ServiceOutcome<std::vector<CatalogInfo>>> task);
    ServiceOutcome<CatalogPage> run(Task<ServiceOutcome<CatalogPage>> task);
    void run(Task<void> task);

    std::shared_ptr<SwitchableStore> credentials = std::make_shared<SwitchableStore>();
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();
    FakeClock clock;

private:
    std::unique_ptr<testing_support::HostedModule> hosted_;
    simkl::Service direct_;
    mutable std::mutex spawned_mutex_;
    std::deque<Task<void>> kept_;
    std::size_t spawned_ = 0;
};

// Starts the simkl module under a composition that declares only `provides` for it.
StartFailure start_with_only(std::vector<std::string_view> provides);

} // namespace nortavine::simkl_testing
