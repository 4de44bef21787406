/*
 * Starts a host with only the settings module and exercises preferences through the service, then
 * opens the SQLite files directly to check what was stored. Each test gets a data folder of its
 * own, and the helpers block until the host's runtime has finished an operation, so calls within a
 * test run strictly one after another. The tests cover profile fallback, separation between
 * accounts, overwriting, the value limit and a database with a higher schema version.
 */
#include "nortavine/modules/settings.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/runtime/wait.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

namespace nortavine {
namespace {

// Runs a service operation on the host's runtime and waits for its result.
template <class T>
T run(ModuleHost& host, Task<T> task) {
    return wait_for_task(host.runtime(), std::move(task));
}

// Opens its own connection beside the running host. The first column of each row is appended
// without a separator, so queries here join their columns and rows in SQL and return one text.
std::string query_text(const std::filesystem::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    std::string out;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* target, int, char** values, char**) {
            *static_cast<std::string*>(target) += values[0] ? values[0] : "NULL";
            // Any other value would make sqlite3_exec stop with an error.
            return 0;
        },
        &out, &error);
    EXPECT_EQ(error, nullptr) << error;
    // The message is allocated by SQLite and must be freed by it; a null pointer is fine here.
    sqlite3_free(error);
    sqlite3_close(db);
    return out;
}

const AccountId kAnna{0xA, 1};
const AccountId kBob{0xB, 2};
const ProfileId kKid{0xC, 3};
const ProfileId kTeen{0xD, 4};

class PreferencesTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test runs apart and the counter keeps tests within one
        // process apart. A folder left by an earlier process with the same id is cleared next.
        folder_ = std::filesystem::temp_directory_path() /
                  ("nortavine-settings-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(folder_);
        LinkedModules modules;
        modules.emplace_back("settings", new_settings_module());
        auto started = ModuleHost::start(composition(), std::move(modules), folder_);
        ASSERT_TRUE(started.has_value()) << started.error();
        host_ = std::move(*started);
        ASSERT_EQ(host_->module_start_status("settings"), (ModuleStatus{true, {}}));
        preferences_ = *require_service(*host_->capabilities(), capability_preferences());
    }
    // The service goes first, then the host, and the folder last, so the fixture holds neither
    // while the files are deleted.
    void TearDown() override {
        preferences_.reset();
        host_.reset();
        std::filesystem::remove_all(folder_);
    }

    std::optional<std::string> get(IdentityState identity, std::string key) {
        auto outcome = run(*host_, preferences_->get_preference(identity, std::move(key)));
        EXPECT_TRUE(outcome.is_ready());
        // A failed outcome also comes back as nullopt, but the EXPECT above has already failed the
        // test, so it cannot pass for an unset preference.
        return outcome.is_ready() ? outcome.value() : std::nullopt;
    }
    ServiceResult<void> set(IdentityState identity, std::string key, std::string value) {
        return run(*host_, preferences_->set_preference(identity, std::move(key), std::move(value)));
    }

    // Static because gtest builds a new fixture object for each test; an ordinary member would
    // start at 0 every time.
    static inline int counter_ = 0;
    std::filesystem::path folder_;
    std::unique_ptr<ModuleHost> host_;
    std::shared_ptr<PreferencesService> preferences_;
};

TEST_F(PreferencesTest, AProfileFallsBackToItsAccountsDefaultScope) {
    const auto account = IdentityState::account(kAnna);
    const auto kid = IdentityState::profile(kAnna, kKid);
    const auto teen = IdentityState::profile(kAnna, kTeen);
    ASSERT_TRUE(set(account, "playback.autoplay", "on").has_value());
    ASSERT_TRUE(set(kid, "playback.autoplay", "").has_value()); // an empty profile value hides the default
    ASSERT_TRUE(set(kid, "home.trailers", "off").has_value());

    EXPECT_EQ(get(teen, "playback.autoplay"), "on");
    EXPECT_EQ(get(kid, "playback.autoplay"), "");
    EXPECT_EQ(get(kid, "home.trailers"), "off");
    // The fallback runs one way: a profile's value is visible neither to its account nor to a
    // sibling profile.
    EXPECT_EQ(get(account, "home.trailers"), std::nullopt);
    EXPECT_EQ(get(teen, "home.trailers"), std::nullopt);
    // Another account has a database of its own.
    EXPECT_EQ(get(IdentityState::account(kBob), "playback.autoplay"), std::nullopt);

    auto file = folder_ / "accounts" / fmt_account_id(kAnna) / "settings.sqlite";
    // The default row has an empty profile, so it sorts first and prints as "=on", followed by the
    // kid's row with its empty value. The teen has no row, which shows that reading a fallback
    // does not store it.
    EXPECT_EQ(query_text(file, "SELECT group_concat(profile || '=' || value, ';') FROM "
                               "(SELECT * FROM preferences WHERE key = 'playback.autoplay' ORDER BY profile)"),
              "=on;" + fmt_account_id(kKid) + "=");
}

TEST_F(PreferencesTest, CallersWithoutAnAccountShareTheAnonymousScope) {
    ASSERT_TRUE(set(IdentityState::anonymous(), "appearance.skin", "midnight").has_value());
    EXPECT_EQ(get(IdentityState::anonymous(), "appearance.skin"), "midnight");
    EXPECT_EQ(get(IdentityState::account(kAnna), "appearance.skin"), std::nullopt);
    auto file = folder_ / "anonymous" / "settings.sqlite";
    // One migration has been applied, so the schema version is 1.
    EXPECT_EQ(query_text(file, "PRAGMA user_version"), "1");
    // The leading bar comes from the empty profile column of the default scope.
    EXPECT_EQ(query_text(file, "SELECT profile || '|' || key || '|' || value FROM preferences"),
              "|appearance.skin|midnight");
}

// An empty key is stored like any other, and a second write to the same key replaces the first.
TEST_F(PreferencesTest, StoresAreLastWriterWinsForAnyKey) {
    const auto account = IdentityState::account(kAnna);
    ASSERT_TRUE(set(account, "", "empty key").has_value());
    ASSERT_TRUE(set(account, "home.row-order", "a,b").has_value());
    ASSERT_TRUE(set(account, "home.row-order", "b,a").has_value());
    EXPECT_EQ(get(account, ""), "empty key");
    EXPECT_EQ(get(account, "home.row-order"), "b,a");
}

TEST_F(PreferencesTest, ValuesAreLimitedTo4096Bytes) {
    const auto account = IdentityState::account(kAnna);
    ASSERT_TRUE(set(account, "k", std::string(4096, 'v')).has_value());
    std::string two_byte;
    for (int i = 0; i < 2049; ++i) two_byte += "\xC3\xA9"; // 2049 characters, 4098 bytes
    // The first value is one byte over the limit. The second has fewer than 4096 characters but
    // too many bytes, so a limit counted in characters would let it through.
    for (const std::string& value : {std::string(4097, 'w'), two_byte}) {
        auto refused = set(account, "k", value);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), (ServiceError{"That value is too long.", false, ServiceErrorKind::Invalid}));
    }
    // Both refused writes must leave the earlier value in place.
    EXPECT_EQ(get(account, "k"), std::string(4096, 'v'));
    // Refused before anything is opened.
    EXPECT_FALSE(set(IdentityState::account(kBob), "k", std::string(5000, 'x')).has_value());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "accounts" / fmt_account_id(kBob)));
}

TEST_F(PreferencesTest, ANewerDatabaseFailsBothOperations) {
    const auto account = IdentityState::account(kAnna);
    ASSERT_TRUE(set(account, "k", "v").has_value());
    // The host is still running and has already used this file, so the version must be noticed on
    // a later operation, not just at first use. The returned text is of no interest here.
    query_text(folder_ / "accounts" / fmt_account_id(kAnna) / "settings.sqlite", "PRAGMA user_version = 2");
    const ServiceError storage{"Your data could not be read or saved.", true, ServiceErrorKind::Failed};
    // Called through run() because get() would count the expected failure as a test failure.
    auto read = run(*host_, preferences_->get_preference(account, "k"));
    ASSERT_TRUE(read.is_failed());
    EXPECT_EQ(read.error(), storage);
    EXPECT_EQ(set(account, "k", "w").error(), storage);
}

} // namespace
} // namespace nortavine
