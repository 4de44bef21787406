/*
 * Tests the accounts service from the outside, through a real module host on a temporary data
 * folder, with a second SQLite connection to arrange and check what is stored. A fixture starts
 * the host, gives each start the same in-memory credential store, and wraps the asynchronous
 * service calls so that tests read as plain function calls. What outlives a host is the database
 * file and that store, and the restart tests build on this. Overlapping calls get a fixed order by
 * holding up one credential read or write while the runtime has one worker and one blocking
 * thread. The migration test does without the fixture, because its old database must exist before
 * the first start.
 */
#include "nortavine/modules/accounts.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/passwords/argon2.hpp"
#include "nortavine/storage/storage.hpp"
#include "nortavine/system/credential_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <thread>
#include <tuple>

namespace nortavine {

// Identities read as text in failure messages.
void PrintTo(const IdentityState& identity, std::ostream* out) { *out << identity_cache_text(identity); }

namespace {

using ::testing::MatchesRegex;

// Runs a service operation on the host's runtime and waits for its result.
template <class T>
T run(ModuleHost& host, Task<T> task) {
    return wait_for_task(host.runtime(), std::move(task));
}

// Holds up one call until the test lets it go.
struct Hold {
    // The held call counts down entered and then blocks on release; the test waits on entered,
    // does its overlapping work and counts down release. A latch can't be reset, so a Hold serves
    // one call.
    std::latch entered{1};
    std::latch release{1};
};

// The credential store of the desktop, whose writes can be made to fail, and whose next read
// or write can be held up.
class TestCredentialStore final : public CredentialStore {
public:
    std::expected<std::optional<std::string>, CredentialError> read(std::string_view name) override {
        wait_if_held(read_hold_);
        return memory_.read(name);
    }
    std::expected<void, CredentialError> write(std::string_view name, std::string_view secret) override {
        wait_if_held(write_hold_);
        // The flag is read after the hold, so a change made while the write is held up still
        // decides how that write ends.
        if (fail_writes) return std::unexpected(CredentialError{"writes are off"});
        return memory_.write(name, secret);
    }
    // The Hold is shared with the call that takes it and stays alive whichever side finishes
    // first. The test must count down release, or the held call blocks forever.
    std::shared_ptr<Hold> hold_next_read() { return hold(read_hold_); }
    std::shared_ptr<Hold> hold_next_write() { return hold(write_hold_); }
    std::expected<void, CredentialError> remove(std::string_view name) override { return memory_.remove(name); }
    std::expected<std::vector<std::string>, CredentialError> list(std::string_view prefix) override {
        return memory_.list(prefix);
    }
    // Reads memory_ directly, so checking the entry can't use up a hold meant for the service. A
    // failed read and a missing entry both come back as nullopt.
    std::optional<std::string> entry() { return memory_.read("accounts.remember").value_or(std::nullopt); }

    // Atomic because the test thread sets it while a service call may be reading it on a runtime
    // thread.
    std::atomic<bool> fail_writes{false};

private:
    // Arms the slot for the next call. A Hold still waiting in the slot is replaced, and a test
    // waiting on that older one's entered latch would then never wake.
    std::shared_ptr<Hold> hold(std::shared_ptr<Hold>& slot) {
        std::lock_guard guard(lock_);
        slot = std::make_shared<Hold>();
        return slot;
    }
    // Holds up at most one call for each Hold: the first caller swaps it out and leaves the slot
    // null, so a second caller takes null and returns at once.
    void wait_if_held(std::shared_ptr<Hold>& slot) {
        std::shared_ptr<Hold> taken;
        {
            // The lock covers the swap and not the wait below. Waiting with it held would block
            // other reads and writes, and also the test's next call to hold().
            std::lock_guard guard(lock_);
            taken.swap(slot);
        }
        if (!taken) return;
        // Has to come before the wait, since the test lets go of the call after it has seen it
        // arrive; the other way round, both would wait for each other.
        taken->entered.count_down();
        taken->release.wait();
    }

    MemoryCredentialStore memory_;
    std::mutex lock_;
    std::shared_ptr<Hold> read_hold_;
    std::shared_ptr<Hold> write_hold_;
};

// Direct access to the accounts database, for arranging and inspecting rows.
class RawDatabase {
public:
    explicit RawDatabase(const std::filesystem::path& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        // The running host may have the same file locked. A statement here then retries for up to
        // 5000 ms before it fails with SQLITE_BUSY.
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawDatabase() { sqlite3_close(db_); }
    // Accepts several statements separated by semicolons, which the migration test uses to build a
    // whole schema in one call. An SQL error marks the test as failed but lets it run on.
    void exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // SQLite allocated the message, so SQLite must free it; after a success the pointer is
        // null, which sqlite3_free accepts.
        sqlite3_free(error);
    }
    // Gives the first column of the first row as text, or nullopt when there is no row or the
    // value is NULL. SQLite converts numbers, so a user_version of 3 reads as "3".
    std::optional<std::string> text(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        std::optional<std::string> value;
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // The column's text belongs to the statement, so it has been copied into value before this
        // point. A statement left open would also keep sqlite3_close from closing the connection.
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* db_ = nullptr;
};

const std::string kMasterOnly = "Only the master account can do that. Enter the master password first.";
const std::string kWrongPassword = "That password isn't right.";

class AccountsTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the counter keeps
        // the tests within one process apart.
        folder_ = std::filesystem::temp_directory_path() /
                  ("nortavine-accounts-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        // Process ids are reused, so a folder left by an interrupted run could otherwise bring its
        // accounts into this test.
        std::filesystem::remove_all(folder_);
        start();
    }
    void TearDown() override {
        // The host goes first, so that its database is no longer in use when the folder is
        // removed.
        stop();
        std::filesystem::remove_all(folder_);
    }

    // One worker and one blocking thread keep the start-up task's steps in a known order
    // relative to the test's own round trips (see settle()).
    void start(RuntimeOptions options = {1, 1}) {
        LinkedModules modules;
        // The fixture keeps its own reference to the store, so a host started later finds the
        // token that an earlier one wrote.
        modules.emplace_back("accounts", new_accounts_module(credentials_));
        auto started = ModuleHost::start(composition(), std::move(modules), folder_, options);
        // A failed ASSERT leaves start() but not the test that called it, so the failure to look
        // at is the first one reported.
        ASSERT_TRUE(started.has_value()) << started.error();
        host_ = std::move(*started);
        ASSERT_EQ(host_->module_start_status("accounts"), (ModuleStatus{true, {}}));
        auto service = require_service(*host_->capabilities(), capability_accounts());
        ASSERT_TRUE(service.has_value());
        accounts_ = *service;
    }
    void stop() {
        // The service is let go before the host that handed it out.
        accounts_.reset();
        host_.reset();
    }
    // Lets the start-up task run to its end: with one worker and one blocking thread, each
    // round trip through the blocking pool lets it take at least one step of its own.
    void settle() {
        // The count must cover the steps of the start-up task, so a task that grows longer may
        // need more trips. The reasoning holds for the default {1, 1}; with larger pools a trip
        // can overtake the task.
        for (int i = 0; i < 4; ++i) {
            // The runtime is passed as a parameter because a coroutine copies its parameters into
            // its own frame, while captures stay behind in the lambda object.
            auto round_trip = [](RuntimeHandle runtime) -> Task<void> {
                auto nothing = [] {};
                co_await runtime.run_blocking(std::move(nothing));
            };
            run(*host_, round_trip(host_->runtime()));
        }
    }
    // Starts again on the same data folder and credential store, once the start-up task of
    // the running host and then that of the new one have finished.
    void restart(RuntimeOptions options = {1, 1}) {
        settle();
        stop();
        start(options);
        settle();
    }

    IdentityState identity() const { return host_->identity()->current_identity(); }
    std::filesystem::path database_path() const { return folder_ / "global" / "accounts.sqlite"; }

    ServiceResult<AccountSummary> create(std::string name, std::optional<std::string> password = std::nullopt) {
        return run(*host_, accounts_->create_account(std::move(name), std::move(password)));
    }
    ServiceResult<void> sign_in(AccountId id, std::optional<std::string> password = std::nullopt) {
        return run(*host_, accounts_->sign_in_account(id, std::move(password)));
    }
    // Starts a sign-in on the runtime and returns once it has begun (taken its first step on the
    // worker): with one worker, a round trip queued after it runs after that step.
    std::future<ServiceResult<void>> start_sign_in(AccountId id, std::optional<std::string> password = std::nullopt) {
        // A promise can only be moved and the callback may run after this function has returned,
        // so both share it through a pointer.
        auto done = std::make_shared<std::promise<ServiceResult<void>>>();
        auto result = done->get_future();
        // A task that ended without a result is turned into a ServiceError carrying its text. The
        // future gets a value either way, and a test waiting on get() sees the reason instead of
        // hanging.
        auto deliver = [done](TaskOutcome<ServiceResult<void>> outcome) {
            if (outcome) done->set_value(std::move(*outcome));
            else done->set_value(std::unexpected(ServiceError{outcome.error().text}));
        };
        auto task = accounts_->sign_in_account(id, std::move(password));
        host_->runtime().spawn_then<ServiceResult<void>>(std::move(task), CancelSource(), std::move(deliver));
        // This empty task queues behind the sign-in on the single worker, so its end shows that
        // the sign-in has taken its first step. With more workers it would show nothing.
        auto nothing = []() -> Task<void> { co_return; };
        run(*host_, nothing());
        return result;
    }
    // Records every identity change from now on.
    std::shared_ptr<std::vector<IdentityState>> record_changes() {
        auto seen = std::make_shared<std::vector<IdentityState>>();
        // Other host events are ignored. The callback shares the vector with the test, so the
        // subscription may last longer than the test's own handle.
        host_->event_bus()->subscribe([seen](const HostEvent& event) {
            if (auto* changed = std::get_if<IdentityChanged>(&event)) seen->push_back(changed->identity);
        });
        return seen;
    }
    ServiceResult<void> unlock(std::string password) { return run(*host_, accounts_->unlock_settings(password)); }
    bool unlocked() { return run(*host_, accounts_->settings_unlocked()); }
    ServiceResult<void> remove(AccountId id) { return run(*host_, accounts_->delete_account(id)); }
    ServiceResult<AccountSummary> edit(AccountId id, std::string name, std::string avatar) {
        return run(*host_, accounts_->edit_account(id, std::move(name), std::move(avatar)));
    }
    // An empty outcome and an empty vector mean the same to the tests. A failed outcome marks the
    // test as failed and gives an empty vector, so callers that index the rows should check the
    // size first.
    std::vector<AccountSummary> list() {
        auto outcome = run(*host_, accounts_->list_accounts());
        if (outcome.is_empty()) return {};
        EXPECT_TRUE(outcome.is_ready());
        return outcome.is_ready() ? outcome.value() : std::vector<AccountSummary>{};
    }

    // A master "Anna" (password "hunter2") and, created with the settings unlocked, a user "bob".
    // Leaves the settings locked and nobody signed in.
    std::pair<AccountSummary, AccountSummary> household() {
        // The order matters: the first account becomes the master, bob can't be created until its
        // password has unlocked the settings, and the sign-out locks them again. EXPECT is used
        // because ASSERT can't leave a function that returns a value.
        auto master = create("Anna", "hunter2");
        EXPECT_TRUE(master.has_value());
        EXPECT_TRUE(unlock("hunter2").has_value());
        auto user = create("bob");
        EXPECT_TRUE(user.has_value());
        accounts_->sign_out_account();
        return {*master, *user};
    }

    static inline int counter_ = 0;
    std::filesystem::path folder_;
    std::shared_ptr<TestCredentialStore> credentials_ = std::make_shared<TestCredentialStore>();
    std::unique_ptr<ModuleHost> host_;
    std::shared_ptr<AccountsService> accounts_;
};

// A success gets a text of its own, so a creation that should have been refused shows up as a
// readable mismatch instead of reading an error that isn't there.
std::string error_of(const ServiceResult<AccountSummary>& result) {
    return result.has_value() ? std::string("(created)") : result.error().message;
}

// ---------------------------------------------------------------- creating and listing

TEST_F(AccountsTest, TheFirstAccountIsTheMasterAndNeedsAPassword) {
    EXPECT_TRUE(run(*host_, accounts_->list_accounts()).is_empty());
    EXPECT_TRUE(unlocked()); // no master: no lock
    // With no master there is no password to match, and the answer is the same as for a wrong one.
    EXPECT_EQ(unlock("anything").error().message, kWrongPassword);

    const std::string first_text = "The first account is the master account. Choose a password for it.";
    EXPECT_EQ(error_of(create("Anna")), first_text);
    // An empty password counts as none, so both attempts are refused and leave no account behind;
    // the next one still becomes the master.
    EXPECT_EQ(error_of(create("Anna", "")), first_text);

    auto master = create("  Anna ", "hunter2");
    ASSERT_TRUE(master.has_value()) << master.error().message;
    EXPECT_EQ(master->name, "Anna");
    EXPECT_TRUE(master->master);
    EXPECT_TRUE(master->has_password);
    // Creating the master neither signs it in nor unlocks the settings.
    EXPECT_TRUE(identity().is_anonymous());
    EXPECT_FALSE(unlocked());
    EXPECT_EQ(list(), std::vector<AccountSummary>{*master});

    RawDatabase raw(database_path());
    EXPECT_EQ(raw.text("PRAGMA user_version"), "3");
    auto stored = raw.text("SELECT password_hash FROM accounts WHERE master = 1");
    ASSERT_TRUE(stored);
    // Pins the cost settings and the sizes. Base64 without padding needs 22 characters for a
    // 16-byte salt (128 bits / 6, rounded up) and 43 for a 32-byte hash (256 bits / 6, rounded
    // up).
    EXPECT_THAT(*stored, MatchesRegex(R"(\$argon2id\$v=19\$m=19456,t=2,p=1\$.{22}\$.{43})"));
    EXPECT_TRUE(verify_password("hunter2", *stored));
}

TEST_F(AccountsTest, UserAccountsNeedTheMasterAndNoPassword) {
    ASSERT_TRUE(create("Anna", "hunter2").has_value());
    // The name is checked before anything else, then the lock.
    EXPECT_EQ(error_of(create("  ")), "Enter a name for the account.");
    EXPECT_EQ(error_of(create("bob")), kMasterOnly);

    ASSERT_TRUE(unlock("hunter2").has_value());
    // Unlocked settings don't lift this rule: a password is refused for a user account, while the
    // empty one below passes as no password.
    EXPECT_EQ(error_of(create("bob", "secret")),
              "Only the master account has a password. Leave it empty for user accounts.");
    auto bob = create("bob", "");
    ASSERT_TRUE(bob.has_value()) << bob.error().message;
    EXPECT_FALSE(bob->master);
    EXPECT_FALSE(bob->has_password);
}

TEST_F(AccountsTest, AccountNameRules) {
    ASSERT_TRUE(create("anna", "hunter2").has_value());
    ASSERT_TRUE(unlock("hunter2").has_value());
    std::string emoji40, emoji41;
    // Each emoji is one character of four UTF-8 bytes, so forty make 160 bytes and forty-one make
    // 164. A limit counted in bytes would refuse both.
    for (int i = 0; i < 40; ++i) emoji40 += "\U0001F600";
    emoji41 = emoji40 + "\U0001F600";
    struct Case {
        std::string name;
        std::string expected; // the stored name, or the refusal
    };
    // The cases run in order on one database, so names created earlier stay taken: "ANNA" collides
    // with "anna", but the two accented names both fit. Spaces are trimmed at the ends, wide and
    // no-break ones included, and kept inside. The literal with the no-break space is split
    // because the letters D and e are hex digits and would otherwise join the escape before them.
    const Case cases[] = {
        {"ANNA", "An account with that name already exists."},
        {"\xC3\x89mile", "\xC3\x89mile"}, // Émile
        {"\xC3\xA9mile", "\xC3\xA9mile"}, // émile: NOCASE folds A to Z only
        {emoji40, emoji40},               // 40 characters, 160 bytes
        {emoji41, "Account names can be at most 40 characters."},
        {"\t Carol \xE3\x80\x80", "Carol"},
        {"Dee\tDee", "Account names can't contain control characters."},
        {"Dee\nDee", "Account names can't contain control characters."},
        {"Dee\xC2\xA0"
         "Dee",
         "Dee\xC2\xA0"
         "Dee"}, // no-break space inside
        {"\xC2\xA0\xE2\x80\x83", "Enter a name for the account."},
    };
    for (const auto& c : cases) {
        auto result = create(c.name);
        EXPECT_EQ(result.has_value() ? result->name : result.error().message, c.expected) << c.name;
        if (!result) {
            // Refusals of a name are the caller's to correct, so they must not be marked as worth
            // retrying.
            EXPECT_EQ(result.error().kind, ServiceErrorKind::Invalid);
            EXPECT_FALSE(result.error().transient);
        }
    }
}

TEST_F(AccountsTest, ListsTheMasterFirstThenNamesIgnoringCaseWithDerivedAvatars) {
    // The master gets a name that sorts last, so its place at the top can't come from the
    // alphabet.
    ASSERT_TRUE(create("Zed", "pw").has_value());
    ASSERT_TRUE(unlock("pw").has_value());
    for (auto name : {"Carol", "bob", "anna", "\xC3\x89mile"}) ASSERT_TRUE(create(name).has_value());
    auto avatars = accounts_->account_avatars();
    ASSERT_EQ(avatars.size(), 32u);
    EXPECT_EQ(avatars[27], "\u26BD"); // the soccer ball, without a variation selector
    // U+26BD takes three bytes in UTF-8; a variation selector, U+FE0F, would add three more.
    EXPECT_EQ(avatars[27].size(), 3u);

    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& account : list()) seen.emplace_back(account.name, account.avatar);
    // Comparing plain bytes would put "Carol" before "anna", so this order shows that case is
    // ignored. The accented name comes last because its first byte, 0xC3, is above the ASCII
    // letters.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {"Zed", avatars[25]},
                        {"anna", avatars[0]},
                        {"bob", avatars[21]},
                        {"Carol", avatars[17]},
                        {"\xC3\x89mile", avatars[27]},
                    }));
}

TEST_F(AccountsTest, RowsWithBadIdsAreSkippedAndUnknownAvatarsAreDerived) {
    auto master = create("Anna", "pw");
    ASSERT_TRUE(master.has_value());
    {
        RawDatabase raw(database_path());
        // One row has an id that doesn't parse. The other two have good ids but avatars outside
        // the list, one empty and one unknown, to show that such a row is kept and its avatar
        // replaced.
        raw.exec("INSERT INTO accounts (id, name, created_unix, avatar) VALUES "
                 "('NOT-AN-ID', 'ghost', 1, NULL), "
                 "('0123456789abcdef0123456789abcdef', 'bob', 1, ''), "
                 "('1123456789abcdef0123456789abcdef', 'carol', 1, 'x')");
    }
    auto avatars = accounts_->account_avatars();
    auto rows = list();
    // Anna, bob and carol; one unreadable row must not make the whole list fail.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].name, "bob");
    EXPECT_EQ(rows[1].avatar, avatars[21]);
    EXPECT_EQ(rows[2].name, "carol");
    EXPECT_EQ(rows[2].avatar, accounts_->account_avatars()[17]); // "carol" derives like "Carol"
}

// ---------------------------------------------------------------- the first-account race

TEST_F(AccountsTest, TwoFirstAccountsCreatedAtOnceGiveExactlyOneMaster) {
    // With several workers and blocking threads the two creations can really overlap, whereas the
    // default runtime would mostly run their steps one after another.
    restart(RuntimeOptions{4, 16});
    for (int round = 0; round < 3; ++round) {
        std::latch ready(2);
        ServiceResult<AccountSummary> results[2];
        std::thread threads[2];
        for (int i = 0; i < 2; ++i)
            threads[i] = std::thread([&, i] {
                // Neither thread goes on until both are here, which brings the two calls as close
                // together as possible.
                ready.arrive_and_wait();
                // The names differ in each round and thread, so a refusal can't come from a
                // duplicate name. Each thread writes its own slot, and the slots are read after
                // the joins.
                results[i] = create(fmt_account_id(AccountId{std::uint64_t(round), std::uint64_t(i)}), "pw");
            });
        for (auto& thread : threads) thread.join();

        int masters = 0;
        for (const auto& result : results) {
            if (result.has_value())
                masters += result->master ? 1 : 0;
            else
                EXPECT_EQ(result.error().message, kMasterOnly);
        }
        // In round 0 one call wins and the other finds a master and locked settings. In rounds 1
        // and 2 the master is already there, so both calls are refused and the count is 0.
        EXPECT_EQ(masters, round == 0 ? 1 : 0) << "round " << round;
        auto rows = list();
        // Catches a second account created without the master flag, which the count above would
        // miss.
        EXPECT_EQ(rows.size(), 1u);
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& a) { return a.master; }), 1);
    }
}

// ---------------------------------------------------------------- editing and deleting

TEST_F(AccountsTest, OnlyTheSignedInAccountEditsItself) {
    auto [anna, bob] = household();
    auto avatars = accounts_->account_avatars();
    EXPECT_EQ(edit(bob.id, "Bobby", avatars[3]).error().message, "Sign in to that account to edit it.");
    ASSERT_TRUE(sign_in(bob.id).has_value());
    EXPECT_EQ(edit(anna.id, "Anne", avatars[3]).error().message, "Sign in to that account to edit it.");
    EXPECT_EQ(edit(bob.id, "Bobby", "").error().message, "Choose one of the icons.");
    // The same ball with a variation selector is a different string, so icons have to match the
    // list byte for byte.
    EXPECT_EQ(edit(bob.id, "Bobby", "\u26BD\uFE0F").error().message, "Choose one of the icons.");
    EXPECT_EQ(edit(bob.id, "anna", avatars[3]).error().message, "An account with that name already exists.");
    EXPECT_EQ(edit(bob.id, " ", avatars[3]).error().message, "Enter a name for the account.");

    // The new name differs from the old one in case alone. The account's own row must not count as
    // a duplicate, or nobody could change the capitals of their name.
    auto edited = edit(bob.id, " BOB ", avatars[3]);
    ASSERT_TRUE(edited.has_value()) << edited.error().message;
    EXPECT_EQ(*edited, (AccountSummary{bob.id, "BOB", avatars[3], false, false}));
    EXPECT_EQ(list()[1], *edited);

    // The account was deleted meanwhile.
    RawDatabase(database_path()).exec("DELETE FROM accounts WHERE name = 'BOB'");
    // The identity still names bob, so the edit passes the sign-in check and fails at the missing
    // row.
    EXPECT_EQ(edit(bob.id, "Bob", avatars[3]).error().message, "That account no longer exists.");
}

TEST_F(AccountsTest, DeletingNeedsTheMasterAndNeverDeletesIt) {
    auto [anna, bob] = household();
    EXPECT_EQ(remove(bob.id).error().message, kMasterOnly);
    ASSERT_TRUE(unlock("hunter2").has_value());
    EXPECT_EQ(remove(anna.id).error().message, "The master account can't be deleted.");
    // An id that belongs to no account gets the same answer as the master's.
    EXPECT_EQ(remove(AccountId{7, 7}).error().message, "The master account can't be deleted.");
    ASSERT_EQ(list().size(), 2u);

    // Deleting an account nobody is signed in to leaves the lock as it was.
    ASSERT_TRUE(remove(bob.id).has_value());
    EXPECT_TRUE(identity().is_anonymous());
    EXPECT_TRUE(unlocked());
    EXPECT_EQ(list().size(), 1u);
}

// The master password unlocks the settings for the session it was typed in: whatever ends that
// session (a sign-out, the deletion of the signed-in account, a switch to another account, a
// change of account made elsewhere) locks them again, and the next one may not add accounts.
TEST_F(AccountsTest, EveryEndOfTheSessionLocksTheSettings) {
    auto [anna, bob] = household();
    using Step = std::function<void(const AccountSummary& temp, const AccountSummary& other)>;
    // begin opens the settings, end does the thing under test, and still_open says whether the
    // lock should have survived it. An ASSERT inside these lambdas leaves the lambda alone, so the
    // loop checks the state again after begin.
    struct Case {
        const char* what;
        Step begin; // signs in as whoever uses the settings, and unlocks them
        Step end;
        bool still_open;
    };
    auto temp_unlocks = [this](const AccountSummary& temp, const AccountSummary&) {
        ASSERT_TRUE(sign_in(temp.id).has_value());
        ASSERT_TRUE(unlock("hunter2").has_value());
    };
    auto guest_unlocks = [this](const AccountSummary&, const AccountSummary&) {
        ASSERT_TRUE(unlock("hunter2").has_value());
    };
    const Case cases[] = {
        {"temp signs out", temp_unlocks, [this](auto&, auto&) { accounts_->sign_out_account(); }, false},
        {"temp's account is deleted", temp_unlocks,
         [this](const AccountSummary& temp, const AccountSummary&) {
             ASSERT_TRUE(remove(temp.id).has_value());
             EXPECT_TRUE(identity().is_anonymous());
         },
         false},
        {"temp switches to another user account", temp_unlocks,
         [this](auto&, const AccountSummary& other) { ASSERT_TRUE(sign_in(other.id).has_value()); }, false},
        {"temp signs out and in again", temp_unlocks,
         [this](const AccountSummary& temp, const AccountSummary&) {
             accounts_->sign_out_account();
             ASSERT_TRUE(sign_in(temp.id).has_value());
         },
         false},
        {"a guest signs in to a user account", guest_unlocks,
         [this](const AccountSummary& temp, const AccountSummary&) { ASSERT_TRUE(sign_in(temp.id).has_value()); },
         false},
        {"another part of the application signs temp out", temp_unlocks,
         [this](auto&, auto&) { host_->identity()->set_identity(IdentityState::anonymous()); }, false},
        {"another part of the application switches to another account", temp_unlocks,
         [this](auto&, const AccountSummary& other) {
             host_->identity()->set_identity(IdentityState::account(other.id));
         },
         false},
        // Within the session the lock stays open.
        {"temp enters a profile", temp_unlocks,
         [this](const AccountSummary& temp, const AccountSummary&) {
             host_->identity()->set_identity(IdentityState::profile(temp.id, ProfileId{3, 4}));
         },
         true},
        {"another account nobody uses is deleted", temp_unlocks,
         [this](auto&, const AccountSummary& other) { ASSERT_TRUE(remove(other.id).has_value()); }, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends whatever session the previous case left, so that each case starts from a locked
        // state with nobody signed in.
        accounts_->sign_out_account();
        ASSERT_TRUE(unlock("hunter2").has_value());
        auto temp = create("Temp " + std::to_string(round));
        // The number goes up after its second use, so a round gets "Temp 0" and "Other 0", the
        // next "Temp 1" and "Other 1", and names never collide with those of earlier cases.
        auto other = create("Other " + std::to_string(round++));
        ASSERT_TRUE(temp.has_value() && other.has_value());
        accounts_->sign_out_account();

        c.begin(*temp, *other);
        // Without this check, a begin that failed to unlock would let the cases that expect a lock
        // pass for the wrong reason.
        ASSERT_TRUE(unlocked());
        c.end(*temp, *other);
        EXPECT_EQ(unlocked(), c.still_open);
        auto intruder = create("Intruder");
        if (c.still_open) {
            EXPECT_TRUE(intruder.has_value());
            // Removed again so that the name is free for the next open case and the final check
            // finds no intruder.
            if (intruder) {
                EXPECT_TRUE(remove(intruder->id).has_value());
            }
        } else {
            EXPECT_EQ(error_of(intruder), kMasterOnly);
            auto refused = remove(bob.id);
            // Reading error() on a result that holds a value is undefined, so the test stops here
            // if the deletion went through.
            ASSERT_FALSE(refused.has_value());
            EXPECT_EQ(refused.error().message, kMasterOnly);
        }
    }
    EXPECT_TRUE(std::ranges::none_of(list(), [](const AccountSummary& a) { return a.name == "Intruder"; }));
}

// Whatever screen calls them, creating and deleting accounts is checked by the service: the
// settings unlocked, or the master signed in.
TEST_F(AccountsTest, TheServiceChecksWhoMayAddOrDeleteAccounts) {
    auto [anna, bob] = household();
    ASSERT_TRUE(sign_in(bob.id).has_value()); // a user account: settings locked
    EXPECT_EQ(error_of(create("carol")), kMasterOnly);
    EXPECT_EQ(remove(bob.id).error().message, kMasterOnly);
    host_->identity()->set_identity(IdentityState::anonymous());
    EXPECT_EQ(error_of(create("carol")), kMasterOnly);
    EXPECT_EQ(remove(bob.id).error().message, kMasterOnly);

    // The master is signed in although the lock flag is down.
    host_->identity()->set_identity(IdentityState::account(anna.id));
    EXPECT_FALSE(unlocked());
    auto carol = create("carol");
    ASSERT_TRUE(carol.has_value()) << carol.error().message;
    EXPECT_TRUE(remove(carol->id).has_value());
    EXPECT_EQ(list().size(), 2u);
}

// ---------------------------------------------------------------- signing in and the lock

TEST_F(AccountsTest, SignInStates) {
    auto [anna, bob] = household();
    RawDatabase raw(database_path());

    // A user account has no password to compare, so one that is given anyway is ignored instead of
    // refused.
    for (std::optional<std::string> password : {std::optional<std::string>(), std::optional<std::string>("x")}) {
        ASSERT_TRUE(sign_in(bob.id, password).has_value());
        EXPECT_EQ(identity(), IdentityState::account(bob.id));
        EXPECT_FALSE(unlocked());
    }
    EXPECT_EQ(raw.text("SELECT value FROM state WHERE key = 'last_account'"), fmt_account_id(bob.id));

    for (std::optional<std::string> password :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("Hunter2")}) {
        // No password, an empty one and one with the wrong capital are refused alike, and a
        // refusal leaves bob's session and the lock as they were.
        auto refused = sign_in(anna.id, password);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), (ServiceError{kWrongPassword, false, ServiceErrorKind::Invalid}));
        EXPECT_EQ(identity(), IdentityState::account(bob.id));
        EXPECT_FALSE(unlocked());
    }
    // An unknown id gets the text of a wrong password, so the answer doesn't tell whether the
    // account exists.
    EXPECT_EQ(sign_in(AccountId{9, 9}).error().message, kWrongPassword);
    // A refused sign-in must not change who comes back after a restart.
    EXPECT_EQ(raw.text("SELECT value FROM state WHERE key = 'last_account'"), fmt_account_id(bob.id));
    EXPECT_FALSE(credentials_->entry());

    ASSERT_TRUE(sign_in(anna.id, "hunter2").has_value());
    EXPECT_EQ(identity(), IdentityState::account(anna.id));
    EXPECT_TRUE(unlocked());
    // The token lives only in the credential store; the database holds its hash.
    auto token = credentials_->entry();
    ASSERT_TRUE(token);
    // 64 hex digits are 32 bytes.
    EXPECT_THAT(*token, MatchesRegex("[0-9a-f]{64}"));
    auto remember = raw.text("SELECT value FROM state WHERE key = 'remember'");
    ASSERT_TRUE(remember);
    EXPECT_THAT(*remember,
                MatchesRegex(fmt_account_id(anna.id) + R"( \$argon2id\$v=19\$m=19456,t=2,p=1\$.{22}\$.{43})"));
    // The row holds a 32-digit id, one space and the hash, so the hash starts at position 33. The
    // token is checked against it the way a password would be.
    EXPECT_TRUE(verify_password(*token, remember->substr(33)));
    // Searches the values of the state table for the token itself, in case it was stored next to
    // its hash.
    EXPECT_EQ(raw.text("SELECT count(*) FROM state WHERE value LIKE '%" + *token + "%'"), "0");

    // A user sign-in locks the settings again.
    ASSERT_TRUE(sign_in(bob.id).has_value());
    EXPECT_FALSE(unlocked());
}

TEST_F(AccountsTest, TheMasterPasswordUnlocksForWhoeverIsSignedIn) {
    auto [anna, bob] = household();
    ASSERT_TRUE(sign_in(bob.id).has_value());
    EXPECT_EQ(unlock("wrong").error().message, kWrongPassword);
    EXPECT_FALSE(unlocked());
    ASSERT_TRUE(unlock("hunter2").has_value());
    EXPECT_TRUE(unlocked());
    // Unlocking proves knowledge of the password but doesn't sign the master in, so bob stays who
    // he was.
    EXPECT_EQ(identity(), IdentityState::account(bob.id));
    accounts_->sign_out_account();
    EXPECT_TRUE(identity().is_anonymous());
    EXPECT_FALSE(unlocked());
}

TEST_F(AccountsTest, AStorageFailureIsReportedAndLocksNothingOpen) {
    auto [anna, bob] = household();
    // The module works with version 3. Setting another number while the host runs makes its later
    // calls fail without damaging the file.
    RawDatabase(database_path()).exec("PRAGMA user_version = 9");
    const ServiceError storage{"Your data could not be read or saved.", true, ServiceErrorKind::Failed};
    EXPECT_EQ(sign_in(bob.id).error(), storage);
    // The password is right, so the answer has to be the storage failure and not a wrong password,
    // and the settings stay locked.
    EXPECT_EQ(unlock("hunter2").error(), storage);
    EXPECT_FALSE(unlocked());
    EXPECT_TRUE(run(*host_, accounts_->list_accounts()).is_failed());
    EXPECT_EQ(create("carol").error(), storage);
}

// ---------------------------------------------------------------- remembered sign-in

TEST_F(AccountsTest, TheMasterIsSignedInAgainAfterARestart) {
    auto [anna, bob] = household();
    ASSERT_TRUE(sign_in(anna.id, "hunter2").has_value());
    restart();
    EXPECT_EQ(identity(), IdentityState::account(anna.id));
    EXPECT_TRUE(unlocked());
}

TEST_F(AccountsTest, SigningOutForgetsTheSignIn) {
    auto [anna, bob] = household();
    ASSERT_TRUE(sign_in(anna.id, "hunter2").has_value());
    accounts_->sign_out_account();
    restart();
    EXPECT_TRUE(identity().is_anonymous());
    EXPECT_FALSE(unlocked());
    EXPECT_FALSE(credentials_->entry());
    RawDatabase raw(database_path());
    // No rows at all means that last_account is gone along with remember.
    EXPECT_EQ(raw.text("SELECT count(*) FROM state"), "0");
}

TEST_F(AccountsTest, ASignInRightAfterASignOutIsKept) {
    auto [anna, bob] = household();
    // The sign-out isn't waited for, so the sign-in after it may meet its clean-up, which must not
    // erase the new token. Three rounds give that overlap more chances to happen.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(sign_in(anna.id, "hunter2").has_value());
        accounts_->sign_out_account();
        ASSERT_TRUE(sign_in(anna.id, "hunter2").has_value());
        EXPECT_TRUE(credentials_->entry());
    }
    restart();
    EXPECT_EQ(identity(), IdentityState::account(anna.id));
    EXPECT_TRUE(unlocked());
}

TEST_F(AccountsTest, AUserIsSignedInAgainWithTheSettingsLocked) {
    auto [anna, bob] = household();
    ASSERT_TRUE(sign_in(anna.id, "hunter2").has_value());
    // last_account now names bob while remember still belongs to anna. The restart has to follow
    // last_account, or anna would come back with the settings open.
    ASSERT_TRUE(sign_in(bob.id).has_value()); // keeps the master's remember row
    EXPECT_TRUE(RawDatabase(database_path()).text("SELECT value FROM state WHERE key = 'remember'"));
    restart();
    EXPECT_EQ(identity(), IdentityState::account(bob.id));
    EXPECT_FALSE(unlocked());
}

TEST_F(AccountsTest, AMissingOrForeignProofRestoresNobody) {
    auto [anna, bob] = household();
    ASSERT_TRUE(sign_in(anna.id, "hunter2").has_value());
    auto remember = *RawDatabase(database_path()).text("SELECT value FROM state WHERE key = 'remember'");
    std::string hash = remember.substr(33);

    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // A restore needs three things to agree: the token in the credential store, the id and hash in
    // remember, and last_account. Each case spoils one of these places.
    const Case cases[] = {
        {"entry removed", [&] { (void)credentials_->remove("accounts.remember"); }},
        {"entry holds another text", [&] { (void)credentials_->write("accounts.remember", std::string(64, 'a')); }},
        {"remember names another id",
         [&] {
             RawDatabase(database_path())
                 .exec("UPDATE state SET value = '" + fmt_account_id(bob.id) + " " + hash + "' WHERE key = 'remember'");
         }},
        {"remember holds a hash that would take forever to check",
         [&] {
             RawDatabase(database_path())
                 .exec("UPDATE state SET value = '" + fmt_account_id(anna.id) +
                       " $argon2id$v=19$m=2097152,t=4294967295,p=1$" + hash.substr(hash.size() - 66) +
                       "' WHERE key = 'remember'");
         }},
        {"remember without a space",
         [&] { RawDatabase(database_path()).exec("UPDATE state SET value = 'x' WHERE key = 'remember'"); }},
        {"last account is no id",
         [&] { RawDatabase(database_path()).exec("UPDATE state SET value = 'nope' WHERE key = 'last_account'"); }},
        {"last account was deleted",
         [&] {
             // The id is well formed but has no row in accounts, which looks the same as an
             // account deleted since.
             RawDatabase(database_path())
                 .exec("UPDATE state SET value = '" + fmt_account_id(AccountId{5, 5}) + "' WHERE key = 'last_account'");
         }},
    };
    for (const auto& c : cases) {
        // The previous case left its damage in the database or the store, and this sign-in
        // replaces it, so that each case breaks one thing at a time.
        ASSERT_TRUE(sign_in(anna.id, "hunter2").has_value()); // a fresh, valid proof
        c.arrange();
        restart();
        EXPECT_TRUE(identity().is_anonymous()) << c.what;
        EXPECT_FALSE(unlocked()) << c.what;
    }
    // Signing in with the password still works and remembers again.
    auto before = credentials_->entry();
    ASSERT_TRUE(sign_in(anna.id, "hunter2").has_value());
    // A sign-in makes a new token instead of reusing the one in the store.
    EXPECT_NE(credentials_->entry(), before);
    restart();
    EXPECT_EQ(identity(), IdentityState::account(anna.id));
}

TEST_F(AccountsTest, AnUnwritableCredentialStoreOnlyLosesTheRestore) {
    auto [anna, bob] = household();
    // Stays set through the restart below, so nothing can be remembered later either.
    credentials_->fail_writes = true;
    ASSERT_TRUE(sign_in(anna.id, "hunter2").has_value());
    EXPECT_TRUE(unlocked());
    // The token couldn't be stored, so its hash must not be either; the restart then finds no
    // proof and restores nobody.
    EXPECT_FALSE(RawDatabase(database_path()).text("SELECT value FROM state WHERE key = 'remember'"));
    restart();
    EXPECT_TRUE(identity().is_anonymous());
}

// ---------------------------------------------------------------- sign-ins and sign-outs that overlap

// Whatever begins while a master sign-in remembers itself decides: a sign-out is never undone
// and leaves nothing remembered, a later sign-in keeps its account (and the settings locked).
TEST_F(AccountsTest, WhatBeginsDuringTheRememberStepWins) {
    auto [anna, bob] = household();
    const std::string signed_out = "You signed out before the sign-in finished.";
    const std::string signed_in = "Another sign-in started before this one finished.";
    struct Case {
        const char* what;
        // With bob signed in beforehand, the sign-out has to end on nobody and not fall back to
        // him.
        bool bob_before;    // bob is signed in when anna's sign-in begins
        bool bob_meanwhile; // otherwise somebody signs out meanwhile
        std::string refusal;
        IdentityState after;
    };
    const Case cases[] = {
        {"sign-out while nobody was signed in", false, false, signed_out, IdentityState::anonymous()},
        {"sign-out while bob was signed in", true, false, signed_out, IdentityState::anonymous()},
        {"bob signs in meanwhile", false, true, signed_in, IdentityState::account(bob.id)},
    };
    for (const auto& c : cases) {
        if (c.bob_before) {
            ASSERT_TRUE(sign_in(bob.id).has_value()) << c.what;
        }
        // Armed before anna's sign-in starts; armed later, the token could already have been
        // written.
        auto hold = credentials_->hold_next_write();
        auto anna_signing_in = start_sign_in(anna.id, "hunter2");
        hold->entered.wait(); // the token is being written
        std::future<ServiceResult<void>> bob_signing_in;
        // Bob's sign-in has begun when start_sign_in() returns, which is what makes it the later
        // one. It may need the blocking thread that the hold occupies, so its result is collected
        // after the release.
        if (c.bob_meanwhile) bob_signing_in = start_sign_in(bob.id);
        else accounts_->sign_out_account();
        hold->release.count_down();

        auto result = anna_signing_in.get();
        ASSERT_FALSE(result.has_value()) << c.what;
        // Anna's password was right, yet her sign-in reports a refusal that names what overtook
        // it, and doesn't claim a success that no longer holds.
        EXPECT_EQ(result.error(), make_request_error(c.refusal)) << c.what;
        if (c.bob_meanwhile) {
            EXPECT_TRUE(bob_signing_in.get().has_value()) << c.what;
        }
        EXPECT_EQ(identity(), c.after) << c.what;
        EXPECT_FALSE(unlocked()) << c.what;
        // The held write goes through after the release, so the sign-in has to notice that it was
        // overtaken and leave no remember row.
        EXPECT_FALSE(RawDatabase(database_path()).text("SELECT value FROM state WHERE key = 'remember'")) << c.what;
        if (!c.bob_meanwhile) {
            EXPECT_FALSE(credentials_->entry()) << c.what;
        }
        // The state on disk must tell the same story as the one in memory: nobody after a
        // sign-out, bob after his sign-in.
        restart();
        EXPECT_EQ(identity(), c.after) << c.what;
        EXPECT_FALSE(unlocked()) << c.what;
        // Leaves nobody signed in, which the cases with bob_before false rely on.
        accounts_->sign_out_account();
    }
}

// The start-up task restores the master only when the user has neither signed in nor out
// since start-up, also when the user's sign-in has not finished yet.
TEST_F(AccountsTest, TheStartUpRestoreGivesWayToTheUser) {
    auto [anna, bob] = household();
    struct Case {
        const char* what;
        bool then_sign_out;
        IdentityState after;
        // The full list of identity changes, so that a master restored for a moment and then
        // replaced would be noticed. It is empty in the second case because nobody was signed in
        // at any point.
        std::vector<IdentityState> changes;
    };
    const Case cases[] = {
        {"bob signs in", false, IdentityState::account(bob.id), {IdentityState::account(bob.id)}},
        {"bob signs in, then somebody signs out", true, IdentityState::anonymous(), {}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sign_in(anna.id, "hunter2").has_value()) << c.what;
        settle();
        stop();
        // Armed while no host is running, so the first read to meet it is that of the new host's
        // start-up task.
        auto hold = credentials_->hold_next_read();
        start();
        // Subscribing after start() misses no restore, because the start-up task can't finish
        // until the held read is let go.
        auto changes = record_changes();
        hold->entered.wait(); // the start-up task is checking the remembered token
        auto bob_signing_in = start_sign_in(bob.id);
        if (c.then_sign_out) accounts_->sign_out_account();
        hold->release.count_down();
        // One worker, one blocking thread: the start-up task has ended before bob's sign-in does.
        auto result = bob_signing_in.get();
        // Signing out cancels the sign-in still under way, so bob's call succeeds in the first
        // case and is refused in the second.
        EXPECT_EQ(result.has_value(), !c.then_sign_out) << c.what;
        EXPECT_EQ(identity(), c.after) << c.what;
        EXPECT_FALSE(unlocked()) << c.what;
        EXPECT_EQ(*changes, c.changes) << c.what;
        // Checks that the overtaken restore left nothing behind that would bring anna back at the
        // next start.
        restart();
        EXPECT_EQ(identity(), c.after) << c.what;
    }
}

// ---------------------------------------------------------------- migrations

TEST(AccountsMigration, OldInstallsGetTheOldestAccountWithAPasswordAsMaster) {
    auto folder =
        std::filesystem::temp_directory_path() / ("nortavine-accounts-migration-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "global");
    // A real hash, because the password is used to unlock the settings after the migration. B's is
    // plain text, as nothing checks a password against it.
    std::string a = hash_password("a-pass").value();
    {
        RawDatabase raw(folder / "global" / "accounts.sqlite");
        // The version 1 schema, which has neither a master nor an avatar column. The scope closes
        // this connection before the host opens the file.
        raw.exec("CREATE TABLE accounts (id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, "
                 "password_hash TEXT, created_unix INTEGER NOT NULL);"
                 "CREATE TABLE state (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                 "PRAGMA user_version = 1;");
        // C is the oldest (50) but has no password, and B has one but is younger (200) than A
        // (100), so A becomes the master. Picking by age alone, or the last row with a password,
        // would give another result.
        raw.exec("INSERT INTO accounts VALUES ('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', 'A', '" + a +
                 "', 100),"
                 "('bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb', 'B', 'b-hash', 200),"
                 "('cccccccccccccccccccccccccccccccc', 'C', NULL, 50)");
    }
    {
        LinkedModules modules;
        // There is no credential store here, so the module also has to start and unlock without
        // one.
        modules.emplace_back("accounts", new_accounts_module(nullptr));
        auto host = ModuleHost::start(composition(), std::move(modules), folder);
        ASSERT_TRUE(host.has_value());
        auto accounts = *require_service(*(*host)->capabilities(), capability_accounts());
        auto listed = run(**host, accounts->list_accounts());
        ASSERT_TRUE(listed.is_ready());
        std::vector<std::tuple<std::string, bool, bool>> rows;
        for (const auto& row : listed.value()) rows.emplace_back(row.name, row.master, row.has_password);
        // B had a password and has lost it, in line with the rule that user accounts have none.
        EXPECT_EQ(rows, (std::vector<std::tuple<std::string, bool, bool>>{
                            {"A", true, true}, {"B", false, false}, {"C", false, false}}));
        // The migration has to carry the old hash over unchanged, or the household would be locked
        // out of its settings.
        EXPECT_TRUE(run(**host, accounts->unlock_settings("a-pass")).has_value());
    }
    // Opened after the host is gone, so the version read here is the one it left on disk.
    RawDatabase raw(folder / "global" / "accounts.sqlite");
    EXPECT_EQ(raw.text("PRAGMA user_version"), "3");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace nortavine
