/*
 * Answers layout questions from the numbers passed in, with no state between calls. Most results
 * are a formula with a floor or a cap. The settings grid is meant to be used in sequence: the page
 * width gives the columns, and those give the rows and the item in each cell. The "Load more" row
 * comes from the focus code's own grid rows.
 */
#include "kit/core/page_states.hpp"

#include "focus/core/focus.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace nortavine::desktop::page_states {

namespace {

constexpr double kPosterWidth = 123;
constexpr double kPosterHeight = 184.5;
constexpr int kSkeletonCards = 9;
constexpr double kSkeletonGap = 18;

} // namespace

int load_more_row(std::size_t cards, int columns) {
    // The focus map's own rows of the grid, so the button and the focus engine never disagree.
    const std::size_t per_row = static_cast<std::size_t>(std::max(columns, 1));
    // The last row's index in the focus map. The map must hold at least one row, since an unsigned
    // size of 0 less one would wrap.
    const std::size_t rows = grid_row_widths(cards, per_row, true).size() - 1;
    return static_cast<int>(std::min<std::size_t>(rows, std::numeric_limits<int>::max()));
}

double centred_x(double section_width, double button_width) { return std::max(section_width - button_width, 0.0) * 0.5; }

double skeleton_hero_height(double page_height) { return std::max(0.7 * page_height, 420.0); }

double skeleton_row_height(double card_scale) { return 20 + 14 + card_scale * kPosterHeight; }

double skeleton_strip_width(double card_scale) {
    // Only the cards scale, not the gaps: 1107 + 144 = 1251 at scale 1, 2214 + 144 = 2358 at scale
    // 2.
    return kSkeletonCards * card_scale * kPosterWidth + (kSkeletonCards - 1) * kSkeletonGap;
}

double notice_width(double available) { return std::clamp(available, 0.0, 760.0); }

double notice_height(double heading_height, double message_height) {
    return 22 + std::max(40.0, heading_height + 4 + message_height) + 22;
}

double filter_column_width(double page_width) {
    if (page_width < 900) return 152;
    if (page_width < 1100) return 204;
    return 244;
}

double filter_chip_width(double column_width, double content_width) { return std::max(column_width, content_width + 28); }

double page_notice_width(double content_width) { return std::clamp(content_width, 0.0, 900.0); }

int settings_grid_columns(double page_width) {
    if (!(page_width >= 900)) return 2; // not a number counts as narrow
    return page_width < 1400 ? 3 : 6;
}

int settings_grid_rows(int items, int columns) {
    if (items <= 0) return 0;
    const int per_row = std::max(columns, 1);
    // Adding the remainder's row separately avoids the overflow that rounding up by addition could
    // cause; 7 items in 3 columns give 2 + 1 = 3.
    return items / per_row + (items % per_row != 0 ? 1 : 0);
}

int settings_grid_item(int row, int column, int columns) {
    if (row < 0 || column < 0) return -1;
    // The number of items is not known here: row 2, column 1 of 3 gives 7, which is past the end
    // of 7 items, so the caller must compare.
    const std::int64_t index = static_cast<std::int64_t>(row) * std::max(columns, 1) + column;
    return static_cast<int>(std::min<std::int64_t>(index, std::numeric_limits<int>::max()));
}

double settings_group_width(double content_width) {
    // Without this, an infinite width would come out as 860 and a NaN would pass through.
    if (!std::isfinite(content_width)) return 0;
    return std::max(std::min(content_width, 900.0) - 40, 0.0);
}

} // namespace nortavine::desktop::page_states
