// SourceAddons@1 and the account database: install, list, remove, migrations, bad stored values.
#include "adapters/source_store.hpp"
#include "nortavine/modules/sources.hpp"
#include "test_support.hpp"

#include "nortavine/storage/storage.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nortavine;
using namespace nortavine::testing_support;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::vector<std::string> urls(const ServiceOutcome<std::vector<InstalledAddon>>& listed) {
    std::vector<std::string> out;
    if (listed.is_ready())
        for (const auto& addon : listed.value()) out.push_back(addon.url);
    return out;
}

std::int64_t user_version(const std::filesystem::path& path) {
    auto db = open_module_database(path, sources::source_store_migrations());
    auto statement = db->prepare("PRAGMA user_version");
    (void)statement->step();
    return statement->column_int64(0);
}

TEST(SourcesModule, ARefusedCapabilityLeavesNothingServed) {
    TempDir data;
    const std::vector<CompositionEntry> table{
        {"sources", "Sources", "0.1.0", {"Sources@1", "SourceAddons@1"}, {"Preferences@1", "AnimeIndex@1"}, {}, {}}};
    LinkedModules modules;
    modules.emplace_back("sources", new_sources_module());
    auto host = ModuleHost::start(table, std::move(modules), data.path(), RuntimeOptions{1, 1});
    ASSERT_TRUE(host) << host.error();
    const auto status = (*host)->module_start_status("sources");
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->started);
    EXPECT_EQ(status->reason, "sources provides Subtitles@1 but does not declare it in module.toml");
    EXPECT_FALSE(require_service((*(*host)->capabilities()), capability_sources()));
}

TEST(SourceAddons, FreshAccountListsNothingAndGetsBothMigrations) {
    Harness harness;
    ASSERT_EQ(harness.start_failure, "");
    auto listed = harness.run(harness.addons()->list_source_addons(test_account()));
    EXPECT_TRUE(listed.is_empty());
    EXPECT_TRUE(std::filesystem::exists(harness.database(test_account())));
    EXPECT_EQ(user_version(harness.database(test_account())), 2);
    // Profiles share their account's file; nobody signed in has a file of its own.
    EXPECT_EQ(harness.database(test_profile()), harness.database(test_account()));
    EXPECT_TRUE(harness.run(harness.addons()->list_source_addons(IdentityState::anonymous())).is_empty());
    EXPECT_TRUE(std::filesystem::exists(harness.data_folder() / "anonymous" / "sources.sqlite"));
}

TEST(SourceAddons, InstallsOnlyAddonsServingStreamsOrSubtitles) {
    FakeAddon streams, subtitles_only, catalog_only, other_ids;
    streams.serve("/manifest.json", manifest_json("Streams", R"(["stream"])"));
    subtitles_only.serve("/manifest.json",
                         manifest_json("Subs", R"([{"name":"subtitles","types":["series"]}])", R"(["movie"])"));
    catalog_only.serve("/manifest.json", manifest_json("Catalog", R"(["catalog","meta"])"));
    other_ids.serve("/manifest.json", manifest_json("Kitsu", R"(["stream"])", R"(["series"])", R"(["kitsu:"])"));
    Harness harness;
    auto& addons = *harness.addons();

    auto added = harness.run(addons.add_source_addon(test_account(), " " + streams.base() + "/ "));
    ASSERT_TRUE(added) << added.error().message;
    EXPECT_EQ(added->url, streams.url());
    EXPECT_EQ(added->name, "Streams");
    EXPECT_EQ(added->description, "About Streams");
    EXPECT_TRUE(added->removable);
    EXPECT_GT(added->added_unix, 0u);
    EXPECT_TRUE(harness.run(addons.add_source_addon(test_account(), subtitles_only.url())));

    for (auto* refused : {&catalog_only, &other_ids}) {
        auto result = harness.run(addons.add_source_addon(test_account(), refused->url()));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), (ServiceError{"This add-on doesn't provide streams or subtitles for movies or series.",
                                                false, ServiceErrorKind::Invalid}));
    }
    auto listed = harness.run(addons.list_source_addons(test_profile()));
    EXPECT_EQ(urls(listed), (std::vector<std::string>{streams.url(), subtitles_only.url()}));
    EXPECT_EQ(listed.value()[0], *added);
}

TEST(SourceAddons, RefusesWhatCannotBeAnAddonOrItsManifest) {
    FakeAddon garbage, missing;
    garbage.serve("/manifest.json", "<html>not a manifest</html>");
    Harness harness;
    auto& addons = *harness.addons();
    struct Case {
        std::string address;
        ServiceErrorKind kind;
        bool transient;
        std::string message_start;
    };
    const std::vector<Case> cases{
        {"", ServiceErrorKind::Invalid, false, "That doesn't look like an add-on address."},
        {"   ", ServiceErrorKind::Invalid, false, "That doesn't look like an add-on address."},
        {unreachable_url(), ServiceErrorKind::Unavailable, true, "could not connect: "},
        {missing.url(), ServiceErrorKind::NotFound, false, "the server answered with error 404"},
        {garbage.url(), ServiceErrorKind::Invalid, false, "unexpected response: "},
    };
    ::testing::internal::CaptureStderr();
    for (const auto& c : cases) {
        auto result = harness.run(addons.add_source_addon(test_account(), c.address));
        ASSERT_FALSE(result) << c.address;
        EXPECT_EQ(result.error().kind, c.kind) << c.address;
        EXPECT_EQ(result.error().transient, c.transient) << c.address;
        EXPECT_THAT(result.error().message, ::testing::StartsWith(c.message_start)) << c.address;
        EXPECT_THAT(result.error().message, Not(HasSubstr("127.0.0.1"))) << c.address;
    }
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), Not(HasSubstr("127.0.0.1")));
    EXPECT_TRUE(harness.run(addons.list_source_addons(test_account())).is_empty());
}

TEST(SourceAddons, ReinstallRefreshesAndMovesLastRemoveNeedsTheExactText) {
    FakeAddon first, second;
    first.serve("/manifest.json", manifest_json("First"));
    second.serve("/manifest.json", manifest_json("Second"));
    Harness harness;
    auto& addons = *harness.addons();
    harness.install(first.url(), test_account());
    harness.install(second.url(), test_account());
    first.serve("/manifest.json", manifest_json("First Renamed"));
    harness.install(first.url(), test_account());

    auto listed = harness.run(addons.list_source_addons(test_account()));
    EXPECT_EQ(urls(listed), (std::vector<std::string>{second.url(), first.url()}));
    EXPECT_EQ(listed.value()[1].name, "First Renamed");

    // Another byte (case, a trailing slash) removes nothing, and is no error.
    const std::string stored = first.url();
    for (const std::string& near : {stored + "/", "HTTP" + stored.substr(4),
                                    stored.substr(0, stored.size() - 13) + "Manifest.json"}) {
        EXPECT_TRUE(harness.run(addons.remove_source_addon(test_account(), near))) << near;
    }
    EXPECT_EQ(urls(harness.run(addons.list_source_addons(test_account()))).size(), 2u);
    EXPECT_TRUE(harness.run(addons.remove_source_addon(test_account(), first.url())));
    EXPECT_EQ(urls(harness.run(addons.list_source_addons(test_account()))), (std::vector<std::string>{second.url()}));
}

TEST(SourceAddons, StorageFailuresReachTheUserAsOneSentence) {
    FakeAddon addon;
    addon.serve("/manifest.json", manifest_json("Streams"));
    Harness harness;
    // A folder where the database file should be: nothing can open it.
    std::filesystem::create_directories(harness.database(test_account()));
    const ServiceError expected{"Your data could not be read or saved.", true, ServiceErrorKind::Failed};
    ::testing::internal::CaptureStderr();
    auto listed = harness.run(harness.addons()->list_source_addons(test_account()));
    auto added = harness.run(harness.addons()->add_source_addon(test_account(), addon.url()));
    auto removed = harness.run(harness.addons()->remove_source_addon(test_account(), addon.url()));
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(listed.is_failed());
    EXPECT_EQ(listed.error(), expected);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error(), expected);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error(), expected);
    EXPECT_THAT(log, HasSubstr("[storage] storage error: "));
    EXPECT_THAT(log, Not(HasSubstr("127.0.0.1")));
}

TEST(SourceStore, BadStoredValuesFailTheHistoryAsAWhole) {
    Harness harness;
    const auto path = harness.database(test_account());
    ASSERT_TRUE(harness.run(harness.addons()->list_source_addons(test_account())).is_empty());
    auto history = [&](std::string id) {
        return harness.run(sources::load_choice_history(harness.host_runtime(), path, std::move(id)));
    };
    {
        auto db = open_module_database(path, sources::source_store_migrations());
        ASSERT_TRUE(db->exec("INSERT INTO last_source VALUES ('tt1', 'n', NULL, 0, 1);"
                             "INSERT INTO last_source VALUES ('tt2', 'n', 'G', 4294967295, 1);"
                             "INSERT INTO last_source VALUES ('tt3', 'n', NULL, -1, 1);"
                             "INSERT INTO last_source VALUES ('tt4', 'n', NULL, 4294967296, 1);"
                             "INSERT INTO last_source VALUES ('tt5', 'n', x'07', 1080, 1);"
                             "INSERT INTO last_source VALUES ('tt6', 'n', NULL, '1080p', 1);"
                             "INSERT INTO tag_picks VALUES ('4K', 2), ('HDR', 0);"));
    }
    auto good = history("tt2");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->last_source, (sources::LastPick{"n", "G", 4294967295u}));
    EXPECT_EQ(good->tag_picks, (std::vector<sources::TagPick>{{"4K", 2}, {"HDR", 0}}));
    EXPECT_EQ(history("tt1")->last_source, (sources::LastPick{"n", std::nullopt, 0}));
    EXPECT_FALSE(history("absent")->last_source);
    for (std::string bad : {"tt3", "tt4", "tt5", "tt6"}) EXPECT_FALSE(history(bad)) << bad;
    {
        auto db = open_module_database(path, sources::source_store_migrations());
        ASSERT_TRUE(db->exec("INSERT INTO tag_picks VALUES ('DV', -3);"));
    }
    EXPECT_FALSE(history("tt1"));
}

} // namespace
