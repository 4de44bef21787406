/*
 * Pins the layout arithmetic of page states such as loading skeletons, notices and the settings
 * grid. The functions take plain numbers and need no window, so the tests are tables and short
 * lists of inputs, many of them at or next to a limit. Input such as zero columns, a negative
 * width or NaN must still give a usable layout.
 */
#include "kit/core/page_states.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

namespace nortavine::desktop::page_states {
namespace {

TEST(PageStatesLoadMore, IsTheRowAfterTheGridsLastLine) {
    struct Case {
        std::size_t cards;
        int columns;
        int row;
    };
    // The row is cards divided by columns, rounded up: 2000 cards in 12 columns fill 166 lines and
    // leave 8 over, so the button is on row 167, counted from 0.
    const Case cases[] = {
        {10, 4, 3}, // a part line counts
        {8, 4, 2},  // full lines only
        {0, 4, 0},  // an empty grid: the button is the first row
        {1, 4, 1},
        {7, 1, 7},
        {7, 0, 7},  // no columns counts as one
        {7, -3, 7},
        {2000, 12, 167},
    };
    for (const Case& c : cases)
        EXPECT_EQ(load_more_row(c.cards, c.columns), c.row) << c.cards << " cards in " << c.columns;
}

TEST(PageStatesCentring, CentresAndNeverStartsLeftOfTheSection) {
    EXPECT_DOUBLE_EQ(centred_x(1000, 120), 440);
    EXPECT_DOUBLE_EQ(centred_x(120, 120), 0);
    EXPECT_DOUBLE_EQ(centred_x(80, 120), 0);
}

TEST(PageStatesSkeleton, HeroRowsAndStripFollowThePageAndCardScale) {
    EXPECT_DOUBLE_EQ(skeleton_hero_height(1000), 700);
    EXPECT_DOUBLE_EQ(skeleton_hero_height(500), 420); // 350 is raised to the minimum
    EXPECT_DOUBLE_EQ(skeleton_hero_height(1080), 756);
    EXPECT_DOUBLE_EQ(skeleton_row_height(1.0), 20 + 14 + 184.5);
    EXPECT_DOUBLE_EQ(skeleton_row_height(1.15), 20 + 14 + 212.175);
    // Only the cards scale, not the gaps: 9 × 123 × 0.7 + 8 × 18 = 774.9 + 144.
    EXPECT_DOUBLE_EQ(skeleton_strip_width(0.7), 918.9);
    EXPECT_DOUBLE_EQ(skeleton_strip_width(1.0), 9 * 123 + 8 * 18);
}

TEST(PageStatesNotice, WidthIsCappedAndHeightKeepsTheBadgeOpen) {
    EXPECT_DOUBLE_EQ(notice_width(2000 - 96), 760);
    EXPECT_DOUBLE_EQ(notice_width(600 - 96), 504);
    EXPECT_DOUBLE_EQ(notice_width(-20), 0);
    // The content counts as at least 40 high, with 22 above and below it: 22 + 40 + 22. The two
    // texts have 4 between them, so 22 and 60 make 86.
    EXPECT_DOUBLE_EQ(notice_height(0, 0), 84);
    EXPECT_DOUBLE_EQ(notice_height(20, 10), 84);      // 34 under the badge's 40
    EXPECT_DOUBLE_EQ(notice_height(22, 60), 22 + 86 + 22);
}

TEST(PageStatesFilterColumn, WidthFollowsTheBreakpoints) {
    struct Case {
        double page;
        double width;
    };
    const Case cases[] = {{0, 152}, {899.9, 152}, {900, 204}, {1099.9, 204}, {1100, 244}, {1920, 244}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(filter_column_width(c.page), c.width) << c.page;
    EXPECT_DOUBLE_EQ(filter_chip_width(204, 100), 204);
    EXPECT_DOUBLE_EQ(filter_chip_width(204, 190), 218); // a long label grows past the column
}

TEST(PageStatesPageNotice, WidthIsTheColumnsUpTo900) {
    EXPECT_DOUBLE_EQ(page_notice_width(1200), 900);
    EXPECT_DOUBLE_EQ(page_notice_width(640), 640);
}

TEST(PageStatesSettingsGrid, ColumnsRowsAndCellsFollowThePageWidth) {
    struct Columns {
        double page;
        int columns;
    };
    // Each breakpoint belongs to the wider layout. Ordered comparisons with NaN are false, so NaN
    // must be led to the narrowest layout on purpose.
    const Columns widths[] = {{0, 2}, {899, 2}, {900, 3}, {1000, 3}, {1399, 3}, {1400, 6}, {2560, 6},
                              {std::numeric_limits<double>::quiet_NaN(), 2}};
    for (const Columns& c : widths) EXPECT_EQ(settings_grid_columns(c.page), c.columns) << c.page;

    struct Grid {
        int items;
        int columns;
        int rows;
    };
    const Grid grids[] = {{0, 3, 0}, {5, 3, 2}, {6, 3, 2}, {7, 3, 3}, {7, 6, 2}, {1, 2, 1}, {4, 0, 4}, {-2, 3, 0}};
    for (const Grid& g : grids) EXPECT_EQ(settings_grid_rows(g.items, g.columns), g.rows) << g.items << " in " << g.columns;

    // Seven items in three columns: item 6 alone at the start of the third row, the rest of it empty.
    EXPECT_EQ(settings_grid_item(2, 0, 3), 6);
    // The function isn't given the number of items, so it returns 7 although the seven items end
    // at 6. Its caller has to compare the result with the count.
    EXPECT_EQ(settings_grid_item(2, 1, 3), 7);
    EXPECT_EQ(settings_grid_item(1, 2, 3), 5);
    EXPECT_EQ(settings_grid_item(-1, 0, 3), -1);
    // Multiplying this row by 6 would overflow an int, which is undefined, so the result stops at
    // the largest int.
    EXPECT_EQ(settings_grid_item(std::numeric_limits<int>::max(), 5, 6), std::numeric_limits<int>::max());

    EXPECT_DOUBLE_EQ(settings_group_width(1200), 860);
    EXPECT_DOUBLE_EQ(settings_group_width(600), 560);
    EXPECT_DOUBLE_EQ(settings_group_width(30), 0);
}

} // namespace
} // namespace nortavine::desktop::page_states
