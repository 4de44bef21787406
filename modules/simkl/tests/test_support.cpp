/*
 * Builds the household, replies and host that the Simkl tests run against. The harness starts the
 * module in a real host and also makes a second service on the same runtime, credential store and
 * clock. The hosted one is reached through the provided services and the event bus; the second one
 * is called directly, and its background tasks wait in a queue until a test runs them. Coroutines
 * are driven to their end by blocking the calling thread on the host's runtime.
 */
#include "test_support.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/simkl.hpp"
#include "nortavine/runtime/wait.hpp"

#include "hosted_module.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace nortavine::simkl_testing {

// ---------------------------------------------------------------- household

IdentityState user_profile() { return IdentityState::profile(user_account(), ProfileId{0x5, 0x6}); }
IdentityState user_other_profile() { return IdentityState::profile(user_account(), ProfileId{0x7, 0x8}); }

// Parses without exceptions; text that isn't JSON gives false, even when both sides are the same
// broken text.
bool same_json(std::string_view a, std::string_view b) {
    const auto left = nlohmann::json::parse(a, nullptr, false);
    const auto right = nlohmann::json::parse(b, nullptr, false);
    return !left.is_discarded() && !right.is_discarded() && left == right;
}

// The members are raw JSON without braces or a leading comma: "interval": 5 ends up after the
// address as one more member.
std::string pin_reply(std::string_view members) {
    std::string reply = R"({"user_code": "AB12C", "verification_url": "https://simkl.example/pin")";
    if (!members.empty()) reply.append(", ").append(members);
    return reply + "}";
}

// Needs an identity with an account, since the account ID is dereferenced unchecked.
std::string token_entry(const IdentityState& identity) {
    const auto profile = identity.profile_id();
    return "simkl-token:" + fmt_account_id(*identity.account_id()) + ":" +
           (profile ? fmt_account_id(*profile) : std::string("default"));
}

// ---------------------------------------------------------------- Harness

Harness::Harness(const FakeSimkl& simkl) {
    LinkedModules modules;
    SimklOptions options;
    options.api_address = simkl.address();
    options.poster_address = std::string(kPosters);
    options.clock = clock.clock();
    modules.emplace_back("simkl", new_simkl_module(credentials, std::move(options)));
    modules.emplace_back("accounts", testing_support::accounts_module(accounts));
    // Must come before direct_, which takes its runtime and capabilities from here.
    hosted_ = std::make_unique<testing_support::HostedModule>("simkl", std::move(modules), "nortavine-simkl");

    // Keeps the task instead of starting it. The lock matters because a test may press Connect on
    // one thread while another takes a task out.
    simkl::SpawnFunction keep = [this](Task<void> task) {
        std::lock_guard lock(spawned_mutex_);
        kept_.push_back(std::move(task));
        ++spawned_;
    };
    direct_ = std::make_shared<simkl::SimklService>(simkl::Endpoints{simkl.address(), std::string(kPosters)},
                                                    credentials, hosted_->runtime(), std::move(keep),
                                                    clock.clock(), hosted_->host().capabilities());
}

// Unstarted tasks go first, then the service they came from, and the host last because both depend
// on its runtime.
Harness::~Harness() {
    {
        std::lock_guard lock(spawned_mutex_);
        kept_.clear();
    }
    direct_.reset();
    hosted_.reset();
}

std::shared_ptr<CatalogSourceService> Harness::catalogs() const {
    return hosted_->service<CatalogSourceService>("CatalogSourceSimkl@1");
}

std::shared_ptr<ConnectionService> Harness::connection() const {
    return hosted_->service<ConnectionService>("ConnectionSimkl@1");
}

bool Harness::provides(std::string_view key) const { return hosted_->provides(key); }

void Harness::publish(const HostEvent& event) const { hosted_->publish(event); }

// Counts every task ever kept; running one doesn't lower it.
std::size_t Harness::spawned() const {
    std::lock_guard lock(spawned_mutex_);
    return spawned_;
}

void Harness::run_spawned() {
    while (run_next()) {
    }
}

// Runs the oldest task, outside the lock. Held during the run, the lock would block a Connect that
// queues a new poller while this one waits for its reply.
bool Harness::run_next() {
    std::optional<Task<void>> next;
    {
        std::lock_guard lock(spawned_mutex_);
        if (kept_.empty()) return false;
        next.emplace(std::move(kept_.front()));
        kept_.pop_front();
    }
    run(std::move(*next));
    return true;
}

ServiceResult<ConnectionCard> Harness::run(Task<ServiceResult<ConnectionCard>> task) {
    return wait_for_task(hosted_->runtime(), std::move(task));
}
ServiceResult<std::string> Harness::run(Task<ServiceResult<std::string>> task) {
    return wait_for_task(hosted_->runtime(), std::move(task));
}
ServiceOutcome<std::vector<CatalogInfo>> Harness::run(Task<ServiceOutcome<std::vector<CatalogInfo>>> task) {
    return wait_for_task(hosted_->runtime(), std::move(task));
}
ServiceOutcome<CatalogPage> Harness::run(Task<ServiceOutcome<CatalogPage>> task) {
    return wait_for_task(hosted_->runtime(), std::move(task));
}
void Harness::run(Task<void> task) { wait_for_task(hosted_->runtime(), std::move(task)); }

// The entry declares only the given keys, so a service the module registers beyond them can be
// refused.
StartFailure start_with_only(std::vector<std::string_view> provides) {
    const CompositionEntry entry{"simkl", "Simkl", "0.1.0", std::move(provides), {}, {}, {}};
    return testing_support::start_with_only(entry, new_simkl_module(std::make_shared<MemoryCredentialStore>()),
                                            {"CatalogSourceSimkl@1", "ConnectionSimkl@1"});
}

} // namespace nortavine::simkl_testing
