/*
 * Tests the profiles service and the profile import service through a running ModuleHost that
 * keeps its data in a temporary folder. The fixture starts the host with the profiles module,
 * signs in kAnna, and wraps the service calls so that a test waits for each result. PinControl
 * replaces the module's clock and PIN check, so waits can be stepped through without sleeping and
 * a check can be stopped halfway. Some tests also edit or damage the SQLite file directly through
 * exec_sql, to reach states that the service calls do not produce. Most operations work only while
 * the account passed in is signed in, so the order of sign_in, enter and set_pin matters within a
 * test.
 */
#include "nortavine/modules/profiles.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/passwords/argon2.hpp"
#include "nortavine/runtime/wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <latch>
#include <mutex>

namespace nortavine {

// Identities read as text in failure messages.
void PrintTo(const IdentityState& identity, std::ostream* out) { *out << identity_cache_text(identity); }

namespace {

// Runs a service operation on the host's runtime and waits for its result.
template <class T>
T run(ModuleHost& host, Task<T> task) {
    // Blocks the calling thread until the task is done. A test that must act while an operation is
    // still going therefore has to start it from another thread.
    return wait_for_task(host.runtime(), std::move(task));
}

// Works on the file through a connection of its own, beside whatever the service has open. A
// failed open ends this helper only; the calling test goes on, because ASSERT returns from the
// function it stands in.
void exec_sql(const std::filesystem::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Waits up to five seconds for a lock held by another connection instead of failing at once
    // with a busy error.
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // SQLite allocated the message, so SQLite must free it. On success the pointer is still null,
    // which sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(db);
}

const AccountId kAnna{0x1111, 1};
const AccountId kBob{0x2222, 2};
// The avatars that the tests expect. The fox also serves as a character of four bytes where the
// length limit of names is tested.
const std::string kFox = "\U0001F98A", kPanda = "\U0001F43C", kLion = "\U0001F981", kUnicorn = "\U0001F984",
                  kTurtle = "\U0001F422";
const ServiceError kStorageError{"Your data could not be read or saved.", true, ServiceErrorKind::Failed};

// The PIN check and the clock of the service, under the test's control: the check counts its
// calls and can be held up until the test lets it go; the clock moves only when told to.
struct PinControl {
    // A meeting point between the test and one PIN check: the check counts down entered when it
    // arrives, the test counts down release to let it go on. A latch cannot be reset, so each held
    // check needs a new Hold.
    struct Hold {
        std::latch entered{1};
        std::latch release{1};
    };
    std::atomic<int> checks{0};
    std::atomic<std::int64_t> seconds{1000};
    std::mutex lock;
    std::shared_ptr<Hold> hold;

    // The next check waits, once, until the hold is released.
    std::shared_ptr<Hold> hold_next() {
        // The lock guards only the hold pointer, which the test sets and a check on another thread
        // takes.
        std::lock_guard guard(lock);
        hold = std::make_shared<Hold>();
        return hold;
    }
    bool verify(std::string_view pin, std::string_view stored) {
        ++checks;
        std::shared_ptr<Hold> taken;
        {
            std::lock_guard guard(lock);
            // Swapping with an empty pointer takes the hold away, so only one check is stopped and
            // later ones run through.
            taken.swap(hold);
        }
        // The wait happens after the lock is given back. Otherwise a stopped check would block the
        // next call of hold_next.
        if (taken) {
            taken->entered.count_down();
            taken->release.wait();
        }
        // The real check still runs against the stored value, so right and wrong PINs behave as
        // they do without the test's control.
        return verify_password(pin, stored);
    }
    // The argument self must point to this same object. Both callbacks keep a copy of it, so the
    // control lives as long as the module can still call them.
    ProfilesOptions options(const std::shared_ptr<PinControl>& self) {
        ProfilesOptions options;
        options.now = [self] { return std::chrono::steady_clock::time_point(std::chrono::seconds(self->seconds.load())); };
        options.verify_pin = [self](std::string_view pin, std::string_view stored) { return self->verify(pin, stored); };
        return options;
    }
};

// Gives each test its own host and data folder, with kAnna signed in and no profile stored. If a
// step of SetUp fails fatally, GoogleTest skips the test body but still calls TearDown.
class ProfilesTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id separates test programs running side by side, and the counter separates
        // the tests within one program. Clearing the folder removes what an earlier process with
        // the same id may have left.
        folder_ = std::filesystem::temp_directory_path() /
                  ("nortavine-profiles-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(folder_);
        LinkedModules modules;
        modules.emplace_back("profiles", new_profiles_module(pins_->options(pins_)));
        auto started = ModuleHost::start(composition(), std::move(modules), folder_);
        ASSERT_TRUE(started.has_value()) << started.error();
        host_ = std::move(*started);
        ASSERT_EQ(host_->module_start_status("profiles"), (ModuleStatus{true, {}}));
        profiles_ = *require_service(*host_->capabilities(), capability_profiles());
        import_ = *require_service(*host_->capabilities(), capability_profile_import());
        // The handler holds the shared counter and not the fixture, so it never depends on the
        // fixture's lifetime. It is subscribed before the first sign-in, so tests compare the
        // count with an earlier reading and not with a fixed number.
        host_->event_bus()->subscribe([changes = changes_](const HostEvent& event) {
            if (std::holds_alternative<IdentityChanged>(event)) ++*changes;
        });
        sign_in(kAnna);
    }
    // Lets go of the services first, then the host, and deletes the folder only when the host
    // working in it is gone. After a failed SetUp some pointers are null, and resetting those does
    // nothing.
    void TearDown() override {
        profiles_.reset();
        import_.reset();
        host_.reset();
        std::filesystem::remove_all(folder_);
    }

    void sign_in(AccountId account) { host_->identity()->set_identity(IdentityState::account(account)); }
    IdentityState identity() const { return host_->identity()->current_identity(); }
    // Only builds the path and creates nothing, so tests can also use it to prove that no database
    // was made.
    std::filesystem::path database(AccountId account = kAnna) const {
        return folder_ / "accounts" / fmt_account_id(account) / "profiles.sqlite";
    }

    ServiceResult<ProfileSummary> create(std::string name, bool kids = false, AccountId account = kAnna) {
        return run(*host_, profiles_->create_profile(account, std::move(name), kids));
    }
    ServiceOutcome<std::vector<ProfileSummary>> list(AccountId account = kAnna) {
        return run(*host_, profiles_->list_profiles(account));
    }
    std::vector<std::string> names() {
        auto listed = list();
        std::vector<std::string> out;
        if (listed.is_ready())
            for (const auto& p : listed.value()) out.push_back(p.name);
        return out;
    }
    // Acts for kAnna. Without a target it leaves the active profile and goes back to the plain
    // account.
    ServiceResult<void> enter(std::optional<ProfileId> target, std::optional<std::string> pin = std::nullopt) {
        return run(*host_, profiles_->enter_profile(kAnna, target, std::move(pin)));
    }
    ServiceResult<void> set_pin(ProfileId profile, std::optional<std::string> pin) {
        return run(*host_, profiles_->set_profile_pin(kAnna, profile, std::move(pin)));
    }
    ServiceResult<ProfileSummary> import(RestoredProfile profile) {
        return run(*host_, import_->import_profile(kAnna, std::move(profile)));
    }
    // The identity asked about is passed in and need not be the signed-in one; a test asks about
    // kBob while kAnna is signed in.
    ServiceResult<bool> is_kids(IdentityState identity) { return run(*host_, profiles_->profile_is_kids(identity)); }

    static inline int counter_ = 0;
    std::filesystem::path folder_;
    std::unique_ptr<ModuleHost> host_;
    std::shared_ptr<ProfilesService> profiles_;
    std::shared_ptr<ProfileImportService> import_;
    std::shared_ptr<std::atomic<int>> changes_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<PinControl> pins_ = std::make_shared<PinControl>();
};

// Turns success into a text of its own, so an unexpected success shows up as a readable mismatch
// against the expected refusal.
std::string message(const ServiceResult<ProfileSummary>& result) {
    return result ? std::string("(stored)") : result.error().message;
}

TEST_F(ProfilesTest, EveryOperationActsOnlyForTheSignedInAccount) {
    const std::string other = "Sign in to that account first.";
    // kBob has to come last: the check after the loop expects his identity to have survived the
    // refused calls.
    for (auto identity : {IdentityState::anonymous(), IdentityState::account(kBob)}) {
        host_->identity()->set_identity(identity);
        EXPECT_TRUE(list().is_signed_out());
        EXPECT_EQ(message(create("Kid")), other);
        EXPECT_EQ(enter(std::nullopt).error().message, other);
        EXPECT_EQ(set_pin(ProfileId{1, 1}, "1234").error().message, other);
        EXPECT_EQ(message(import({ProfileId{1, 1}, "Kid", std::nullopt, false})), other);
        EXPECT_EQ(create("Kid").error().kind, ServiceErrorKind::Invalid);
    }
    EXPECT_EQ(identity(), IdentityState::account(kBob));
    EXPECT_FALSE(std::filesystem::exists(database()));
}

TEST_F(ProfilesTest, CreatingChecksNamesAndTheLimit) {
    std::string emoji30;
    for (int i = 0; i < 30; ++i) emoji30 += kFox;
    // 33 characters as typed, but 30 once the two spaces and the tab are trimmed, so the limit
    // applies to the trimmed name.
    const std::string spaced30 = "  " + std::string(30, 'x') + "\t";
    struct Case {
        std::string name;
        std::string expected; // the stored name, or the refusal
    };
    // The order counts, as all cases go into one account: Anna must be stored before anna can
    // clash with it. The fourth name consists of blanks only, one of them an ideographic space,
    // and is empty after trimming.
    const Case cases[] = {
        {spaced30, std::string(30, 'x')},
        {std::string(31, 'y'), "Profile names need 1 to 30 characters."},
        {emoji30, emoji30}, // 120 bytes
        {" \xE3\x80\x80 ", "Profile names need 1 to 30 characters."},
        {"Anna", "Anna"},
        {"anna", "A profile with that name already exists."},
        {"\xC3\x89mile", "\xC3\x89mile"}, // Émile
        {"\xC3\xA9mile", "\xC3\xA9mile"}, // émile: only A to Z fold
    };
    for (const auto& c : cases) {
        auto result = create(c.name);
        EXPECT_EQ(result ? result->name : result.error().message, c.expected) << c.name;
    }
    // Five stored so far; three more fill the account, the ninth is refused whatever its name.
    for (auto name : {"A", "B", "C"}) ASSERT_TRUE(create(name).has_value());
    // The name itself is valid and free, so only the limit can cause this refusal.
    EXPECT_EQ(create("Ninth").error(), make_request_error("Up to 8 profiles per account."));
    ASSERT_TRUE(list().is_ready());
    EXPECT_EQ(list().value().size(), 8u);
}

TEST_F(ProfilesTest, AvatarsComeFromTheLowerCasedName) {
    const std::pair<const char*, std::string> cases[] = {
        {"Ann", kPanda}, {"Anna", kFox}, {"Ben", kLion}, {"Leo", kUnicorn}, {"Dad", kTurtle},
    };
    for (const auto& [name, avatar] : cases) {
        auto created = create(name);
        ASSERT_TRUE(created.has_value()) << name;
        EXPECT_EQ(created->avatar, avatar) << name;
    }
    // ANN and ann would clash with Ann; their avatar is still the panda, in another account.
    sign_in(kBob);
    EXPECT_EQ(create("ANN", false, kBob)->avatar, kPanda);
    // Trimming removes the last space and folding ignores case, so this name meets the stored ANN.
    EXPECT_EQ(create("ann ", false, kBob).error().message, "A profile with that name already exists.");
}

TEST_F(ProfilesTest, ListsByCreationTimeSkippingBadRows) {
    EXPECT_TRUE(list().is_empty());
    auto kid = create("Kid", true);
    auto dad = create("Dad");
    ASSERT_TRUE(kid && dad);
    // Sets the times by hand, in the reverse of the order of creation, so a list in insertion
    // order would fail. The row with the bad id has the earliest time and would come first if it
    // were not skipped.
    exec_sql(database(), "UPDATE profiles SET created_unix = 200 WHERE name = 'Kid';"
                         "UPDATE profiles SET created_unix = 100 WHERE name = 'Dad';"
                         "INSERT INTO profiles (id, name, created_unix) VALUES ('not-an-id', 'Ghost', 50);");
    auto listed = list();
    ASSERT_TRUE(listed.is_ready());
    EXPECT_EQ(listed.value(), (std::vector<ProfileSummary>{{dad->id, "Dad", kTurtle, false, false},
                                                           {kid->id, "Kid", kid->avatar, false, true}}));
}

TEST_F(ProfilesTest, KidsCheckAnswersOnlyForAnActiveProfileAndNeverGuessesOnFailure) {
    auto kid = create("Kid", true);
    auto dad = create("Dad");
    ASSERT_TRUE(kid && dad);
    EXPECT_EQ(is_kids(IdentityState::anonymous()), false);
    EXPECT_EQ(is_kids(IdentityState::account(kAnna)), false);
    EXPECT_EQ(is_kids(IdentityState::profile(kAnna, kid->id)), true);
    EXPECT_EQ(is_kids(IdentityState::profile(kAnna, dad->id)), false);
    EXPECT_EQ(is_kids(IdentityState::profile(kAnna, ProfileId{3, 3})), false);

    // A database that cannot be read is an error, not a "no".
    exec_sql(database(), "PRAGMA user_version = 9");
    auto failed = is_kids(IdentityState::profile(kAnna, kid->id));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), kStorageError);
    EXPECT_EQ(is_kids(IdentityState::account(kAnna)), false); // no database read at all
}

// Asking about an account that has no database yet answers "not kids" and creates nothing.
TEST_F(ProfilesTest, KidsCheckNeverCreatesADatabase) {
    EXPECT_EQ(is_kids(IdentityState::profile(kBob, ProfileId{3, 3})), false);
    // Being signed in makes no difference: kAnna has not created a profile yet, so her database
    // does not exist either.
    EXPECT_EQ(is_kids(IdentityState::profile(kAnna, ProfileId{3, 3})), false);
    EXPECT_FALSE(std::filesystem::exists(database(kBob)));
    EXPECT_FALSE(std::filesystem::exists(database(kBob).parent_path()));
    EXPECT_FALSE(std::filesystem::exists(database(kAnna)));
}

TEST_F(ProfilesTest, PinRules) {
    auto kid = create("Kid");
    ASSERT_TRUE(kid.has_value());
    // Outside the profile nothing is checked further.
    EXPECT_EQ(set_pin(kid->id, "1234").error().message, "Switch to the profile to change its PIN.");
    EXPECT_EQ(set_pin(kid->id, "x").error().message, "Switch to the profile to change its PIN.");
    ASSERT_TRUE(enter(kid->id).has_value());
    auto other = create("Other");
    ASSERT_TRUE(other.has_value());
    // Being inside one profile gives no right to change the PIN of another in the same account.
    EXPECT_EQ(set_pin(other->id, "1234").error().message, "Switch to the profile to change its PIN.");

    const std::string rule = "A PIN is 4 to 12 digits.";
    // Both ends of the range and the first length beyond each are tried: 4 and 12 digits pass, 3
    // and 13 do not. Unlike names, PINs are not trimmed, so a space at either end is refused.
    const std::pair<std::string, std::string> cases[] = {
        {"1234", ""},
        {"123456789012", ""},
        {"123", rule},
        {"1234567890123", rule},
        {"12a4", rule},
        {" 1234", rule},
        {"1234 ", rule},
        {"12 34", rule},
        {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93\xEF\xBC\x94", rule}, // full-width 1234
    };
    for (const auto& [pin, expected] : cases) {
        auto result = set_pin(kid->id, pin);
        EXPECT_EQ(result ? std::string() : result.error().message, expected) << pin;
        if (!result) {
            EXPECT_EQ(result.error().kind, ServiceErrorKind::Invalid);
        }
    }
    // The last accepted PIN is the twelve-digit one.
    ASSERT_TRUE(enter(std::nullopt).has_value());
    EXPECT_EQ(enter(kid->id, "1234").error().message, "That PIN isn't right.");
    ASSERT_TRUE(enter(kid->id, "123456789012").has_value());

    // An empty PIN, or none, removes it.
    for (std::optional<std::string> none : {std::optional<std::string>(""), std::optional<std::string>()}) {
        // Gives the profile a PIN again in each pass, so there is something to remove. This needs
        // the profile to be active, which the last enter of the previous pass ensures.
        ASSERT_TRUE(set_pin(kid->id, "5678").has_value());
        ASSERT_TRUE(set_pin(kid->id, none).has_value());
        ASSERT_TRUE(enter(std::nullopt).has_value());
        ASSERT_TRUE(enter(kid->id).has_value());
        EXPECT_FALSE(list().value()[0].has_pin);
    }
}

TEST_F(ProfilesTest, EnteringProfiles) {
    auto locked = create("Locked");
    auto open = create("Open");
    ASSERT_TRUE(locked && open);
    ASSERT_TRUE(enter(locked->id).has_value());
    ASSERT_TRUE(set_pin(locked->id, "2468").has_value());
    // Leaving for the plain account asks for no PIN, and one given anyway is ignored.
    ASSERT_TRUE(enter(std::nullopt, "anything").has_value());
    EXPECT_EQ(identity(), IdentityState::account(kAnna));
    EXPECT_TRUE(list().value()[0].has_pin);

    // A missing PIN and a wrong one get the same refusal, and neither moves the identity.
    for (std::optional<std::string> wrong : {std::optional<std::string>(), std::optional<std::string>("1357")}) {
        auto refused = enter(locked->id, wrong);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), make_request_error("That PIN isn't right."));
        EXPECT_EQ(identity(), IdentityState::account(kAnna));
    }
    auto missing = enter(ProfileId{4, 4});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), make_service_error(ServiceErrorKind::NotFound, "That profile no longer exists."));
    EXPECT_EQ(identity(), IdentityState::account(kAnna));

    ASSERT_TRUE(enter(open->id, "9999").has_value()); // a PIN given to a profile without one is ignored
    ASSERT_TRUE(enter(locked->id, "2468").has_value());
    EXPECT_EQ(identity(), IdentityState::profile(kAnna, locked->id));

    // Entering the active profile again changes nothing and announces nothing.
    int before = *changes_;
    ASSERT_TRUE(enter(locked->id, "2468").has_value());
    EXPECT_EQ(*changes_, before);
}

// The identity may change while a PIN is being checked. The profile is entered only over the
// identity the check began with; a sign-out meanwhile is never undone.
TEST_F(ProfilesTest, AChangeOfIdentityDuringThePinCheckWins) {
    auto locked = create("Locked");
    auto other = create("Other");
    ASSERT_TRUE(locked && other);
    ASSERT_TRUE(enter(locked->id).has_value());
    ASSERT_TRUE(set_pin(locked->id, "2468").has_value());
    struct Case {
        const char* what;
        IdentityState meanwhile;
        std::string refusal;
    };
    const Case cases[] = {
        {"signed out", IdentityState::anonymous(), "Sign in to that account first."},
        {"another account", IdentityState::account(kBob), "Sign in to that account first."},
        {"another profile", IdentityState::profile(kAnna, other->id), "Another profile was chosen meanwhile."},
    };
    for (const auto& c : cases) {
        // Undoes the identity left by the previous case, since each check must begin with kAnna's
        // plain account.
        sign_in(kAnna);
        auto hold = pins_->hold_next();
        // Runs on a second thread because enter blocks until the held check is released. The
        // result is fetched within the same pass, so the captured references stay valid.
        auto entering = std::async(std::launch::async, [&] { return enter(locked->id, "2468"); });
        hold->entered.wait(); // the right PIN is being checked
        host_->identity()->set_identity(c.meanwhile);
        // Read after the test's own change and before the release, so a further change could come
        // only from the entry that is under way.
        int changes = *changes_;
        hold->release.count_down();
        auto result = entering.get();
        ASSERT_FALSE(result.has_value()) << c.what;
        EXPECT_EQ(result.error(), make_request_error(c.refusal)) << c.what;
        EXPECT_EQ(identity(), c.meanwhile) << c.what;
        EXPECT_EQ(*changes_, changes) << c.what;
    }
    // Without a change meanwhile the same check enters the profile.
    sign_in(kAnna);
    auto hold = pins_->hold_next();
    auto entering = std::async(std::launch::async, [&] { return enter(locked->id, "2468"); });
    hold->entered.wait();
    hold->release.count_down();
    EXPECT_TRUE(entering.get().has_value());
    EXPECT_EQ(identity(), IdentityState::profile(kAnna, locked->id));
}

// After five wrong PINs every further try waits, 30 seconds doubling up to an hour, and the
// wait is kept before any hash is checked. A right PIN clears the count; profiles count alone.
TEST_F(ProfilesTest, WrongPinsMakeFurtherTriesWait) {
    auto locked = create("Locked");
    auto other = create("Other");
    ASSERT_TRUE(locked && other);
    // A PIN can be set only from inside the profile, so each one is entered in turn; the second is
    // entered straight from the first.
    for (const auto& profile : {*locked, *other}) {
        ASSERT_TRUE(enter(profile.id).has_value());
        ASSERT_TRUE(set_pin(profile.id, "2468").has_value());
    }
    ASSERT_TRUE(enter(std::nullopt).has_value());
    const auto wrong = make_request_error("That PIN isn't right.");
    auto wait = [](const std::string& how_long) {
        return make_request_error("Too many wrong PINs. Try again in " + how_long + ".");
    };
    auto advance = [&](std::int64_t seconds) { pins_->seconds += seconds; };

    // The fifth wrong PIN still gets the ordinary answer. The wait it starts shows only on the
    // sixth try.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(enter(locked->id, "0000").error(), wrong) << i;
    const int checked = pins_->checks;
    EXPECT_EQ(enter(locked->id, "2468").error(), wait("30 seconds")); // even the right PIN
    advance(29);
    // 29 of the 30 seconds have passed, so one is left. A try without a PIN meets the wait as
    // well.
    EXPECT_EQ(enter(locked->id, std::nullopt).error(), wait("1 second"));
    EXPECT_EQ(pins_->checks, checked); // nothing was hashed while waiting
    ASSERT_TRUE(enter(other->id, "2468").has_value()); // another profile does not wait
    ASSERT_TRUE(enter(std::nullopt).has_value());

    // Each wrong PIN after a wait doubles the next one, up to an hour.
    const std::pair<std::int64_t, std::string> waits[] = {
        {60, "1 minute"},     {120, "2 minutes"},   {240, "4 minutes"},   {480, "8 minutes"},
        {960, "16 minutes"},  {1920, "32 minutes"}, {3600, "60 minutes"}, {3600, "60 minutes"},
    };
    // Uses up the last second of the first wait, so the loop starts exactly when a PIN is checked
    // again.
    advance(1);
    for (const auto& [seconds, text] : waits) {
        // Each pass starts as a wait runs out. One wrong PIN is enough to start the next wait,
        // without another five tries.
        EXPECT_EQ(enter(locked->id, "1111").error(), wrong) << seconds;
        EXPECT_EQ(enter(locked->id, "2468").error(), wait(text)) << seconds;
        advance(seconds - 1);
        // Tries refused during a wait do not lengthen it. With 60 seconds, for example, 59 have
        // passed here and exactly one is left, in spite of the refused try before.
        EXPECT_EQ(enter(locked->id, "2468").error(), wait("1 second")) << seconds;
        advance(1);
    }

    // The right PIN enters and clears the count: five more wrong ones before the next wait.
    ASSERT_TRUE(enter(locked->id, "2468").has_value());
    ASSERT_TRUE(enter(std::nullopt).has_value());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(enter(locked->id, "0000").error(), wrong) << i;
    // The length of the wait starts over together with the count: 30 seconds again, not an hour.
    EXPECT_EQ(enter(locked->id, "2468").error(), wait("30 seconds"));
}

TEST_F(ProfilesTest, ImportCreatesOrUpdatesWithSuffixedNames) {
    // Differs from the imported name only in case, which is enough to clash and bring on the
    // suffix.
    ASSERT_TRUE(create("anna").has_value());
    const ProfileId first{10, 1}, second{10, 2}, third{10, 3};
    auto imported = import({first, "Anna", std::nullopt, true});
    ASSERT_TRUE(imported.has_value()) << imported.error().message;
    EXPECT_EQ(*imported, (ProfileSummary{first, "Anna (website 1)", imported->avatar, false, true}));
    EXPECT_EQ(import({second, "Anna", std::nullopt, false})->name, "Anna (website 2)");

    // A long name is cut to 30 characters; on a clash its first 17 carry the suffix.
    std::string forty = "Abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    // Takes the name that the forty characters are cut to, so the import below has to add a
    // suffix. The 17 characters kept and the 12 of the suffix make 29, which leaves room for a
    // number of two digits within the limit of 30.
    ASSERT_TRUE(create(forty.substr(0, 30)).has_value());
    EXPECT_EQ(import({third, forty, std::nullopt, false})->name, forty.substr(0, 17) + " (website 1)");

    // The same record again keeps its name (it does not clash with itself) and creation time.
    exec_sql(database(), "UPDATE profiles SET created_unix = 5 WHERE name = 'Anna (website 1)'");
    auto again = import({first, "Anna", "1234", false});
    ASSERT_TRUE(again.has_value());
    // The PIN and the kids mark follow the newly imported record, while id, name and avatar stay
    // as they were.
    EXPECT_EQ(*again, (ProfileSummary{first, "Anna (website 1)", imported->avatar, true, false}));
    auto listed = list().value();
    EXPECT_EQ(listed.front().id, first); // still the oldest
    EXPECT_TRUE(listed.front().has_pin);

    // The imported PIN is checked on entering; importing without one removes it.
    EXPECT_EQ(enter(first, "0000").error().message, "That PIN isn't right.");
    ASSERT_TRUE(enter(first, "1234").has_value());
    ASSERT_TRUE(import({first, "Anna", std::nullopt, false}).has_value());
    ASSERT_TRUE(enter(std::nullopt).has_value());
    ASSERT_TRUE(enter(first).has_value());
}

TEST_F(ProfilesTest, ImportRefusalsStoreNothing) {
    const std::string invalid = "A restored profile needs a valid name.";
    // A tab or line break inside a name is refused, whereas a tab at the end of a created name is
    // merely trimmed.
    EXPECT_EQ(message(import({ProfileId{1, 1}, "Ann\tB", std::nullopt, false})), invalid);
    EXPECT_EQ(message(import({ProfileId{1, 1}, "Ann\nB", std::nullopt, false})), invalid);
    EXPECT_EQ(message(import({ProfileId{1, 1}, "   ", std::nullopt, false})), invalid);
    EXPECT_EQ(message(import({ProfileId{1, 1}, "Ann", "12 34", false})), "A PIN is 4 to 12 digits.");
    EXPECT_TRUE(list().is_empty());

    for (int i = 0; i < 8; ++i) {
        std::string name = "P"; // appended: g++ 12 at -O3 warns falsely about "literal" + temporary
        name += std::to_string(i);
        ASSERT_TRUE(create(name).has_value());
    }
    // This id is not stored yet, so the import would need a ninth place.
    auto full = import({ProfileId{1, 1}, "New", std::nullopt, false});
    EXPECT_EQ(full.error(), make_request_error("Up to 8 profiles per account. The website profile was not restored."));
    // An existing profile is still updated.
    auto existing = list().value()[3];
    // The id is already stored, so the import replaces that profile's name and takes up no further
    // place.
    auto updated = import({existing.id, "Renamed", std::nullopt, true});
    ASSERT_TRUE(updated.has_value());
    EXPECT_EQ(updated->name, "Renamed");
    EXPECT_EQ(list().value().size(), 8u);
}

TEST_F(ProfilesTest, StorageFailuresAreReported) {
    ASSERT_TRUE(create("Kid").has_value());
    exec_sql(database(), "PRAGMA user_version = 9");
    EXPECT_TRUE(list().is_failed());
    EXPECT_EQ(create("Dad").error(), kStorageError);
    // No profile has this id, yet the storage error is reported and not a missing profile: an
    // unreadable database says nothing about what it holds.
    EXPECT_EQ(enter(ProfileId{1, 1}).error(), kStorageError);
    EXPECT_EQ(import({ProfileId{1, 1}, "X", std::nullopt, false}).error(), kStorageError);
}

} // namespace
} // namespace nortavine
