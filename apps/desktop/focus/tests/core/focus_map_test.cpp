/*
 * Checks how a page's regions become a focus map, a list per region of the widths of its rows, and
 * how the focus moves and is placed on that map. The shapes built by the helpers go through
 * focus_map, and its result is what the clamping cases for search pages work on, while the plain
 * clamping and stepping cases use maps written by hand. The guide is the exception: its map is
 * empty, and its entry position comes from the channels and the remembered place. The last tests
 * put these rules together, deciding where the focus goes after content was applied and what
 * choosing a calendar day does. Positions are region, row and column, counted from 0, with row -1
 * standing for the field of a search page.
 */
#include "focus/core/focus.hpp"

#include <gtest/gtest.h>

using namespace nortavine::desktop;

namespace focus_map_test {

using Widths = std::vector<std::uint32_t>;

// Fields not set by a test keep their defaults, and several cases lean on that: a search shape
// starts with an empty query, and a grid starts with no cards and no further page.
RegionShape shape(RegionKind kind) {
    RegionShape r;
    r.kind = kind;
    return r;
}

// An id puts a row of three buttons before the cards, so row_of(7, true) has widths 3 and 7 while
// row_of(7, false) has only 7.
RegionShape row_of(std::size_t cards, bool with_id) {
    RegionShape r = shape(RegionKind::Row);
    r.cards = cards;
    r.has_region_id = with_id;
    return r;
}

// With more set, the grid gets one extra row of width 1 after its cards, even when there are no
// cards at all.
RegionShape grid_of(std::size_t cards, bool more) {
    RegionShape r = shape(RegionKind::Grid);
    r.cards = cards;
    r.has_more = more;
    return r;
}

// The blanks are signed because a negative count is a case of its own, in which the days start in
// the first cell.
RegionShape calendar_of(std::size_t days, int blanks, int selected, std::size_t entries) {
    RegionShape r = shape(RegionKind::Calendar);
    r.days = days;
    r.leading_blanks = blanks;
    r.selected_day = selected;
    r.entries = entries;
    return r;
}

// The outer list is the channels and the inner one the programmes of a channel. A channel may be
// empty.
GuideShape guide_with(std::vector<std::vector<GuideProgrammeShape>> channels) {
    GuideShape g;
    g.channels = std::move(channels);
    return g;
}

// Rows 0 to 6 do not depend on the list, so list entry i is on row 7 + i with a width of 1. The
// search cases further down count their rows from this.
Widths search_rows(std::size_t list) {
    Widths rows{3, 6, 6, 6, 6, 6, 6};
    rows.insert(rows.end(), list, 1);
    return rows;
}


TEST(FocusMap, GridRowWidths) {
    struct Case {
        std::size_t count, columns;
        bool more;
        Widths expected;
    };
    // The last row is as wide as the cards left over, so 10 cards in 4 columns give 4, 4 and 2,
    // and 8 cards give no empty third row. A column count of 0 is taken as 1, which avoids
    // dividing by zero: 3 cards then make three rows of 1.
    const Case cases[] = {
        {10, 4, false, {4, 4, 2}}, {10, 4, true, {4, 4, 2, 1}}, {8, 4, false, {4, 4}}, {0, 4, true, {1}},
        {0, 4, false, {}},         {3, 0, false, {1, 1, 1}},    {3, 7, false, {3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grid_row_widths(c.count, c.columns, c.more), c.expected) << c.count << " cards, " << c.columns << " columns";
    }
}

TEST(FocusMap, RowsOfEachRegionKind) {
    RegionShape navigation = shape(RegionKind::Navigation);
    navigation.tabs = 5;
    RegionShape filters = shape(RegionKind::Filters);
    // Three filters with different option counts, so the two layouts cannot be confused: one row
    // per filter gives 4, 2, 5, and a single row gives one position per filter, 3.
    filters.filter_options = {4, 2, 5};
    RegionShape recent = shape(RegionKind::Search);
    recent.recent_searches = 2;
    // Suggestions are set although the query is empty. They must not count: the expected list has
    // 2 rows, from the recent searches.
    recent.suggestions = 9;
    // The copy keeps its 2 recent searches next to 3 suggestions, so a list taken from the wrong
    // source would have the wrong length.
    RegionShape typed = recent;
    typed.query_empty = false;
    typed.suggestions = 3;
    RegionShape guide = shape(RegionKind::Guide);
    guide.guide = guide_with({{{true, 0, 30}}});

    struct Case {
        const char* name;
        RegionShape region;
        bool filters_in_one_row;
        Widths expected;
    };
    // In the calendar case 6 blanks and 30 days fill 36 cells, which makes five rows of 7 and one
    // of 1. The two entries follow as rows of 1, after the leading row of 2. The first week is 7
    // wide although 6 of its cells are blank. With -3 blanks, 28 days make exactly four rows.
    const Case cases[] = {
        {"navigation: one row of its tabs", navigation, false, {5}},
        {"hero: Play and More info", shape(RegionKind::Hero), false, {2}},
        {"row without id: its cards only", row_of(7, false), false, {7}},
        {"row with id: three buttons, then its cards", row_of(7, true), false, {3, 7}},
        {"grid of 10 in 4 columns with more", grid_of(10, true), false, {4, 4, 2, 1}},
        {"filters elsewhere: one row per filter", filters, false, {4, 2, 5}},
        {"filters on discover and anime: one row", filters, true, {3}},
        {"settings group", shape(RegionKind::SettingsGroup), false, {1}},
        {"search, nothing typed: the recent searches", recent, false, search_rows(2)},
        {"search, a query typed: the suggestions", typed, false, search_rows(3)},
        {"calendar of 30 days after 6 blanks, 2 entries", calendar_of(30, 6, 0, 2), false, {2, 7, 7, 7, 7, 7, 1, 1, 1}},
        {"calendar: negative blanks count as none", calendar_of(28, -3, 0, 0), false, {2, 7, 7, 7, 7}},
        {"a notice alone: the page's one position", shape(RegionKind::Notice), false, {1}},
        {"the error page: its Retry", shape(RegionKind::ErrorPage), false, {1}},
        {"guide: its own areas, nothing in the map", guide, false, {}},
        {"unknown kind", shape(region_kind("carousel")), false, {}},
    };
    for (const auto& c : cases) {
        // The region is alone on its page here. That matters for the notice, whose row depends on
        // what else the page holds.
        const FocusMap map = focus_map({c.region}, FocusLayout{4, c.filters_in_one_row});
        // A region without rows still has its place in the map, as the guide does, so that map
        // indexes stay equal to region indexes.
        ASSERT_EQ(map.size(), 1u) << c.name;
        EXPECT_EQ(map.front(), c.expected) << c.name;
    }
}

// A notice takes the focus where nothing else on the page can (the first of them then), and where it
// ends a page of rows, so that OK on it can load the page again.
TEST(FocusMap, ANoticeHoldsTheFocusOfAPageWithNothingElse) {
    const RegionShape notice = shape(RegionKind::Notice);
    // Without cards and without more, the grid has no rows, so it does not count as something that
    // can take the focus.
    const RegionShape empty_grid = shape(RegionKind::Grid);
    RegionShape guide = shape(RegionKind::Guide);
    struct Case {
        const char* name;
        std::vector<RegionShape> page;
        FocusMap expected;
    };
    // The expected maps keep an empty list for a region that takes no focus. In the first case the
    // second notice is {} and not left out, or the regions after it would move up by one.
    const Case cases[] = {
        {"two notices: the first", {notice, notice}, {{1}, {}}},
        {"after an empty grid", {empty_grid, notice}, {{}, {1}}},
        {"beside a focusable region: none", {notice, shape(RegionKind::SettingsGroup)}, {{}, {1}}},
        {"under the guide, whose areas are its own: none", {guide, notice}, {{}, {}}},
        // For you's "Couldn't load catalogs" after the rows that came: one stop under them.
        {"ending a page of rows: a stop under them", {row_of(3, true), row_of(5, false), notice}, {{3, 3}, {5}, {1}}},
        {"between rows: none", {row_of(3, false), notice, row_of(2, false)}, {{3}, {}, {2}}},
        {"ending a page after a grid or filters: none", {grid_of(6, false), notice}, {{4, 2}, {}}},
        {"no notice: nothing", {empty_grid}, {{}}},
    };
    for (const auto& c : cases) EXPECT_EQ(focus_map(c.page, FocusLayout{4, false}), c.expected) << c.name;
}

TEST(FocusMap, DetailsAreasAndKindTexts) {
    // The first area counts 1 for Play, 1 for the library button and 2 for the trailers, which
    // gives 4. An area with nothing in it keeps a row of width 0, so the four areas have the same
    // index whatever the title offers.
    EXPECT_EQ(details_focus_map({true, 2, "saved", 3, 8, 0}), (FocusMap{{4}, {3}, {8}, {0}}))
        << "Play, the library button, a button per trailer";
    EXPECT_EQ(details_focus_map({false, 0, "unavailable", 0, 0, 4}), (FocusMap{{0}, {0}, {0}, {4}}))
        << "no Play label and the library unavailable";
    for (const char* kind : {"navigation", "hero", "row", "grid", "filters", "settings-group", "search", "notice",
                             "calendar", "guide"}) {
        EXPECT_NE(region_kind(kind), RegionKind::Other) << kind;
    }
}

TEST(FocusMap, ClampKeepsAPositionThatExistsElseTheFirstFocusable) {
    // Region 0 has a row of width 0 and region 1 has no rows, so the first focusable position is
    // {2, 0, 0}. A fallback to plain zeros would therefore fail the cases below.
    const FocusMap map{{0}, {}, {3, 0, 5}, {2}};
    struct Case {
        FocusPosition in;
        std::optional<FocusPosition> expected;
    };
    // Only the column is limited to its row: 9 in a row of 5 becomes 4. A region or row that does
    // not exist, or has no width, sends the focus to the first focusable position of the page and
    // not to the nearest row.
    const Case cases[] = {
        {{2, 2, 4}, FocusPosition{2, 2, 4}},
        {{2, 2, 9}, FocusPosition{2, 2, 4}},  // a shorter row: its last position
        {{2, 1, 0}, FocusPosition{2, 0, 0}},  // a row of width 0
        {{1, 0, 0}, FocusPosition{2, 0, 0}},  // a region without rows
        {{7, 0, 0}, FocusPosition{2, 0, 0}},  // no such region
        {{2, 5, 0}, FocusPosition{2, 0, 0}},  // no such row
        {{3, -1, -4}, FocusPosition{3, 0, 0}}, // negatives count as 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clamp_focus(map, c.in), c.expected) << c.in.region << "," << c.in.row << "," << c.in.column;
    }
    // Rows exist here but none has any width, so there is no position to give, just as in a map
    // without regions.
    EXPECT_EQ(clamp_focus(FocusMap{{0}, {}}, {0, 0, 0}), std::nullopt);
    EXPECT_EQ(first_focusable(FocusMap{}), std::nullopt);
}

TEST(FocusMap, SearchColumnKeepsItsFieldAndGivesUpListRowsThatWent) {
    RegionShape recent = shape(RegionKind::Search);
    // The 3 recent searches are on rows 7, 8 and 9.
    recent.recent_searches = 3;
    RegionShape typed = recent;
    typed.query_empty = false;
    // One suggestion leaves only row 7 in the list. The 3 recent searches are still set in the
    // copy but no longer count once a query is typed.
    typed.suggestions = 1;
    RegionShape nothing_typed_nothing_listed = shape(RegionKind::Search);
    struct Case {
        const char* name;
        std::vector<RegionShape> regions;
        FocusPosition in;
        std::optional<FocusPosition> expected;
    };
    // Row -1 is not in the map, and plain clamping would turn it into row 0, so the regions are
    // needed to see that the page is a search page. A list row that went is limited to the last
    // row left: from row 9, one suggestion gives 7, and an empty list gives 6. On other pages both
    // kinds of row fall back to the first position.
    const std::vector<Case> cases{
        {"the field stays the field", {recent, grid_of(4, false)}, {0, -1, 0}, FocusPosition{0, -1, 0}},
        {"the field has one position", {recent}, {0, -1, 3}, FocusPosition{0, -1, 0}},
        {"a list row that is still there stays", {recent}, {0, 9, 0}, FocusPosition{0, 9, 0}},
        {"recent searches gave way to fewer suggestions: the last one", {typed}, {0, 9, 0}, FocusPosition{0, 7, 0}},
        {"the list is gone: the keyboard's last row", {nothing_typed_nothing_listed}, {0, 8, 0}, FocusPosition{0, 6, 0}},
        {"a key keeps its place", {typed}, {0, 3, 4}, FocusPosition{0, 3, 4}},
        {"a result keeps its place", {typed, grid_of(4, false)}, {1, 0, 2}, FocusPosition{1, 0, 2}},
        {"a result that went: the first position, as anywhere", {typed, grid_of(4, false)}, {1, 3, 0},
         FocusPosition{0, 0, 0}},
        {"row -1 of another page is no field", {row_of(3, false)}, {0, -1, 0}, FocusPosition{0, 0, 0}},
        {"a list row past the rows of another page is no list row", {grid_of(4, false)}, {0, 9, 0},
         FocusPosition{0, 0, 0}},
    };
    for (const auto& c : cases) {
        const FocusMap map = focus_map(c.regions, FocusLayout{4, false});
        EXPECT_EQ(clamp_page_focus(c.regions, map, c.in), c.expected) << c.name;
    }
}

TEST(FocusMap, StepsBetweenRowsAndRegions) {
    // Region 0: a row of 2; region 1: nothing; region 2: rows 4, 0, 2; region 3: a row of 6.
    const FocusMap map{{2}, {}, {4, 0, 2}, {6}};
    using K = FocusStep::Kind;
    using D = FocusDirection;
    struct Case {
        const char* name;
        FocusPosition from;
        D direction;
        FocusStep expected;
    };
    // The column is limited at each landing and not remembered. From {2, 0, 3} down, row 1 is
    // skipped and row 2 has 2 positions, which gives column 1; the next step down stays on column
    // 1 although that row has 6. The start is put right before the step: column 9 in a row of 2
    // becomes 1, and Left then gives 0. Up and left report their edges by kinds of their own, down
    // and right both report End.
    const Case cases[] = {
        {"up over an empty row keeps the column within the row", {2, 2, 1}, D::Up, {K::Moved, {2, 0, 1}}},
        {"up out of a region lands on the last row before", {2, 0, 3}, D::Up, {K::Moved, {0, 0, 1}}},
        {"up from the first row", {0, 0, 1}, D::Up, {K::TopEdge, {}}},
        {"down skips a region without rows", {0, 0, 1}, D::Down, {K::Moved, {2, 0, 1}}},
        {"down into a shorter row", {2, 0, 3}, D::Down, {K::Moved, {2, 2, 1}}},
        {"down from the last row", {3, 0, 5}, D::Down, {K::End, {}}},
        {"left", {3, 0, 5}, D::Left, {K::Moved, {3, 0, 4}}},
        {"left at column 0", {3, 0, 0}, D::Left, {K::LeftEdge, {}}},
        {"right", {3, 0, 4}, D::Right, {K::Moved, {3, 0, 5}}},
        {"right at the last position", {3, 0, 5}, D::Right, {K::End, {}}},
        {"a column past its row starts from the last position", {0, 0, 9}, D::Left, {K::Moved, {0, 0, 0}}},
        {"an invalid position starts from the first focusable", {1, 0, 0}, D::Right, {K::Moved, {0, 0, 1}}},
        {"a short row limits the column kept on to a longer one", {2, 2, 1}, D::Down, {K::Moved, {3, 0, 1}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(step_focus(map, c.from, c.direction), c.expected) << c.name;
    }
    EXPECT_EQ(step_focus(FocusMap{{0}}, {0, 0, 0}, D::Down).kind, K::End) << "nothing focusable";
}

TEST(FocusMap, GuideEntry) {
    // The first value says whether the programme is on air. It decides the entry position only
    // when no place is remembered.
    const GuideProgrammeShape off{false, 0, 30};
    const GuideProgrammeShape on{true, 30, 30};
    // Three channels with 3, 2 and 0 programmes, so that both limits can be tested: a column too
    // large for its channel, and a channel that has nothing in it.
    const GuideShape guide = guide_with({{off, off, on}, {off, off}, {}});
    struct Case {
        const char* name;
        GuideShape guide;
        GuideMemory memory;
        FocusPosition expected;
    };
    // An empty memory means a first visit. Otherwise it holds channel and column, limited in that
    // order: {9, 1} becomes channel 2, the last, and since that channel is empty the column
    // becomes 0. With {1, 7} the channel has 2 programmes, so the column becomes 1.
    const Case cases[] = {
        {"no channels: the time bar's Now", guide_with({}), {}, {guide_area::kTimeBar, 0, 1}},
        {"first time: the programme on air on the first channel", guide, {}, {guide_area::kProgrammes, 0, 2}},
        {"first time, nothing on air: the first programme", guide_with({{off, off}}), {}, {3, 0, 0}},
        {"later: the remembered position", guide, {1, 1}, {3, 1, 1}},
        {"the remembered column limited to the channel", guide, {1, 7}, {3, 1, 1}},
        {"the remembered channel limited to the list", guide, {9, 1}, {3, 2, 0}},
        {"remembered column on the first channel", guide, {0, 1}, {3, 0, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(guide_entry_target(c.guide, c.memory), c.expected) << c.name;
}

TEST(FocusMap, TheChromesRingFollowsThePageShown) {
    // Four entries take positions 0 to 3, so settings, which is not in the list, is at 4.
    const std::vector<std::string> ids{"for-you", "search", "discover", "anime"};
    struct Case {
        const char* what;
        const char* zone;
        const char* page;
        std::optional<int> entry;
    };
    // The ring moves only while the focus is in the chrome and the page has a position there. In
    // the other cases the answer is empty and not 0, since 0 would move the ring to the first
    // entry.
    const Case cases[] = {
        {"the page's own entry", "nav", "for-you", 0},
        {"another entry", "nav", "anime", 3},
        {"settings: the first fixed position", "nav", "settings", 4},
        {"a page the chrome has no entry for", "nav", "library", std::nullopt},
        {"no page (the details view)", "nav", "", std::nullopt},
        {"the focus in the page", "content", "for-you", std::nullopt},
        {"the focus in the details view", "details", "search", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(nav_entry_following_page(c.zone, ids, c.page), c.entry) << c.what;
}

TEST(FocusMap, ChromeEntries) {
    const std::vector<std::string> ids{"for-you", "search", "discover", "library"};
    EXPECT_EQ(current_nav_entry(ids, "discover"), 2);
    EXPECT_EQ(current_nav_entry(ids, "settings"), 4) << "settings is the first position after the entries";
    // Unlike the ring above, this lookup needs some position to give, so a page it cannot find
    // counts as the first.
    EXPECT_EQ(current_nav_entry(ids, ""), 0) << "the details view has no entry";
    EXPECT_EQ(current_nav_entry({}, "settings"), 0);
    // Two fixed positions follow the entries, so 4 entries make 6 positions and the highest index
    // is 5.
    EXPECT_EQ(nav_entry_count(4), 6u);
    EXPECT_EQ(clamp_nav_index(9, 4), 5);
    EXPECT_EQ(clamp_nav_index(-1, 4), 0);
    // The arguments are the index asked for, the page's entry and the number of entries. A
    // negative index is a request for the page's own entry, so it is not limited to 0 as
    // clamp_nav_index does.
    EXPECT_EQ(focus_navigation_index(-1, 3, 4), 3) << "negative: the page's entry";
    EXPECT_EQ(focus_navigation_index(8, 3, 4), 5);
    EXPECT_EQ(focus_navigation_index(1, 3, 4), 1);
}

TEST(FocusMap, FiltersStandInOneRowOnDiscoverAndAnime) {
    // The layout is chosen by the route and not by the filters themselves. The last two checks
    // keep other routes on one row per filter.
    EXPECT_TRUE(filters_in_one_row(Route::page(2)));
    EXPECT_TRUE(filters_in_one_row(Route::of(Route::Kind::Anime)));
    EXPECT_FALSE(filters_in_one_row(Route::page(3)));
    EXPECT_FALSE(filters_in_one_row(Route::of(Route::Kind::Calendar)));
}

// Gives the state in which the focus may be placed: it is visible, and the content that arrived
// belongs to the zone the focus is in. The cases below change one or two fields of it, so the
// result shows what that field does. No reload is pending by default, so the content counts as a
// new page.
PlacementInput placed(std::vector<RegionShape> regions) {
    PlacementInput in;
    in.zone = "content";
    in.focus_zone = "content";
    in.focus_visible = true;
    in.content.regions = std::move(regions);
    in.content.layout.columns = 4;
    return in;
}

TEST(FocusPlacement, AfterContentWasApplied) {
    const std::vector<RegionShape> page{shape(RegionKind::Hero), row_of(8, true), grid_of(10, false)};
    // The same regions as above with fewer cards in the row, so a remembered region and row still
    // exist but a column may not.
    const std::vector<RegionShape> reloaded{shape(RegionKind::Hero), row_of(3, true), grid_of(10, false)};
    RegionShape guide = shape(RegionKind::Guide);
    guide.guide = guide_with({{{false, 0, 30}, {true, 30, 30}}});

    // The expected flag is false where the focus must be left alone, and true where the placement
    // went ahead. True without a position means that there was nothing to write.
    struct Case {
        const char* name;
        PlacementInput in;
        Placement expected;
    };
    std::vector<Case> cases;
    cases.push_back({"a new page: the first focusable position", placed(page), {true, FocusPosition{0, 0, 0}}});
    {
        PlacementInput in = placed(reloaded);
        in.page_refresh_pending = true;
        // The cards' row now has 3 positions, so column 6 becomes 2, while region and row are
        // kept.
        in.current = {1, 1, 6};
        cases.push_back({"a reload keeps the position, its column limited", in, {true, FocusPosition{1, 1, 2}}});
    }
    {
        PlacementInput in = placed(page);
        in.page_refresh_pending = true;
        // The page has regions 0 to 2, so region 5 is gone and there is no row in which to limit
        // the column.
        in.current = {5, 0, 0};
        cases.push_back({"a reload whose position is gone: the first", in, {true, FocusPosition{0, 0, 0}}});
    }
    {
        PlacementInput in = placed(page);
        in.page_refresh_pending = true;
        // Position {1, 1, 3} exists on this page too, but it was held while the focus was in
        // another zone, so it says nothing about this page and the first position is taken.
        in.focus_zone = "details";
        in.current = {1, 1, 3};
        cases.push_back({"a reload while focus was in another zone", in, {true, FocusPosition{0, 0, 0}}});
    }
    {
        PlacementInput in = placed({shape(RegionKind::Notice), shape(RegionKind::SettingsGroup)});
        in.page_refresh_pending = true;
        cases.push_back({"a settings group keeps the user's focus", in, {false, std::nullopt}});
    }
    {
        PlacementInput in = placed(page);
        in.focus_visible = false;
        cases.push_back({"after a pointer click: nothing", in, {false, std::nullopt}});
    }
    {
        PlacementInput in = placed(page);
        // Compare the details case above: content may take the focus over from the details view,
        // but not from the chrome, where the user may be moving.
        in.focus_zone = "nav";
        cases.push_back({"the chrome keeps the focus", in, {false, std::nullopt}});
    }
    {
        PlacementInput in = placed(page);
        in.overlay_open = true;
        cases.push_back({"under an overlay: nothing", in, {false, std::nullopt}});
    }
    cases.push_back({"a page of nothing but a notice: the notice", placed({shape(RegionKind::Notice)}),
                     {true, FocusPosition{0, 0, 0}}});
    // A grid without cards has no rows. The placement still counts as done, with no position,
    // where a lone notice would have given one.
    cases.push_back({"a page that takes no focus", placed({shape(RegionKind::Grid)}), {true, std::nullopt}});
    // This is a first entry, so the focus goes to programme 1 of the first channel, the one on
    // air.
    cases.push_back({"the guide: the programme on air", placed({guide}), {true, FocusPosition{3, 0, 1}}});
    {
        PlacementInput in = placed({guide});
        in.page_refresh_pending = true;
        // The focus is on programme 0, which is not on air. If the reload placed it like a first
        // entry, it would jump to programme 1.
        in.current = {3, 0, 0};
        cases.push_back({"a guide reload writes nothing", in, {true, std::nullopt}});
    }
    {
        PlacementInput in = placed({});
        in.zone = "details";
        in.focus_zone = "content";
        // The first area has no Play, no trailers and no library button, so its width is 0. The
        // next has 2 positions, which makes {1, 0, 0} the first that can take the focus.
        in.content.details = {false, 0, "unavailable", 2, 5, 0};
        cases.push_back({"details: the first area with a position", in, {true, FocusPosition{1, 0, 0}}});
    }
    {
        RegionShape typed = shape(RegionKind::Search);
        typed.query_empty = false;
        typed.suggestions = 2;
        PlacementInput in = placed({typed, grid_of(6, false)});
        in.page_refresh_pending = true;
        in.current = {0, -1, 0};
        cases.push_back({"a search reload keeps the field", in, {true, FocusPosition{0, -1, 0}}});
        // The case above holds its own copy of the input, so changing it here does not affect that
        // case. Two suggestions are on rows 7 and 8, so row 11 becomes 8.
        in.current = {0, 11, 0};
        cases.push_back({"a search reload with fewer suggestions: the last one", in, {true, FocusPosition{0, 8, 0}}});
    }
    for (const auto& c : cases) EXPECT_EQ(focus_in_region(c.in), c.expected) << c.name;
}

TEST(FocusPlacement, ChoosingACalendarDay) {
    using K = CalendarDayChoice::Kind;
    // The input is given as region, day chosen, number of days, day selected, leading blanks,
    // entries, and whether the focus is shown. Days count from 0.
    struct Case {
        const char* name;
        CalendarDayInput in;
        CalendarDayChoice expected;
    };
    // The entries come after the leading row and the weeks: 6 blanks and 30 days need 6 rows, so
    // the first entry is on row 7. Day 30 of 30 is past the end because the last is 29. Without
    // days, the chosen 0 equals the selected 0 but nothing happens. Day -2 becomes 0, which
    // differs from the selected 4 and is therefore a selection.
    const Case cases[] = {
        {"another day is selected", {2, 5, 30, 3, 6, 0, true}, {K::Select, {}}},
        {"the selected day again moves into its entries", {2, 3, 30, 3, 6, 2, true}, {K::FocusEntries, {2, 7, 0}}},
        {"the selected day without entries keeps the focus", {2, 3, 30, 3, 6, 0, true}, {K::Nothing, {}}},
        {"again while the pointer is in use", {2, 3, 30, 3, 6, 2, false}, {K::Nothing, {}}},
        {"a day past the end", {2, 30, 30, 3, 6, 0, true}, {K::Nothing, {}}},
        {"a region without days", {2, 0, 0, 0, 0, 0, true}, {K::Nothing, {}}},
        {"a negative day counts as the first", {0, -2, 28, 4, 0, 0, true}, {K::Select, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(choose_calendar_day(c.in), c.expected) << c.name;
}

} // namespace focus_map_test
