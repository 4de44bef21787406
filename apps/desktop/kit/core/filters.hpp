// A page's filters without Qt: the drop-down of the discover and anime pages (the option shown,
// the list's size, placement and scroll, the highlight's moves, whether a choice is reported), the
// bar the drop-downs share, and the chips of the other pages (one strip per filter).
//
// The screens (ui/FilterBar.qml, ui/FilterSelect.qml, ui/FilterChipsRow.qml ...) read these
// through the `FilterLayout` singleton.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace nortavine::desktop::filters {

// The closed drop-down is 68 high; its list opens 6 below it, rows 44 high on a 46 pitch inside
// 6 of padding, at most 320 high.
inline constexpr double kSelectHeight = 68;
inline constexpr double kListGap = 6;
inline constexpr double kRowPitch = 46;
inline constexpr double kListPadding = 6;
inline constexpr double kListMaxHeight = 320;

// The option a filter's `selectedIndex` names, brought into the list: clamp(index, 0, count − 1);
// 0 for an empty list.
int clamp_option_index(int index, std::size_t count);

// The open list's height: min(46 × count + 12, 320).
double option_list_height(std::size_t count);

// The list's vertical scroll (0 or negative): the highlighted row centred in the visible part, never
// past the first or the last row; a list that fits does not scroll.
double option_list_offset(std::size_t count, int highlighted);

// Where the list opens, relative to the drop-down's top: 74 (6 below it) when it fits below in the
// window, else above it (6 above) when it fits there, else below.
double option_list_y(double box_window_y, double window_height, double list_height);

enum class ListMove { Up, Down, Home, End };
// The highlight after a key: Up and Down stop at the ends (no wrap), Home and End jump there.
int move_highlight(int highlighted, std::size_t count, ListMove move);

// Choosing row `index` of `count` is reported only for a row that exists and whose option id
// differs from the filter's selected id (choosing the option in force reports nothing).
bool choice_reported(int index, std::size_t count, std::string_view option_id, std::string_view selected_id);

// One cell of a horizontal strip.
struct Cell {
    double x = 0;
    double width = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The drop-downs of a bar `bar_width` wide: equal shares, 14 apart, each at least 160 wide (too
// many for the bar run past its end, and the bar scrolls).
std::vector<Cell> bar_cells(double bar_width, std::size_t count);
// The cell of drop-down `index` of `count`; an index outside them (a drop-down on its way out
// as the filters change) gets an empty cell at the start.
Cell bar_cell(double bar_width, std::size_t count, std::int64_t index);
// How far the drop-downs reach: the end of the last one, 0 without any.
double bar_content_width(double bar_width, std::size_t count);

// The chips of one filter: each its label's width + 28, 8 apart, 4 before the first.
struct ChipStrip {
    std::vector<Cell> chips;
    double content_width = 8; // the chips, the gaps and 4 at each end
};
ChipStrip chip_strip(const std::vector<double>& label_widths);

// The horizontal scroll (0 or more) that brings the cell at `x` (`width` wide) into a view
// `view_width` wide over content `content_width` wide, `margin` clear on the side it comes in
// from; the scroll stays when the cell is already in view.
double scroll_to_show(double current, double x, double width, double view_width, double content_width,
                      double margin);

} // namespace nortavine::desktop::filters
