// The data folder seed_library prepares, opened again as the application opens it: the family
// account is signed in by itself, its library lists the add-on's titles with their pictures and
// Continue watching the part-watched ones, the TMDB module finds the family's key, and the sources
// module the family's source add-on and its streams.
// Against the tests' SDK add-on run by Node.js on 127.0.0.1 (NORTAVINE_SKIP_NODE_TESTS=1 skips)
// and a scripted TMDB on 127.0.0.1.
#include "log_capture.hpp"
#include "scripted_server.hpp"
#include "sdk_addon_server.hpp"
#include "seed.hpp"
#include "temp_dir.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/contracts/services/sources.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/accounts.hpp"
#include "nortavine/modules/library.hpp"
#include "nortavine/modules/sources.hpp"
#include "nortavine/modules/tmdb.hpp"
#include "nortavine/modules/watch_progress.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/system/credential_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

using namespace nortavine;
using namespace nortavine::testing_support;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Returns a value, so it can't use the ASSERT macros, which need a void function. A failed start
// is recorded with ADD_FAILURE and gives null; callers follow with ASSERT_TRUE(server), so that
// the test ends before the pointer is used.
std::unique_ptr<SdkAddonServer> start_addon() {
    auto started = SdkAddonServer::start(NORTAVINE_ADDON_SERVER_SCRIPT, 15s);
    if (!started) ADD_FAILURE() << started.error();
    return started ? std::move(*started) : nullptr;
}

// The port is read from the running server, so the address is valid only while that server object
// lives. Tests keep it until their end.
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

// Starts a host over the folder with just the modules these checks need, waits for the sign-in and
// copies the lists out. Start-up trouble is thrown, which GoogleTest reports as a failure of the
// calling test.
Reopened reopen(const std::filesystem::path& folder) {
    LinkedModules modules;
    modules.emplace_back("accounts", new_accounts_module(nullptr));
    modules.emplace_back("library", new_library_module());
    modules.emplace_back("watch-progress", new_watch_progress_module());
    auto host = ModuleHost::start(composition(), std::move(modules), folder);
    if (!host) throw std::runtime_error(host.error());
    // The session may still be anonymous right after start, so this polls every 10 ms, at most 500
    // times, about 5 seconds. If nobody is signed in by then it goes on as anonymous, and the
    // caller's comparison of `who` shows it.
    for (int i = 0; i < 500 && (*host)->current_session().is_anonymous(); ++i) std::this_thread::sleep_for(10ms);
    // The session is read once and used for both lists below, so saved titles and progress belong
    // to the same identity.
    Reopened out{(*host)->current_session(), {}};
    auto library = require_service(*(*host)->capabilities(), capability_library());
    auto progress = require_service(*(*host)->capabilities(), capability_progress());
    if (!library || !progress) throw std::runtime_error("no library or progress");
    // The call returns a task, which is waited for on the host's own runtime. A result that isn't
    // ready leaves the vector empty, and the expectations on its content or size then fail. The
    // progress list works the same way.
    auto listed = wait_for_task((*host)->runtime(), (*library)->list_saved(out.who));
    if (listed.is_ready()) out.saved = listed.value();
    auto recent = wait_for_task((*host)->runtime(), (*progress)->recent_entries(out.who));
    if (recent.is_ready()) out.watching = recent.value();
    return out;
}

// TMDB answering the key check of the TMDB card.
void answer_key_checks(ScriptedServer& tmdb, int status = 200) {
    tmdb.serve("/3/configuration", R"({"images": {"secure_base_url": "https://image.example/t/p/"}})", status);
}

// The TMDB card of the application over `credentials`, for each way of being signed in.
struct TmdbCards {
    bool family = false;       // connected for the family account
    bool nobody = false;       // connected with nobody signed in (the shared key)
    std::string family_test;   // what "Test key" says for the family account
};

// Opens the folder with accounts and TMDB only, sending the module's requests to the address in
// `tmdb`. There is no wait for the sign-in as in reopen, because each question names its identity
// itself.
TmdbCards tmdb_cards(const std::filesystem::path& folder, std::shared_ptr<CredentialStore> credentials,
                     const std::string& tmdb, AccountId family) {
    LinkedModules modules;
    modules.emplace_back("accounts", new_accounts_module(nullptr));
    modules.emplace_back("tmdb", new_tmdb_module(std::move(credentials), {tmdb, {}}));
    auto host = ModuleHost::start(composition(), std::move(modules), folder);
    if (!host) throw std::runtime_error(host.error());
    auto card = require_service<ConnectionService>(*(*host)->capabilities(), CapabilityKey{"ConnectionTmdb", 1});
    if (!card) throw std::runtime_error("no TMDB card");
    const RuntimeHandle runtime = (*host)->runtime();
    // A card call that fails counts as not connected, so true means that the card was both
    // delivered and connected.
    auto connected = [&](IdentityState who) {
        auto shown = wait_for_task(runtime, (*card)->card(who));
        return shown && shown->connected;
    };
    // The two questions run in the order written, family first. The third member stays empty until
    // the key test below has answered.
    TmdbCards out{connected(IdentityState::account(family)), connected(IdentityState::anonymous()), {}};
    auto tested = wait_for_task(runtime, (*card)->action(IdentityState::account(family), "test"));
    // Success text and error message end up in the same string, so a failed comparison in the test
    // prints what the card said.
    out.family_test = tested ? *tested : tested.error().message;
    return out;
}

// What Play finds in the folder for `who`: the installed source add-ons, and the stream addresses
// of `title`.
struct Playable {
    std::vector<std::string> addons;
    std::vector<std::string> streams;
};

// Asks for add-ons and streams on behalf of `who`, whoever is signed in on the host. Each list
// stays empty if its task gives no ready result. `title` is taken by value and moved into the
// stream search, as it isn't needed afterwards.
Playable playable(const std::filesystem::path& folder, IdentityState who, MediaRef title) {
    LinkedModules modules;
    modules.emplace_back("accounts", new_accounts_module(nullptr));
    modules.emplace_back("sources", new_sources_module());
    auto host = ModuleHost::start(composition(), std::move(modules), folder);
    if (!host) throw std::runtime_error(host.error());
    auto addons = require_service(*(*host)->capabilities(), capability_source_addons());
    auto sources = require_service(*(*host)->capabilities(), capability_sources());
    if (!addons || !sources) throw std::runtime_error("no source add-ons or sources");
    Playable out;
    auto listed = wait_for_task((*host)->runtime(), (*addons)->list_source_addons(who));
    if (listed.is_ready())
        for (const InstalledAddon& addon : listed.value()) out.addons.push_back(addon.url);
    auto found = wait_for_task((*host)->runtime(), (*sources)->find_streams(who, std::move(title), std::nullopt));
    if (found.is_ready())
        for (const SourceEntry& entry : found.value()) out.streams.push_back(entry.url);
    return out;
}

// Sorted, so that the comparison checks which titles are saved and doesn't depend on the order in
// which the library lists them.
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
    // A path inside the temporary folder that doesn't exist yet, so seeding has to create it.
    const auto folder = temp.path() / "data";

    // The counts ask for 4 movies and 3 series to save and 2 titles to mark as part-watched, which
    // gives the 7 names below and the two entries under Continue watching.
    auto seeded = tools::seed_library({folder, browse_manifest(*server), 4, 3, 2});
    ASSERT_TRUE(seeded) << seeded.error();
    std::vector<std::string> names;
    for (const MediaRef& title : seeded->saved) names.push_back(title.title);
    // Compared unsorted on purpose: the result lists the movies first and then the series. The
    // front and back checks after it, and the stream test that takes the front title as a movie,
    // rely on this order.
    EXPECT_EQ(names, (std::vector<std::string>{"The Silent Harbor", "Crimson Valley", "Hidden Garden",
                                               "The Golden Signal", "Harbor Street", "Maple Lights", "Station Files"}));
    EXPECT_EQ(seeded->saved.front().kind, MediaKind::Movie);
    EXPECT_EQ(seeded->saved.back().kind, MediaKind::Series);

    const Reopened opened = reopen(folder);
    EXPECT_EQ(opened.who, IdentityState::account(seeded->family)) << "the family account signs in by itself";
    EXPECT_EQ(ids_of(opened.saved), (std::vector<std::string>{"tt3000001", "tt3000002", "tt3000003", "tt3000004",
                                                              "tt4000001", "tt4000002", "tt4000003"}));
    // The pictures must come from this run's add-on server, hence its port in the prefix. A title
    // without a poster becomes an empty text, which doesn't start with the prefix and fails.
    const std::string pictures = "http://127.0.0.1:" + std::to_string(server->port()) + "/posters/";
    for (const MediaRef& title : opened.saved)
        EXPECT_THAT(title.poster.value_or(""), StartsWith(pictures)) << title.title;

    // Continue watching: the two movies after the saved ones, the later watched first.
    std::vector<std::pair<std::string, float>> watching;
    // An entry without a known fraction becomes -1, which can't equal an expected value.
    for (const ProgressEntry& entry : opened.watching)
        watching.emplace_back(entry.title.title, watched_fraction(entry).value_or(-1));
    // The pairs compare floats exactly, so the expected values are written as divisions and not as
    // rounded decimals such as 0.444 and 0.556.
    EXPECT_EQ(watching, (std::vector<std::pair<std::string, float>>{{"Broken Kingdom", 40.0F / 90.0F},
                                                                     {"Distant River", 50.0F / 90.0F}}));
    // Resume starts inside the try-outs' clips: a point past their end would finish the title at once.
    for (const ProgressEntry& entry : opened.watching) {
        EXPECT_EQ(entry.duration, std::chrono::nanoseconds(tools::kWatchedLength)) << entry.title.title;
        // The limit also ties the length to the fractions: 50/90 of it must stay below 90 seconds,
        // so the watched length has to be under 162 seconds.
        EXPECT_LT(entry.position, std::chrono::nanoseconds(std::chrono::seconds(90))) << entry.title.title;
    }
}

TEST(SeedLibrary, RefusesAFolderInUseAndAnAddonThatCannotBeReadWithAClearSentence) {
    if (node_tests_skipped()) GTEST_SKIP() << "NORTAVINE_SKIP_NODE_TESTS=1";
    auto server = start_addon();
    ASSERT_TRUE(server);
    TempDir temp("nortavine-seed-");
    const auto used = temp.path() / "used";
    // Fills the folder with 2 movies and 1 series. The first case below tries to seed it again,
    // and the last check expects these 3 titles to be still there.
    ASSERT_TRUE(tools::seed_library({used, browse_manifest(*server), 2, 1, 1}));

    struct Case {
        const char* name;
        std::filesystem::path folder;
        std::string addon;
        const char* says;
    };
    // An address where no add-on is expected to answer. Port 1 is used unless the test's own
    // server has it, then port 2, so it can't reach the running add-on by accident.
    const std::string closed = "http://127.0.0.1:" + std::to_string(server->port() == 1 ? 2 : 1) + "/manifest.json";
    // Each row has one reason to be refused: the used folder comes with a working add-on, the
    // other two with folders of their own. For the unreachable add-on only the start of the
    // sentence is checked, as the rest depends on the network error.
    const Case cases[] = {
        {"folder in use", used, browse_manifest(*server), "already holds files"},
        {"no add-on there", temp.path() / "unreachable", closed, "the add-on's catalogues: "},
        {"no add-on address", temp.path() / "no-address", "", "no manifest address"},
    };
    for (const Case& c : cases) {
        auto seeded = tools::seed_library({c.folder, c.addon, 2, 1, 1});
        // Stops the test if seeding succeeded, because error() may be read only from a failed
        // result.
        ASSERT_FALSE(seeded) << c.name;
        EXPECT_THAT(seeded.error(), HasSubstr(c.says)) << c.name;
    }
    // The folder in use lost nothing.
    EXPECT_EQ(reopen(used).saved.size(), 3U);
}

TEST(SeedLibrary, KeepsTheFamilysTmdbKeyWhereTheTmdbModuleReadsItAndNowhereElse) {
    if (node_tests_skipped()) GTEST_SKIP() << "NORTAVINE_SKIP_NODE_TESTS=1";
    auto server = start_addon();
    ASSERT_TRUE(server);
    ScriptedServer tmdb;
    answer_key_checks(tmdb);
    TempDir temp("nortavine-seed-");
    const auto folder = temp.path() / "data";
    const std::string key = "made-up-key-4711";
    // One store shared by seeding and the later card check: the card can be connected only through
    // what seeding put in here.
    auto credentials = std::make_shared<MemoryCredentialStore>();
    // Created before seeding, so that the lines of both the seeding and the card check are
    // searched at the end.
    LogCapture log;

    tools::SeedOptions options{folder, browse_manifest(*server), 1, 1, 1};
    options.tmdb_key = key;
    options.credentials = credentials;
    options.tmdb_api = tmdb.address();
    auto seeded = tools::seed_library(options);
    ASSERT_TRUE(seeded) << seeded.error();
    // TMDB was asked whether it takes the key before it was kept.
    EXPECT_EQ(tmdb.targets(), (std::vector<std::string>{"/3/configuration?api_key=" + key}));

    // The application's TMDB card over the same store: connected for the family account only,
    // and its key is the one given.
    tmdb.clear_log();
    // The request log was emptied just before, so the list checked below holds only what the card
    // sends.
    const TmdbCards cards = tmdb_cards(folder, credentials, tmdb.address(), seeded->family);
    EXPECT_TRUE(cards.family);
    EXPECT_FALSE(cards.nobody) << "the key is the family's, not shared";
    EXPECT_EQ(cards.family_test, "TMDB key works.");
    // Exactly one request: the "test" action asks TMDB, while showing the card for the two
    // identities sends nothing.
    EXPECT_EQ(tmdb.targets(), (std::vector<std::string>{"/3/configuration?api_key=" + key}));

    // The key is a secret of the store alone: not in the data folder, not in the log.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        // Binary mode gives the bytes as they are on disk, without line-end conversion, so
        // database files can be searched as well as text.
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator matter: without them the line would
        // declare a function instead of a string.
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_THAT(content, Not(HasSubstr(key))) << entry.path();
    }
    for (const auto& line : log.lines()) EXPECT_THAT(line, Not(HasSubstr(key)));
}

TEST(SeedLibrary, RefusesATmdbKeyThatCannotBeKeptWithAClearSentenceThatHoldsNoKey) {
    if (node_tests_skipped()) GTEST_SKIP() << "NORTAVINE_SKIP_NODE_TESTS=1";
    auto server = start_addon();
    ASSERT_TRUE(server);
    ScriptedServer refusing;
    answer_key_checks(refusing, 401);
    ScriptedServer failing;
    answer_key_checks(failing, 500);
    TempDir temp("nortavine-seed-");
    const std::string key = "made-up-key-0815";
    LogCapture log;

    struct Case {
        const char* name;
        std::string tmdb;
        bool with_store;
        std::string key;
        const char* says;
    };
    // The last three rows use the server that answers 401 but expect another sentence, so a
    // missing store or a blank key is reported in place of TMDB's refusal. The failing and
    // unreachable rows check only the prefix.
    const Case cases[] = {
        {"TMDB refuses the key", refusing.address(), true, key, "the TMDB key: TMDB rejected that key."},
        {"TMDB fails", failing.address(), true, key, "the TMDB key: "},
        {"TMDB unreachable", unreachable_address(), true, key, "the TMDB key: "},
        {"no credential store", refusing.address(), false, key, "the TMDB key: there is no credential store"},
        {"empty key", refusing.address(), true, "", "the TMDB key: it is empty"},
        {"blank key", refusing.address(), true, " \t ", "the TMDB key: it is empty"},
    };
    // Gives each case a folder of its own, "0" to "5", so that no case can meet the refusal of a
    // folder already in use.
    int n = 0;
    for (const Case& c : cases) {
        // A new store for each row, so nothing carries over. It exists even in the row without a
        // store, where it just isn't handed to the options, and the check that nothing was kept
        // runs the same for all rows.
        auto credentials = std::make_shared<MemoryCredentialStore>();
        tools::SeedOptions options{temp.path() / std::to_string(n++), browse_manifest(*server), 1, 1, 1};
        options.tmdb_key = c.key;
        if (c.with_store) options.credentials = credentials;
        options.tmdb_api = c.tmdb;
        auto seeded = tools::seed_library(options);
        ASSERT_FALSE(seeded) << c.name;
        EXPECT_THAT(seeded.error(), HasSubstr(c.says)) << c.name;
        // Searches for the shared `key` and not for the row's own, since a blank key isn't a text
        // whose absence could be checked.
        EXPECT_THAT(seeded.error(), Not(HasSubstr(key))) << c.name;
        EXPECT_EQ(credentials->list(""), std::vector<std::string>{}) << c.name << ": nothing kept";
    }
    for (const auto& line : log.lines()) EXPECT_THAT(line, Not(HasSubstr(key)));
}

TEST(SeedLibrary, InstallsTheSourceAddonForTheFamilySoThatPlayFindsItsStreams) {
    if (node_tests_skipped()) GTEST_SKIP() << "NORTAVINE_SKIP_NODE_TESTS=1";
    auto server = start_addon();
    ASSERT_TRUE(server);
    TempDir temp("nortavine-seed-");
    const std::string manifest = browse_manifest(*server);
    const std::string origin = "http://127.0.0.1:" + std::to_string(server->port());

    tools::SeedOptions options{temp.path() / "data", manifest, 2, 1, 1};
    // The same manifest serves twice, as the catalogue for the saved titles and as the source
    // add-on, so the server must know streams for the titles it lists.
    options.source_addon = manifest;
    auto seeded = tools::seed_library(options);
    ASSERT_TRUE(seeded) << seeded.error();
    ASSERT_FALSE(seeded->saved.empty());
    const MediaRef movie = seeded->saved.front();
    const Playable family = playable(options.data_folder, IdentityState::account(seeded->family), movie);
    EXPECT_EQ(family.addons, (std::vector<std::string>{manifest}));
    // The stream address is built from the title's id: a movie with the id tt3000001 gives the
    // origin followed by /play/tt3000001. One exact entry also shows that the add-on is asked once
    // and not listed twice.
    EXPECT_EQ(family.streams, (std::vector<std::string>{origin + "/play/" + movie.id.value}));
    // The add-on is the family's: a guest has none.
    EXPECT_EQ(playable(options.data_folder, IdentityState::anonymous(), movie).addons, std::vector<std::string>{});

    // Without one, Play finds nothing, as before.
    tools::SeedOptions without{temp.path() / "without", manifest, 2, 1, 1};
    auto plain = tools::seed_library(without);
    ASSERT_TRUE(plain) << plain.error();
    // Uses the account made by the second seeding, as each folder has its own family. The movie
    // can be reused because both folders were seeded from the same catalogue.
    const Playable none = playable(without.data_folder, IdentityState::account(plain->family), movie);
    EXPECT_EQ(none.addons, std::vector<std::string>{});
    EXPECT_EQ(none.streams, std::vector<std::string>{});

    // An add-on that cannot be installed fails the seeding with a clear sentence.
    tools::SeedOptions closed{temp.path() / "closed", manifest, 2, 1, 1};
    // The catalogue address still works here, so the failure can come only from the source add-on,
    // which the start of the sentence below confirms.
    closed.source_addon = "http://127.0.0.1:" + std::to_string(server->port() == 1 ? 2 : 1) + "/manifest.json";
    auto refused = tools::seed_library(closed);
    ASSERT_FALSE(refused);
    EXPECT_THAT(refused.error(), StartsWith("the source add-on: "));
}
