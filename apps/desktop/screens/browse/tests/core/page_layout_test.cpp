// The page host's rules: slot choice from the first regions, hero band and grid columns, the cut
// of the page into sections with grids split into lines, and where the list scrolls on focus.
#include "screens/browse/core/page_layout.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace nortavine::desktop {
namespace {

// ---- slot choice

struct SlotCase {
    const char* name;
    // In order: the number of regions, the kinds of the first and second region, then flags for an
    // error, a title, loading, and the For you page.
    PageSlotInput input;
    PageSlots want;
};

// Starts from default slots and lets the case switch on what it expects. The whole struct is
// compared later, so a slot that a case does not name must keep its default.
PageSlots slots_with(auto&& change) {
    PageSlots slots;
    change(slots);
    return slots;
}

TEST(PageLayoutSlots, TheFirstRegionsAndPageValuesChooseTheSlots) {
    // The rules overlap, so several rows pin which one wins. An error hides the list and the hero
    // band although first_is_hero stays set. Waiting pages need a count of 0. "filters alone"
    // passes "settings-group" as second kind with a count of 1, and that kind must be ignored.
    const std::vector<SlotCase> cases{
        {"nothing at all: an empty scroll area", {}, slots_with([](PageSlots& s) { s.scroll_area_shown = true; })},
        {"loading For you: the skeleton",
         {0, "", "", false, false, true, true},
         slots_with([](PageSlots& s) { s.scroll_area_shown = s.placeholder_page = true; })},
        {"loading another page: the spinner",
         {0, "", "", false, false, true, false},
         slots_with([](PageSlots& s) { s.scroll_area_shown = s.loading_page = true; })},
        {"regions while still loading: neither waiting page",
         {1, "row", "", false, false, true, true},
         slots_with([](PageSlots& s) { s.scroll_area_shown = true; })},
        {"an error on a hero page: the error page alone",
         {2, "hero", "row", true, false, false, true},
         slots_with([](PageSlots& s) { s.first_is_hero = s.error_page = true; })},
        {"filters then a settings group: the settings page",
         {2, "filters", "settings-group", false, false, false, false},
         slots_with([](PageSlots& s) { s.settings_page = s.settings_header_page = true; })},
        {"filters then a row: no settings page",
         {2, "filters", "row", false, false, false, false},
         slots_with([](PageSlots& s) { s.scroll_area_shown = true; })},
        {"filters alone: no settings page",
         {1, "filters", "settings-group", false, false, false, false},
         slots_with([](PageSlots& s) { s.scroll_area_shown = true; })},
        {"hero then calendar: hero band and calendar, no list",
         {2, "hero", "calendar", false, false, false, false},
         slots_with([](PageSlots& s) {
             // No scroll area here: the calendar takes the list's place, and calendar_index tells
             // which region fills it.
             s.first_is_hero = s.home_slot = s.calendar_slot = true;
             s.calendar_index = 1;
         })},
        {"a calendar at index 2 counts not",
         {3, "notice", "row", false, true, false, false},
         slots_with([](PageSlots& s) { s.scroll_area_shown = s.message_page = true; })},
        {"the guide: its slot only",
         {1, "guide", "", false, true, false, false},
         slots_with([](PageSlots& s) { s.first_is_guide = s.guide_slot = s.message_page = true; })},
        {"search with a title: no heading",
         {1, "search", "", false, true, false, false},
         slots_with([](PageSlots& s) { s.first_is_search = s.search_slot = s.scroll_area_shown = true; })},
        {"a hero in other letters is no hero",
         {1, "Hero", "", false, true, false, false},
         slots_with([](PageSlots& s) { s.scroll_area_shown = s.message_page = true; })},
        {"a grid page with a title: the heading",
         {1, "grid", "", false, true, false, false},
         slots_with([](PageSlots& s) { s.scroll_area_shown = s.message_page = true; })},
        {"a hero page with a title: no heading",
         {2, "hero", "row", false, true, false, true},
         slots_with([](PageSlots& s) { s.first_is_hero = s.home_slot = s.scroll_area_shown = true; })},
        {"kinds of absent rows are not read",
         {0, "hero", "calendar", false, false, false, false},
         slots_with([](PageSlots& s) { s.scroll_area_shown = true; })},
    };
    for (const SlotCase& c : cases) EXPECT_EQ(page_slots(c.input), c.want) << c.name;
}

// ---- sizes

TEST(PageLayoutSizes, HeroBandFitsOrPeeksTheNextRows) {
    struct Case {
        double height;
        bool wide1, wide2, compact;
        double scale, want;
    };
    // The fit is the height less both rows and 72. Two plain rows take 2 × 300.5, so 1000 leaves
    // 327 and 1080 leaves 407; a wide first row takes 126.75 + 116 instead and leaves 384.75. At
    // 900 the fit would be 227, under the floor of 230, and the band grows to 407.7 while the
    // second row only peeks in. So a lower window can have a higher band. A compact band may go
    // below 230: 540 − 500 = 40 is raised to 80.
    const std::vector<Case> cases{
        {1000, false, false, false, 1.0, 327},     // both rows fit
        {900, false, false, false, 1.0, 407.7},    // the second peeks in
        {700, false, false, false, 1.0, 230},      // never below 230
        {900, false, false, true, 1.0, 400},       // a previewed card: at most height - 500
        {540, false, false, true, 1.0, 80},        // and at least 80
        {1080, false, false, false, 1.0, 407},     // 1920 x 1080 without chrome
        {1000, true, false, false, 1.0, 1000 - (126.75 + 116 + 72 + 300.5)},
    };
    // The function takes the scale before the compact flag, while the case lists compact first.
    // The tolerance covers sums such as 407.7, which a double cannot hold exactly.
    for (const Case& c : cases)
        EXPECT_NEAR(hero_heights(c.height, c.wide1, c.wide2, c.scale, c.compact).height, c.want, 1e-9)
            << c.height << (c.compact ? " compact" : "");
    EXPECT_NEAR(region_row_height(false, 1.0), 300.5, 1e-9);
    EXPECT_NEAR(hero_heights(900, false, false, 1.0, false).fit, 227, 1e-9);
}

TEST(PageLayoutSizes, GridColumnsAndSearchPanel) {
    // The panel is 408 wide in the wide windows and never below 308 in the narrow ones; a page
    // without search has none. The 408 comes back below as the left inset that cuts a 1600 wide
    // grid from 10 columns to 7.
    EXPECT_EQ(search_panel_width(true, 1600), 408);
    EXPECT_EQ(search_panel_width(true, 1000), 308);
    EXPECT_EQ(search_panel_width(true, 800), 308);
    EXPECT_EQ(search_panel_width(true, 2000), 408);
    EXPECT_EQ(search_panel_width(false, 1600), 0);

    struct Case {
        double width, left, scale;
        int want;
    };
    // There is at least one column however narrow the page is. The last two rows guard the
    // conversion to int, which C++ leaves undefined for NaN and for values out of range: the
    // negative scale must give the largest int, and a NaN width must give 1.
    const std::vector<Case> cases{
        {1600, 0, 1.0, 10},  {1280, 0, 1.0, 8},    {1032, 0, 1.0, 6},  {218, 0, 1.0, 1},
        {100, 0, 1.0, 1},    {1600, 408, 1.0, 7},  {1920, 0, 0.7, 17}, {1280, 0, -0.178861788617886, std::numeric_limits<int>::max()},
        {std::numeric_limits<double>::quiet_NaN(), 0, 1.0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(grid_columns(c.width, c.left, c.scale), c.want) << c.width << " " << c.left;
}

TEST(PageLayoutGrid, LoadMoreRowAndTheFirstNewCard) {
    // "Load more" sits on the row after the last line, so its index is the number of lines,
    // rounded up: 10 cards in 4 columns fill 3 lines, 8 fill exactly 2.
    EXPECT_EQ(load_more_row(10, 4), 3);
    EXPECT_EQ(load_more_row(8, 4), 2);
    EXPECT_EQ(load_more_row(0, 4), 0);
    EXPECT_EQ(load_more_row(5, 0), 5); // a column count below 1 counts as 1
    EXPECT_EQ(focus_after_load_more(2, 10, 4), (FocusPosition{2, 2, 2}));
    EXPECT_EQ(focus_after_load_more(1, 8, 4), (FocusPosition{1, 2, 0}));
    EXPECT_EQ(grid_lines(13, 6), 3U);
    // Each line takes 264.5 with its spacing at scale 1, so the three lines above come to 793.5.
    EXPECT_NEAR(3 * (grid_line_height(1.0) + kGridLineSpacing), 793.5, 1e-9);
}

// ---- sections

std::vector<std::string> kinds_of(const std::vector<PageSection>& sections) {
    // Names instead of enum values, so that a failed comparison prints a readable list in page
    // order.
    std::vector<std::string> names;
    for (const PageSection& s : sections) names.emplace_back(section_kind_name(s.kind));
    return names;
}

TEST(PageLayoutSections, RegionsBecomeSectionsWithGridsInLines) {
    // Each outline gives the kind, whether there is a header, whether more can be loaded, and the
    // item count. The leading hero and the guide become no section, because they have slots of
    // their own, but the hero at the end does. The 10 grid titles in 4 columns give lines of 4, 4
    // and 2 between a header and "Load more".
    const std::vector<RegionOutline> regions{
        {"hero", false, false, 0},  {"row", true, false, 20}, {"filters", false, false, 0},
        {"grid", true, true, 10},   {"guide", false, false, 0}, {"notice", true, false, 0},
        {"hero", false, false, 0},
    };
    const auto sections = page_sections(regions, 4, false, false);
    EXPECT_EQ(kinds_of(sections), (std::vector<std::string>{"row", "filters", "gridHeader", "gridLine", "gridLine",
                                                             "gridLine", "loadMore", "notice", "hero"}));
    // The last line holds the rest; "Load more" is the focus row after it.
    EXPECT_EQ(sections[5].first, 8U);
    EXPECT_EQ(sections[5].count, 2U);
    EXPECT_EQ(sections[6].line, 3);
    // Spacing: 36 between regions (a grid's last line brings 22 more), 16 inside one, 22
    // between lines.
    std::vector<double> gaps;
    for (const PageSection& s : sections) gaps.push_back(s.gap);
    // The 38 before "Load more" is the 16 inside a region plus the 22 that the last grid line
    // brings along.
    EXPECT_EQ(gaps, (std::vector<double>{0, 36, 36, 16, 22, 22, 38, 36, 36}));

    // Takes a region's index and a focus row within it, and returns the position in the section
    // list. Grid rows skip the header at position 2, so row 0 is section 3 and row 3 is "Load
    // more". A region that is a single section answers for any row, as region 1 does for row 1.
    // Regions without a section give -1.
    EXPECT_EQ(section_of(sections, 3, 0), 3);
    EXPECT_EQ(section_of(sections, 3, 2), 5);
    EXPECT_EQ(section_of(sections, 3, 3), 6);
    EXPECT_EQ(section_of(sections, 1, 1), 0);
    EXPECT_EQ(section_of(sections, 0, 0), -1); // the hero band is above the list
    EXPECT_EQ(section_of(sections, 4, 0), -1);
}

TEST(PageLayoutSections, HeadingFirstAndFiltersHiddenOnCalendarPages) {
    const std::vector<RegionOutline> regions{{"grid", false, false, 3}, {"filters", false, false, 0}};
    // The last two flags ask for the page heading and mark a calendar page. The heading becomes a
    // section of its own, so the grid after it has the full 36 gap and not the 0 of a first
    // section.
    const auto sections = page_sections(regions, 4, true, true);
    EXPECT_EQ(kinds_of(sections), (std::vector<std::string>{"message", "gridLine"}));
    EXPECT_EQ(sections[1].gap, 36);
    // A 2,000-title grid in 10 columns: 200 lines.
    const auto big = page_sections({{"grid", false, true, 2000}}, 10, false, false);
    // The 200 lines and one "Load more"; there is no header.
    EXPECT_EQ(big.size(), 201U);
}

// A navigation row is a section of its own, wherever its region stands, with or without tiles
// (the outline does not count them): its tiles are the region's focus row 0.
TEST(PageLayoutSections, NavigationRowsAreSections) {
    const std::vector<RegionOutline> regions{
        {"navigation", false, false, 0}, {"row", true, false, 5}, {"navigation", false, false, 0}};
    const auto sections = page_sections(regions, 4, true, false);
    EXPECT_EQ(kinds_of(sections), (std::vector<std::string>{"message", "navigation", "row", "navigation"}));
    std::vector<double> gaps;
    for (const PageSection& s : sections) gaps.push_back(s.gap);
    EXPECT_EQ(gaps, (std::vector<double>{0, 36, 36, 36}));
    // The heading is section 0 and belongs to no region, so every region's section moves down by
    // one.
    EXPECT_EQ(section_of(sections, 0, 0), 1);
    EXPECT_EQ(section_of(sections, 2, 0), 3);
}

// ---- scrolling

TEST(PageLayoutScroll, FocusFollowTargets) {
    struct Case {
        const char* name;
        ScrollInput input;
        std::optional<double> want;
    };
    // A list 1000 high at y 100 in the window, scrolled 500 down, content allowing 0..3000.
    auto in = [](double y, double h, bool hero = false, bool top = false) {
        return ScrollInput{top, hero, 500, 0, 3000, 100, 1000, y, h};
    };
    // To bring an edge to the list's top, the offset changes by edge − list y. Ordinary pages keep
    // 90 free above and 40 below: an element at 150 is 50 below the top, so 500 − 40 = 460; one
    // ending at 1090 is 10 short of 1100, so 500 + 30 = 530. A limit range of 0 to −200 must give
    // 0, so the lower limit has the last word.
    const std::vector<Case> cases{
        {"chrome or hero page's first region: the top", in(400, 200, false, true), 0.0},
        // A hero page never leaves a row cut under the band: an element shown whole stays, any
        // other goes to the list's top, the rows above it gone whole.
        {"hero page: an element shown whole stays (the second row under the band)", in(600, 200, true), std::nullopt},
        {"hero page: below the list's bottom, its top to the list's top", in(1000, 200, true), 500 + 1000 - 100},
        {"hero page: cut by the list's top, its top to the list's top", in(50, 200, true), 500 + 50 - 100},
        {"hero page: ending within 16 of the list's bottom, it moves up", in(600, 490, true), 500 + 600 - 100},
        {"hero page clamps at the end", {false, true, 2900, 0, 3000, 100, 1000, 1200, 200}, 3000.0},
        {"hero page, an element taller than the list: its top at the list's", in(600, 1200, true), 500 + 600 - 100},
        {"a card 50 below the top moves up by 40", in(150, 200), 460.0},
        {"a card 30 below the top moves up by 60", in(130, 200), 440.0},
        {"never above the top", {false, false, 20, 0, 3000, 100, 1000, 130, 200}, 0.0},
        {"a bottom 10 above the edge moves down by 30", in(890, 200), 530.0},
        {"never past the end", {false, false, 2990, 0, 3000, 100, 1000, 890, 200}, 3000.0},
        {"inside the band: stays", in(400, 200), std::nullopt},
        {"no height: nothing", in(10, 0), std::nullopt},
        {"a list shorter than its view never scrolls", {false, false, 0, 0, -200, 100, 1000, 10, 200}, 0.0},
        {"hero page: the card and its row's header shown whole stay", {false, true, 500, 0, 3000, 100, 1000, 600, 200, 60},
         std::nullopt},
        {"hero page: the card whole but its header cut: the header to the list's top",
         {false, true, 500, 0, 3000, 100, 1000, 130, 200, 60}, 500 + 70 - 100.0},
        {"hero page, a low window: the header at the list's top, never under the band",
         {false, true, 500, 0, 3000, 100, 300, 600, 250, 60}, 500 + 540 - 100.0},
        // A page built again under the ring may stand with the row above cut by the list's top
        // (its cards' names under the band): the focused row then goes to the list's top.
        {"hero page: the row whole but the row above cut by the list's top: the row to the list's top",
         {false, true, 500, 0, 3000, 100, 1000, 190, 200, 60, 60, 140}, 500 + 130 - 100.0},
        {"hero page: the row above ending at the list's top is not cut",
         {false, true, 500, 0, 3000, 100, 1000, 190, 200, 60, -200, 100}, std::nullopt},
        {"hero page: only the gap above a row's piece past the list's top is not a cut",
         {false, true, 500, 0, 3000, 100, 1000, 190, 200, 60, 100, 140}, std::nullopt},
        {"hero page: half a pixel past the list's top is the list's rounding",
         {false, true, 500, 0, 3000, 100, 1000, 190, 200, 60, 99.6, 100.4}, std::nullopt},
        {"hero page: the row above cut at the list's end: as far as the list goes",
         {false, true, 2950, 0, 3000, 100, 1000, 400, 200, 60, 60, 140}, 3000.0},
        {"elsewhere a row cut across the list's top changes nothing",
         {false, false, 500, 0, 3000, 100, 1000, 400, 200, 60, 60, 140}, std::nullopt},
        {"elsewhere a lead inside the list changes nothing", {false, false, 500, 0, 3000, 100, 1000, 400, 200, 60},
         std::nullopt},
        {"elsewhere a lead above the list's top comes whole into view",
         {false, false, 500, 0, 3000, 100, 1000, 250, 60, 200}, 500 - 50.0},
        {"the page's heading above the first region: back to the top", {false, false, 80, 0, 3000, 100, 460, 190, 56, 170},
         0.0},
        {"a lead that would push the element past the bottom margin: the element alone",
         {false, false, 500, 0, 3000, 100, 460, 250, 260, 170}, std::nullopt},
    };
    // An empty result means that the list stays put, which differs from a target equal to the
    // present offset. In the last case, bringing the lead at 250 − 170 = 80 to the top would move
    // the element's end from 510 to 530, only 30 short of the list's end at 560. The lead is then
    // given up, and the element alone already keeps its margins.
    for (const Case& c : cases) EXPECT_EQ(scroll_target(c.input), c.want) << c.name;

    // The first argument must be true in both accepted calls. With "nav" the row does not matter,
    // while "content" on row 0 also depends on the last flag.
    EXPECT_TRUE(at_page_top(true, "nav", 3, false));
    EXPECT_TRUE(at_page_top(true, "content", 0, true));
    EXPECT_FALSE(at_page_top(true, "content", 0, false));
    EXPECT_FALSE(at_page_top(false, "nav", 0, true));
    EXPECT_TRUE(discover_page("anime"));
    EXPECT_FALSE(discover_page("library"));
}

} // namespace
} // namespace nortavine::desktop
