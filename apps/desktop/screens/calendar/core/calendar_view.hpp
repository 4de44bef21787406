// The calendar page's arithmetic and texts: the room the month view gets under the page's heading
// and option row and beside its notices, which regions are those notices, where the page scrolls, the month grid (week rows, cell sizes, where a day's cell sits and which focus
// position it has), the poster marks of a day cell, the texts read aloud for a day and shown in
// the day panel, and how the day panel's list follows the focus.
//
// Lengths are logical pixels. The QML month view reads these through the `CalendarLayout`
// singleton (src/calendar_layout_global.hpp); nothing here keeps state.
#pragma once

#include "focus/core/focus.hpp"
#include "focus/core/focus_scroll.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

inline constexpr double kCalendarPanelWidth = 360;     // the day panel beside the grid
inline constexpr double kCalendarPanelGap = 20;        // between the grid and the day panel
inline constexpr double kCalendarCellGap = 8;          // between columns and between week rows
inline constexpr double kCalendarMinCellWidth = 60;
inline constexpr double kCalendarMinCellHeight = 84;
inline constexpr double kCalendarGridHeightUnset = 760; // the grid's budget until the page sets one
inline constexpr double kCalendarHeaderBudget = 84;     // of the budget: the weekday row and its gaps
inline constexpr int kCalendarWeekDays = 7;

// The height the month view may share among its week rows: the page's height less the slot's
// padding (32 above, 24 below), 60 for a heading, 86 for an option row above the calendar (a
// calendar at region index 1), and each block of notices that has a height (`notices_before`
// above the month, `notices_after` below it) with the 16 that parts it from the month. Never
// below 0, and 0 for a height that is not a number (a block's that is not one counts as 0).
double calendar_area_height(double page_height, bool has_title, int calendar_index, double notices_before = 0,
                            double notices_after = 0);

// ---- the page's notices

// The regions the slot shows as notices around the month, as region indices in the page's order:
// every "notice" region before the calendar (drawn above the month, under the heading and the
// option row) and after it (drawn below the month). The slot shows no other kind of region. No
// calendar among `kinds` (an index below 0 or past them): none.
struct CalendarNotices {
    std::vector<int> before;
    std::vector<int> after;
    friend bool operator==(const CalendarNotices&, const CalendarNotices&) = default;
};
CalendarNotices calendar_notices(const std::vector<std::string>& kinds, int calendar_index);

// ---- the slot's scrolling

// Whether the calendar's focus row `row` is where the month ends for the keys, so that the slot
// scrolls on to show the notices below the month (`notices_after`; without them never): the last
// week row or the day panel's last entry, and with the panel below the grid only the lowest of
// them (the last entry, the last week row for a day without entries).
bool calendar_reveals_end(int row, std::size_t days, int leading_blanks, std::size_t entries, bool panel_below,
                          bool notices_after);

// Where the slot scrolls to: as the page list does (`scroll_target`), and with `to_end` further
// down to the slot's end, as far as the focused element's top stays 90 below the slot's top.
std::optional<double> calendar_scroll_target(const ScrollInput& input, bool to_end);

// The month grid of a view `view_width` wide with `grid_height` to share among its week rows.
// Beside the grid stands the 360 wide day panel, 20 away; a view too narrow for seven cells of
// the smallest width and the panel puts the panel below the grid, as wide as the view.
struct CalendarGrid {
    int rows = 0;            // week rows: ceil((blanks + days) / 7), blanks below 0 counting as 0
    double cell_width = 0;   // at least 60
    double cell_height = 0;  // at least 84
    double cells_height = 0; // the block of cells: rows of cell_height with 8 between, 0 without rows
    bool panel_below = false;
    double panel_width = kCalendarPanelWidth;
    friend bool operator==(const CalendarGrid&, const CalendarGrid&) = default;
};
// A `grid_height` that is not a number counts as unset (760); one below 0 as 0. A width that is
// not a number gives the smallest cells.
CalendarGrid calendar_grid(double view_width, double grid_height, std::size_t days, int leading_blanks);

// Where day `index` (0-based) of the month sits: its column (Monday 0) and week row, its corner
// inside the block of cells, and its focus position in the calendar region (the week rows are
// focus rows 1 and on, below the month header's row 0).
struct CalendarCellPlace {
    int column = 0;
    int week_row = 0;
    double x = 0;
    double y = 0;
    FocusPosition focus;
    friend bool operator==(const CalendarCellPlace&, const CalendarCellPlace&) = default;
};
CalendarCellPlace calendar_cell_place(int region, int index, int leading_blanks, double cell_width, double cell_height);

// The focus row of entry `index` of the day panel: after the header and the week rows.
int calendar_entry_focus_row(std::size_t days, int leading_blanks, int index);

// ---- the poster marks of a day cell

// A mark is a 2:3 poster: height clamp(cell_height - 44, 24, 72).
struct CalendarMarkSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const CalendarMarkSize&, const CalendarMarkSize&) = default;
};
CalendarMarkSize calendar_mark_size(double cell_height);
// How the marks of a day cell sit along its bottom edge, none over another nor past the cell:
// from 8 inside its left edge to 8 inside its right one, in order, 6 apart, each as wide as
// `mark_width` and the card edges and count badge it draws past its right edge (4 for each card
// edge, `calendar_stack_layers` of its count). The marks that fit are shown; when some do not, a
// chip "+N" (N: the entries of the marks left out, a mark of a count below 1 counting as one)
// follows the last one shown, fewer marks being shown to make room for it, and stands alone at
// the left when not even one mark fits beside it. A width that is not a number fits nothing.
struct CalendarMarkRow {
    std::vector<double> x;  // the left edge of each mark shown
    std::string more;       // "+N", or "" when every mark shows
    double more_x = 0;
    double more_width = 0;  // 8 plus 7 for each character of `more`
    friend bool operator==(const CalendarMarkRow&, const CalendarMarkRow&) = default;
};
CalendarMarkRow calendar_mark_row(double cell_width, double mark_width, const std::vector<int>& counts);
// The card edges drawn behind a mark that stands for `count` items: 0, 1 for two, 2 for more.
int calendar_stack_layers(int count);
// The count badge of a mark: "×" and the count, shown from a count of 2.
std::string calendar_mark_badge(int count);
// Whether a picture of `width` x `height` is shown whole, centred in a mark's or an entry row's
// 2:3 box, instead of cropped to fill it: an about square one (width over height from 0.8 to
// 1.25), as team logos and badges come, whose sides the crop would cut off. Posters, and wider or
// taller pictures, fill the box. No size yet (not loaded, not a number, 0): false.
bool calendar_picture_whole(double width, double height);

// ---- texts

// What a day cell is read aloud as: its day number, then the episodes and the games of the day:
// "14", "14, 1 episode", "14, 3 episodes", "14, 1 game", "14, 2 episodes, 1 game". Counts below
// 0 count as 0; `games` is at most `entries`.
std::string calendar_day_label(int day, int entries, int games);
// The day panel's count line: "Nothing scheduled on this day." or "N scheduled".
std::string calendar_count_line(int entries);
// An entry's description, or "No description yet." when it has none.
std::string calendar_entry_description(std::string_view description);
// What an entry row is read aloud as: its title, ", " and its meta line.
std::string calendar_entry_label(std::string_view title, std::string_view meta);

// ---- the day panel's list follows the focus

// The list's new content offset (0 at the top) so that the focused element shows whole, or none
// to stay: an element outside the list's columns (`rect_x` before `list_x` or past its width)
// moves nothing; one above the list's top brings its top to the top, one below its bottom its
// bottom to the bottom; always within 0 and the content's height less the list's.
struct CalendarListScroll {
    double offset = 0;
    double list_x = 0;
    double list_y = 0;
    double list_width = 0;
    double list_height = 0;
    double content_height = 0;
    double rect_x = 0;
    double rect_y = 0;
    double rect_height = 0;
};
std::optional<double> calendar_list_scroll(const CalendarListScroll& input);

} // namespace nortavine::desktop
