// For you, Discover and Library end to end: a catalogue add-on made with the official add-on SDK
// (run by Node.js on 127.0.0.1) is the built-in catalogue, the real modules serve the pages in
// one host, and the controller shows them in the real root window (offscreen) through
// `pageRegions`, each with its rows or grid of cards, then goes back through them. Beside it,
// TMDB and Trakt connected with nothing in their lists (scripted on 127.0.0.1) leave For you
// the built-in catalogue's rows, also after a restart.
#include "app/controller.hpp"
#include "content/page_models.hpp"
#include "focus/focus_engine.hpp"
#include "scripted_server.hpp"
#include "sdk_addon_server.hpp"
#include "testing/qt_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/modules/catalogs.hpp"
#include "nortavine/modules/discover.hpp"
#include "nortavine/modules/for_you.hpp"
#include "nortavine/modules/library.hpp"
#include "nortavine/modules/media_details.hpp"
#include "nortavine/modules/profiles.hpp"
#include "nortavine/modules/search.hpp"
#include "nortavine/modules/settings.hpp"
#include "nortavine/modules/tmdb.hpp"
#include "nortavine/modules/trakt.hpp"
#include "nortavine/modules/watch_progress.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/system/credential_store.hpp"

#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace nortavine::desktop {
namespace {

using namespace std::chrono_literals;
using scene_support::process_until;
using testing_support::SdkAddonServer;

const IdentityState kSignedIn = IdentityState::account(AccountId{0xADD, 0x0});

// A region of the page shown, as the page host reads it: kind, title and card titles.
struct ShownRegion {
    std::string kind;
    std::string title;
    std::vector<std::string> cards;
};

std::vector<ShownRegion> shown_regions(const PageRegionModel* model) {
    std::vector<ShownRegion> regions;
    if (!model) return regions;
    for (int row = 0; row < model->count(); ++row) {
        const PageRegionData record = model->record(static_cast<std::size_t>(row));
        ShownRegion region{record.kind, record.title, {}};
        if (const TitleCardModel* cards = model->cards(static_cast<std::size_t>(row)))
            for (const TitleCardData& card : cards->rows()) region.cards.push_back(card.title);
        regions.push_back(std::move(region));
    }
    return regions;
}

const ShownRegion* first_of_kind(const std::vector<ShownRegion>& regions, std::string_view kind) {
    for (const ShownRegion& region : regions)
        if (region.kind == kind) return &region;
    return nullptr;
}

LinkedModules page_modules(const std::string& manifest_url) {
    LinkedModules modules;
    modules.emplace_back("catalogs", new_catalogs_module(manifest_url));
    modules.emplace_back("discover", new_discover_module());
    modules.emplace_back("for-you", new_for_you_module());
    modules.emplace_back("library", new_library_module());
    modules.emplace_back("media-details", new_media_details_module());
    modules.emplace_back("profiles", new_profiles_module());
    modules.emplace_back("search", new_search_module());
    modules.emplace_back("settings", new_settings_module());
    modules.emplace_back("watch-progress", new_watch_progress_module());
    return modules;
}

// TMDB and Trakt on 127.0.0.1, both connected in `credentials`, with nothing in any list.
struct EmptySources {
    explicit EmptySources(CredentialStore& credentials) {
        const std::string no_results = R"({"page":1,"results":[],"total_pages":0,"total_results":0})";
        for (const char* path : {"/3/movie/popular", "/3/tv/popular", "/3/movie/top_rated", "/3/tv/top_rated",
                                 "/3/trending/movie/week", "/3/trending/tv/week"})
            tmdb.serve(path, no_results);
        tmdb.serve("/3/genre/movie/list", R"({"genres":[]})");
        tmdb.serve("/3/genre/tv/list", R"({"genres":[]})");
        for (const char* path : {"/sync/watchlist/movies/added", "/sync/watchlist/shows/added", "/recommendations/movies",
                                 "/recommendations/shows", "/movies/trending", "/shows/trending", "/sync/watched/shows"})
            trakt.serve(path, "[]");
        const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
        const std::chrono::year_month_day date(today);
        char day[16];
        std::snprintf(day, sizeof day, "%04d-%02u-%02u", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
        trakt.serve("/calendars/my/shows/" + std::string(day) + "/14", "[]");
        (void)credentials.write("tmdb-api-key", "tmdb-key");
        (void)credentials.write("trakt-client", R"({"id":"client-1","secret":"secret-1"})");
        (void)credentials.write("trakt-token:" + fmt_account_id(*kSignedIn.account_id()) + ":default",
                                R"({"access":"access-1","refresh":"refresh-1","expires_at":4102444800,"username":"ada"})");
    }
    testing_support::ScriptedServer tmdb{8};
    testing_support::ScriptedServer trakt{8};
};

class AddonScene : public scene_support::ShellScene {
public:
    explicit AddonScene(const std::string& manifest_url) : ShellScene("nortavine-addon-pages-") {
        start(composition(), page_modules(manifest_url),
              [](ModuleHost& host) { host.identity()->set_identity(kSignedIn); });
    }
    // With TMDB and Trakt as `sources` serve them, on a data folder that outlives the scene.
    AddonScene(const std::string& manifest_url, const std::filesystem::path& folder,
               std::shared_ptr<CredentialStore> credentials, const EmptySources& sources)
        : ShellScene(KeptFolder{folder}) {
        LinkedModules modules = page_modules(manifest_url);
        modules.emplace_back("tmdb", new_tmdb_module(credentials, TmdbOptions{sources.tmdb.address(), "http://127.0.0.1:9"}));
        modules.emplace_back("trakt", new_trakt_module(credentials, TraktOptions{sources.trakt.address(), "http://127.0.0.1:9", {}}));
        start(composition(), std::move(modules), [](ModuleHost& host) { host.identity()->set_identity(kSignedIn); });
    }

    void raise(const char* signal) { ASSERT_TRUE(QMetaObject::invokeMethod(root(), signal)) << signal; }

    // Where the focus is: the zone and, in the page, region, row and position.
    struct Spot {
        QString zone;
        int region = 0;
        int row = 0;
        int column = 0;
        friend bool operator==(const Spot&, const Spot&) = default;
    };
    Spot spot() const {
        return {focus()->property("zone").toString(), focus()->property("focusGroup").toInt(),
                focus()->property("focusRow").toInt(), focus()->property("focusIndex").toInt()};
    }
    // An arrow key as the root window raises it.
    void key(const char* direction) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), "moveFocus", Q_ARG(QString, QString::fromUtf8(direction)),
                                              Q_ARG(int, 4)));
    }
    // The placement a page applied asks for after a turn of the event loop.
    void place_focus() {
        if (controller->focus().timers().write.active()) controller->focus().timers().write.fire();
    }
    void open(const char* page_id) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), "openPage", Q_ARG(QString, QString::fromUtf8(page_id))));
    }
    // Waits until the page titled `title` has been applied with a region of `kind` holding cards.
    std::vector<ShownRegion> wait_for_cards(const QString& title, std::string_view kind) {
        const bool shown = process_until(
            [&] {
                if (loading() || text("pageTitle") != title) return false;
                const auto regions = shown_regions(this->regions());
                const ShownRegion* region = first_of_kind(regions, kind);
                return region && !region->cards.empty();
            },
            30s);
        EXPECT_TRUE(shown) << title.toStdString() << " with a " << kind << " of cards; message: \""
                           << text("pageMessage").toStdString() << "\"";
        return shown_regions(regions());
    }
};

std::ostream& operator<<(std::ostream& out, const AddonScene::Spot& spot) {
    return out << spot.zone.toStdString() << " " << spot.region << "/" << spot.row << "/" << spot.column;
}

MediaRef catalogue_title(std::string id, std::string name, MediaKind kind) {
    MediaRef title;
    title.id = MediaId{MediaIdKind::Imdb, std::move(id)};
    title.title = std::move(name);
    title.kind = kind;
    return title;
}

} // namespace

TEST(AddonPages, ForYouDiscoverAndLibraryReachPageRegionsWithTheirCards) {
    if (testing_support::node_tests_skipped()) GTEST_SKIP() << "NORTAVINE_SKIP_NODE_TESTS=1";
    auto started = SdkAddonServer::start(NORTAVINE_ADDON_SERVER_SCRIPT, 15s);
    ASSERT_TRUE(started) << started.error();
    AddonScene scene((*started)->manifest_url());

    // Two titles saved to the library beforehand, as from their details.
    auto library = require_service(*scene.host().capabilities(), capability_library());
    ASSERT_TRUE(library);
    for (const MediaRef& title : {catalogue_title("tt1000001", "The Matrix", MediaKind::Movie),
                                  catalogue_title("tt2000001", "Matrix Stories", MediaKind::Series)})
        ASSERT_TRUE(wait_for_task(scene.host().runtime(), (*library)->save(kSignedIn, title)));

    // For you: the catalogue's rows of cards.
    scene.controller->navigate();
    const std::vector<ShownRegion> home = scene.wait_for_cards(QStringLiteral("For you"), "row");
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home.front().kind, "hero");
    EXPECT_EQ(scene.controller->shown_page().cards.item_routes.count(0), 1U) << "the hero opens its title";
    std::vector<std::pair<std::string, std::size_t>> rows;
    for (const ShownRegion& region : home)
        if (region.kind == "row") rows.emplace_back(region.title, region.cards.size());
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::size_t>>{
                        {"From your library", 2}, {"Top Movies", 20}, {"Top Series", 2}}));
    EXPECT_EQ(home.at(2).cards.front(), "The Matrix");
    // The focus walks down from the hero through every row, in order, then along "Top Movies".
    scene.place_focus();
    EXPECT_EQ(scene.spot(), (AddonScene::Spot{"content", 0, 0, 0})) << "the page starts on the hero";
    std::vector<int> visited{scene.spot().region};
    for (std::size_t i = 1; i < home.size(); ++i) {
        scene.key("down");
        if (scene.spot().region != visited.back()) visited.push_back(scene.spot().region);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3})) << "hero, then each row once";
    scene.key("up");
    ASSERT_EQ(scene.spot().region, 2) << "Top Movies";
    for (int i = 0; i < 3; ++i) scene.key("right");
    const AddonScene::Spot on_top_movies = scene.spot();
    EXPECT_EQ(on_top_movies.column, 3);

    // Discover: the catalogue's grid with its filters.
    scene.open("discover");
    const std::vector<ShownRegion> discover = scene.wait_for_cards(QStringLiteral("Discover"), "grid");
    const ShownRegion* grid = first_of_kind(discover, "grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->cards.front(), "The Matrix");
    EXPECT_NE(first_of_kind(discover, "filters"), nullptr);
    // Down from the filters into the grid and along it; that is where Back will return.
    scene.place_focus();
    EXPECT_EQ(scene.spot().zone, "content");
    const int grid_region = static_cast<int>(grid - discover.data());
    for (int i = 0; i < 8 && scene.spot().region != grid_region; ++i) scene.key("down");
    ASSERT_EQ(scene.spot().region, grid_region) << "down from the filters reaches the grid";
    scene.key("down");
    scene.key("right");
    scene.key("right");
    const AddonScene::Spot on_grid = scene.spot();
    EXPECT_EQ(on_grid.row, 1);
    EXPECT_EQ(on_grid.column, 2);

    // Library: the two saved titles as a grid.
    scene.open("library");
    const std::vector<ShownRegion> saved = scene.wait_for_cards(QStringLiteral("Library"), "grid");
    const ShownRegion* titles = first_of_kind(saved, "grid");
    ASSERT_NE(titles, nullptr);
    std::vector<std::string> names = titles->cards;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Matrix Stories", "The Matrix"}));
    scene.place_focus();
    EXPECT_EQ(scene.spot().zone, "content") << "Library starts in its page";

    // Back through them: each page is shown anew with its cards and the focus where it was left.
    scene.raise("goBack");
    scene.wait_for_cards(QStringLiteral("Discover"), "grid");
    scene.place_focus();
    EXPECT_EQ(scene.spot(), on_grid);
    scene.raise("goBack");
    scene.wait_for_cards(QStringLiteral("For you"), "row");
    scene.place_focus();
    EXPECT_EQ(scene.controller->route(), Route::page(0));
    EXPECT_EQ(scene.spot(), on_top_movies);
}

// TMDB's six catalogues and Trakt's eight come before the built-in catalogue's in the list,
// all of them empty: they make no row and leave the rows to the catalogue that has titles,
// on the first start and again when the app starts on the same data folder.
TEST(AddonPages, SourcesWithNothingInThemLeaveForYouToTheCatalogueWithTitles) {
    if (testing_support::node_tests_skipped()) GTEST_SKIP() << "NORTAVINE_SKIP_NODE_TESTS=1";
    auto started = SdkAddonServer::start(NORTAVINE_ADDON_SERVER_SCRIPT, 15s);
    ASSERT_TRUE(started) << started.error();
    auto credentials = std::make_shared<MemoryCredentialStore>();
    EmptySources sources(*credentials);
    std::random_device random;
    const auto folder = std::filesystem::temp_directory_path() / ("nortavine-empty-sources-" + std::to_string(random()));
    std::filesystem::create_directories(folder);

    for (const char* run : {"first start", "after a restart"}) {
        SCOPED_TRACE(run);
        sources.tmdb.clear_log();
        sources.trakt.clear_log();
        AddonScene scene((*started)->manifest_url(), folder, credentials, sources);
        scene.controller->navigate();
        const std::vector<ShownRegion> home = scene.wait_for_cards(QStringLiteral("For you"), "row");
        ASSERT_FALSE(home.empty());
        EXPECT_EQ(home.front().kind, "hero");
        std::vector<std::pair<std::string, std::size_t>> rows;
        for (const ShownRegion& region : home) {
            EXPECT_NE(region.kind, "notice") << region.title;
            if (region.kind == "row") rows.emplace_back(region.title, region.cards.size());
        }
        EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::size_t>>{{"Top Movies", 20}, {"Top Series", 2}}));
        // The sources were asked and had nothing: they were there, just empty.
        EXPECT_GT(sources.tmdb.hits("/3/movie/popular"), 0);
        EXPECT_GT(sources.trakt.hits("/sync/watchlist/movies/added"), 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// The catalogue add-on was down when For you loaded ("Couldn't load catalogs"); it is back within
// the minute its failure is remembered, and the household's OK on the notice asks it now: the
// catalogue's row comes at once.
TEST(AddonPages, OkOnCouldntLoadCatalogsAsksTheAddonThatIsBackAtOnce) {
    testing_support::ScriptedServer addon(4);
    addon.serve("/manifest.json", "{}", 503);
    AddonScene scene(addon.address() + "/manifest.json");
    scene.controller->navigate();
    const auto shows_the_notice = [&] {
        if (scene.loading() || scene.text("pageTitle") != QStringLiteral("For you")) return false;
        const auto regions = shown_regions(scene.regions());
        const ShownRegion* notice = first_of_kind(regions, "notice");
        return notice && notice->title == "Couldn't load catalogs";
    };
    ASSERT_TRUE(process_until(shows_the_notice, 30s)) << scene.text("pageMessage").toStdString();
    const int asked = addon.hits("/manifest.json");
    ASSERT_GE(asked, 1);

    addon.serve("/manifest.json", R"({"id": "org.test.back", "version": "1.0.0", "name": "Back",
      "resources": ["catalog"], "types": ["movie"], "catalogs": [{"type": "movie", "id": "top", "name": "Top"}]})");
    addon.serve("/catalog/movie/top.json",
                R"({"metas": [{"id": "tt0133093", "type": "movie", "name": "The Matrix"},
                              {"id": "tt0234215", "type": "movie", "name": "The Matrix Reloaded"}]})");
    scene.raise("retryRoute"); // what OK on the notice raises
    const std::vector<ShownRegion> home = scene.wait_for_cards(QStringLiteral("For you"), "row");
    EXPECT_GT(addon.hits("/manifest.json"), asked) << "asked again, past the failure remembered";
    EXPECT_EQ(first_of_kind(home, "notice"), nullptr);
    const ShownRegion* row = first_of_kind(home, "row");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->cards, (std::vector<std::string>{"The Matrix", "The Matrix Reloaded"}));
}

} // namespace nortavine::desktop
