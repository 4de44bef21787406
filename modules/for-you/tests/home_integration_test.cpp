// The four home modules and the settings module together in one host, as the application runs
// them, beside a scripted catalogue: stored progress becomes Continue watching, saving fills the
// library row, and the details page and the card menu see the same state.
#include "nortavine/modules/for_you.hpp"
#include "nortavine/modules/library.hpp"
#include "nortavine/modules/media_details.hpp"
#include "nortavine/modules/settings.hpp"
#include "nortavine/modules/watch_progress.hpp"

#include "fake_catalog.hpp"
#include "nortavine/contracts/services/details_page.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/runtime/wait.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace nortavine {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// The import, the save, the page requests and the finished check all pass this one identity, which
// is what lets each module find what another one stored.
const IdentityState kWho = IdentityState::account(AccountId{0xE, 5});

// Keeps only the row regions, in page order. The hero is dropped here, so positions in this list
// are one lower than in page.regions when a hero leads the page.
std::vector<std::string> rows_of(const PageContent& page) {
    std::vector<std::string> ids;
    for (const auto& region : page.regions)
        if (auto* row = std::get_if<RowRegion>(&region)) ids.push_back(row->row_id);
    return ids;
}

TEST(HomeModules, RegisterTogetherAndShareOneHouseholdsState) {
    TempFolder folder;
    auto script = std::make_shared<CatalogScript>();
    script->listed = std::vector<CatalogInfo>{CatalogInfo{"top", "Top", {}, MediaKind::Movie}};
    // The catalogue offers tt2 while the stored progress and the save below use tt1, so a title on
    // the page shows which source it came from.
    script->pages = CatalogScript::by_key({{"top", CatalogPage{{title("tt2", "Second")}, false}}});
    LinkedModules modules;
    modules.emplace_back("catalogs", std::make_unique<FakeCatalogsModule>(script));
    modules.emplace_back("for-you", new_for_you_module());
    modules.emplace_back("library", new_library_module());
    modules.emplace_back("media-details", new_media_details_module());
    modules.emplace_back("settings", new_settings_module());
    modules.emplace_back("watch-progress", new_watch_progress_module());
    auto started = ModuleHost::start(composition(), std::move(modules), folder.path());
    ASSERT_TRUE(started) << started.error();
    // The first dereference opens the expected, the second the pointer it holds. The reference is
    // valid only while started lives, so started must stay in scope for the whole test.
    ModuleHost& host = **started;
    for (auto id : {"for-you", "library", "media-details", "watch-progress"})
        EXPECT_EQ(host.module_start_status(id), (ModuleStatus{true, {}})) << id;
    for (auto page : {"for-you", "library", "media-details"}) EXPECT_TRUE(host.surface_status(page).ready) << page;
    auto reader = host.capabilities();
    auto home = *require_service(*reader, capability_for_you_page());
    auto library = *require_service(*reader, capability_library());
    auto progress = *require_service(*reader, capability_progress());
    auto details = *require_service(*reader, capability_details_page());
    // Waits for each task to finish before returning, so every step sees what the steps before it
    // wrote.
    auto run = [&](auto task) { return wait_for_task(host.runtime(), std::move(task)); };
    const PageRequest request{kWho, {}, {}, 0};

    const MediaRef film = title("tt1", "First");
    auto restore = *require_service(*reader, capability_progress_import());
    ProgressEntry played{film, std::nullopt, 12min, 100min, 1000, false};
    // The import and the save have to come before the first page request: the continue row is
    // built from the one and the library row from the other.
    ASSERT_TRUE(run(restore->import_entry(kWho, played)));
    ASSERT_TRUE(run(library->save(kWho, film)));

    auto page = run(home->page_content(request));
    ASSERT_TRUE(page.is_ready());
    // A catalogue's row carries an id derived from its key by home_row_id, not the key "top"
    // itself.
    EXPECT_EQ(rows_of(page.value()), (std::vector<std::string>{"continue", "library", "56f9bc194465"}));
    // The hero takes region 0 and comes from the catalogue, not from the film in progress, so the
    // continue row sits at region 1.
    EXPECT_EQ(std::get<HeroRegion>(page.value().regions[0]).title.id, title("tt2").id);
    const auto& watching = std::get<RowRegion>(page.value().regions[1]);
    // 100 minutes long with 12 played leaves 88.
    EXPECT_EQ(watching.items[0].subtitle, "88 min left");

    auto shown = run(details->details_page(kWho, film));
    ASSERT_TRUE(shown.is_failed()); // the scripted catalogue has no meta for it
    EXPECT_EQ(shown.error().message, "Details for this title couldn't be found.");

    // An action id is a verb, a colon and the formatted media id, the same string the continue
    // card carries in its menu. Marking the film as watched takes it out of the continue row, its
    // only entry, so the row goes too.
    ASSERT_TRUE(run(home->page_action(request, "watched:imdb:tt1")));
    ASSERT_TRUE(run(home->page_action(request, "up:library")));
    auto after = run(home->page_content(request));
    // The film stays in the library row: being saved and being in progress are separate state, and
    // finishing a film changes only the latter.
    EXPECT_EQ(rows_of(after.value()), (std::vector<std::string>{"library", "56f9bc194465"}));
    // Asks the progress service itself, which shows that the page action changed the stored
    // progress and did not merely hide a card.
    EXPECT_EQ(run(progress->is_movie_finished(kWho, film.id)).value(), true);
}

} // namespace
} // namespace nortavine
