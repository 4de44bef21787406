/*
 * Computes the month view's layout, scrolling and texts from plain numbers, without any state. The
 * results build on each other: the area height feeds the grid, the grid's cell height the mark
 * size, and the mark width the row of marks in a cell. Focus rows are numbered in one scheme, with
 * the header at 0, the week rows from 1 and the panel's entries after them, so the cell place, the
 * entry row and the end-of-month test must change together. Sizes that are not a number are caught
 * before they reach `std::max` or `std::clamp`, which could pass them on.
 */
#include "screens/calendar/core/calendar_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace nortavine::desktop {

namespace {

constexpr double kSlotPadding = 32 + 24;
constexpr double kTitleBudget = 60;
constexpr double kOptionRowBudget = 86;
constexpr double kNoticeGap = 16;       // the slot's gap between the month and a block of notices
constexpr double kScrollTopMargin = 90; // the focused element's least distance below the slot's top
constexpr double kMarkInset = 44;
constexpr double kMarkMinHeight = 24;
constexpr double kMarkMaxHeight = 72;
constexpr double kMarkGap = 6;
constexpr double kMarkInsetX = 8;     // before the first mark and after the last one
constexpr double kStackLayerShift = 4; // how far each card edge behind a mark reaches past it
constexpr double kMoreChipPadding = 8;
constexpr double kMoreChipCharacter = 7; // a character of "+N" at the chip's 10 px bold
// The width-over-height range of a picture taken for a logo rather than a poster.
constexpr double kSquareLeast = 0.8;
constexpr double kSquareMost = 1.25;

// The least the grid and the panel need side by side: seven of the smallest cells with their
// six gaps, the gap to the panel and the panel.
constexpr double kSideBySideWidth =
    kCalendarWeekDays * kCalendarMinCellWidth + 6 * kCalendarCellGap + kCalendarPanelGap + kCalendarPanelWidth;

std::string counted(int count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

// A page 900 high with a title, the calendar at index 1 and a 100 high notice block above leaves
// 900 - 56 - 60 - 86 - 116 = 582.
double calendar_area_height(double page_height, bool has_title, int calendar_index, double notices_before,
                            double notices_after) {
    if (std::isnan(page_height)) return 0;
    double room = page_height - kSlotPadding;
    if (has_title) room -= kTitleBudget;
    if (calendar_index == 1) room -= kOptionRowBudget;
    // The comparison is false for NaN as well, so such a block costs neither height nor gap.
    for (const double block : {notices_before, notices_after})
        if (block > 0) room -= block + kNoticeGap;
    return std::max(room, 0.0);
}

CalendarNotices calendar_notices(const std::vector<std::string>& kinds, int calendar_index) {
    CalendarNotices notices;
    if (calendar_index < 0 || static_cast<std::size_t>(calendar_index) >= kinds.size()) return notices;
    // Walking upwards keeps both lists in page order.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != "notice") continue;
        const int index = static_cast<int>(i);
        (index < calendar_index ? notices.before : notices.after).push_back(index);
    }
    return notices;
}

bool calendar_reveals_end(int row, std::size_t days, int leading_blanks, std::size_t entries, bool panel_below,
                          bool notices_after) {
    if (!notices_after) return false;
    const auto last_week = static_cast<long long>(calendar_week_rows(days, leading_blanks));
    // For 30 days after 2 blanks there are 5 week rows, so the last of 3 entries is row 8. Beside
    // the grid, rows 5 and 8 both reveal the end; with the panel below, only row 8 does. -1 stands
    // for a day without entries.
    const long long last_entry = entries > 0 ? last_week + static_cast<long long>(entries) : -1;
    if (panel_below) return row == (entries > 0 ? last_entry : last_week);
    return row == last_week || row == last_entry;
}

std::optional<double> calendar_scroll_target(const ScrollInput& input, bool to_end) {
    const std::optional<double> target = scroll_target(input);
    if (!to_end || input.at_top || input.rect_height <= 0) return target;
    const double high = std::max(input.max_offset, input.min_offset);
    // The offset at which the element's top would sit exactly 90 below the view's top. From offset
    // 200, with the view at 0 and the element at 400, that is 510; a largest offset of 450 then
    // limits the scroll to 450.
    const double keep_top = input.offset + (input.rect_y - (input.view_top + kScrollTopMargin));
    // The larger of the two, so going on to the end never scrolls less far than the plain target.
    const double further = std::max(target.value_or(input.offset), std::min(high, keep_top));
    // A move of less than half a pixel counts as staying.
    if (std::abs(further - input.offset) < 0.5) return std::nullopt;
    return further;
}

CalendarGrid calendar_grid(double view_width, double grid_height, std::size_t days, int leading_blanks) {
    CalendarGrid grid;
    // The focus engine counts the same rows (calendar_week_rows).
    const std::size_t cells = days + static_cast<std::size_t>(std::max(leading_blanks, 0));
    // Rounds up in whole numbers: 32 cells give (32 + 6) / 7 = 5 rows.
    grid.rows = static_cast<int>((cells + kCalendarWeekDays - 1) / kCalendarWeekDays);
    const double width = std::isnan(view_width) ? 0 : view_width;
    const double budget = std::isnan(grid_height) ? kCalendarGridHeightUnset : std::max(grid_height, 0.0);

    // The limit is 7 * 60 + 6 * 8 + 20 + 360 = 848, where the cells come out at exactly 60.
    grid.panel_below = !(width >= kSideBySideWidth);
    grid.panel_width = grid.panel_below ? std::max(width, 0.0) : kCalendarPanelWidth;
    const double beside = grid.panel_below ? 0 : kCalendarPanelWidth + kCalendarPanelGap;
    grid.cell_width = std::max((width - beside - 6 * kCalendarCellGap) / kCalendarWeekDays, kCalendarMinCellWidth);

    // One gap is added so that each row can count as a cell plus a gap. With a budget of 760 and 5
    // rows, 684 / 5 - 8 gives cells 128.8 high, and the block is 676, the budget less the header's
    // 84.
    const double shared = budget - kCalendarHeaderBudget + kCalendarCellGap;
    grid.cell_height = std::max(shared / std::max(grid.rows, 1) - kCalendarCellGap, kCalendarMinCellHeight);
    // Without a single cell or blank there is no block: never the -8 of an empty sum of gaps.
    grid.cells_height = grid.rows == 0 ? 0 : (grid.cell_height + kCalendarCellGap) * grid.rows - kCalendarCellGap;
    return grid;
}

CalendarCellPlace calendar_cell_place(int region, int index, int leading_blanks, double cell_width, double cell_height) {
    // Day index 13 after 2 blanks is k = 15: column 1, week row 2, focus row 3.
    const int k = std::max(index, 0) + std::max(leading_blanks, 0);
    CalendarCellPlace place;
    place.column = k % kCalendarWeekDays;
    place.week_row = k / kCalendarWeekDays;
    place.x = place.column * (cell_width + kCalendarCellGap);
    place.y = place.week_row * (cell_height + kCalendarCellGap);
    place.focus = FocusPosition{region, place.week_row + 1, place.column};
    return place;
}

int calendar_entry_focus_row(std::size_t days, int leading_blanks, int index) {
    return static_cast<int>(calendar_week_rows(days, leading_blanks)) + 1 + std::max(index, 0);
}

CalendarMarkSize calendar_mark_size(double cell_height) {
    // A cell 84 high gives a mark 40 high; one of 128.8 would give 84.8 and is held at 72, so 48
    // wide.
    const double h = std::clamp(std::isnan(cell_height) ? 0 : cell_height - kMarkInset, kMarkMinHeight, kMarkMaxHeight);
    return {h * 2 / 3, h};
}

CalendarMarkRow calendar_mark_row(double cell_width, double mark_width, const std::vector<int>& counts) {
    CalendarMarkRow row;
    // Minus infinity lets no mark fit, which leaves the chip alone at the left.
    const double right = std::isnan(cell_width) ? -std::numeric_limits<double>::infinity() : cell_width - kMarkInsetX;
    const double width = std::isnan(mark_width) ? 0 : std::max(mark_width, 0.0);
    // The right end of each mark as drawn, its card edges and badge included, when laid from the left.
    std::vector<double> ends;
    double x = kMarkInsetX;
    for (const int count : counts) {
        // The end includes the card edges, so the next mark's gap starts after them. Marks 48 wide
        // with counts 1, 3, 1 end at 56, 118 and 172.
        ends.push_back(x + width + kStackLayerShift * calendar_stack_layers(count));
        x = ends.back() + kMarkGap;
    }
    std::size_t shown = 0;
    while (shown < ends.size() && ends[shown] <= right) ++shown;
    if (shown < counts.size()) {
        // Room for the chip: the marks before it go until it fits after the last one that stays.
        const auto chip_for = [&](std::size_t kept) {
            // The chip counts entries, not marks: leaving out marks of 3 and 1 gives "+4".
            int left_out = 0;
            for (std::size_t i = kept; i < counts.size(); ++i) left_out += std::max(counts[i], 1);
            return "+" + std::to_string(left_out);
        };
        // The chip is worked out again for each mark dropped, as its number may grow wider. With
        // the ends above, a cell 160 wide keeps two marks and "+1" at 124; one 150 wide has no
        // room for that chip, so it keeps one mark and "+4" at 62. Stopping at 0 shown also keeps
        // the unsigned count from wrapping.
        for (;; --shown) {
            row.more = chip_for(shown);
            row.more_width = kMoreChipPadding + kMoreChipCharacter * static_cast<double>(row.more.size());
            row.more_x = shown == 0 ? kMarkInsetX : ends[shown - 1] + kMarkGap;
            if (shown == 0 || row.more_x + row.more_width <= right) break;
        }
    }
    for (std::size_t i = 0; i < shown; ++i) row.x.push_back(i == 0 ? kMarkInsetX : ends[i - 1] + kMarkGap);
    return row;
}

int calendar_stack_layers(int count) { return std::clamp(count - 1, 0, 2); }

std::string calendar_mark_badge(int count) { return count > 1 ? "\u00d7" + std::to_string(count) : std::string(); }

bool calendar_picture_whole(double width, double height) {
    // Written as negations so that NaN fails too.
    if (!(width > 0) || !(height > 0) || std::isinf(width) || std::isinf(height)) return false;
    const double ratio = width / height;
    return ratio >= kSquareLeast && ratio <= kSquareMost;
}

std::string calendar_day_label(int day, int entries, int games) {
    std::string label = std::to_string(day);
    const int all = std::max(entries, 0);
    // `all` is already at least 0, as `std::clamp` needs its lower bound not above the upper. With
    // 3 entries and 5 games the label says 3 games and no episodes.
    const int game_count = std::clamp(games, 0, all);
    const int episodes = all - game_count;
    if (episodes > 0) label += ", " + counted(episodes, "episode", "episodes");
    if (game_count > 0) label += ", " + counted(game_count, "game", "games");
    return label;
}

std::string calendar_count_line(int entries) {
    return entries > 0 ? std::to_string(entries) + " scheduled" : "Nothing scheduled on this day.";
}

std::string calendar_entry_description(std::string_view description) {
    return description.empty() ? "No description yet." : std::string(description);
}

std::string calendar_entry_label(std::string_view title, std::string_view meta) {
    return std::string(title) + ", " + std::string(meta);
}

std::optional<double> calendar_list_scroll(const CalendarListScroll& in) {
    // An element that starts exactly at the list's right edge is already outside.
    if (in.rect_x < in.list_x || in.rect_x >= in.list_x + in.list_width) return std::nullopt;
    const double highest = std::max(in.content_height - in.list_height, 0.0);
    double target = in.offset;
    // The top is tested first, so an element taller than the list that sticks out at both ends is
    // aligned by its top.
    if (in.rect_y < in.list_y) target = in.offset - (in.list_y - in.rect_y);
    else if (in.rect_y + in.rect_height > in.list_y + in.list_height)
        target = in.offset + (in.rect_y + in.rect_height - (in.list_y + in.list_height));
    else return std::nullopt;
    // For a list at 100, 300 high, an element from 380 to 440 asks for 40 more: offset 40 becomes
    // 80, or 50 when the content is only 350 high.
    target = std::clamp(target, 0.0, highest);
    // The limit can cancel the move, for example when the list is already at its end.
    if (target == in.offset) return std::nullopt;
    return target;
}

} // namespace nortavine::desktop
