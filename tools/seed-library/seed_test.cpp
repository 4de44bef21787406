// The data folder seed_library prepares, opened again as the application opens it: the family
// account is signed in by itself, its library lists the add-on's titles with their pictures and
// Continue watching the part-watched ones.
// Against the tests' SDK add-on run by Node.js on 127.0.0.1 (NORTAVINE_SKIP_NODE_TESTS=1 skips).
#include "sdk_addon_server.hpp"
#include "seed.hpp"
#include "temp_dir.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/accounts.hpp"
#include "nortavine/modules/library.hpp"
#include "nortavine/modules/watch_progress.hpp"
#include "nortavine/runtime/wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace nortavine;
using namespace nortavine::testing_support;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

std::unique_ptr<SdkAddonServer> start_addon() {
    auto started = SdkAddonServer::start(NORTAVINE_ADDON_SERVER_SCRIPT, 15s);
    if (!started) ADD_FAILURE() << started.error();
    return started ? std::move(*started) : nullptr;
}

std::string browse_manifest(const SdkAddonServer& server) {
    return "http://127.0.0.1:" + std::to_string(server.port()) + "/browse/manifest.json";
}

// The folder opened as the application opens it at start-up: who is signed in, once the
// remembered sign-in is restored, and that scope's saved titles.
struct Reopened {
    IdentityState who;
    std::vector<MediaRef> saved;
    std::vector<ProgressEntry> watching;
};

Reopened reopen(const std::filesystem::path& folder) {
    LinkedModules modules;
    modules.emplace_back("accounts", new_accounts_module(nullptr));
    modules.emplace_back("library", new_library_module());
    modules.emplace_back("watch-progress", new_watch_progress_module());
    auto host = ModuleHost::start(composition(), std::move(modules), folder);
    if (!host) throw std::runtime_error(host.error());
    for (int i = 0; i < 500 && (*host)->current_session().is_anonymous(); ++i) std::this_thread::sleep_for(10ms);
    Reopened out{(*host)->current_session(), {}};
    auto library = require_service(*(*host)->capabilities(), capability_library());
    auto progress = require_service(*(*host)->capabilities(), capability_progress());
    if (!library || !progress) throw std::runtime_error("no library or progress");
    auto listed = wait_for_task((*host)->runtime(), (*library)->list_saved(out.who));
    if (listed.is_ready()) out.saved = listed.value();
    auto recent = wait_for_task((*host)->runtime(), (*progress)->recent_entries(out.who));
    if (recent.is_ready()) out.watching = recent.value();
    return out;
}

std::vector<std::string> ids_of(std::vector<MediaRef> titles) {
    std::vector<std::string> ids;
    for (const MediaRef& title : titles) ids.push_back(title.id.value);
    std::ranges::sort(ids);
    return ids;
}

} // namespace

TEST(SeedLibrary, AFreshFolderOpensSignedInToTheFamilyWithTheAddonsTitlesSaved) {
    if (node_tests_skipped()) GTEST_SKIP() << "NORTAVINE_SKIP_NODE_TESTS=1";
    auto server = start_addon();
    ASSERT_TRUE(server);
    TempDir temp("nortavine-seed-");
    const auto folder = temp.path() / "data";

    auto seeded = tools::seed_library({folder, browse_manifest(*server), 4, 3, 2});
    ASSERT_TRUE(seeded) << seeded.error();
    std::vector<std::string> names;
    for (const MediaRef& title : seeded->saved) names.push_back(title.title);
    EXPECT_EQ(names, (std::vector<std::string>{"The Silent Harbor", "Crimson Valley", "Hidden Garden",
                                               "The Golden Signal", "Harbor Street", "Maple Lights", "Station Files"}));
    EXPECT_EQ(seeded->saved.front().kind, MediaKind::Movie);
    EXPECT_EQ(seeded->saved.back().kind, MediaKind::Series);

    const Reopened opened = reopen(folder);
    EXPECT_EQ(opened.who, IdentityState::account(seeded->family)) << "the family account signs in by itself";
    EXPECT_EQ(ids_of(opened.saved), (std::vector<std::string>{"tt3000001", "tt3000002", "tt3000003", "tt3000004",
                                                              "tt4000001", "tt4000002", "tt4000003"}));
    const std::string pictures = "http://127.0.0.1:" + std::to_string(server->port()) + "/posters/";
    for (const MediaRef& title : opened.saved)
        EXPECT_THAT(title.poster.value_or(""), StartsWith(pictures)) << title.title;

    // Continue watching: the two movies after the saved ones, the later watched first.
    std::vector<std::pair<std::string, float>> watching;
    for (const ProgressEntry& entry : opened.watching)
        watching.emplace_back(entry.title.title, watched_fraction(entry).value_or(-1));
    EXPECT_EQ(watching, (std::vector<std::pair<std::string, float>>{{"Broken Kingdom", 0.25F}, {"Distant River", 0.5F}}));
}

TEST(SeedLibrary, RefusesAFolderInUseAndAnAddonThatCannotBeReadWithAClearSentence) {
    if (node_tests_skipped()) GTEST_SKIP() << "NORTAVINE_SKIP_NODE_TESTS=1";
    auto server = start_addon();
    ASSERT_TRUE(server);
    TempDir temp("nortavine-seed-");
    const auto used = temp.path() / "used";
    ASSERT_TRUE(tools::seed_library({used, browse_manifest(*server), 2, 1, 1}));

    struct Case {
        const char* name;
        std::filesystem::path folder;
        std::string addon;
        const char* says;
    };
    const std::string closed = "http://127.0.0.1:" + std::to_string(server->port() == 1 ? 2 : 1) + "/manifest.json";
    const Case cases[] = {
        {"folder in use", used, browse_manifest(*server), "already holds files"},
        {"no add-on there", temp.path() / "unreachable", closed, "the add-on's catalogues: "},
        {"no add-on address", temp.path() / "no-address", "", "no manifest address"},
    };
    for (const Case& c : cases) {
        auto seeded = tools::seed_library({c.folder, c.addon, 2, 1, 1});
        ASSERT_FALSE(seeded) << c.name;
        EXPECT_THAT(seeded.error(), HasSubstr(c.says)) << c.name;
    }
    // The folder in use lost nothing.
    EXPECT_EQ(reopen(used).saved.size(), 3U);
}
