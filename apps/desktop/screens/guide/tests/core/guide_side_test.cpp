// The guide's left column and grid extras: the category mark, the category list's room, the
// search field's reading of an ended on-screen entry, the More channels button's label and place,
// and the focus when that button goes away under it.
#include "screens/guide/core/guide_side.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace nortavine::desktop {
namespace {

// NaN fails every ordered comparison, so a guard such as `height < 0` lets it through.
// EXPECT_DOUBLE_EQ never matches it either, so a function that passed it on would fail its row.
constexpr double kSideNotANumber = std::numeric_limits<double>::quiet_NaN();

TEST(GuideSide, CategoryMarkAndListRoom) {
    EXPECT_TRUE(guide_category_selected("news", "news"));
    EXPECT_TRUE(guide_category_selected("", ""));
    EXPECT_FALSE(guide_category_selected("news", "News"));
    EXPECT_FALSE(guide_category_selected("", "news"));
    EXPECT_FALSE(guide_category_selected("*favourites", ""));

    struct Case {
        const char* what;
        double column_height;
        int count;
        double expected;
    };
    // Rows are 40 px with 2 px between them, cut to column_height - 86 and never below 0. At 1000
    // the room is 914 and twenty rows need 838, so the rows decide; at 500 the room of 414
    // decides. Without the lower limit no rows would come to -2 and a column of 80 to -6.
    const Case cases[] = {
        {"twenty rows fit a tall column: 20 x 40 + 19 x 2", 1000, 20, 838},
        {"twenty rows in a short column: the rest under the heading", 500, 20, 500 - 86},
        {"one row", 500, 1, 40},
        {"no rows", 500, 0, 0},
        {"a negative count is none", 500, -2, 0},
        {"no room under the heading", 80, 3, 0},
        {"a height that is not a number", kSideNotANumber, 3, 0},
    };
    EXPECT_DOUBLE_EQ(guide_category_list_y(), 86);
    // Rows at a 42 px pitch: where a row the list has not made yet is brought in from.
    EXPECT_DOUBLE_EQ(guide_category_row_top(0), 0);
    // 19 x 42 = 798, and that row's own 40 px end at 838, the height the table gives for twenty
    // rows. If pitch and height drift apart, the last row is brought in at the wrong place.
    EXPECT_DOUBLE_EQ(guide_category_row_top(19), 798);
    EXPECT_DOUBLE_EQ(guide_category_row_top(-1), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(guide_category_list_height(c.column_height, c.count), c.expected);
    }
}

TEST(GuideSide, SearchEntryOutcome) {
    struct Case {
        const char* what;
        int own;
        int current;
        bool confirmed;
        SearchEntryOutcome expected;
    };
    // Two rows rule out simpler checks: -1 and -1 are equal though no entry was opened, so
    // equality is not enough, and 4 against 3 would pass a test that refuses only an older number.
    const Case cases[] = {
        {"its own request, confirmed", 3, 3, true, SearchEntryOutcome::Confirmed},
        {"its own request, cancelled", 3, 3, false, SearchEntryOutcome::Cancelled},
        {"it opened none", -1, 3, true, SearchEntryOutcome::NotOurs},
        {"it opened none before the first request either", -1, -1, true, SearchEntryOutcome::NotOurs},
        {"another field opened one since", 3, 4, true, SearchEntryOutcome::NotOurs},
        {"a stale counter", 4, 3, false, SearchEntryOutcome::NotOurs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(guide_search_entry_outcome(c.own, c.current, c.confirmed), c.expected);
    }
}

TEST(GuideSide, MoreChannelsLabelAndPlace) {
    EXPECT_EQ(std::string(guide_more_channels_label(false)), "More channels");
    // The ellipsis is the single character U+2026; three full stops would not match.
    EXPECT_EQ(std::string(guide_more_channels_label(true)), "Loading…");

    struct Case {
        const char* what;
        double viewport;
        double button;
        double expected;
    };
    // The left edge is (viewport - button) / 2, limited to 0: (1000 - 150) / 2 = 425, while (100 -
    // 150) / 2 = -25 becomes 0, so the button overruns on the right and its start stays in view.
    const Case cases[] = {
        {"centred in a wide list", 1000, 150, 425},
        {"exactly as wide", 150, 150, 0},
        {"a narrower list: from the left edge, not shrunk", 100, 150, 0},
        {"a width that is not a number", kSideNotANumber, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(guide_more_channels_x(c.viewport, c.button), c.expected);
    }
}

TEST(GuideSide, FocusAfterMoreChannelsGoesAway) {
    struct Case {
        const char* what;
        const char* zone;
        FocusPosition position;
        int channels;
        std::optional<FocusPosition> expected;
    };
    // Zone, group and row have to match together: {4, 1, 0}, and {4, 0, 0} in "nav", both stay.
    // The target row is channels - 1, so 75 gives 74; with 0 that would be -1, hence the separate
    // answer {2, 0, 1}.
    const Case cases[] = {
        {"on the button: the last channel's first programme", "content", {4, 0, 0}, 75, FocusPosition{3, 74, 0}},
        {"one channel", "content", {4, 0, 0}, 1, FocusPosition{3, 0, 0}},
        {"no channel left: Now", "content", {4, 0, 0}, 0, FocusPosition{2, 0, 1}},
        {"on a programme: stays", "content", {3, 10, 2}, 75, std::nullopt},
        {"on the search field: stays", "content", {5, 0, 0}, 75, std::nullopt},
        {"the button's group with another row is not the button", "content", {4, 1, 0}, 75, std::nullopt},
        {"on the navigation: stays", "nav", {4, 0, 0}, 75, std::nullopt},
        {"in another zone: stays", "details", {4, 0, 0}, 75, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(guide_focus_after_more_channels(c.zone, c.position, c.channels), c.expected);
    }
}

// Six channels listed after three were: channel 0 has its second programme on air, channel 2 three
// programmes.
TEST(GuideSide, FocusAfterMoreChannelsArrived) {
    GuideShape six;
    six.channels = {{{false, 0, 30}, {true, 30, 60}}, {{true, 0, 60}}, {{false, 0, 30}, {true, 30, 30}, {false, 60, 60}},
                    {{true, 0, 60}}, {{true, 0, 60}}, {{true, 0, 60}}};
    six.has_more = true;
    GuideShape two = six;
    two.channels.resize(2);
    struct Case {
        const char* what;
        const char* zone;
        FocusPosition position;
        const GuideShape& guide;
        // The list continues from row before - 1. The type is unsigned, so 0 has to be turned away
        // before the subtraction or it wraps to a huge row.
        std::size_t before;
        GuideMemory memory;
        std::optional<FocusPosition> expected;
    };
    // With before 3 the row is 2. Memory {2, 2} names that row and keeps its column; {1, 0} names
    // another, which gives column 0 although column 1 is on air. Row 0 differs: with before 1 the
    // programme on air wins. With the guide cut to two channels, row 2 does not exist and row 1 is
    // the answer.
    const Case cases[] = {
        {"on the button: the row the list continues from, its programme last focused", "content", {4, 0, 0}, six, 3,
         {2, 2}, FocusPosition{3, 2, 2}},
        {"a remembered column past the row's programmes is limited", "content", {4, 0, 0}, six, 3, {2, 9},
         FocusPosition{3, 2, 2}},
        {"remembered on another row: the row's first programme", "content", {4, 0, 0}, six, 3, {1, 0},
         FocusPosition{3, 2, 0}},
        {"the first channel: its programme on air", "content", {4, 0, 0}, six, 1, {4, 0}, FocusPosition{3, 0, 1}},
        {"where the button's going away put it", "content", {3, 1, 0}, two, 3, {2, 1}, FocusPosition{3, 1, 0}},
        {"moved elsewhere meanwhile: stays", "content", {1, 0, 0}, six, 3, {2, 2}, std::nullopt},
        {"on another programme: stays", "content", {3, 0, 1}, six, 3, {2, 2}, std::nullopt},
        {"in another zone: stays", "nav", {4, 0, 0}, six, 3, {2, 2}, std::nullopt},
        {"no channel listed before", "content", {4, 0, 0}, six, 0, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(guide_focus_after_more_loaded(c.zone, c.position, c.guide, c.before, c.memory), c.expected);
    }
}

// A page that adds or drops category rows keeps the focus on its category: choosing one after
// something was watched brings "Recently watched" above it.
TEST(GuideSide, TheFocusedCategoryKeepsItsRowWhenRowsComeAndGo) {
    const std::vector<std::string> four{"", "sports", "news", "kids"};
    const std::vector<std::string> with_recent{"", "recent", "sports", "news", "kids"};
    struct Case {
        const char* what;
        const char* zone;
        FocusPosition position;
        // The last case passes {} here. A temporary bound to a reference member while an aggregate
        // is brace-initialised lives as long as the aggregate, so the loop can still read it;
        // giving Case a constructor would end that.
        const std::vector<std::string>& before;
        const std::vector<std::string>& after;
        std::optional<FocusPosition> expected;
    };
    // The id at the focused row of the old list is looked up in the new one: row 3 is "kids",
    // found at 4. Row 7 is past the four old rows and has to be refused before it is read. A
    // category found at its old row needs no move, hence std::nullopt.
    const Case cases[] = {
        {"a row added above: the same category, a row lower", "content", {1, 3, 0}, four, with_recent,
         FocusPosition{1, 4, 0}},
        {"a row gone above: a row higher", "content", {1, 4, 0}, with_recent, four, FocusPosition{1, 3, 0}},
        {"the first row stays the first", "content", {1, 0, 0}, four, with_recent, std::nullopt},
        {"the same rows: stays", "content", {1, 2, 0}, four, four, std::nullopt},
        {"the category gone: stays", "content", {1, 1, 0}, with_recent, four, std::nullopt},
        {"a programme focused: stays", "content", {3, 3, 0}, four, with_recent, std::nullopt},
        {"in the navigation: stays", "nav", {1, 3, 0}, four, with_recent, std::nullopt},
        {"a row past the old list: stays", "content", {1, 7, 0}, four, with_recent, std::nullopt},
        {"no rows before (the first page)", "content", {1, 0, 0}, {}, four, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(guide_category_focus_after_reload(c.zone, c.position, c.before, c.after), c.expected);
    }
}

// The folded page's category panel: under the chooser at the bar's right end, as tall as its
// rows within the lower area, its list inside its padding.
TEST(GuideSide, ChooserPanelUnderTheChooser) {
    struct Case {
        const char* what;
        double width;
        double height;
        int count;
        GuideChooserPanel panel;
    };
    // The panel ends at the area's right edge: 564 - 200 = 364. Its list is inset by 8 on both
    // sides, 200 - 16 = 184 wide, and the panel is 52 taller than the list: 250 + 52 = 302. Twenty
    // rows need 838 but get 290, so the panel ends at 48 + 342 = 390, 8 short of 398.
    const Case cases[] = {
        // 860 x 560 beside the sidebar: six categories, 6 x 40 + 5 x 2 high
        {"six categories", 564, 398, 6, {364, 48, 200, 302, 56, 372, 92, 184, 250}},
        // more rows than fit: the list takes the room left above the panel's padding and margin
        {"twenty categories", 564, 398, 20, {364, 48, 200, 342, 56, 372, 92, 184, 290}},
        {"no category", 564, 398, 0, {364, 48, 200, 52, 56, 372, 92, 184, 0}},
        // an area lower than the heading: nothing negative
        {"too low", 564, 60, 6, {364, 48, 200, 12, 56, 372, 92, 184, 0}},
        {"no size", kSideNotANumber, kSideNotANumber, 6, {0, 48, 0, 0, 56, 8, 92, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(guide_chooser_panel(c.width, c.height, 200, c.count), c.panel) << c.what;
}

// The keys of the folded page, where the page-wide map (search field over a category column beside
// the grid) would go astray: the bar's field and chooser side by side over the time steps.
TEST(GuideSide, FoldedKeysFollowTheBar) {
    using S = GuideFoldedStep;
    const FocusPosition search{guide_area::kSearchField, 0, 0};
    const FocusPosition now{guide_area::kTimeBar, 0, 1};
    const FocusPosition watch{guide_area::kPreviewButtons, 0, 0};
    // With the list closed a category position stands for the chooser, with it open for that row.
    // The position alone cannot tell the two apart, so the open flag has to go with it.
    const auto category = [](int row) { return FocusPosition{guide_area::kCategories, row, 0}; };
    struct Case {
        const char* what;
        FocusPosition at;
        const char* key;
        bool open;
        // An empty answer leaves the key to the page, while Stay answers it with the focus
        // unchanged. Mixing them up would let the page-wide map take the focus out of the open
        // list.
        GuideFoldedAnswer answer;
    };
    // Six categories, the region's the third (row 2).
    const Case cases[] = {
        {"field: Down to Now under the bar", search, "down", false, {S::Move, now}},
        {"field: Right to the chooser, at the region's category", search, "right", false, {S::Move, category(2)}},
        {"field: Up is the page's (the preview)", search, "up", false, {}},
        {"field: Left is the page's (the sidebar)", search, "left", false, {}},
        {"field: Return opens its entry", search, "select", false, {}},
        {"Earlier: Up to the field", {guide_area::kTimeBar, 0, 0}, "up", false, {S::Move, search}},
        {"Later: Up to the field", {guide_area::kTimeBar, 0, 2}, "up", false, {S::Move, search}},
        {"Now: Down is the page's (the grid)", now, "down", false, {}},
        {"Earlier: Left is the page's (the chooser)", {guide_area::kTimeBar, 0, 0}, "left", false, {}},
        {"chooser: Up to the preview", category(2), "up", false, {S::Move, watch}},
        {"chooser: Down to Now", category(2), "down", false, {S::Move, now}},
        {"chooser: Left to the field", category(2), "left", false, {S::Move, search}},
        {"chooser: Right is the page's (the grid)", category(2), "right", false, {}},
        {"chooser: Return opens the list at the region's category", category(5), "select", false, {S::Open, category(2)}},
        {"chooser: Back is the page's", category(2), "back", false, {}},
        {"list: Up", category(2), "up", true, {S::Move, category(1)}},
        {"list: Up at the first row stays", category(0), "up", true, {S::Stay, category(0)}},
        {"list: Down", category(2), "down", true, {S::Move, category(3)}},
        {"list: Down at the last row stays", category(5), "down", true, {S::Stay, category(5)}},
        {"list: Left stays", category(3), "left", true, {S::Stay, category(3)}},
        {"list: Right stays", category(3), "right", true, {S::Stay, category(3)}},
        {"list: Back closes it, the focus on the chooser", category(4), "back", true, {S::Close, category(4)}},
        {"list: Return is the row's", category(4), "select", true, {}},
        {"a programme: the page's", {guide_area::kProgrammes, 0, 0}, "left", false, {}},
        {"the preview: the page's", watch, "down", false, {}},
    };
    // The 2 is the region's row, the 6 the number of categories. Opening starts at that 2 whatever
    // row is focused, as category(5) answering category(2) shows; Back closes on the focused row,
    // category(4).
    for (const Case& c : cases) EXPECT_EQ(guide_folded_key(c.at, c.key, c.open, 2, 6), c.answer) << c.what;

    // Without categories the chooser opens nothing and the field's Right stays.
    EXPECT_EQ(guide_folded_key(search, "right", false, 0, 0), (GuideFoldedAnswer{S::Stay, search}));
    // With no categories the last row, count - 1, would be -1, so the empty list has to be handled
    // before a row is limited. Below, row 9 of 6 is limited to 5.
    EXPECT_EQ(guide_folded_key(category(0), "select", false, 0, 0), (GuideFoldedAnswer{S::Stay, category(0)}));
    // A selected row out of range opens at the nearest row.
    EXPECT_EQ(guide_folded_key(category(0), "select", false, 9, 6), (GuideFoldedAnswer{S::Open, category(5)}));
}

} // namespace
} // namespace nortavine::desktop
