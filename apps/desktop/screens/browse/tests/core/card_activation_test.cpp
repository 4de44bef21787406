// Card activation over the tables `convert_page_content` builds: links with a selection on the
// page shown and on another page, plain links, the title kinds, calendar days, and positions
// that name nothing (negative ones above all).
#include "content/core/convert.hpp"
#include "screens/browse/core/card_activation.hpp"

#include <gtest/gtest.h>

#include <optional>

// Inside the namespace, so that Route is the app's route and not the contracts' record.
namespace nortavine::desktop {
namespace {

MediaRef title_of(std::string id, std::uint8_t kind) {
    MediaRef title;
    title.id = MediaId{MediaIdKind::Imdb, std::move(id)};
    title.title = "Title " + title.id.value;
    title.kind = static_cast<MediaKind>(kind);
    return title;
}

PageItem item_of(MediaRef title, std::optional<std::string> action = std::nullopt) {
    PageItem item;
    item.title = std::move(title);
    item.page_action = std::move(action);
    return item;
}

CalendarItem entry_of(MediaRef title) {
    CalendarItem item;
    item.id = fmt_media_id(title.id);
    item.title = title.title;
    item.media = std::move(title);
    return item;
}

// Links, a row of every title kind, a calendar and two heroes (only the first is item 0).
PageContent activation_page() {
    PageContent content;
    NavigationRegion links;
    links.entries = {{"Drama", "discover?genre=Drama", {}}, {"Discover", "discover", {}}, {"Odd", "", {}},
                     {"Broken", "discover?genre", {}}};
    content.regions.emplace_back(links); // row 0
    RowRegion row;
    row.row_id = "continue";
    row.items = {item_of(title_of("tt1", 0)), item_of(title_of("ch1", kPlayAtOnceKind), "fav:ch1"),
                 item_of(title_of("g1", kGameKind)), item_of(title_of("tt2", 1))};
    content.regions.emplace_back(row); // row 1
    CalendarRegion calendar;
    calendar.days = {CalendarDay{"Mon", {entry_of(title_of("tt3", 0))}, 1, false},
                     CalendarDay{"Tue", {entry_of(title_of("tt4", 0)), entry_of(title_of("tt5", 0))}, 2, false}};
    content.regions.emplace_back(calendar); // row 2
    HeroRegion hero;
    hero.title = title_of("tt9", 1);
    content.regions.emplace_back(hero); // row 3
    HeroRegion second;
    second.title = title_of("tt8", 0);
    content.regions.emplace_back(second); // row 4
    content.regions.emplace_back(TitlesRegion{{item_of(title_of("tt6", 0), "open:tt6")}, "Grid", false}); // row 5
    return content;
}

} // namespace

TEST(CardActivation, DecisionTable) {
    const ConvertedPage page = convert_page_content(activation_page());
    using K = CardActivation::Kind;
    const auto drama = std::pair<std::string, std::string>("genre", "Drama");
    struct Case {
        Route route;
        int row, column;
        K kind;
        std::string page_id;
        std::optional<std::pair<std::string, std::string>> selection;
        std::optional<std::string> title;
        bool remember = false;
    };
    const std::vector<Case> cases{
        {Route::page(2), 0, 0, K::SelectHere, "discover", drama, {}},   // genre link to the page shown
        {Route::page(0), 0, 0, K::OpenPage, "discover", drama, {}},     // ... shown on another page
        {Route::of(Route::Kind::Details), 0, 0, K::OpenPage, "discover", drama, {}},
        {Route::page(2), 0, 1, K::OpenPage, "discover", {}, {}},        // plain link: fresh state
        {Route::page(0), 0, 2, K::Nothing, "", {}, {}},                 // a target that is no link
        {Route::page(0), 0, 3, K::Nothing, "", {}, {}},                 // a selection without a value
        {Route::page(0), 1, 0, K::OpenDetails, "", {}, "tt1"},
        {Route::page(0), 1, 1, K::PlayNow, "", {}, "ch1"},
        {Route::page(0), 1, 2, K::LaunchGame, "", {}, "g1"},
        {Route::page(1), 1, 3, K::OpenDetails, "", {}, "tt2", true},    // from search: remembered first
        {Route::page(0), 1, 4, K::Nothing, "", {}, {}},                 // past the row
        {Route::page(0), 2, 0, K::OpenDetails, "", {}, "tt3"},          // the calendar's shown day
        {Route::page(0), 2, 1, K::Nothing, "", {}, {}},                 // shown list shorter than the column
        {Route::page(0), 3, 0, K::OpenDetails, "", {}, "tt9"},          // a hero's title
        {Route::page(0), 3, 1, K::Nothing, "", {}, {}},
        {Route::page(0), 5, 0, K::OpenDetails, "", {}, "tt6"},          // a grid card
        {Route::page(0), 9, 0, K::Nothing, "", {}, {}},
        {Route::page(0), -1, 0, K::Nothing, "", {}, {}},                // negative positions never become 0
        {Route::page(0), 1, -1, K::Nothing, "", {}, {}},
        {Route::page(0), 0, -1, K::Nothing, "", {}, {}},
        {Route::page(2), -1, -1, K::Nothing, "", {}, {}},
    };
    for (const auto& c : cases) {
        const CardActivation got = activate_card(page, c.route, c.row, c.column);
        EXPECT_EQ(got.kind, c.kind) << c.row << "," << c.column;
        EXPECT_EQ(got.page_id, c.page_id) << c.row << "," << c.column;
        EXPECT_EQ(got.selection, c.selection) << c.row << "," << c.column;
        EXPECT_EQ(got.title ? std::optional(got.title->id.value) : std::nullopt, c.title) << c.row << "," << c.column;
        EXPECT_EQ(got.remember_search, c.remember) << c.row << "," << c.column;
    }
}

TEST(CardActivation, ACalendarDayChosenLaterIsTheOneActivated) {
    ConvertedPage page = convert_page_content(activation_page());
    page.row_cards.at(2).shown = 1;
    EXPECT_EQ(activate_card(page, Route::page(0), 2, 1).title->id.value, "tt5");
    page.row_cards.at(2).shown = 7; // a day the region does not have
    EXPECT_EQ(activate_card(page, Route::page(0), 2, 0).kind, CardActivation::Kind::Nothing);
}

TEST(CardActivation, TheFirstHeroIsItemZeroAndOpensItsDetails) {
    const ConvertedPage page = convert_page_content(activation_page());
    ASSERT_EQ(page.item_routes.size(), 1U);
    EXPECT_EQ(page.item_routes.at(0), Route::details(title_of("tt9", 1)));
}

TEST(CardActivation, CardAndRowActionsNameTheirPlace) {
    const ConvertedPage page = convert_page_content(activation_page());
    EXPECT_EQ(card_action_at(page, 1, 1), "fav:ch1");
    EXPECT_EQ(card_action_at(page, 5, 0), "open:tt6");
    EXPECT_FALSE(card_action_at(page, 1, 0));
    EXPECT_FALSE(card_action_at(page, -1, 1)) << "a negative row runs nothing";
    EXPECT_FALSE(card_action_at(page, 1, -1));
    EXPECT_FALSE(card_action_at(page, 7, 0));

    EXPECT_EQ(row_action_id(page, 1, "hide"), "hide:continue");
    EXPECT_FALSE(row_action_id(page, 0, "hide")) << "a region without an id sends nothing";
    EXPECT_FALSE(row_action_id(page, 5, "hide")) << "a grid has no row id";
    EXPECT_FALSE(row_action_id(page, -1, "hide")) << "a negative row hides nothing, not the first row";
    EXPECT_FALSE(row_action_id(page, 9, "up"));
}

TEST(CardActivation, LinksFromTargetsAndRouteRecords) {
    ::nortavine::Route inner{::nortavine::RouteKind::Main, 2, {}, {}, nullptr};
    ::nortavine::Route wrapped{::nortavine::RouteKind::Overlay, 0, "genre", "Drama",
                               std::make_shared<const ::nortavine::Route>(inner)};
    EXPECT_EQ(page_link_from_route(inner), (PageLink{"discover", std::nullopt}));
    EXPECT_EQ(page_link_from_route(wrapped), (PageLink{"discover", std::pair<std::string, std::string>("genre", "Drama")}));
    EXPECT_FALSE(page_link_from_target("discover?genre"));
    EXPECT_FALSE(page_link_from_target("?genre=x"));
    EXPECT_FALSE(page_link_from_target(""));
    EXPECT_EQ(page_link_from_target("live-tv?group="), (PageLink{"live-tv", std::pair<std::string, std::string>("group", "")}));
    EXPECT_EQ(page_link_from_target("discover?genre=Sci=Fi"),
              (PageLink{"discover", std::pair<std::string, std::string>("genre", "Sci=Fi")}));
}

// A link to Settings names a section, and may name a card there; a genre with "&" in it is no
// settings link and keeps its whole value.
TEST(CardActivation, SettingsPlacesFromLinks) {
    struct Case {
        const char* target;
        std::optional<SettingsPlace> place;
    };
    const Case cases[] = {
        {"settings?section=services", SettingsPlace{"services", ""}},
        {"settings?section=services&card=ConnectionIptv@1", SettingsPlace{"services", "ConnectionIptv@1"}},
        {"settings?section=addons&card=", SettingsPlace{"addons", ""}},
        {"settings?section=&card=ConnectionIptv@1", std::nullopt},
        {"settings?section=", std::nullopt},
        {"settings", std::nullopt},
        {"settings?card=ConnectionIptv@1", std::nullopt},
        {"discover?section=services", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<PageLink> link = page_link_from_target(c.target);
        ASSERT_TRUE(link) << c.target;
        EXPECT_EQ(settings_place_of(*link), c.place) << c.target;
    }
    EXPECT_EQ(page_link_from_target("discover?genre=Action & Adventure"),
              (PageLink{"discover", std::pair<std::string, std::string>("genre", "Action & Adventure")}));
}

} // namespace nortavine::desktop
