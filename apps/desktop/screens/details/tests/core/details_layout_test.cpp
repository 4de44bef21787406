// The details page's arithmetic: the header and the information column, the action buttons'
// focus numbers, when the page returns to its top, how the page and the episode strip follow the
// focused element, and where the episode cards stand. Offsets are content offsets: 0 at the top
// (or the strip's start), growing as the content moves up (or left).
#include "focus/core/focus.hpp"
#include "screens/details/core/details_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace nortavine::desktop;

namespace details_layout_test {

TEST(DetailsLayout, HeaderAndInformationColumn) {
    struct Case {
        double size;
        double header;
        double info;
    };
    const Case cases[] = {
        {1000, 820, 720}, // 82 % of the height; 904 is past the column's cap
        {600, 520, 504},                    // the header's floor (0.82 x 600 is 492)
        {1200, 984, 720},
        {700, 574, 604},
        {50, 520, 0}, // narrower than both margins: no column
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(details_header_height(c.size), c.header) << c.size;
        EXPECT_DOUBLE_EQ(details_info_width(c.size), c.info) << c.size;
    }
}

TEST(DetailsLayout, ActionColumns) {
    struct Case {
        const char* name;
        bool play;
        const char* word;
        ActionColumns expected;
    };
    const Case cases[] = {
        {"no Play, signed out: the button is no stop, the trailers start at 0", false, "signed-out", {0, 0, false}},
        {"Play, no library: the trailers follow Play", true, "unavailable", {1, 1, false}},
        {"Play and a saved title: library 1, trailers from 2", true, "saved", {1, 2, true}},
        {"no Play, not saved: library 0, trailers from 1", false, "not-saved", {0, 1, true}},
        {"Play, signed out: the trailers follow Play", true, "signed-out", {1, 1, false}},
        {"a word the page does not know shows an enabled button: a stop", true, "maybe", {1, 2, true}},
    };
    for (const auto& c : cases) {
        const ActionColumns got = details_action_columns(c.play, c.word);
        EXPECT_EQ(got.library_stop, c.expected.library_stop) << c.name;
        EXPECT_EQ(got.trailer_base, c.expected.trailer_base) << c.name;
        EXPECT_EQ(got.library, c.expected.library) << c.name;
    }
}

TEST(DetailsLayout, AtTop) {
    struct Case {
        const char* name;
        bool keys;
        const char* zone;
        int group;
        bool expected;
    };
    const Case cases[] = {
        {"the chrome", true, "nav", 2, true},
        {"the action row", true, "details", 0, true},
        {"the episodes", true, "details", 2, false},
        {"the pointer in use", false, "details", 0, false},
        {"a zone that differs by a blank", true, "details ", 0, false},
        {"a page's first row is not the details' top", true, "content", 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(details_at_top(c.keys, c.zone, c.group), c.expected) << c.name;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(DetailsLayout, PageFollowsTheFocus) {
    // The view's top is at window y 100, it is 800 high (its bottom at 900), the page 3000 high:
    // the content offset runs from 0 to 2200.
    struct Case {
        const char* name;
        double offset;
        double content_height;
        double y;
        double height;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"a top 30 below the view's top moves the page by 60", 500, 3000, 130, 310, 440},
        {"never above the page's top", 40, 3000, 130, 310, 0},
        {"already at the top: no move", 0, 3000, 130, 310, std::nullopt},
        {"a top exactly 90 below: no move", 500, 3000, 190, 310, std::nullopt},
        {"a bottom 10 above the view's bottom moves the page by 30", 500, 3000, 580, 310, 530},
        {"never past the page's end", 2190, 3000, 580, 310, 2200},
        {"at the end already: no move", 2200, 3000, 580, 310, std::nullopt},
        {"a bottom exactly 40 above: no move", 500, 3000, 550, 310, std::nullopt},
        {"inside both margins: no move", 500, 3000, 300, 200, std::nullopt},
        {"a tall element: its top wins", 500, 3000, 150, 2000, 460},
        {"a page shorter than the view never moves down", 0, 500, 580, 310, std::nullopt},
        {"a page whose height is not known does not move down", 500, kNaN, 580, 310, std::nullopt},
        {"a page whose height is not known still moves up", 500, kNaN, 130, 310, 440},
        {"a rectangle that is not a number moves nothing", 500, 3000, kNaN, 310, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> got = details_page_scroll(c.offset, 100, 800, c.content_height, c.y, c.height);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(DetailsLayout, EpisodeStripFollowsTheFocus) {
    // The strip starts at window x 48 and is 1000 wide; ten cards make a row of 3174, so the
    // offset runs from 0 to 2174. A card's window x is 48 + its x in the row - the offset.
    const double row = episode_row_width(10);
    const auto card_left = [](int index, double offset) { return 48 + episode_card_x(index) - offset; };
    struct Case {
        const char* name;
        double offset;
        double content_width;
        double x;
        std::optional<double> expected;
    };
    const Case cases[] = {
        // Card 3 ends at 1260 in the row: the view's right edge 6 beyond it means offset 266.
        {"past the right end: its right edge 6 inside", 0, row, card_left(3, 0), 266},
        {"the last card: the row's end", 0, row, card_left(9, 0), 2174},
        {"never past the row's end", 0, row, 5000, 2174},
        {"back to the first card: the start", 2174, row, card_left(0, 2174), 0},
        {"a card 6 inside the left edge: no move", 0, row, card_left(0, 0), std::nullopt},
        {"a card whose right edge is exactly 6 inside: no move", 266, row, card_left(3, 266), std::nullopt},
        {"a card fully inside: no move", 0, row, card_left(1, 0), std::nullopt},
        {"a row shorter than the strip never moves", 0, episode_row_width(2), 1100, std::nullopt},
        {"a row whose width is not known does not move", 0, kNaN, card_left(3, 0), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> got = episode_strip_scroll(c.offset, 48, 1000, c.content_width, c.x, 300);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(DetailsLayout, EpisodeCardsAndRow) {
    struct Case {
        int index;
        double x;
    };
    for (const Case& c : {Case{0, 6}, Case{1, 324}, Case{9, 2868}, Case{-2, 6}})
        EXPECT_DOUBLE_EQ(episode_card_x(c.index), c.x) << c.index;
    struct RowCase {
        int count;
        double width;
    };
    // Cards of 300, 18 between them, 6 at both ends.
    for (const RowCase& c : {RowCase{0, 12}, RowCase{1, 312}, RowCase{2, 630}, RowCase{10, 3174}})
        EXPECT_DOUBLE_EQ(episode_row_width(c.count), c.width) << c.count;
}

} // namespace details_layout_test
