// The TMDB card and the key it keeps: states, saving with the key check, the language, the
// test and remove actions, who may touch the shared key, and the module in a running host.
#include "test_support.hpp"


#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nortavine;
using namespace nortavine::tmdb_testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::string kShared = "tmdb-api-key";
std::string own_entry(AccountId id) { return kShared + ":" + fmt_account_id(id); }

class Card : public ::testing::Test {
protected:
    Card() { tmdb.serve("/3/configuration", R"({"images": {"secure_base_url": "https://image.example/t/p/"}})"); }

    ConnectionCard card(IdentityState who = IdentityState::anonymous()) {
        auto answer = harness.run(harness.connection()->card(who));
        EXPECT_TRUE(answer);
        return answer ? *answer : ConnectionCard{};
    }
    ServiceResult<std::string> submit(FieldValues values, IdentityState who = IdentityState::anonymous()) {
        return harness.run(harness.connection()->submit(who, std::move(values)));
    }
    ServiceResult<std::string> action(std::string id, IdentityState who = IdentityState::anonymous()) {
        return harness.run(harness.connection()->action(who, std::move(id)));
    }
    // Whether TMDB features are on for `who`: a catalogue list is ready only with a key.
    bool has_key(IdentityState who) { return harness.run(harness.catalogs()->list(who)).is_ready(); }

    FakeTmdb tmdb;
    Harness harness{tmdb};
};

} // namespace

TEST(TmdbModule, RegistersEveryCapabilityInARunningHost) {
    FakeTmdb tmdb;
    Harness harness(tmdb);
    for (std::string_view key : {"MetadataEnrichment@1", "EpisodeIds@1", "CatalogSourceTmdb@1", "YearCatalogSourceTmdb@1",
                                 "ConnectionTmdb@1", "CollectionResolverTmdb@1", "TmdbDiscover@1"})
        EXPECT_TRUE(harness.provides(key)) << key;
    EXPECT_TRUE(harness.enrichment() && harness.episodes() && harness.catalogs() && harness.years() &&
                harness.resolver() && harness.discover() && harness.connection());
    // Registration opens no database and asks nothing.
    EXPECT_FALSE(std::filesystem::exists(harness.data_folder() / "global" / "tmdb.sqlite"));
    EXPECT_TRUE(tmdb.targets().empty());
}

TEST(TmdbModule, RegistrationStopsAtTheFirstRefusal) {
    LogCapture log;
    const StartFailure failure = start_with_only({"MetadataEnrichment@1", "EpisodeIds@1", "CatalogSourceTmdb@1"});
    EXPECT_THAT(failure.reason, HasSubstr("YearCatalogSourceTmdb@1"));
    // Nothing of a module that did not start reaches the registry.
    EXPECT_FALSE(failure.anything_provided);
}

TEST_F(Card, StatesFollowTheKeyOfTheCaller) {
    auto empty = card();
    EXPECT_EQ(empty.title, "TMDB");
    EXPECT_THAT(empty.description, HasSubstr("\"More like this\""));
    EXPECT_EQ(empty.status, "Not connected");
    EXPECT_FALSE(empty.connected);
    EXPECT_TRUE(empty.actions.empty());
    ASSERT_EQ(empty.fields.size(), 2u);
    EXPECT_EQ(empty.fields[0], (CardField{"key", "API key or token", "", "Paste your TMDB key", true}));
    EXPECT_EQ(empty.fields[1], (CardField{"language", "Language (optional)", "", "en-US", false}));

    ASSERT_EQ(submit({{"language", "  fr-FR "}}), "Saved.");
    EXPECT_EQ(card().fields[1].value, "fr-FR");

    // The shared key serves an account without its own.
    harness.store_key(kShared, "shared");
    ASSERT_TRUE(submit({}));
    auto shared = card(user());
    EXPECT_EQ(shared.status, "Connected");
    EXPECT_TRUE(shared.connected);
    EXPECT_EQ(shared.fields[0].placeholder, "Saved (enter a new one to replace)");
    EXPECT_EQ(shared.fields[0].value, "");
    ASSERT_EQ(shared.actions.size(), 2u);
    EXPECT_EQ(shared.actions[0], (CardAction{"test", "Test key", false}));
    EXPECT_EQ(shared.actions[1], (CardAction{"remove", "Remove key", false}));

    // A store that cannot be read shows the card unconnected; nothing fails.
    ASSERT_TRUE(submit({}));
    harness.credentials->failing = true;
    EXPECT_EQ(card(master()).status, "Not connected");
}

TEST_F(Card, SavingChecksTheKeyFirst) {
    tmdb.clear_log();
    EXPECT_EQ(submit({{"key", "  fresh-key \t"}, {"language", "de-DE"}, {"ignored", "x"}}), "TMDB connected.");
    EXPECT_EQ(harness.credentials->peek(kShared), "fresh-key");
    // The check carries the candidate alone, without the language stored before.
    EXPECT_EQ(tmdb.targets(), (std::vector<std::string>{"/3/configuration?api_key=fresh-key"}));

    // A signed-in caller writes the account's own entry, never the shared one.
    EXPECT_EQ(submit({{"key", "eyJtoken"}}, user()), "TMDB connected.");
    EXPECT_EQ(harness.credentials->peek(own_entry(user_account())), "eyJtoken");
    EXPECT_EQ(harness.credentials->peek(kShared), "fresh-key");
    EXPECT_EQ(tmdb.requests().back().header("Authorization"), "Bearer eyJtoken");

    // A blank key keeps the stored one.
    EXPECT_EQ(submit({{"key", "   "}, {"language", " \u00a0"}}), "Saved.");
    EXPECT_EQ(harness.credentials->peek(kShared), "fresh-key");
    // An empty language means no language parameter.
    tmdb.serve("/3/genre/movie/list", R"({"genres": []})");
    tmdb.clear_log();
    EXPECT_TRUE(has_key(IdentityState::anonymous()));
    EXPECT_THAT(tmdb.targets(), ::testing::Contains("/3/genre/movie/list?api_key=fresh-key"));
}

TEST_F(Card, RefusedOrUncheckedKeysAreNotStored) {
    LogCapture log;
    const std::string secret = "rejected-key-0815";
    tmdb.serve("/3/configuration", "{}", 401);
    auto rejected = submit({{"key", secret}, {"language", "it-IT"}});
    ASSERT_FALSE(rejected);
    EXPECT_EQ(rejected.error(), (ServiceError{"TMDB rejected that key.", false, ServiceErrorKind::Invalid}));
    EXPECT_FALSE(harness.credentials->peek(kShared));
    EXPECT_EQ(card().fields[1].value, ""); // the language after the key was not saved

    tmdb.serve("/3/configuration", "not json");
    auto garbled = submit({{"key", secret}});
    ASSERT_FALSE(garbled);
    EXPECT_THAT(garbled.error().message, ::testing::StartsWith("unexpected response: "));

    Harness offline(unreachable_address());
    auto unreachable = offline.run(offline.connection()->submit(IdentityState::anonymous(), {{"key", secret}}));
    ASSERT_FALSE(unreachable);
    EXPECT_THAT(unreachable.error().message, ::testing::StartsWith("could not connect: "));
    EXPECT_FALSE(offline.credentials->peek(kShared));

    for (const auto& error : {rejected.error(), garbled.error(), unreachable.error()})
        EXPECT_THAT(error.message, Not(HasSubstr(secret)));
    for (const auto& line : log.lines()) EXPECT_THAT(line, Not(HasSubstr(secret)));
}

TEST_F(Card, StoreFailuresAreReportedPlainly) {
    harness.credentials->failing = true;
    auto saved = submit({{"key", "k"}});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(),
              (ServiceError{"The system credential store isn't available.", false, ServiceErrorKind::Failed}));
    auto removed = action("remove");
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message, "The system credential store isn't available.");

    // A module without any store behaves the same.
    FakeTmdb other;
    other.serve("/3/configuration", "{}");
    HarnessOptions options;
    options.with_store = false;
    Harness without(other, options);
    auto saved_without = without.run(without.connection()->submit(IdentityState::anonymous(), {{"key", "k"}}));
    ASSERT_FALSE(saved_without);
    EXPECT_EQ(saved_without.error().message, "The system credential store isn't available.");
}

TEST_F(Card, LanguageStorageFailuresAreTheUsersText) {
    // A folder where the database file should be: it cannot be opened.
    std::filesystem::create_directories(harness.data_folder() / "global" / "tmdb.sqlite");
    LogCapture log;
    auto saved = submit({{"language", "en-GB"}});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, "Your data could not be read or saved.");
    EXPECT_TRUE(saved.error().transient);
    EXPECT_EQ(saved.error().kind, ServiceErrorKind::Failed);
    bool logged = false;
    for (const auto& line : log.lines()) logged = logged || line.starts_with("[storage] storage error: ");
    EXPECT_TRUE(logged);
    // The card still shows, with an empty language.
    EXPECT_EQ(card().fields[1].value, "");
}

TEST_F(Card, TestActionUsesTheStoredKeyAndLanguage) {
    auto missing = action("test");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (ServiceError{"No TMDB key saved.", false, ServiceErrorKind::Invalid}));

    ASSERT_EQ(submit({{"key", "good"}, {"language", "pt-BR"}}), "TMDB connected.");
    tmdb.clear_log();
    EXPECT_EQ(action("test"), "TMDB key works.");
    EXPECT_EQ(tmdb.targets(), (std::vector<std::string>{"/3/configuration?language=pt-BR&api_key=good"}));

    tmdb.serve("/3/configuration", "{}", 401);
    auto refused = action("test");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "the server answered with error 401");

    auto unknown = action("reset");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), (ServiceError{"Unknown action.", false, ServiceErrorKind::Invalid}));
}

TEST_F(Card, RemovingTakesTheOwnKeyFirst) {
    harness.store_key(kShared, "shared");
    harness.store_key(own_entry(user_account()), "mine");
    EXPECT_TRUE(has_key(user()));
    EXPECT_EQ(action("remove", user()), "TMDB key removed.");
    EXPECT_FALSE(harness.credentials->peek(own_entry(user_account())));
    EXPECT_EQ(harness.credentials->peek(kShared), "shared");
    // The shared key applies again at once (the caches were cleared).
    EXPECT_EQ(card(user()).status, "Connected");

    // Nothing stored anywhere: removing succeeds and changes nothing.
    (void)harness.credentials->remove(kShared);
    ASSERT_TRUE(submit({}));
    EXPECT_EQ(action("remove", user()), "TMDB key removed.");
    EXPECT_EQ(action("remove"), "TMDB key removed.");
}

TEST_F(Card, OnlyTheMasterOrNobodySignedInRemovesTheSharedKey) {
    harness.store_key(kShared, "shared");
    const ServiceError refused{"Only the master account can remove the shared TMDB key.", false,
                               ServiceErrorKind::Invalid};
    for (const IdentityState& who : {user(), master_profile()}) {
        auto removed = action("remove", who);
        ASSERT_FALSE(removed);
        EXPECT_EQ(removed.error(), refused);
        EXPECT_EQ(harness.credentials->peek(kShared), "shared");
        EXPECT_TRUE(has_key(who));
    }

    EXPECT_EQ(action("remove", master()), "TMDB key removed.");
    EXPECT_FALSE(harness.credentials->peek(kShared));
    EXPECT_FALSE(has_key(user()));
    EXPECT_FALSE(has_key(IdentityState::anonymous()));

    harness.store_key(kShared, "again");
    ASSERT_TRUE(submit({}));
    EXPECT_EQ(action("remove"), "TMDB key removed.");
    EXPECT_FALSE(harness.credentials->peek(kShared));

    // Without the accounts service nobody signed in can prove to be the master.
    FakeTmdb other;
    HarnessOptions options;
    options.with_accounts = false;
    Harness alone(other, options);
    alone.store_key(kShared, "shared");
    auto removed = alone.run(alone.connection()->action(master(), "remove"));
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error(), refused);
}

TEST_F(Card, SettingsAreCachedPerAccountUntilAChange) {
    harness.store_key(own_entry(master_account()), "mine");
    EXPECT_TRUE(has_key(master()));
    EXPECT_TRUE(has_key(master_profile())); // a profile shares its account's key
    EXPECT_FALSE(has_key(user()));
    // Changed behind the module's back: the cached answers stay until a save or removal.
    harness.store_key(own_entry(user_account()), "late");
    (void)harness.credentials->remove(own_entry(master_account()));
    EXPECT_TRUE(has_key(master()));
    EXPECT_FALSE(has_key(user()));
    ASSERT_TRUE(submit({}, user()));
    EXPECT_FALSE(has_key(master()));
    EXPECT_TRUE(has_key(user()));
}
