// The calendar page: its month grid and the room it gets, the notices around the month and the
// page's scrolling to them, day cells and their marks, the texts of a day and of the day panel,
// the panel's list following the focus, and the region a month's answer becomes.
#include "content/core/convert.hpp"
#include "screens/calendar/core/calendar_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace nortavine::desktop {
namespace {

// Stands for a size that has not been worked out. Comparisons with it are false, so a plain lower
// or upper limit can let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The expected grid reads rows, cell width, cell height, height of all cells, panel below, panel
// width. Rows are days plus blanks over 7, rounded up: 31 days after 3 blanks is 34 cells, so 5
// rows.
TEST(CalendarGrid, RowsAndCellSizes) {
    struct Case {
        const char* what;
        double width;
        double height;
        std::size_t days;
        int blanks;
        CalendarGrid expected;
    };
    // The cells get the height less 84, with 8 between rows: 760 leaves 676, and five rows get
    // (676 - 4 * 8) / 5 = 128.8. At 500 high, six rows would get under 63, so the floor of 84
    // applies and the block grows to 6 * 84 + 5 * 8 = 544. Beside the panel the width loses 360
    // for it, 20 before it and six gaps of 8: (1100 - 428) / 7 = 96.
    const Case cases[] = {
        // 4, 5 and 6 week rows share 760 (the budget until the page sets one).
        {"28 days from a Monday: 4 rows", 1100, 760, 28, 0, {4, 96, 163, 676, false, 360}},
        {"28 days from a Tuesday: 5 rows", 1100, 760, 28, 1, {5, 96, 128.8, 676, false, 360}},
        {"31 days from a Thursday", 1100, 760, 31, 3, {5, 96, 128.8, 676, false, 360}},
        {"30 days after 6 blanks: 6 rows", 1100, 760, 30, 6, {6, 96, 106, 676, false, 360}},
        {"31 days from a Sunday: 6 rows", 1100, kNaN, 31, 6, {6, 96, 106, 676, false, 360}},
        {"little height: the floor of 84, taller than the budget", 1100, 500, 30, 6, {6, 96, 84, 544, false, 360}},
        {"negative blanks count as none", 1100, 760, 28, -3, {4, 96, 163, 676, false, 360}},
        // The mend: no cells at all is no block, never a height of -8.
        {"no days and no blanks", 1100, 760, 0, 0, {0, 96, 676, 0, false, 360}},
        {"blanks only", 1100, 760, 0, 3, {1, 96, 676, 676, false, 360}},
        {"a budget below 0 counts as 0", 1100, -56, 31, 3, {5, 96, 84, 452, false, 360}},
        // Width: seven cells of 60 with the panel beside need 848; narrower puts the panel below.
        {"900 wide", 900, 760, 28, 0, {4, 472.0 / 7, 163, 676, false, 360}},
        {"848 wide: just side by side", 848, 760, 28, 0, {4, 60, 163, 676, false, 360}},
        {"700 wide: the panel below, as wide as the view", 700, 760, 28, 0, {4, 652.0 / 7, 163, 676, true, 700}},
        {"300 wide: the smallest cells", 300, 760, 28, 0, {4, 60, 163, 676, true, 300}},
        {"a width that is not a number", kNaN, 760, 28, 0, {4, 60, 163, 676, true, 0}},
    };
    // Sizes are compared within 1e-9 because sevenths and fifths, such as 472 / 7 and 128.8, have
    // no exact binary form.
    for (const Case& c : cases) {
        const CalendarGrid grid = calendar_grid(c.width, c.height, c.days, c.blanks);
        EXPECT_EQ(grid.rows, c.expected.rows) << c.what;
        EXPECT_NEAR(grid.cell_width, c.expected.cell_width, 1e-9) << c.what;
        EXPECT_NEAR(grid.cell_height, c.expected.cell_height, 1e-9) << c.what;
        EXPECT_NEAR(grid.cells_height, c.expected.cells_height, 1e-9) << c.what;
        EXPECT_GE(grid.cells_height, 0) << c.what;
        EXPECT_EQ(grid.panel_below, c.expected.panel_below) << c.what;
        EXPECT_EQ(grid.panel_width, c.expected.panel_width) << c.what;
        // The grid's rows are the focus engine's week rows.
        EXPECT_EQ(static_cast<std::size_t>(grid.rows), calendar_week_rows(c.days, c.blanks)) << c.what;
    }
}

// A page of 900 loses 56 at its edges, 60 for a heading and 86 when a region comes before the
// month: 900 - 56 - 60 - 86 = 698. Each notice block then takes its own height plus a gap of 16,
// so 96 below leaves 586.
TEST(CalendarGrid, RoomUnderHeadingAndOptionRow) {
    struct Case {
        const char* what;
        double page;
        bool title;
        int index;
        double expected;
        // Notice blocks default to no height, so the cases without notices leave both out.
        double before = 0;
        double after = 0;
    };
    const Case cases[] = {
        {"alone", 900, false, 0, 844},
        {"under a heading", 900, true, 0, 784},
        {"under a heading and the option row", 900, true, 1, 698},
        {"after another region that is no option row still loses 86", 900, false, 1, 758},
        {"a page lower than its furniture gets 0, never less", 100, true, 1, 0},
        {"a page host not laid out yet", 0, false, 0, 0},
        {"not a number", kNaN, true, 1, 0},
        {"notices below the month: their block and the 16 above it", 900, true, 1, 698 - 96 - 16, 0, 96},
        {"notices above and below", 900, true, 1, 698 - 60 - 16 - 96 - 16, 60, 96},
        {"blocks without a height take no gap", 900, true, 1, 698, 0, 0},
        {"a block that is not a number counts as none", 900, true, 1, 698 - 96 - 16, kNaN, 96},
        {"notices taller than the page leave 0", 900, true, 1, 0, 0, 2000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calendar_area_height(c.page, c.title, c.index, c.before, c.after), c.expected) << c.what;
}

// The expected lists hold region indices in the page, not positions among the notices. With the
// calendar at 1, the row at 3 is passed over and the notices after it are 2 and 4. An index
// outside the regions gives two empty lists.
TEST(CalendarNotices, NoticeRegionsBeforeAndAfterTheMonth) {
    struct Case {
        const char* what;
        std::vector<std::string> kinds;
        int calendar;
        CalendarNotices expected;
    };
    const Case cases[] = {
        {"the month alone", {"filters", "calendar"}, 1, {}},
        {"some saved series left out: a notice after the month", {"filters", "calendar", "notice"}, 1, {{}, {2}}},
        {"a notice in place of the option row", {"notice", "calendar"}, 1, {{0}, {}}},
        {"several, in the page's order on both sides", {"notice", "calendar", "notice", "row", "notice"}, 1, {{0}, {2, 4}}},
        {"the calendar first", {"calendar", "notice"}, 0, {{}, {1}}},
        {"no calendar", {"filters", "notice"}, -1, {}},
        {"a calendar index past the regions", {"notice", "notice"}, 2, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(calendar_notices(c.kinds, c.calendar), c.expected) << c.what;
}

// Beside the month, the panel's last entry and the last week row both count as the end, since
// either can be the lowest thing focused. With the panel below, only its last entry does, unless
// the day has no entries. Three entries after five week rows put the last one on row 5 + 3 = 8.
TEST(CalendarScroll, TheMonthsLastRowsBringTheNoticesBelowIntoView) {
    // January 2026 from a Thursday: 5 week rows (rows 1 to 5), then the entries (rows 6 on).
    struct Case {
        const char* what;
        int row;
        std::size_t entries;
        bool panel_below;
        bool notices;
        bool expected;
    };
    const Case cases[] = {
        {"the last week row, the panel beside", 5, 3, false, true, true},
        {"the panel's last entry, beside", 8, 3, false, true, true},
        {"an earlier entry", 7, 3, false, true, false},
        {"an earlier week row", 4, 3, false, true, false},
        {"the pills", 0, 3, false, true, false},
        {"the panel below: its last entry", 8, 3, true, true, true},
        {"the panel below: the last week row is not the lowest", 5, 3, true, true, false},
        {"the panel below, a day without entries: the last week row", 5, 0, true, true, true},
        {"no notices below the month", 5, 3, false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calendar_reveals_end(c.row, 31, 3, c.entries, c.panel_below, c.notices), c.expected) << c.what;

    // A slot at window y 100, 460 high, scrolled to 300 of 0..800. The regular rule keeps the
    // element's bottom 40 above the bottom; toward the end it goes on as far as the element's top
    // stays 90 below the top.
    auto at = [](bool to_end, double offset, double rect_y, double rect_height, bool at_top = false) {
        // The slot spans window y 100 to 560, so an element's top should stay at or below 190 and
        // its bottom at or above 520. A result is the new scroll offset, and nullopt means no
        // move.
        return calendar_scroll_target(ScrollInput{at_top, false, offset, 0, 800, 100, 460, rect_y, rect_height}, to_end);
    };
    EXPECT_EQ(at(false, 300, 300, 100), std::nullopt) << "in view: the page list's rule stays";
    // The element's top at 300 may rise to 190, which is 110 further: 300 + 110 = 410.
    EXPECT_EQ(at(true, 300, 300, 100), 300.0 + 300 - 190) << "in view, at the month's end: on until its top is 90 down";
    // The same 110 would lead to 810, which the scroll range cuts to 800. From 800 the cut target
    // equals the current offset, so the next case reports no move.
    EXPECT_EQ(at(true, 700, 300, 100), 800.0) << "no further than the end";
    EXPECT_EQ(at(true, 800, 300, 100), std::nullopt) << "at the end already";
    // The top at 150 is 40 above the margin at 190, so the offset drops from 300 to 260 even
    // though the scroll was asked to go toward the end.
    EXPECT_EQ(at(true, 300, 150, 100), 260.0) << "an element above the margin comes back down to it";
    // Between the two margins there are 330, too few for 500. The bottom at 800 is brought to 520
    // instead, which adds 280 to the offset.
    EXPECT_EQ(at(true, 300, 300, 500), 580.0) << "an element taller than the room: the page list's rule";
    EXPECT_EQ(at(true, 300, 300, 100, true), 0.0) << "the chrome focused: the top";
    EXPECT_EQ(at(true, 300, 300, 0), std::nullopt) << "an element of no height moves nothing";
}

// Index plus blanks gives the cell: the remainder by 7 is the column, the quotient the week. Index
// 30 after 6 blanks is cell 36, so column 1, week 5, at x 1 * 104 and y 5 * 128. The focus triple
// is region, row and column, its row one more than the week because row 0 belongs to the month's
// pills.
TEST(CalendarGrid, WhereADaySitsAndItsFocus) {
    struct Case {
        const char* what;
        int index;
        int blanks;
        CalendarCellPlace expected;
    };
    // Cells 96 x 120 with 8 between.
    const Case cases[] = {
        {"day 1 of a month starting on a Thursday", 0, 3, {3, 0, 312, 0, {2, 1, 3}}},
        {"day 5 starts the second week", 4, 3, {0, 1, 0, 128, {2, 2, 0}}},
        {"the first Sunday", 3, 3, {6, 0, 624, 0, {2, 1, 6}}},
        {"day 31 of a month starting on a Sunday", 30, 6, {1, 5, 104, 640, {2, 6, 1}}},
        {"a negative index counts as day 1", -4, 0, {0, 0, 0, 0, {2, 1, 0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(calendar_cell_place(2, c.index, c.blanks, 96, 120), c.expected) << c.what;

    // The panel's entries follow the week rows: 31 days after 3 blanks have 5.
    EXPECT_EQ(calendar_entry_focus_row(31, 3, 0), 6);
    // An entry's row is the number of week rows plus 1 plus its index: 5 + 1 + 2 = 8. A month of
    // six week rows moves the first entry to 7, so these rows cannot be fixed numbers.
    EXPECT_EQ(calendar_entry_focus_row(31, 3, 2), 8);
    EXPECT_EQ(calendar_entry_focus_row(30, 6, 0), 7);
}

TEST(CalendarMarks, SizeLayersAndBadge) {
    struct Size {
        double cell_height;
        double height;
    };
    // A mark is 44 lower than its cell, held between 24 and 72: 84 gives 40, 200 stops at 72, and
    // 60 would give 16 but gets 24. An unknown cell height falls back to the smallest mark. The
    // width keeps a poster's 2:3 shape.
    for (const Size& s : {Size{84, 40}, Size{116, 72}, Size{200, 72}, Size{60, 24}, Size{kNaN, 24}}) {
        const CalendarMarkSize size = calendar_mark_size(s.cell_height);
        EXPECT_EQ(size.height, s.height) << s.cell_height;
        EXPECT_NEAR(size.width, s.height * 2 / 3, 1e-12) << s.cell_height;
    }

    struct Count {
        int count;
        int layers;
        const char* badge;
    };
    // One layer is drawn behind the mark for each further entry, up to two, while the badge goes
    // on counting. Seven entries therefore show two layers and a 7. A single entry, or a count of
    // none or less, has neither.
    for (const Count& c : {Count{-1, 0, ""}, Count{0, 0, ""}, Count{1, 0, ""}, Count{2, 1, "\u00d7" "2"},
                           Count{3, 2, "\u00d7" "3"}, Count{7, 2, "\u00d7" "7"}, Count{12, 2, "\u00d7" "12"}}) {
        EXPECT_EQ(calendar_stack_layers(c.count), c.layers) << c.count;
        EXPECT_EQ(calendar_mark_badge(c.count), c.badge) << c.count;
    }
}

// A busy day never draws a mark over another or past its cell: what does not fit is counted.
TEST(CalendarMarks, TheMarksThatFitAndACountOfTheRest) {
    // Marks start 8 from the left, stand 6 apart and must end 8 before the cell's right edge. A
    // stack is 4 wider per layer, so a count of 3 with width 48 ends at 8 + 48 + 8 = 64 and the
    // next mark starts at 70.
    struct Case {
        const char* what;
        double cell_width;
        double mark_width;
        std::vector<int> counts;
        CalendarMarkRow row;
    };
    // Room for the chip decides how many marks stay. In a cell of 120 a second mark would end at
    // 110, inside the limit of 112, but a chip after it would start at 116, so the chip takes its
    // place at 62. The chip counts entries, not marks: leaving out stacks of 3 and 1 gives +4. It
    // is 22 wide with one digit and 29 with two.
    const Case cases[] = {
        {"none", 96, 48, {}, {}},
        {"one sits at the left", 96, 48, {1}, {{8}, "", 0, 0}},
        {"two that fit keep a 6 px gap", 200, 48, {1, 1}, {{8, 62}, "", 0, 0}},
        {"a stack's card edges keep the next one off", 200, 48, {3, 1}, {{8, 70}, "", 0, 0}},
        {"three in a 96 wide cell: one and the rest counted", 96, 48, {1, 1, 1}, {{8}, "+2", 62, 22}},
        {"the chip takes the place of a mark that would fit", 120, 48, {1, 1, 1}, {{8}, "+2", 62, 22}},
        {"the chip counts the entries left out", 96, 48, {2, 3, 1}, {{8}, "+4", 66, 22}},
        {"ten games on a wide day", 300, 26, std::vector<int>(10, 1), {{8, 40, 72, 104, 136, 168, 200, 232}, "+2", 264, 22}},
        {"a narrow cell shows the chip alone", 60, 30, {1, 1}, {{}, "+2", 8, 22}},
        {"a count below one is one entry", 60, 30, {0, -3}, {{}, "+2", 8, 22}},
        {"twelve left out", 60, 30, std::vector<int>(12, 1), {{}, "+12", 8, 29}},
        {"a width that is not a number", kNaN, 30, {1}, {{}, "+1", 8, 22}},
    };
    for (const Case& c : cases) {
        const CalendarMarkRow row = calendar_mark_row(c.cell_width, c.mark_width, c.counts);
        EXPECT_EQ(row, c.row) << c.what;
        // Nothing drawn over another, nothing past the cell's right inset.
        double end = 0;
        // Checks spacing apart from the expected positions, so a wrong number typed into the table
        // can't hide an overlap. The end of each mark includes its stack's layers, 4 for each.
        for (std::size_t i = 0; i < row.x.size(); ++i) {
            EXPECT_GE(row.x[i], end + (i == 0 ? 8 : 6)) << c.what;
            end = row.x[i] + c.mark_width + 4 * calendar_stack_layers(c.counts[i]);
        }
        // A comparison with NaN is false, so the right edge can be checked only when the cell has
        // a real width. Without a chip its position and width are 0 and the last mark decides.
        if (!std::isnan(c.cell_width)) {
            EXPECT_LE(std::max(end, row.more_x + row.more_width), c.cell_width - 8) << c.what;
        }
    }
}

// A picture is shown whole when width over height lies from 0.8 to 1.25, both ends included: 200
// by 250 and 250 by 200 just pass, while 199 by 250 is 0.796 and fills the box. Sizes that are
// zero, negative or not finite count as no logo, even when their ratio would be 1.
TEST(CalendarMarks, LogosShowWholePostersFillTheBox) {
    struct Picture {
        const char* what;
        double width;
        double height;
        bool whole;
    };
    const Picture pictures[] = {
        {"a square team logo", 500, 500, true},
        {"a badge a little wider", 250, 200, true},
        {"a badge a little taller", 200, 250, true},
        {"a 2:3 poster", 240, 360, false},
        {"a 16:9 still", 640, 360, false},
        {"just too narrow for a logo", 199, 250, false},
        {"just too wide for a logo", 251, 200, false},
        {"not loaded yet", 0, 0, false},
        {"no height", 300, 0, false},
        {"negative", -300, -300, false},
        {"not a number", kNaN, 300, false},
        {"infinite", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), false},
    };
    for (const Picture& p : pictures) EXPECT_EQ(calendar_picture_whole(p.width, p.height), p.whole) << p.what;
}

// The entry count includes the games, so episodes are the difference: 3 entries with 1 game read
// as 2 episodes and 1 game. Games are limited to the entries and negative entries count as none,
// which keeps the episode count from going below 0.
TEST(CalendarTexts, DayLabelsCountOneAndMany) {
    struct Case {
        int day;
        int entries;
        int games;
        const char* label;
    };
    const Case cases[] = {
        {14, 0, 0, "14"},
        {14, 1, 0, "14, 1 episode"},
        {14, 2, 0, "14, 2 episodes"},
        {3, 1, 1, "3, 1 game"},
        {3, 4, 4, "3, 4 games"},
        {9, 3, 1, "9, 2 episodes, 1 game"},
        {9, 2, 1, "9, 1 episode, 1 game"},
        {1, -2, 0, "1"},
        {1, 2, 5, "1, 2 games"}, // more games than entries: all of them games
    };
    for (const Case& c : cases) EXPECT_EQ(calendar_day_label(c.day, c.entries, c.games), c.label) << c.label;
}

// Only an empty description is replaced; a single space stays as it is. The entry's label keeps
// its comma and space even when the second part is empty.
TEST(CalendarTexts, DayPanelTexts) {
    EXPECT_EQ(calendar_count_line(0), "Nothing scheduled on this day.");
    EXPECT_EQ(calendar_count_line(-1), "Nothing scheduled on this day.");
    EXPECT_EQ(calendar_count_line(1), "1 scheduled");
    EXPECT_EQ(calendar_count_line(3), "3 scheduled");
    EXPECT_EQ(calendar_entry_description(""), "No description yet.");
    EXPECT_EQ(calendar_entry_description(" "), " ");
    EXPECT_EQ(calendar_entry_description("A door."), "A door.");
    EXPECT_EQ(calendar_entry_label("Dark", "S2 \u00b7 E5"), "Dark, S2 \u00b7 E5");
    EXPECT_EQ(calendar_entry_label("Dark", ""), "Dark, ");
}

TEST(CalendarDayPanel, ListFollowsTheFocus) {
    // A list at (100, 200), 328 x 300, whose rows are 600 high together.
    auto at = [](double offset, double x, double y, double h) {
        // The fields are the offset, the list's x, y, width and height, the content's height, then
        // the focused item's x, y and height. The item is given where it appears now, so the
        // offset changes by the distance it sticks out.
        return calendar_list_scroll(CalendarListScroll{offset, 100, 200, 328, 300, 600, x, y, h});
    };
    // The row ends at 460 + 108 = 568 and the list at 500, so the offset grows by 68.
    EXPECT_EQ(at(0, 100, 460, 108), 68.0) << "a row whose bottom is 68 below the list's bottom";
    EXPECT_EQ(at(68, 100, 150, 108), 18.0) << "a row whose top is 50 above the list's top";
    // The row's top is 100 above the list's, which would lead from 40 to -60 and stops at 0.
    EXPECT_EQ(at(40, 100, 100, 108), 0.0) << "never above the top";
    // The row ends 508 below the list, but 600 of content in a list of 300 can scroll by no more
    // than 300.
    EXPECT_EQ(at(280, 100, 900, 108), 300.0) << "never past the end";
    EXPECT_EQ(at(0, 100, 250, 108), std::nullopt) << "a row inside the list";
    // The focus moves among day cells too, and those must not scroll the panel's list. Only an x
    // from 100 up to, but not including, 428 belongs to it.
    EXPECT_EQ(at(0, 40, 900, 108), std::nullopt) << "a day cell left of the list";
    EXPECT_EQ(at(0, 428, 900, 108), std::nullopt) << "right of the list";
    EXPECT_EQ(calendar_list_scroll(CalendarListScroll{0, 100, 200, 328, 300, 200, 100, 460, 108}), std::nullopt)
        << "content shorter than the list never scrolls";
}

// ---- the region of a month's answer

CalendarItem episode(std::string id, std::string title, std::optional<std::string> poster) {
    MediaRef ref;
    ref.id = MediaId{MediaIdKind::Imdb, id};
    ref.title = title;
    ref.kind = MediaKind::Series;
    return CalendarItem{"imdb:" + id, std::move(title), "S1 \u00b7 E1", std::move(poster), std::nullopt, ref};
}

// The empty last field means there is no title to open, and that is what the lists in the page
// tables are checked for. Each game has the same poster address and id, whatever its title.
CalendarItem game(std::string title) { return CalendarItem{"nhl:1", std::move(title), "NHL \u00b7 7:00 PM", "badge", "Arena", {}}; }

// The 14th, at index 13, holds one series twice and a game, so its entries outnumber its marks.
// The 21st has a poster and the 22nd has none, which shows which addresses are asked for.
CalendarRegion january() {
    CalendarRegion region;
    region.title = "January 2026";
    region.previous = "2025-12";
    region.next = "2026-02";
    region.first_weekday = 3;
    for (std::uint32_t d = 1; d <= 31; ++d) region.days.push_back(CalendarDay{"Day " + std::to_string(d), {}, d, d == 14});
    region.days[13].items = {episode("tt1", "Dark", "dark.jpg"), episode("tt1", "Dark", "dark.jpg"), game("A @ B")};
    region.days[20].items = {episode("tt2", "Severance", "sev.jpg")};
    region.days[21].items = {episode("tt3", "No Poster", std::nullopt)};
    region.focus_day = 13;
    return region;
}

TEST(CalendarRegionRecord, MonthFieldsFocusDayAndTheDayShown) {
    const PageRegionData record = calendar_region_record(january());
    EXPECT_EQ(record.kind, "calendar");
    EXPECT_EQ(record.title, "January 2026");
    EXPECT_EQ(record.previous_month, "2025-12");
    EXPECT_EQ(record.next_month, "2026-02");
    EXPECT_EQ(record.leading_blanks, 3);
    EXPECT_EQ(record.selected_day, 13);
    ASSERT_EQ(record.days.size(), 31U);
    const CalendarDayData& day = record.days[13];
    EXPECT_EQ(day.entry_count, 3);
    EXPECT_EQ(day.game_count, 1);
    EXPECT_TRUE(day.today);
    // Three entries make two marks: the two episodes of Dark share one with a count of 2, and the
    // game has its own.
    ASSERT_EQ(day.marks.size(), 2U);
    EXPECT_EQ(day.marks[0].count, 2);
    EXPECT_EQ(calendar_day_label(day.day, day.entry_count, day.game_count), "14, 2 episodes, 1 game");
    ASSERT_EQ(record.entries.size(), 3U) << "the panel lists the focus day, not the first";
    EXPECT_EQ(record.entries[2].title, "A @ B");
    EXPECT_EQ(record.entries[2].description, "Arena");
}

// An answer's focus day and first weekday are limited to what the grid can hold. Focus 40 in a
// month of 30 days becomes index 29 and weekday 9 becomes 6. An empty month has no last day to
// fall back on, so it selects 0 and lists nothing.
TEST(CalendarRegionRecord, FocusDayAndFirstWeekdayOutsideTheMonth) {
    struct Case {
        const char* what;
        std::size_t days;
        std::size_t focus;
        std::uint32_t weekday;
        int selected;
        int blanks;
    };
    const Case cases[] = {
        {"focus past the last day: the last day", 30, 40, 0, 29, 0},
        {"no days: day 0 and no entries", 0, 5, 6, 0, 6},
        {"a first weekday past Sunday is limited to Sunday", 28, 0, 9, 0, 6},
    };
    for (const Case& c : cases) {
        CalendarRegion region;
        for (std::size_t d = 0; d < c.days; ++d)
            region.days.push_back(CalendarDay{"", {episode("tt9", "X", std::nullopt)}, static_cast<std::uint32_t>(d + 1), false});
        region.focus_day = c.focus;
        region.first_weekday = c.weekday;
        const PageRegionData record = calendar_region_record(region);
        EXPECT_EQ(record.selected_day, c.selected) << c.what;
        EXPECT_EQ(record.leading_blanks, c.blanks) << c.what;
        EXPECT_EQ(record.entries.size(), c.days == 0 ? 0U : 1U) << c.what;
    }
}

TEST(CalendarRegionRecord, PageTablesKeepEveryDayAndAskEachPosterOnce) {
    PageContent content;
    content.title = "Calendar";
    content.regions.emplace_back(FiltersRegion{});
    content.regions.emplace_back(january());
    const ConvertedPage page = convert_page_content(content);
    // Stops the test here if region 1 has no table, because at(1) on the next line would throw.
    // The filters come first, so the calendar's tables are under 1.
    ASSERT_EQ(page.row_cards.count(1), 1U);
    const RowCards& cards = page.row_cards.at(1);
    EXPECT_EQ(cards.shown, 13U);
    ASSERT_EQ(cards.entry_rows.size(), 31U);
    // The rows of all 31 days are kept, not just those of the focus day, so another day's entries
    // can be shown from this table. Both tables are indexed by day first, then by entry.
    EXPECT_EQ(cards.entry_rows[20].at(0).title, "Severance");
    EXPECT_FALSE(cards.lists[13][2].has_value()) << "a game opens no title";
    EXPECT_EQ(cards.lists[20][0]->title, "Severance");
    // Unlike the rows and titles, the actions cover only the day shown, here the 14th with its
    // three entries. They have to match the panel's list, since a card is activated by its index
    // there.
    EXPECT_EQ(page.card_actions[1].size(), 3U) << "one empty action per entry of the day shown";
    // Addresses come in the order of the days and are numbered from 0. The second dark.jpg adds no
    // request, and neither does the 22nd's entry without a poster, so four items with entries on
    // the first two days and one more leave three requests.
    const std::vector<ArtworkRequest> expected{
        {1, 0, "dark.jpg", false, true}, {1, 1, "badge", false, true}, {1, 2, "sev.jpg", false, true}};
    EXPECT_EQ(page.artwork, expected);
}

} // namespace
} // namespace nortavine::desktop
