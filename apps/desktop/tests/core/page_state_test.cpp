/*
 * Checks the page logic that needs no window: how filters, paging and search text change a
 * PageState, and what activating a card leads to. The filter and search tests change a state step
 * by step and read it back, partly through the PageRequest made from it. The card tests build a
 * PageContent, turn it into lookup tables with card_tables_of, and ask those tables about a route,
 * row and column. Rows are counted by region, so the order in which a test adds regions decides
 * the row numbers it expects.
 */
#include "card_activation.hpp"
#include "page_state.hpp"

#include <gtest/gtest.h>

// Inside the namespace, so that Route is the app's route and not the contracts' record.
namespace nortavine::desktop {
namespace {

// Gives the id the same id kind whatever the media kind. In the decision table below, kinds 0 and
// 1 open details, 4 plays at once and 5 launches a game.
MediaRef title_of(std::string id, std::uint8_t kind) {
    MediaRef title;
    title.id = MediaId{MediaIdKind::Imdb, std::move(id)};
    // Reads the id back from the record, because the parameter has already been moved from and its
    // content can no longer be relied on.
    title.title = "Title " + title.id.value;
    title.kind = static_cast<MediaKind>(kind);
    return title;
}

// Without an action the item carries none, which is what card_action_at must report as empty.
PageItem item_of(MediaRef title, std::optional<std::string> action = std::nullopt) {
    PageItem item;
    item.title = std::move(title);
    item.page_action = std::move(action);
    return item;
}

} // namespace

TEST(PageFilters, KeysClearWhatDependsOnThem) {
    PageState state;
    state.query = "old";
    state.more = 3;
    // The catalog is chosen before the genre because choosing a catalog drops the genre, as the
    // catalog case below expects; the other order would leave no genre to clear.
    apply_page_filter(state, "catalog", "top");
    apply_page_filter(state, "genre", "Drama");
    apply_page_filter(state, "year", "1999");
    EXPECT_EQ(state.more, 0u);
    EXPECT_EQ(state.query, "old");

    // Each case works on its own copy, so what one choice clears is still there for the next.
    PageState typed = state;
    apply_page_filter(typed, "type", "series");
    EXPECT_EQ(typed.selections, (std::map<std::string, std::string>{{"type", "series"}, {"year", "1999"}}))
        << "type leaves only itself among type, catalog and genre";

    PageState catalog = state;
    apply_page_filter(catalog, "catalog", "new");
    EXPECT_EQ(catalog.selections,
              (std::map<std::string, std::string>{{"catalog", "new"}, {"year", "1999"}}));

    PageState grouped = state;
    // The filters applied above have already set the count to 0, so it is raised again to show
    // that choosing a group resets it.
    grouped.more = 2;
    apply_page_filter(grouped, "group", "news");
    EXPECT_FALSE(grouped.query) << "choosing a group clears the query";
    EXPECT_EQ(grouped.selections.at("group"), "news");
    EXPECT_EQ(grouped.more, 0u);
}

TEST(PageFilters, LoadMoreCountsUntilTheRequestChanges) {
    PageState state;
    load_more(state);
    load_more(state);
    EXPECT_EQ(state.more, 2u);
    // The request takes its page number from the count of load_more calls, here 2. Without a
    // state, as in the last check, it is page 0.
    const PageRequest request = page_request(IdentityState{}, &state);
    EXPECT_EQ(request.page, 2u);
    apply_page_filter(state, "genre", "Action");
    EXPECT_EQ(state.more, 0u);
    load_more(state);
    submit_query(state, "x");
    EXPECT_EQ(state.more, 0u);
    EXPECT_EQ(page_request(IdentityState{}, nullptr).page, 0u);
}

TEST(PageFilters, ActionValuesRunOnlyWhenThePageDoesNotOfferThem) {
    PageContent content;
    FiltersRegion filters;
    // The second option has a value that looks like an action. Since the page itself offers it
    // under genre, choosing it there must stay a filter.
    filters.groups.push_back(FilterGroup{"genre", "Genre", {{"Drama", "Drama"}, {"action:hide", "Sneaky"}}, ""});
    content.regions.emplace_back(filters);
    GuideRegion guide;
    guide.categories.push_back(GuideCategory{"action:fav", "Favourites", 3});
    content.regions.emplace_back(guide);
    // Guide categories are collected as values of the key "group", which is why "action:fav" is a
    // filter under that key.
    const FilterOptions offered = filter_options_of(content);

    struct Case {
        std::string key, value;
        FilterChoice expected;
    };
    // An empty expected value means an ordinary filter. A match needs both key and value:
    // "action:hide" is offered under genre but not under catalog, so there it runs "hide", the
    // text after the prefix. A bare "action:" still runs, with an empty id.
    const std::vector<Case> cases{
        {"genre", "Drama", {}},
        {"genre", "action:hide", {}},  // an add-on's genre is a filter, never an action
        {"group", "action:fav", {}},   // a guide category likewise
        {"catalog", "action:hide", {FilterChoice::Kind::RunAction, "hide"}}, // offered under another key only
        {"genre", "action:refresh", {FilterChoice::Kind::RunAction, "refresh"}},
        {"genre", "action:", {FilterChoice::Kind::RunAction, ""}},
        {"month", "2026-12", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_page_filter(c.key, c.value, offered), c.expected) << c.key << "=" << c.value;
}

TEST(SearchKeys, KeyRowEditsTheQuery) {
    struct Case {
        std::string current, key, expected;
    };
    // The words space, delete and clear are commands; other keys are appended as they are. A space
    // is dropped at the start and after another space. Delete must remove a whole UTF-8 character:
    // taking one byte off "caf\xC3\xA9" would leave a broken \xC3 behind.
    const std::vector<Case> cases{
        {"", "a", "a"},
        {"ab", "c", "abc"},
        {"", "space", ""},
        {"ab ", "space", "ab "},
        {"ab", "space", "ab "},
        {"ab", "delete", "a"},
        {"", "delete", ""},
        {"caf\xC3\xA9", "delete", "caf"},         // a two-byte character goes whole
        {"a\xE2\x82\xAC", "delete", "a"},          // and a three-byte one
        {"x\xF0\x9F\x8E\xAC", "delete", "x"},      // and a four-byte one
        {"abc", "clear", ""},
        {"ab", "\xC3\xA9", "ab\xC3\xA9"},
    };
    for (const auto& c : cases) EXPECT_EQ(type_search_key(c.current, c.key), c.expected) << c.current << " + " << c.key;
}

TEST(SearchKeys, QueriesAreTrimmedOnSubmitAndKeptWhileTyping) {
    EXPECT_EQ(trim_unicode("  dune \t"), "dune");
    // The literal is split before "dune" because a hex escape takes in as many hex digits as
    // follow, and d is one of them.
    EXPECT_EQ(trim_unicode("\xC2\xA0\xE3\x80\x80" "dune\xE2\x80\x83"), "dune"); // no-break, ideographic, em spaces
    EXPECT_EQ(trim_unicode("a b"), "a b");
    // Trimming has to compare whole characters, so the bytes of an accented letter are not taken
    // for blanks.
    EXPECT_EQ(trim_unicode("\xC3\xA9"), "\xC3\xA9");

    PageState state;
    state.more = 4;
    submit_query(state, "  dune  ");
    EXPECT_EQ(state.query, "dune");
    EXPECT_EQ(state.more, 0u);
    submit_query(state, " \t ");
    EXPECT_FALSE(state.query);

    // The trailing space must survive while typing, or the next word would be joined to this one.
    type_query(state, "dune ");
    EXPECT_EQ(state.query, "dune ") << "typing keeps the text as typed";
    type_query(state, "   ");
    EXPECT_FALSE(state.query) << "only blanks: no query";
}

TEST(CardActivation, DecisionTable) {
    PageContent content;
    NavigationRegion links;
    // The first target names a page and a selection, the second a page alone, and the third is
    // empty and so leads nowhere.
    links.entries = {{"Drama", "discover?genre=Drama", {}}, {"Discover", "discover", {}}, {"Odd", "", {}}};
    content.regions.emplace_back(links);                                       // row 0
    RowRegion row;
    row.row_id = "continue";
    row.items = {item_of(title_of("tt1", 0)), item_of(title_of("ch1", 4), "fav:ch1"), item_of(title_of("g1", 5)),
                 item_of(title_of("tt2", 1))};
    content.regions.emplace_back(row);                                         // row 1
    CalendarRegion calendar;
    // The second day has two titles, so a lookup that strayed beyond the shown day could find
    // something at column 1, where the table expects nothing.
    calendar.days = {CalendarDay{"Mon", 0, {item_of(title_of("tt3", 0))}},
                     CalendarDay{"Tue", 0, {item_of(title_of("tt4", 0)), item_of(title_of("tt5", 0))}}};
    content.regions.emplace_back(calendar);                                    // row 2
    HeroRegion hero;
    hero.title = title_of("tt9", 1);
    content.regions.emplace_back(hero);                                        // row 3
    const CardTables tables = card_tables_of(content);
    // The hero is region 3, yet its route is held under key 0. The assertion stops the test before
    // at() would throw on a missing key.
    ASSERT_EQ(tables.item_routes.count(0), 1u);
    EXPECT_EQ(tables.item_routes.at(0), Route::details(title_of("tt9", 1)));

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
    // The link "discover?genre=Drama" splits into the page "discover" and the pair genre, Drama.
    // Page 2 is discover, so there the choice is applied in place; from page 0 or a details route
    // the page is opened with it. Row 1 has four items, so column 4 is the first one past its end.
    const std::vector<Case> cases{
        {Route::page(2), 0, 0, K::SelectHere, "discover", drama, {}},   // genre link to the page shown
        {Route::page(0), 0, 0, K::OpenPage, "discover", drama, {}},     // ... shown on another page
        {Route::of(Route::Kind::Details), 0, 0, K::OpenPage, "discover", drama, {}},
        {Route::page(2), 0, 1, K::OpenPage, "discover", {}, {}},        // plain link: fresh state
        {Route::page(0), 0, 2, K::Nothing, "", {}, {}},                 // a target that is no link
        {Route::page(0), 1, 0, K::OpenDetails, "", {}, "tt1"},
        {Route::page(0), 1, 1, K::PlayNow, "", {}, "ch1"},
        {Route::page(0), 1, 2, K::LaunchGame, "", {}, "g1"},
        {Route::page(1), 1, 3, K::OpenDetails, "", {}, "tt2", true},    // from search: remembered first
        {Route::page(0), 1, 4, K::Nothing, "", {}, {}},                 // past the row
        {Route::page(0), 2, 0, K::OpenDetails, "", {}, "tt3"},          // the calendar's shown day
        {Route::page(0), 2, 1, K::Nothing, "", {}, {}},                 // shown list shorter than the column
        {Route::page(0), 3, 0, K::OpenDetails, "", {}, "tt9"},          // the hero's title
        {Route::page(0), 9, 0, K::Nothing, "", {}, {}},
        {Route::page(0), -1, 0, K::Nothing, "", {}, {}},                // negative positions never become 0
        {Route::page(0), 1, -1, K::Nothing, "", {}, {}},
        {Route::page(0), 0, -1, K::Nothing, "", {}, {}},
    };
    for (const auto& c : cases) {
        const CardActivation got = activate_card(tables, c.route, c.row, c.column);
        EXPECT_EQ(got.kind, c.kind) << c.row << "," << c.column;
        EXPECT_EQ(got.page_id, c.page_id) << c.row << "," << c.column;
        EXPECT_EQ(got.selection, c.selection) << c.row << "," << c.column;
        // Reduces the title to its id, so that a failure prints a short text and an absent title
        // compares equal to an absent id.
        EXPECT_EQ(got.title ? std::optional(got.title->id.value) : std::nullopt, c.title) << c.row << "," << c.column;
        EXPECT_EQ(got.remember_search, c.remember) << c.row << "," << c.column;
    }

    EXPECT_EQ(card_action_at(tables, 1, 1), "fav:ch1");
    EXPECT_FALSE(card_action_at(tables, 1, 0));
    EXPECT_FALSE(card_action_at(tables, -1, 1)) << "a negative row runs nothing";
    EXPECT_FALSE(card_action_at(tables, 1, -1));
    EXPECT_FALSE(card_action_at(tables, 7, 0));

    // The id joins the action and the region's row_id with a colon. Row 4 below is one past the
    // last region and gives nothing.
    EXPECT_EQ(row_action_id(tables, 1, "hide"), "hide:continue");
    EXPECT_FALSE(row_action_id(tables, 0, "hide")) << "a region without an id sends nothing";
    EXPECT_FALSE(row_action_id(tables, -1, "hide")) << "a negative row hides nothing, not the first row";
    EXPECT_FALSE(row_action_id(tables, 4, "up"));
}

TEST(CardActivation, LinksFromRouteRecords) {
    ::nortavine::Route inner{::nortavine::RouteKind::Main, 2, {}, {}, nullptr};
    ::nortavine::Route wrapped{::nortavine::RouteKind::Overlay, 0, "genre", "Drama",
                               std::make_shared<const ::nortavine::Route>(inner)};
    EXPECT_EQ(page_link_from_route(inner), (PageLink{"discover", std::nullopt}));
    // The page comes from the inner route and the selection from the overlay around it.
    EXPECT_EQ(page_link_from_route(wrapped), (PageLink{"discover", std::pair<std::string, std::string>("genre", "Drama")}));
    // A target with a question mark needs a page before it and an equals sign after the key. The
    // value may be empty: "live-tv?group=" is still a link, with an empty group.
    EXPECT_FALSE(page_link_from_target("discover?genre"));
    EXPECT_FALSE(page_link_from_target("?genre=x"));
    EXPECT_EQ(page_link_from_target("live-tv?group="), (PageLink{"live-tv", std::pair<std::string, std::string>("group", "")}));
}

} // namespace nortavine::desktop
