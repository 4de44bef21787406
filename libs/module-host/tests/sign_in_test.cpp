/*
 * Checks the sign-in helpers: the record of pending sign-ins, the rule for who may change shared
 * settings, and the system clock's sleep. The pending tests are plain calls with made-up time
 * points, so they neither wait nor depend on the real time. The other two start a Runtime and
 * block the test thread in wait_for_task while the coroutine runs on the workers.
 */
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/host/sign_in.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"

#include <gtest/gtest.h>

using namespace nortavine;
using namespace std::chrono_literals;

namespace {

// The rest of the id stays zero, so two ids differ exactly when their last values do.
AccountId account_id(std::uint8_t last) {
    AccountId id{};
    id.low = last;
    return id;
}

// A test steers this fake through its two fields, which list_accounts and settings_unlocked
// return; the other methods give fixed answers.
struct FakeAccounts final : AccountsService {
    std::vector<AccountSummary> accounts;
    bool unlocked = false;
    // Returns a copy of the field, so repeated calls see the same list.
    Task<ServiceOutcome<std::vector<AccountSummary>>> list_accounts() override { co_return accounts; }
    Task<ServiceResult<AccountSummary>> create_account(std::string, std::optional<std::string>) override {
        co_return std::unexpected(make_request_error("unused"));
    }
    Task<ServiceResult<void>> delete_account(AccountId) override { co_return ServiceResult<void>{}; }
    Task<ServiceResult<void>> sign_in_account(AccountId, std::optional<std::string>) override {
        co_return ServiceResult<void>{};
    }
    void sign_out_account() override {}
    Task<ServiceResult<void>> unlock_settings(std::string) override { co_return ServiceResult<void>{}; }
    Task<bool> settings_unlocked() override { co_return unlocked; }
    std::vector<std::string> account_avatars() const override { return {}; }
    Task<ServiceResult<AccountSummary>> edit_account(AccountId, std::string, std::string) override {
        co_return std::unexpected(make_request_error("unused"));
    }
};

} // namespace

TEST(PendingSignIns, AnEntryIsKeptUntilRemoved) {
    PendingSignIns pending;
    // A fixed point one hour past the clock's epoch, never compared with the real time.
    const auto start = std::chrono::steady_clock::time_point{} + 1h;
    pending.put("trakt-token:a:default", PendingSignIn{"https://example.org/activate", "ABCD", start + 10s});
    EXPECT_FALSE(pending.get("trakt-token:b:default"));
    EXPECT_EQ(pending.get("trakt-token:a:default")->user_code, "ABCD");
    EXPECT_TRUE(pending.remove("trakt-token:a:default"));
    // The second removal reports false because the first already took the entry.
    EXPECT_FALSE(pending.remove("trakt-token:a:default"));
    EXPECT_FALSE(pending.get("trakt-token:a:default"));
}

TEST(PendingSignIns, OnlyTheCurrentSignInIsItsPollersToEnd) {
    PendingSignIns pending;
    const auto start = std::chrono::steady_clock::time_point{} + 1h;
    const std::string entry = "simkl-token:a:default";
    // A sign-in is compared as a whole value: this one and same_code_later share address and code
    // and differ only in their deadline, 10 s against 30 s.
    const PendingSignIn first{"https://example.org/pin", "OLD1", start + 10s};
    const PendingSignIn second{"https://example.org/pin", "NEW2", start + 20s};
    const PendingSignIn same_code_later{"https://example.org/pin", "OLD1", start + 30s};

    EXPECT_FALSE(pending.current(entry, first, start)); // never recorded
    EXPECT_FALSE(pending.remove_if_current(entry, first));
    pending.put(entry, first);
    // The deadline itself is excluded: with an end at start + 10s, 9 s still counts as current and
    // exactly 10 s does not.
    EXPECT_TRUE(pending.current(entry, first, start + 9s));
    EXPECT_FALSE(pending.current(entry, first, start + 10s)); // lapsed
    EXPECT_FALSE(pending.current("simkl-token:b:default", first, start));

    // Connect pressed again: the old poller sees it was replaced and cannot end the newer one.
    pending.put(entry, second);
    EXPECT_FALSE(pending.current(entry, first, start));
    EXPECT_FALSE(pending.current(entry, same_code_later, start)); // equal code, other sign-in
    EXPECT_FALSE(pending.remove_if_current(entry, first));
    // The refused removal must leave the newer entry untouched.
    EXPECT_EQ(pending.get(entry), second);
    EXPECT_TRUE(pending.current(entry, second, start + 15s));
    EXPECT_TRUE(pending.remove_if_current(entry, second));
    EXPECT_FALSE(pending.get(entry));

    // A lapsed sign-in is still its own poller's to remove.
    pending.put(entry, first);
    // Unlike current, this call is given no time, so the match with the stored entry decides.
    EXPECT_TRUE(pending.remove_if_current(entry, first));
    EXPECT_FALSE(pending.get(entry));
}

TEST(SharedSettings, MasterOrUnlockedSettingsMayChangeThem) {
    auto runtime = Runtime::start();
    ASSERT_TRUE(runtime);
    const AccountId master = account_id(1), user = account_id(2);
    // The same profile id is used under both accounts, so the owning account alone explains the
    // different answers.
    ProfileId profile{};
    profile.high = 9;

    struct Case {
        const char* name;
        // When false, the registry stays empty and the lookup of the accounts service finds
        // nothing.
        bool with_accounts;
        bool unlocked;
        IdentityState identity;
        bool allowed;
    };
    // Anonymous appears twice on purpose: it is allowed when there is no accounts service and
    // refused once there is one. The last row repeats the refused user account with only unlocked
    // changed, which turns the answer to true.
    const std::vector<Case> cases = {
        {"no accounts service", false, false, IdentityState::anonymous(), true},
        {"master", true, false, IdentityState::account(master), true},
        {"master's profile", true, false, IdentityState::profile(master, profile), true},
        {"user account", true, false, IdentityState::account(user), false},
        {"user's profile", true, false, IdentityState::profile(user, profile), false},
        {"nobody signed in", true, false, IdentityState::anonymous(), false},
        {"user with settings unlocked", true, true, IdentityState::account(user), true},
    };
    for (const auto& c : cases) {
        // A new registry for each case keeps one case's accounts service from reaching the next.
        auto registry = std::make_shared<CapabilityRegistry>();
        if (c.with_accounts) {
            auto accounts = std::make_shared<FakeAccounts>();
            // The two summaries carry opposite flags: both true for the master, both false for the
            // user.
            accounts->accounts = {AccountSummary{master, "Parent", "a", true, true},
                                  AccountSummary{user, "Kid", "b", false, false}};
            accounts->unlocked = c.unlocked;
            ASSERT_TRUE(registry->insert(capability_accounts(), ServiceHandle::of<AccountsService>(accounts), "accounts"));
        }
        CapabilityReader reader(registry);
        // The reader and the identity outlive the task, since wait_for_task does not return while
        // it runs; past 5 s it throws instead of giving an answer.
        const bool allowed = wait_for_task((*runtime)->handle(), may_change_shared_settings(reader, c.identity), 5s);
        EXPECT_EQ(allowed, c.allowed) << c.name;
    }
}

TEST(SignInClock, SystemSleepWaitsOnTheTaskExecutor) {
    auto runtime = Runtime::start();
    ASSERT_TRUE(runtime);
    const SignInClock clock = SignInClock::system();
    const auto before = clock.now();
    wait_for_task((*runtime)->handle(), clock.sleep(30ms), 5s);
    // Only the lower bound is checked here, as a busy machine may wake the task later; the 5 s
    // limit above bounds the other side.
    EXPECT_GE(clock.now() - before, 30ms);
}
