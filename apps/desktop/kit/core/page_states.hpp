// The sizes and positions of the page's quiet parts: the loading skeleton of For you, the
// "Load more" button under a grid, notice cards, and the settings-styled page's filter column and
// notice paragraph. Plain arithmetic, shown to QML through the PageStateLayout singleton.
#pragma once

#include <cstddef>

namespace nortavine::desktop::page_states {

// The focus row of "Load more" under a grid of `cards` cards in `columns` columns (0 counts as 1):
// the row after the grid's last line, ceil(cards / columns); 0 for an empty grid.
int load_more_row(std::size_t cards, int columns);

// x of a button `button_width` wide centred in a section `section_width` wide; never below 0.
double centred_x(double section_width, double button_width);

// The skeleton's hero block: 0.7 of the page's height, at least 420.
double skeleton_hero_height(double page_height);

// One skeleton row at a card scale: a 20-high title bar, 14 of space, a poster-high strip.
double skeleton_row_height(double card_scale);

// Nine skeleton cards of the card scale's poster width with 18 between them.
double skeleton_strip_width(double card_scale);

// A notice card: as wide as its section leaves (`available`), at most 760.
double notice_width(double available);

// A notice card's height for its heading and message heights: 22 above and below, and at least
// the 40 of its badge.
double notice_height(double heading_height, double message_height);

// The settings-styled page's filter column: 152 below a page width of 900, 204 below 1100, else 244.
double filter_column_width(double page_width);

// A filter chip: its content plus 28, never narrower than the column.
double filter_chip_width(double column_width, double content_width);

// The settings-styled page's notice paragraph: its column's width, at most 900.
double page_notice_width(double content_width);

// The settings groups' item grid: 2 columns below a page width of 900, 3 below 1400, else 6.
int settings_grid_columns(double page_width);

// Rows of `items` items in `columns` columns: ceil(items / columns); none without items (no
// columns count as one).
int settings_grid_rows(int items, int columns);

// The item a grid cell holds: column + row × columns, kept inside the 32-bit range; −1 for a
// negative row or column.
int settings_grid_item(int row, int column, int columns);

// The width of a settings group's header, divider and grid: its column (at most 900) less 20 on
// either side, never negative.
double settings_group_width(double content_width);

} // namespace nortavine::desktop::page_states
