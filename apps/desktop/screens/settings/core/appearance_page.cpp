/*
 * Answers from its arguments alone and keeps no state, so the caller has to hold a pending value
 * and pass it back in. The sizes build on one another: `stacked` from choice_group_layout goes
 * into choice_group_height, the group heights go into card_height, and that sum goes into
 * page_height. Measured lengths pass through appearance_length at each stage, so one NaN cannot
 * spread into the total.
 */
#include "screens/settings/core/appearance_page.hpp"

#include "screens/settings/core/preferences.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop::appearance_page {
namespace {

// A measurement that is not a number, or negative, counts as 0.
double appearance_length(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

} // namespace

std::string_view notice_text(bool settings_module_present) { return settings_module_present ? "" : kNotice; }

std::string_view card_size_label(std::string_view id) {
    const std::optional<CardSize> size = card_size(id);
    return size ? size->label : kCardSizes.back().label;
}

bool is_card_size(std::string_view id) { return std::ranges::find(kCardSizeIds, id) != kCardSizeIds.end(); }

bool skin_current(int row, int skin_index, int skin_count) {
    return row >= 0 && row < skin_count && row == skin_index;
}

// Without the id check, two equal unknown ids, such as two empty ones, would count as current.
bool card_size_current(std::string_view id, std::string_view current) { return is_card_size(id) && id == current; }

bool send_skin(int row, int skin_count, int skin_index, int pending) {
    if (row < 0 || row >= skin_count) return false;
    // Row 0 is a real pending row, so the test is >= 0. With skin 1 shown and 2 pending, row 2
    // sends nothing and row 1 is sent.
    return row != (pending >= 0 ? pending : skin_index);
}

bool send_card_size(std::string_view id, std::string_view current, std::string_view pending) {
    return is_card_size(id) && id != (pending.empty() ? current : pending);
}

bool send_display_mode(bool full_screen, bool current_full_screen, int pending) {
    const bool asked = pending == 0 ? current_full_screen : pending == 2;
    return full_screen != asked;
}

ChoiceGroupLayout choice_group_layout(double preferred_choices_width, double group_width) {
    const double width = appearance_length(group_width);
    const double preferred = appearance_length(preferred_choices_width);
    const double inner = std::max(width - 2 * kSidePadding, 0.0);
    // At width 600 the limit is 600 - 40 - 24 - 140 = 396. Choices 300 wide fit, leaving the texts
    // 236 and starting at x = 280; choices 397 wide are stacked.
    if (preferred <= width - 2 * kSidePadding - kColumnSpacing - kTextColumnMinimum)
        return {false, width - 2 * kSidePadding - kColumnSpacing - preferred, width - kSidePadding - preferred, preferred};
    return {true, inner, kSidePadding, inner};
}

double choice_group_height(bool stacked, double text_height, double choices_height) {
    const double text = appearance_length(text_height);
    const double choices = appearance_length(choices_height);
    // Texts of 40 and choices of 90 give 142 stacked, so 170 with padding, or 118 side by side.
    // The minimum takes over when the content is below 36.
    const double content = stacked ? text + kStackSpacing + choices : std::max(text, choices);
    return std::max(kGroupMinimum, content + 2 * kGroupPadding);
}

double card_size_group_height(double header_height, double chips_height) {
    return 2 * kCardSizePadding + appearance_length(header_height) + kCardSizeSpacing + appearance_length(chips_height);
}

double card_height(double skin_group, double display_group, double card_size_group) {
    return 2 * kCardPadding + appearance_length(skin_group) + appearance_length(display_group) +
           appearance_length(card_size_group);
}

double page_height(double card, bool has_notice, double notice_height) {
    return appearance_length(card) + (has_notice ? kNoticeSpacing + appearance_length(notice_height) : 0);
}

} // namespace nortavine::desktop::appearance_page
