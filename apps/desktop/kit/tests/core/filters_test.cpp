#include "kit/core/filters.hpp"

#include <gtest/gtest.h>

namespace nortavine::desktop::filters {
namespace {

TEST(FilterSelect, OptionShownAndFirstHighlight) {
    struct Case {
        int index;
        std::size_t count;
        int shown;
    };
    const Case cases[] = {
        {0, 3, 0}, {2, 3, 2}, {5, 3, 2}, {-1, 3, 0}, {-2147483647 - 1, 3, 0}, {3, 0, 0}, {0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " of " << c.count);
        EXPECT_EQ(clamp_option_index(c.index, c.count), c.shown);
    }
}

TEST(FilterSelect, ListHeightAndScroll) {
    struct Case {
        std::size_t count;
        int highlighted;
        double height;
        double offset;
    };
    const Case cases[] = {
        {1, 0, 58, 0},
        {6, 5, 288, 0},     // fits: never scrolls
        {7, 0, 320, 0},     // content 322 in 308: the ends stop the scroll
        {7, 6, 320, -14},
        {11, 0, 320, 0},
        {11, 10, 320, -198}, // 46 × 11 − 308
        {11, 5, 320, -99},   // centred: 46 × 5 − (308 − 46) / 2
        {0, 0, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " options, row " << c.highlighted);
        EXPECT_EQ(option_list_height(c.count), c.height);
        EXPECT_EQ(option_list_offset(c.count, c.highlighted), c.offset);
    }
}

TEST(FilterSelect, ListOpensBelowUnlessOnlyAboveHasRoom) {
    struct Case {
        double box_y;
        double window;
        double list;
        double y;
    };
    const Case cases[] = {
        {100, 1080, 320, 74},  // room below
        {686, 1080, 320, 74},  // exactly fits: 686 + 74 + 320 = 1080
        {700, 1080, 320, -326}, // not below, room above
        {200, 560, 320, 74},   // neither: below (the popup keeps itself in the window)
        {150, 560, 320, 74},   // 150 + 394 = 544 fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box_y);
        EXPECT_EQ(option_list_y(c.box_y, c.window, c.list), c.y);
    }
}

TEST(FilterSelect, HighlightMovesStopAtTheEnds) {
    struct Case {
        int from;
        std::size_t count;
        ListMove move;
        int to;
    };
    const Case cases[] = {
        {0, 1, ListMove::Up, 0},   {0, 1, ListMove::Down, 0}, {0, 1, ListMove::Home, 0}, {0, 1, ListMove::End, 0},
        {0, 5, ListMove::Up, 0},   {4, 5, ListMove::Down, 4}, {2, 5, ListMove::Down, 3}, {2, 5, ListMove::Up, 1},
        {2, 5, ListMove::Home, 0}, {2, 5, ListMove::End, 4},  {9, 5, ListMove::Up, 4},   {0, 0, ListMove::End, 0},
        {2147483647, 5, ListMove::Down, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " of " << c.count << " move " << static_cast<int>(c.move));
        EXPECT_EQ(move_highlight(c.from, c.count, c.move), c.to);
    }
}

TEST(FilterSelect, OnlyANewChoiceIsReported) {
    EXPECT_TRUE(choice_reported(1, 3, "movie", "series"));
    EXPECT_FALSE(choice_reported(1, 3, "series", "series")); // the option in force
    EXPECT_FALSE(choice_reported(3, 3, "x", "series"));      // the options changed under the list
    EXPECT_FALSE(choice_reported(-1, 3, "x", "series"));
    EXPECT_TRUE(choice_reported(0, 3, "Series", "series"));  // compared exactly
    EXPECT_TRUE(choice_reported(0, 1, "a", ""));             // nothing selected: every choice counts
}

TEST(FilterBar, EqualSharesNeverBelow160) {
    EXPECT_TRUE(bar_cells(904, 0).empty());
    const auto three = bar_cells(904, 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0], (Cell{0, 292}));
    EXPECT_EQ(three[1], (Cell{306, 292}));
    EXPECT_EQ(three[2], (Cell{612, 292}));
    // Seven need 7 × 160 + 6 × 14 = 1204: they keep 160 and run past the bar.
    const auto seven = bar_cells(904, 7);
    ASSERT_EQ(seven.size(), 7u);
    EXPECT_EQ(seven[6], (Cell{6 * 174, 160}));
    EXPECT_EQ(bar_cells(1576, 1)[0], (Cell{0, 1576}));
}

// One drop-down's cell and the bar's reach as the filters change under it: an index outside
// the filters there are now (a delegate on its way out) gets an empty cell, never another's.
TEST(FilterBar, OneCellAndTheReachForAnyIndex) {
    struct Case {
        std::size_t count;
        std::int64_t index;
        Cell cell;
    };
    const Case cases[] = {
        {3, 0, {0, 292}},       {3, 2, {612, 292}},  {2, 1, {459, 445}}, {7, 6, {6 * 174, 160}},
        {2, 2, {}},             {2, -1, {}},         {0, 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(bar_cell(904, c.count, c.index), c.cell) << c.count << " " << c.index;
    EXPECT_EQ(bar_content_width(904, 0), 0);
    EXPECT_EQ(bar_content_width(904, 2), 904);
    EXPECT_EQ(bar_content_width(904, 7), 7 * 160 + 6 * 14);
}

TEST(FilterChips, StripOfLabelWidths) {
    const ChipStrip empty = chip_strip({});
    EXPECT_TRUE(empty.chips.empty());
    EXPECT_EQ(empty.content_width, 8);

    const ChipStrip strip = chip_strip({40, 60.5, 0});
    ASSERT_EQ(strip.chips.size(), 3u);
    EXPECT_EQ(strip.chips[0], (Cell{4, 68}));
    EXPECT_EQ(strip.chips[1], (Cell{80, 88.5}));
    EXPECT_EQ(strip.chips[2], (Cell{176.5, 28}));
    EXPECT_EQ(strip.content_width, 208.5);
}

TEST(FilterChips, ScrollBringsTheFocusedCellIntoView) {
    struct Case {
        double current;
        double x;
        double width;
        double scroll;
    };
    // A view 500 wide over content 1200 wide, 24 clear.
    const Case cases[] = {
        {0, 100, 80, 0},     // in view: stays
        {0, 450, 80, 54},    // past the right edge: 450 + 80 + 24 − 500
        {300, 280, 80, 256}, // past the left edge: 280 − 24
        {0, 1150, 46, 700},  // the last cell: the end of the content
        {600, 10, 80, 0},    // the first cell: the start
        {900, 300, 80, 276}, // a scroll past the end is first brought back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(scroll_to_show(c.current, c.x, c.width, 500, 1200, 24), c.scroll);
    }
    EXPECT_EQ(scroll_to_show(0, 400, 80, 500, 300, 24), 0); // content that fits never scrolls
}

} // namespace
} // namespace nortavine::desktop::filters
