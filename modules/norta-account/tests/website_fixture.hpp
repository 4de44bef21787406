// The website account module in a real host, against a scripted account website on 127.0.0.1,
// with a credential store the test reads and the poller's clock in the test's hands.
#pragma once

#include "link/linking.hpp"
#include "module.hpp"

#include "fake_sign_in_clock.hpp"
#include "hosted_module.hpp"
#include "scripted_server.hpp"
#include "switchable_store.hpp"

#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/identity.hpp"
#include "nortavine/runtime/wait.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace nortavine::norta_account::link_testing {

using namespace std::chrono_literals;
using testing_support::FakeSignInClock;
using testing_support::ScriptedReply;
using testing_support::ScriptedServer;
using testing_support::SeenRequest;

// fake_upload takes this account as the expected one: an upload for another account sets
// uploads_for_others.
inline const AccountId kAnna{0xA, 1};
inline const AccountId kBen{0xB, 2};

// Gives the verb and the whole request target, query included, because seen compares exactly that
// text: route("GET", "/sync") is "GET /account/api.php?route=/sync".
inline std::string route(std::string_view verb, std::string_view name) {
    return std::string(verb) + " /account/api.php?route=" + std::string(name);
}
inline const std::string kStart = route("POST", "/devices/start");
inline const std::string kPoll = route("POST", "/devices/poll");
inline const std::string kMe = route("GET", "/auth/me");
inline const std::string kLogout = route("POST", "/auth/logout");
inline const std::string kSync = route("GET", "/sync");

// The arguments are pasted in without JSON escaping, so neither may contain a quote or a
// backslash.
inline std::string session_text(std::string_view token, std::string_view email = "anna@example.org") {
    return "{\"token\":\"" + std::string(token) + "\",\"user\":{\"id\":\"u-1\",\"email\":\"" + std::string(email) +
           "\",\"name\":\"Anna\"}}";
}

// Today at 21:04 local time: when every restore of the fixture ends.
inline std::int64_t restore_time() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // restored and restore_failed spell out this hour and minute, so all three must change
    // together. The seconds don't appear in those texts.
    local.tm_hour = 21;
    local.tm_min = 4;
    local.tm_sec = 30;
    // Lets mktime work out whether summer time applies at 21:04. The flag copied from the present
    // moment could shift the hour on a changeover day.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}
// The notice of a restore of the fixture that finished with `summary`, or failed with `reason`.
inline std::string restored(std::string_view summary) { return "The restore at 21:04 finished. " + std::string(summary); }
inline std::string restore_failed(std::string_view reason) { return "The restore at 21:04 failed. " + std::string(reason); }

// Polls `done` until it holds or a few seconds have passed.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    // The condition is tested before the limit, so one that already holds succeeds even with a
    // limit of zero. The steady clock keeps wall clock changes out of the wait.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A clock whose waits end only when the test lets them, one wait per pass; it counts the waits.
struct GatedClock {
    // Both counters are shared with the clocks made from this object, so the test and a wait still
    // in progress see the same numbers, and they outlive the GatedClock if a wait does.
    std::shared_ptr<std::atomic<int>> passes = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> waits = std::make_shared<std::atomic<int>>(0);

    static Task<void> wait_for_pass(std::shared_ptr<std::atomic<int>> passes, std::shared_ptr<std::atomic<int>> waits) {
        // Counted on entry, so a new wait also shows that the work before it has ended: the first
        // wait makes this 1, one pass lets a round run, and 2 means that round is over.
        ++*waits;
        auto executor = co_await asio::this_coro::executor;
        for (;;) {
            int left = passes->load();
            // The exchange takes a pass only if no other waiter took it since the load; the loser
            // looks again after the timer. Passes given ahead of time are kept, so two of them end
            // two waits.
            if (left > 0 && passes->compare_exchange_strong(left, left - 1)) co_return;
            asio::steady_timer timer(executor, 1ms);
            co_await timer.async_wait(asio::use_awaitable);
        }
    }
    SignInClock clock() const {
        SignInClock made;
        made.now = [] { return std::chrono::steady_clock::now(); };
        // The requested duration is ignored and only a pass ends the wait, while now still follows
        // real time, so deadlines measured with it expire at their real pace.
        made.sleep = [passes = passes, waits = waits](std::chrono::milliseconds) { return wait_for_pass(passes, waits); };
        return made;
    }
};

struct FixtureOptions {
    FakeSignInClock::Sleeps link_sleeps = FakeSignInClock::Sleeps::MoveTime;
    std::optional<std::string> origin; // the server's address when absent
    std::optional<SignInClock> link_clock; // replaces the fake clock's
    std::optional<SignInClock> sync_clock; // the system's when absent: no round comes during a test
};

class WebsiteFixture {
public:
    explicit WebsiteFixture(FixtureOptions options = {}) : link_clock_(options.link_sleeps) {
        NortaAccountOptions module_options;
        // With another origin the scripted server still runs, but the module is not pointed at it.
        module_options.website_url = options.origin ? *options.origin : website.address();
        module_options.link_clock = options.link_clock ? *options.link_clock : link_clock_.clock();
        module_options.sync_clock = options.sync_clock;
        ModuleParts parts;
        parts.registered = [this](const State& state) { state_ = state; };
        parts.restore_snapshot = [this](RestoreRun run) { return fake_restore(this, std::move(run)); };
        parts.upload_progress = [this](State, AccountId account) { return fake_upload(this, account); };
        parts.wall_clock = [] { return restore_time(); };
        LinkedModules modules;
        modules.emplace_back("norta-account", make_norta_account_module(store, std::move(module_options), parts));
        host_ = std::make_unique<testing_support::HostedModule>("norta-account", std::move(modules));
        card_service_ = host_->service<ConnectionService>("ConnectionNortaAccount@1");
    }
    ~WebsiteFixture() {
        // The host is ended here, after the server and while the counters and state_ its callbacks
        // write to still exist.
        website.stop();
        host_.reset();
    }

    // Changes only the host's current identity. card and act pass their account explicitly and so
    // don't depend on it.
    void sign_in(AccountId account) { host_->host().identity()->set_identity(IdentityState::account(account)); }
    void sign_out() { host_->host().identity()->set_identity(IdentityState::anonymous()); }

    template <class T>
    T run(Task<T> task) {
        return wait_for_task(host_->runtime(), std::move(task));
    }
    ServiceResult<ConnectionCard> card(AccountId account = kAnna) {
        return run(card_service_->card(IdentityState::account(account)));
    }
    ServiceResult<std::string> act(std::string id, IdentityState who = IdentityState::account(kAnna)) {
        return run(card_service_->action(std::move(who), std::move(id)));
    }
    // A refused card becomes an exception carrying its message, so a test can read the fields
    // without checking first.
    ConnectionCard shown(AccountId account = kAnna) {
        auto answer = card(account);
        if (!answer) throw std::runtime_error("no card: " + answer.error().message);
        return *answer;
    }
    std::optional<std::string> notice(AccountId account = kAnna) { return notice_of(*state_, account); }
    std::optional<std::string> stored(AccountId account = kAnna) { return store->peek(session_entry_name(account)); }
    // Puts a finished session under the module's own entry name, with no device code or poll
    // involved.
    void link(AccountId account = kAnna, std::string_view token = "tok-1") {
        store->put(session_entry_name(account), session_text(token));
    }
    // The requests the website saw on one route (a verb and the route's target).
    std::vector<SeenRequest> seen(const std::string& on) const {
        std::vector<SeenRequest> out;
        for (auto& request : website.requests())
            if (request.method + " " + request.target == on) out.push_back(request);
        return out;
    }
    // Satisfied by count or more requests; a test that needs an exact number must compare the size
    // of seen itself.
    bool wait_seen(const std::string& on, std::size_t count) const {
        return eventually([&] { return seen(on).size() >= count; });
    }
    bool restoring(AccountId account = kAnna) {
        // The module's tasks change this map while the test runs, so it is read under its own
        // mutex.
        std::lock_guard guard(state_->restore_registry.mutex);
        return state_->restore_registry.map.contains(account);
    }
    // Also true when no restore has begun yet, so first wait for a sign of its start, such as
    // restores going up.
    bool wait_restore_done(AccountId account = kAnna) {
        return eventually([&] { return !restoring(account); });
    }

    ScriptedServer website;
    std::shared_ptr<testing_support::SwitchableStore> store = std::make_shared<testing_support::SwitchableStore>();
    // These are atomic because the module's tasks write them while the test thread reads.
    std::atomic<int> restores{0};          // snapshots handed to the restore
    std::atomic<std::size_t> last_records{0}; // records of the last snapshot
    std::atomic<bool> household_asked{false}; // of the last restore
    std::atomic<int> uploads{0};              // uploads asked by the background rounds
    std::atomic<bool> uploads_for_others{false};

    FakeSignInClock& link_clock() { return link_clock_; }
    const State& state() const { return state_; }
    testing_support::HostedModule& hosted() { return *host_; }

private:
    static Task<ServiceResult<std::string>> fake_restore(WebsiteFixture* self, RestoreRun run) {
        // Counted before the check below, so a restore that turns out to be outdated counts too.
        // The count rises before the next two fields are set; read those once the restore has
        // ended.
        ++self->restores;
        self->last_records = run.snapshot.records.size();
        self->household_asked = run.household_asked;
        // Keeps the module's own check: a run whose account and token are no longer current ends
        // with that error instead of a summary.
        auto current = restore_is_current(*run.state, run.account, run.token);
        if (!current) co_return std::unexpected(current.error());
        // For six records this is "Restored 6 records.", the text to pass to restored for the
        // expected notice.
        co_return "Restored " + std::to_string(run.snapshot.records.size()) + " records.";
    }

    static Task<void> fake_upload(WebsiteFixture* self, AccountId account) {
        // Set before the count goes up, so a test that has seen the count can rely on the flag.
        if (account != kAnna) self->uploads_for_others = true;
        ++self->uploads;
        co_return;
    }

    FakeSignInClock link_clock_;
    // Filled through the registered callback while the host is built; notice and restoring
    // dereference it.
    State state_;
    std::unique_ptr<testing_support::HostedModule> host_;
    std::shared_ptr<ConnectionService> card_service_;
};

} // namespace nortavine::norta_account::link_testing
