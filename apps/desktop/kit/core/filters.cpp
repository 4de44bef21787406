/*
 * Computes sizes, positions and scrolls from plain numbers, keeping nothing between calls. The
 * list's height feeds its own scroll offset and is also what a caller hands to the placement. For
 * the bar, one function lays out all cells, and the single cell and the total width are read from
 * that layout so they can't drift apart. Cells and content widths from either strip fit the
 * arguments of scroll_to_show.
 */
#include "kit/core/filters.hpp"

#include <algorithm>

namespace nortavine::desktop::filters {

int clamp_option_index(int index, std::size_t count) {
    if (count == 0) return 0;
    // Worked out in 64 bits, so a count beyond the int range does not turn negative.
    const long long last = static_cast<long long>(count) - 1;
    return static_cast<int>(std::clamp<long long>(index, 0, last));
}

double option_list_height(std::size_t count) {
    // Six rows give 288; seven would give 334 and are held at 320.
    return std::min(kRowPitch * static_cast<double>(count) + 2 * kListPadding, kListMaxHeight);
}

double option_list_offset(std::size_t count, int highlighted) {
    const double visible = option_list_height(count) - 2 * kListPadding;
    const double content = kRowPitch * static_cast<double>(count);
    // With 10 rows and row 5 highlighted, 308 of 460 is visible: centring asks for 230 - 131 = 99,
    // within the limit of 152, so the result is -99. Row 9 asks for 283 and gets -152.
    const double centred = kRowPitch * highlighted - (visible - kRowPitch) / 2;
    const double scroll = std::max(std::min(centred, content - visible), 0.0);
    return scroll > 0 ? -scroll : 0.0;
}

double option_list_y(double box_window_y, double window_height, double list_height) {
    const double below = kSelectHeight + kListGap;
    if (box_window_y + below + list_height <= window_height) return below;
    // A box at 600 in a window 800 high with a 320 list would reach 994 below, so the list opens
    // at -326, which is 274 in the window.
    const double above = -kListGap - list_height;
    if (box_window_y + above >= 0) return above;
    return below;
}

int move_highlight(int highlighted, std::size_t count, ListMove move) {
    if (count == 0) return 0;
    // The cap keeps the last row within int, and the wider type lets one be added to the largest
    // highlight without overflow.
    const long long last = static_cast<long long>(std::min<std::size_t>(count, 2147483647u)) - 1;
    const long long at = highlighted;
    switch (move) {
    case ListMove::Up: return static_cast<int>(std::clamp(at - 1, 0LL, last));
    case ListMove::Down: return static_cast<int>(std::clamp(at + 1, 0LL, last));
    case ListMove::Home: return 0;
    case ListMove::End: return static_cast<int>(last);
    }
    return highlighted;
}

bool choice_reported(int index, std::size_t count, std::string_view option_id, std::string_view selected_id) {
    if (index < 0 || static_cast<std::size_t>(index) >= count) return false;
    return option_id != selected_id;
}

std::vector<Cell> bar_cells(double bar_width, std::size_t count) {
    std::vector<Cell> cells;
    if (count == 0) return cells;
    constexpr double kGap = 14;
    constexpr double kMinWidth = 160;
    const double n = static_cast<double>(count);
    // Four in a width of 1000 get (1000 - 42) / 4 = 239.5 each; in 500 the share would be 114.5,
    // so each gets 160 and the content runs to 682.
    const double share = std::max((bar_width - kGap * (n - 1)) / n, kMinWidth);
    cells.reserve(count);
    for (std::size_t i = 0; i < count; ++i) cells.push_back({static_cast<double>(i) * (share + kGap), share});
    return cells;
}

Cell bar_cell(double bar_width, std::size_t count, std::int64_t index) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= count) return {};
    return bar_cells(bar_width, count)[static_cast<std::size_t>(index)];
}

double bar_content_width(double bar_width, std::size_t count) {
    if (count == 0) return 0;
    const Cell last = bar_cell(bar_width, count, static_cast<std::int64_t>(count) - 1);
    return last.x + last.width;
}

ChipStrip chip_strip(const std::vector<double>& label_widths) {
    constexpr double kEnd = 4;
    constexpr double kGap = 8;
    constexpr double kPadding = 28;
    ChipStrip strip;
    strip.chips.reserve(label_widths.size());
    double x = kEnd;
    for (std::size_t i = 0; i < label_widths.size(); ++i) {
        const double width = std::max(label_widths[i], 0.0) + kPadding;
        strip.chips.push_back({x, width});
        // No gap follows the last chip: labels 50 and 30 wide give cells at 4 and 90, ending at
        // 148, and a content width of 152.
        x += width + (i + 1 < label_widths.size() ? kGap : 0);
    }
    strip.content_width = x + kEnd;
    return strip;
}

double scroll_to_show(double current, double x, double width, double view_width, double content_width,
                      double margin) {
    const double most = std::max(content_width - view_width, 0.0);
    // A scroll left over from wider content is brought into range before the cell is compared with
    // it.
    double scroll = std::clamp(current, 0.0, most);
    if (x - margin < scroll) {
        scroll = x - margin;
    } else if (x + width + margin > scroll + view_width) {
        scroll = x + width + margin - view_width;
    }
    // The margin can ask for too much at the ends: a first chip at 4 with a margin of 20 gives
    // -16, which becomes 0.
    return std::clamp(scroll, 0.0, most);
}

} // namespace nortavine::desktop::filters
