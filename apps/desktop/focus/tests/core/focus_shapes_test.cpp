/*
 * Builds page records with small helpers, reduces them to shapes with region_shape or
 * region_shapes, and checks the rows focus_map counts under a layout made from a column count and
 * a route. In a map the outer index is the region, the inner one the row, and the number the
 * positions in that row. The guide and the details view are checked through guide_entry_target and
 * details_focus_map instead.
 */
#include "focus/core/focus_shapes.hpp"

#include <gtest/gtest.h>

using namespace nortavine::desktop;

namespace focus_shapes_test {

using Widths = std::vector<std::vector<std::uint32_t>>;

PageRegionData region(std::string kind) {
    PageRegionData r;
    r.kind = std::move(kind);
    return r;
}

// The cards are default-built, since the counts need only their number. No region_id is set, so a
// "row" made here has no row of buttons until the test gives it an id.
PageRegionData with_cards(std::string kind, std::size_t n) {
    PageRegionData r = region(std::move(kind));
    r.cards.resize(n);
    return r;
}

OptionGroupData group_of(std::size_t options) {
    OptionGroupData group;
    group.options.resize(options);
    return group;
}

// Seven fixed rows come first, then a row of one position for each list entry: search_rows(2) has
// 9 rows.
std::vector<std::uint32_t> search_rows(std::size_t list) {
    std::vector<std::uint32_t> rows{3, 6, 6, 6, 6, 6, 6};
    rows.insert(rows.end(), list, 1);
    return rows;
}

// The records of each kind give the rows the focus map counts for it.
TEST(FocusShapes, RecordsOfEachKindGiveTheirRows) {
    PageRegionData tabs = region("navigation");
    tabs.tabs.resize(2);
    PageRegionData customisable = with_cards("row", 3);
    customisable.region_id = "continue";
    PageRegionData grid = with_cards("grid", 10);
    grid.has_more = true;
    PageRegionData filters = region("filters");
    // The route decides how these groups count: rows of 3 and 2 on the home route, a single row of
    // 2 on discover and anime.
    filters.filter_rows = {group_of(3), group_of(2)};
    PageRegionData recent = region("search");
    recent.recent_searches = {"a", "b"};
    recent.suggestions = {"x", "y", "z", "v", "w"};
    // Both records hold 2 recent searches and 5 suggestions. Without a query the 2 recent searches
    // are counted, with "ab" the 5 suggestions.
    PageRegionData typed = recent;
    typed.query = "ab";
    PageRegionData calendar = region("calendar");
    calendar.days.resize(30);
    // 6 blanks and 30 days make 36 cells: five rows of 7 and one of 1. A row of 2 stands above
    // them, and each entry adds a row of 1 below.
    calendar.leading_blanks = 6;
    calendar.entries.resize(2);
    PageRegionData no_blanks = calendar;
    // A negative count must act as 0: 30 cells end in a row of 2, while taking 3 off would leave
    // 27 and end in a row of 6.
    no_blanks.leading_blanks = -3;
    no_blanks.entries.clear();

    struct Case {
        const char* name;
        PageRegionData record;
        Route route;
        std::vector<std::uint32_t> rows;
    };
    const Route home = Route::page(0);
    const Case cases[] = {
        {"navigation", tabs, home, {2}},
        {"hero", region("hero"), home, {2}},
        {"row with an id", customisable, home, {3, 3}},
        {"row without an id", with_cards("row", 4), home, {4}},
        {"empty row", with_cards("row", 0), home, {0}},
        {"grid with more", grid, home, {4, 4, 2, 1}},
        {"filters on a page", filters, home, {3, 2}},
        {"filters on discover", filters, Route::page(2), {2}},
        {"filters on anime", filters, Route::of(Route::Kind::Anime), {2}},
        {"settings group", region("settings-group"), home, {1}},
        {"search without a query", recent, home, search_rows(2)},
        {"search with a query", typed, home, search_rows(5)},
        {"calendar", calendar, home, {2, 7, 7, 7, 7, 7, 1, 1, 1}},
        {"calendar, blanks below 0", no_blanks, home, {2, 7, 7, 7, 7, 2}},
        {"a notice alone: the page's one position", region("notice"), home, {1}},
        {"guide", region("guide"), home, {}},
        {"unknown kind", with_cards("banner", 3), home, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(focus_map({region_shape(c.record)}, focus_layout(4, c.route)), Widths{c.rows});
    }
}

TEST(FocusShapes, APageKeepsItsRegionOrder) {
    PageRegionData customisable = with_cards("row", 5);
    customisable.region_id = "mine";
    const std::vector<PageRegionData> page{region("hero"), region("notice"), customisable, with_cards("grid", 3)};
    const FocusMap map = focus_map(region_shapes(page), focus_layout(2, Route::page(0)));
    // Beside other regions the notice has no rows, yet it keeps its slot, so an index into the map
    // still names the same region of the page. The 2 columns split the grid's 3 cards into 2 and 1
    // but leave the row's 5 cards in one row.
    EXPECT_EQ(map, (Widths{{2}, {}, {3, 5}, {2, 1}}));
}

TEST(FocusShapes, ColumnsAreAtLeastOne) {
    struct Case {
        int grid_columns;
        std::size_t columns;
    };
    for (const Case c : {Case{-4, 1}, Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{9, 9}}) {
        SCOPED_TRACE(c.grid_columns);
        EXPECT_EQ(focus_columns(c.grid_columns), c.columns);
        EXPECT_EQ(focus_layout(c.grid_columns, Route::page(0)).columns, c.columns);
    }
    // A window without width yet still counts its grid in rows of one.
    EXPECT_EQ(focus_map({region_shape(with_cards("grid", 3))}, focus_layout(0, Route::page(0))), (Widths{{1, 1, 1}}));
}

TEST(FocusShapes, TheGuideGivesItsCategoriesAndChannels) {
    PageRegionData guide = region("guide");
    guide.categories = {{"all", "All", 3}, {"news", "News", 1}};
    guide.selected_category = "news";
    guide.channels.resize(3);
    guide.has_more = true;
    const RegionShape shape = region_shape(guide);
    EXPECT_EQ(shape.kind, RegionKind::Guide);
    EXPECT_EQ(shape.guide.category_ids, (std::vector<std::string>{"all", "news"}));
    EXPECT_EQ(shape.guide.selected_category, "news");
    EXPECT_EQ(shape.guide.channels.size(), 3u);
    EXPECT_TRUE(shape.guide.has_more);
    // Entering the guide: the first channel's first position, the remembered one limited to it.
    EXPECT_EQ(guide_entry_target(shape.guide, {}), (FocusPosition{guide_area::kProgrammes, 0, 0}));
    // Channel 7 is past the last of the 3 and becomes 2; position 4 becomes 0 because that channel
    // has no programmes yet.
    EXPECT_EQ(guide_entry_target(shape.guide, {7, 4}), (FocusPosition{guide_area::kProgrammes, 2, 0}));
    // With cells, the focus enters on the first channel's programme on air; a move between
    // channels keeps to the time of the cell left.
    guide.channels[0].programmes = {{.offset_minutes = 0, .length_minutes = 30}, {.offset_minutes = 30, .length_minutes = 60, .on_air = true}};
    guide.channels[1].programmes = {{.offset_minutes = 0, .length_minutes = 60}, {.offset_minutes = 60, .length_minutes = 60}};
    guide.channels[2].programmes = {{.title = "placeholder", .offset_minutes = 0, .length_minutes = 240}};
    const RegionShape cells = region_shape(guide);
    ASSERT_EQ(cells.guide.channels.size(), 3u);
    EXPECT_EQ(cells.guide.channels[0].size(), 2u);
    EXPECT_TRUE(cells.guide.channels[0][1].on_air);
    EXPECT_DOUBLE_EQ(cells.guide.channels[1][1].offset_minutes, 60);
    EXPECT_DOUBLE_EQ(cells.guide.channels[2][0].length_minutes, 240);
    // The first channel's cells run from 0 to 30 and from 30 to 90 minutes; the second is on air,
    // hence column 1 instead of 0.
    EXPECT_EQ(guide_entry_target(cells.guide, {}), (FocusPosition{guide_area::kProgrammes, 0, 1}));
    // Without channels: the time bar's "Now".
    EXPECT_EQ(guide_entry_target(region_shape(region("guide")).guide, {}), (FocusPosition{guide_area::kTimeBar, 0, 1}));
}

TEST(FocusShapes, TheDetailsViewCountsItsButtonsAndLists) {
    DetailsPageData details;
    details.play_label = "Play S1 E1";
    details.trailers.resize(2);
    details.library_word = "saved";
    details.seasons = {1, 2, 0};
    details.episodes.resize(8);
    details.related.resize(5);
    // The 4 actions are play, two trailers and the library button. Seasons, episodes and related
    // titles follow as regions of one row each.
    EXPECT_EQ(details_focus_map(details_shape(details)), (Widths{{4}, {3}, {8}, {5}}));

    // No play label, no trailer, no library: the action row cannot take focus; neither can a
    // signed-out library button.
    DetailsPageData bare;
    bare.library_word = "unavailable";
    // An empty list still gives a region with one row of 0, so the regions after it keep their
    // index.
    EXPECT_EQ(details_focus_map(details_shape(bare)), (Widths{{0}, {0}, {0}, {0}}));
    bare.library_word = "signed-out";
    EXPECT_EQ(details_focus_map(details_shape(bare)), (Widths{{0}, {0}, {0}, {0}}));
    bare.library_word = "not-saved";
    EXPECT_EQ(details_focus_map(details_shape(bare)), (Widths{{1}, {0}, {0}, {0}}));
}

} // namespace focus_shapes_test
