// The Live TV guide page's frame: its areas at the window sizes the app runs at, the channel
// list's content height, and where a list scrolls to keep the focused element in view.
#include "screens/guide/core/guide_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace nortavine::desktop {
namespace {

constexpr double kNoLength = std::numeric_limits<double>::quiet_NaN();

TEST(GuidePageFrame, AreasForThePageSize) {
    struct Case {
        const char* what;
        double width;
        double height;
        double inset;
        GuidePageFrame frame;
    };
    const Case cases[] = {
        // content 1504; preview 28..264; lower area from 284, 596 high; grid at 278, 1274 wide
        {"1600 x 900", 1600, 900, 48, {1504, 28, 444, 1060, 284, 596, 278, 1274}},
        // an 860 x 560 window less the 68 px top bar: the compact layout (inset 24, a 224 x 126
        // preview, a 150 px category column)
        {"860 x 492", 860, 492, 48, {812, 12, 240, 572, 150, 330, 186, 650}},
        // a 1920 x 1080 window less the top bar
        {"1920 x 1012", 1920, 1012, 48, {1824, 28, 444, 1380, 284, 708, 278, 1594}},
        // another inset moves both areas and changes the content and grid widths together
        {"inset 24", 1600, 900, 24, {1552, 28, 444, 1108, 284, 596, 254, 1322}},
        // an 860 x 560 window beside the 248 px sidebar: the categories fold into the chooser in a
        // bar over the grid (42 high, 8 above the grid), the grid takes the content's width, the
        // search field all of the bar but the 200 px chooser and its gap
        {"612 x 560", 612, 560, 48, {564, 12, 240, 324, 150, 398, 24, 564, 50, 356}},
        // too small for the lower area, the information column and the grid: all 0, never negative
        {"tiny", 300, 200, 48, {252, 12, 240, 12, 150, 38, 24, 252, 50, 44}},
        {"nothing", 0, 0, 48, {0, 12, 240, 0, 150, 0, 24, 0, 50, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(guide_page_frame(c.width, c.height, c.inset), c.frame) << c.what;
        EXPECT_EQ(guide_grid_width(c.width, c.height, c.inset), c.frame.grid_width) << c.what;
    }
}

TEST(GuidePageFrame, OnlyTheLowerAreaFollowsTheHeight) {
    for (const double height : {620.0, 700.0, 900.0, 1400.0}) {
        const GuidePageFrame frame = guide_page_frame(1600, height, 48);
        EXPECT_EQ(frame.preview_y, 28) << height;
        EXPECT_EQ(frame.lower_y, 284) << height;
        EXPECT_EQ(frame.lower_y + frame.lower_height + 20, height) << height;
    }
}

// Which layout a page gets, and what a household can read in it: at 860 x 560 with the top bar
// (page 860 x 492) and beside the sidebar (page 612 x 560) the compact layout still shows at least
// four channel rows and half-hour cells wide enough for a word, where the wide one had two rows
// and cells of "…" (28 px for four hours beside the sidebar).
TEST(GuidePageLayout, CompactForNarrowOrLowPagesAndReadableThere) {
    struct Case {
        const char* what;
        double width;
        double height;
        bool compact;
        double window_minutes;
    };
    const Case cases[] = {
        {"860 x 560, top bar", 860, 492, true, 120},
        {"860 x 560, sidebar", 612, 560, true, 120},
        {"1280 x 800, top bar", 1280, 732, false, 240},
        {"1280 x 800, sidebar", 1032, 800, true, 120},
        {"1920 x 1080, top bar", 1920, 1012, false, 240},
        {"1920 x 1080, sidebar", 1672, 1080, false, 240},
        {"wide but low", 1600, 600, true, 120},
        {"just wide and high enough", 1100, 620, false, 240},
        {"no size", kNoLength, kNoLength, false, 240},
    };
    for (const Case& c : cases) {
        const GuidePageLayout layout = guide_page_layout(c.width, c.height, 48);
        EXPECT_EQ(layout.compact, c.compact) << c.what;
        EXPECT_EQ(layout.axis.window_minutes, c.window_minutes) << c.what;
        EXPECT_EQ(layout.inset, c.compact ? 24 : 48) << c.what;
        if (!std::isfinite(c.width)) continue;
        const GuidePageFrame frame = guide_page_frame(c.width, c.height, 48);
        // The rows below the time bar, and a half-hour cell's width on the minute axis.
        const double rows_room = frame.lower_height - frame.grid_y - guide_channel_list_y(false, 0);
        const int rows = static_cast<int>((rows_room + kGuideChannelRowSpacing) / (kGuideChannelRowHeight + kGuideChannelRowSpacing));
        EXPECT_GE(rows, 4) << c.what;
        EXPECT_GE(guide_cell_width(30, frame.grid_width, layout.axis), 60) << c.what;
        // The pieces of the pane and the lower area fit the page.
        EXPECT_LE(layout.inset + layout.category_width + layout.column_spacing + frame.grid_width, c.width - layout.inset + 0.001)
            << c.what;
        EXPECT_LE(layout.axis.tile_width + layout.axis.row_spacing, frame.grid_width) << c.what;
    }
    // The compact layout keeps the preview 16:9 and the time-step buttons over the tiles.
    const GuidePageLayout compact = guide_page_layout(612, 560, 48);
    EXPECT_EQ(compact.preview_width * 9, compact.pane_height * 16);
    EXPECT_LE(compact.step_group_width, compact.axis.tile_width);
    EXPECT_TRUE(compact.step_icons_only);
    EXPECT_EQ(guide_page_layout(1920, 1012, 48), GuidePageLayout{.inset = 48});
}

// A compact page too narrow for the category column beside the grid folds it into the chooser:
// beside the sidebar at 860 x 560 a half-hour cell had 66 px (about eight characters); folded it
// gets over 100, a dozen. Wider pages keep the column, and no page keeps it with cells that narrow.
TEST(GuidePageLayout, NarrowPagesFoldTheCategoryColumn) {
    struct Case {
        const char* what;
        double width;
        double height;
        bool folded;
    };
    const Case cases[] = {
        {"860 x 560, sidebar", 612, 560, true},
        {"860 x 560, top bar", 860, 492, false},
        {"1280 x 800, sidebar", 1032, 800, false},
        {"just wide enough for the column", 780, 560, false},
        {"just too narrow", 779, 560, true},
        {"narrow and high", 700, 1000, true},
        {"wide but low", 1600, 600, false},
        {"no size", kNoLength, kNoLength, false},
    };
    for (const Case& c : cases) {
        const GuidePageLayout layout = guide_page_layout(c.width, c.height, 48);
        EXPECT_EQ(layout.categories_folded, c.folded) << c.what;
        if (!std::isfinite(c.width)) continue;
        const GuidePageFrame frame = guide_page_frame(c.width, c.height, 48);
        EXPECT_GE(guide_cell_width(30, frame.grid_width, layout.axis), 100) << c.what;
        if (c.folded) {
            EXPECT_EQ(layout.category_width + layout.column_spacing, 0) << c.what;
            EXPECT_EQ(frame.grid_x, layout.inset) << c.what;
            EXPECT_EQ(frame.grid_y, layout.bar_height + kGuideBarSpacing) << c.what;
            // The field, its gap and the chooser fill the bar.
            EXPECT_EQ(frame.search_width + kGuideBarSpacing + layout.chooser_width, frame.content_width) << c.what;
        } else {
            EXPECT_EQ(frame.grid_y, 0) << c.what;
            EXPECT_EQ(frame.search_width, 0) << c.what;
            EXPECT_EQ(layout.bar_height, 0) << c.what;
        }
    }
}

TEST(GuidePageFrame, ChannelListBelowTheTimeBarAndNotice) {
    EXPECT_EQ(guide_channel_list_y(false, 40), 40);
    EXPECT_EQ(guide_channel_list_y(true, 20), 68);  // 32 + 8 + 20 + 8
    EXPECT_EQ(guide_channel_list_y(true, -5), 48);  // a notice without height still keeps its gap
}

TEST(GuidePageFrame, ChannelContentHeights) {
    struct Case {
        int rows;
        bool more;
        double channels;
    };
    const Case cases[] = {
        {0, false, 0},   {0, true, 48},    {1, false, 60},        {1, true, 114},
        {3, false, 192}, {3, true, 246},   {2000, false, 131994}, {-1, false, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(guide_channel_content_height(c.rows, c.more), c.channels) << c.rows << " " << c.more;
}

TEST(GuidePageFrame, ListsAsTallAsTheirContentWithinTheirRoom) {
    EXPECT_EQ(guide_list_height(192, 548), 192);   // few channels: the space below stays empty
    EXPECT_EQ(guide_list_height(131994, 548), 548);
    EXPECT_EQ(guide_list_height(100, -20), 0);
    EXPECT_EQ(guide_list_height(kNoLength, 300), 0);
}

// The channel list of the 1600 x 900 page: window x 278, y 324 (with a 68 px top bar above the
// page: 392), 1274 x 548, content of 30 rows (1974 px).
constexpr GuideScrollList kChannels{0, 278, 392, 1274, 548, 1974};

TEST(GuideListScroll, KeepsTheHighlightInViewWithAMargin) {
    struct Case {
        const char* what;
        GuideScrollList list;
        GuideHighlight highlight;
        std::optional<double> content_y;
    };
    auto scrolled = [](double content_y) {
        GuideScrollList list = kChannels;
        list.content_y = content_y;
        return list;
    };
    auto shorter = [](double content_height) {
        GuideScrollList list = kChannels;
        list.content_height = content_height;
        return list;
    };
    const Case cases[] = {
        {"inside: stays", kChannels, {540, 500, 60}, std::nullopt},
        {"touching the bottom edge: stays", kChannels, {540, 880, 60}, std::nullopt},
        {"touching the top edge: stays", scrolled(200), {540, 392, 60}, std::nullopt},
        // bottom at 392 + 548 + 50: down by 50 + 4
        {"below: its bottom 4 px above the list's", kChannels, {540, 930, 60}, 54},
        {"below, scrolled already", scrolled(300), {540, 930, 60}, 354},
        {"below, never past the end", scrolled(1400), {540, 930, 60}, 1426},
        // top 20 above the list's: up by 20 + 4
        {"above: its top 4 px below the list's", scrolled(300), {540, 372, 60}, 276},
        {"above, never before the start", scrolled(10), {540, 372, 60}, 0},
        {"the time-step buttons above: up by their distance", scrolled(700), {278, 350, 34}, 654},
        {"the preview's buttons far above", scrolled(700), {496, 200, 42}, 504},
        // the category column sits at 48..258 and the preview's buttons start at 492 in the pane
        {"left of the list (the category column): stays", scrolled(700), {48, 100, 42}, std::nullopt},
        {"at the list's left edge: moves", scrolled(700), {278, 100, 42}, 404},
        {"at the list's right edge: stays", kChannels, {1552, 930, 60}, std::nullopt},
        {"right of the list: stays", kChannels, {1600, 930, 60}, std::nullopt},
        {"content shorter than the list: stays at the start", shorter(192), {540, 930, 60}, 0},
        {"content shorter, scrolled off by a shrink: back to the start", [] {
             GuideScrollList list = kChannels;
             list.content_y = 500;
             list.content_height = 192;
             return list;
         }(), {540, 300, 60}, 0},
        {"taller than the list: its top first", scrolled(300), {540, 380, 700}, 284},
        {"no measure of the highlight: stays", kChannels, {540, kNoLength, 60}, std::nullopt},
        {"no column: stays", kChannels, {kNoLength, 930, 60}, std::nullopt},
        {"no content height: stays", shorter(kNoLength), {540, 930, 60}, std::nullopt},
        {"no offset, highlight below: the end", scrolled(kNoLength), {540, 930, 60}, 1426},
        {"no offset, highlight above: the start", scrolled(kNoLength), {540, 300, 60}, 0},
    };
    for (const Case& c : cases) {
        const auto got = guide_list_scroll(c.list, c.highlight);
        ASSERT_EQ(got.has_value(), c.content_y.has_value()) << c.what;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.content_y) << c.what;
        }
    }
}

TEST(GuideListScroll, CategoryListTakesOnlyItsOwnColumn) {
    // The category list at window x 48, 210 wide, 20 rows (838 px) in 300 px.
    const GuideScrollList categories{0, 48, 470, 210, 300, 838};
    // a category row below the fold
    EXPECT_EQ(guide_list_scroll(categories, {48, 790, 40}), 64.0);
    // the search field above it, in its column: up by its distance and the margin
    EXPECT_EQ(guide_list_scroll({200, 48, 470, 210, 300, 838}, {48, 392, 42}), 118.0);
    // a programme cell in the guide grid beside it
    EXPECT_EQ(guide_list_scroll(categories, {536, 790, 60}), std::nullopt);
    // x 257 is still the column's, 258 is past it
    EXPECT_EQ(guide_list_scroll(categories, {257, 790, 40}), 64.0);
    EXPECT_EQ(guide_list_scroll(categories, {258, 790, 40}), std::nullopt);
}

// A channel row the list has not made yet comes in from its index: rows of 60 at a 66 px pitch,
// in the 548 px list of 30 rows (1974 px), or of 200 rows and More channels (13248 px).
TEST(GuideListReveal, ChannelRowsFromTheirIndex) {
    EXPECT_EQ(guide_channel_row_top(0), 0);
    EXPECT_EQ(guide_channel_row_top(1), 66);
    EXPECT_EQ(guide_channel_row_top(1500), 99000);
    EXPECT_EQ(guide_channel_row_top(-3), 0);
}

TEST(GuideListReveal, BringsTheRowInWithItsMargin) {
    struct Case {
        const char* what;
        double content_y;
        double list_height;
        double content_height;
        double item_top;
        double item_height;
        std::optional<double> content_y_after;
    };
    const double row = kGuideChannelRowHeight;
    const Case cases[] = {
        {"inside with its margin: stays", 0, 548, 1974, 66, row, std::nullopt},
        {"4 px from the bottom edge: stays", 0, 548, 1974, 484, row, std::nullopt},
        {"4 px from the top edge: stays", 62, 548, 1974, 66, row, std::nullopt},
        // the row past the bottom edge, 528 … 588: its bottom 4 above the list's 548
        {"just below: its bottom 4 px above the list's", 0, 548, 1974, 528, row, 44},
        // where the list's own "contain" leaves row 7 of a 460 px list: flush, 62 … 522
        {"flush with the bottom edge: the margin is made", 62, 460, 13248, 462, row, 66},
        {"flush with the top edge: the margin is made", 66, 548, 1974, 66, row, 62},
        {"partly above: its top 4 px below the list's", 80, 548, 1974, 66, row, 62},
        {"far below: its bottom 4 px above the list's", 0, 460, 13248, 9900, row, 9504},
        {"far above: its top 4 px below the list's", 9504, 460, 13248, 6600, row, 6596},
        {"the first row: the start", 500, 460, 13248, 0, row, 0},
        {"the last row without more: the end, flush", 0, 460, 13194, 13134, row, 12734},
        {"the last row with More channels: 4 px above", 0, 460, 13248, 13134, row, 12738},
        {"content shorter than the list: the start", 150, 548, 192, 132, row, 0},
        {"taller than the list: its top first", 0, 40, 1974, 132, row, 128},
        {"no offset: stays", kNoLength, 548, 1974, 900, row, std::nullopt},
        {"no place: stays", 0, 548, 1974, kNoLength, row, std::nullopt},
        {"no content height: stays", 0, 548, kNoLength, 900, row, std::nullopt},
        {"no list height: stays", 0, kNoLength, 1974, 900, row, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = guide_list_reveal(c.content_y, c.list_height, c.content_height, c.item_top, c.item_height);
        ASSERT_EQ(got.has_value(), c.content_y_after.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.content_y_after);
        }
    }
}

} // namespace
} // namespace nortavine::desktop
