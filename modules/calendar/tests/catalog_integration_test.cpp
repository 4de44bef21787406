// The Calendar page with the real catalogs module, whose built-in add-on is a scripted add-on on
// 127.0.0.1: episode dates come from the add-on's series metadata, and a series whose metadata
// fails costs only its own episodes.
#include "fake_addon.hpp"
#include "function_module.hpp"
#include "home_fakes.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/calendar.hpp"
#include "nortavine/modules/catalogs.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/system/credential_store.hpp"

#include <gtest/gtest.h>

namespace nortavine::calendar {
namespace {

// The meta resource is limited to series whose ids begin with "tt", which both saved series
// satisfy.
constexpr std::string_view kManifest = R"({
  "id": "org.test.series", "version": "1.0.0", "name": "Series", "description": "Series metadata",
  "resources": ["catalog", {"name": "meta", "types": ["series"], "idPrefixes": ["tt"]}],
  "types": ["series"],
  "catalogs": [{"type": "series", "id": "top", "name": "Popular"}]
})";

// Each video varies one thing: a title with an overview, a name instead of a title, a date outside
// June, and a "number" instead of "episode" with a bare date and no title at all. The times are
// 01:00 UTC, which is still the evening before in zones west of it, so the expected days hold only
// if the date is taken as written.
constexpr std::string_view kMeta = R"({"meta": {"id": "tt100", "type": "series", "name": "Night Shift",
  "videos": [
    {"id": "tt100:3:1", "season": 3, "episode": 1, "title": "Back", "released": "2025-06-02T01:00:00.000Z",
     "overview": "They are back."},
    {"id": "tt100:3:2", "season": 3, "episode": 2, "name": "Again", "released": "2025-06-09T01:00:00.000Z"},
    {"id": "tt100:2:9", "season": 2, "episode": 9, "released": "2025-05-26T01:00:00.000Z"},
    {"id": "tt100:3:3", "season": 3, "number": 3, "released": "2025-06-16"}
  ]}})";

// Builds both the saved entries and the expected media of an item, so the comparison near the end
// covers the whole reference.
MediaRef series(std::string imdb, std::string name) {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(imdb)}, std::move(name), std::nullopt, std::nullopt,
                    MediaKind::Series};
}

TEST(CalendarWithCatalogs, EpisodeDatesComeFromTheAddon) {
    testing_support::FakeAddon addon;
    addon.serve("/manifest.json", std::string(kManifest));
    addon.serve("/meta/series/tt100.json", std::string(kMeta));
    addon.serve("/meta/series/tt200.json", "{}", 500);

    auto script = std::make_shared<home_testing::Script>();
    // The failing series comes first, so a page that gave up at the first error would show no
    // episodes of the second.
    script->saved = std::vector<MediaRef>{series("tt200", "Broken"), series("tt100", "Night Shift")};

    std::vector<CompositionEntry> table{{"fakes", "Fakes", "0.1.0", {"Library@1", "Preferences@1", "Profiles@1"}, {}, {}, {}}};
    for (const auto& entry : composition())
        if (entry.id == "calendar" || entry.id == "catalogs") table.push_back(entry);
    LinkedModules modules;
    modules.emplace_back("fakes", std::make_unique<testing_support::FunctionModule>(
                                      [script](ModuleContext& context) -> std::expected<void, std::string> {
                                          // Each failed provide returns its error at once, which
                                          // then shows up as the reason in the status check below.
                                          if (auto p = context.provide(capability_library(),
                                                                       std::make_shared<home_testing::Library>(script));
                                              !p)
                                              return p;
                                          if (auto p = context.provide(capability_profiles(),
                                                                       std::make_shared<home_testing::Profiles>(script));
                                              !p)
                                              return p;
                                          return context.provide(capability_preferences(),
                                                                 std::make_shared<home_testing::Preferences>(script));
                                      }));
    modules.emplace_back("catalogs", new_catalogs_module(addon.url()));
    modules.emplace_back("calendar", new_calendar_module(std::make_shared<MemoryCredentialStore>()));
    testing_support::TempFolder folder;
    auto started = ModuleHost::start(table, std::move(modules), folder.path());
    // ASSERT rather than EXPECT, because the next line dereferences the result.
    ASSERT_TRUE(started) << started.error();
    std::unique_ptr<ModuleHost> host = std::move(*started);
    for (const auto& [id, status] : host->statuses()) ASSERT_TRUE(status.started) << id << ": " << status.reason;

    auto page = require_service(*host->capabilities(), capability_calendar_page());
    ASSERT_TRUE(page);
    PageRequest request;
    request.identity = home_testing::kAccount;
    request.filters = {{"month", "2025-06"}};
    auto answer = wait_for_task(host->runtime(), (*page)->page_content(request));
    ASSERT_TRUE(answer.is_ready());
    const auto& month = std::get<CalendarRegion>(answer.value().regions.at(1));
    // Fixes the size before days[1] is used below; the list starts at day 1, so index 1 is 2 June.
    ASSERT_EQ(month.days.size(), 30U);
    std::vector<std::string> shown;
    for (const CalendarDay& day : month.days)
        for (const CalendarItem& item : day.items) shown.push_back(std::to_string(day.day_of_month) + " " + item.subtitle);
    // The episode of 26 May is missing because it lies outside the month, and the one without
    // title or name gets "Episode 3" from its number. The list also proves that the broken series
    // added nothing.
    EXPECT_EQ(shown, (std::vector<std::string>{"2 S3 \u00b7 E1 \u00b7 Back", "9 S3 \u00b7 E2 \u00b7 Again",
                                               "16 S3 \u00b7 E3 \u00b7 Episode 3"}));
    EXPECT_EQ(month.days[1].items[0].detail, "They are back.");
    EXPECT_EQ(month.days[1].items[0].media, series("tt100", "Night Shift"));
    // Without this count the test would also pass if the failing series had never been requested.
    EXPECT_EQ(addon.hits("/meta/series/tt200.json"), 1) << "the broken series was asked too";
    // The host goes first, while the add-on server and the folder its modules were started with
    // still exist.
    host.reset();
}

} // namespace
} // namespace nortavine::calendar
