/*
 * Works out the sizes of the category column and of the folded chooser's panel, and where focus
 * goes when the lists change or a key is pressed in the folded layout. The functions only answer
 * with a position, a step or a size; applying it is left to the caller. An empty optional means
 * that the rule does not apply. The focus rules for the More channels button build on each other:
 * the one for loaded channels asks the other where focus may have gone from the button.
 */
#include "screens/guide/core/guide_side.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop {

bool guide_category_selected(std::string_view id, std::string_view selected_id) { return id == selected_id; }

double guide_category_content_height(int count) {
    if (count <= 0) return 0;
    // Three rows have two gaps; leaving early for 0 or less keeps the gap count from going
    // negative.
    return count * kGuideCategoryRowHeight + (count - 1) * kGuideCategoryRowSpacing;
}

double guide_category_list_y() {
    return kGuideSearchFieldHeight + kGuideSideSpacing + kGuideCategoryHeadingHeight + kGuideSideSpacing;
}

double guide_category_list_height(double column_height, int count) {
    const double room = column_height - guide_category_list_y();
    // The negated test also gives 0 when the room is not a number.
    if (!(room > 0)) return 0;
    return std::min(room, guide_category_content_height(count));
}

double guide_category_row_top(int row) {
    return std::max(row, 0) * (kGuideCategoryRowHeight + kGuideCategoryRowSpacing);
}

SearchEntryOutcome guide_search_entry_outcome(int own_request, int current_request, bool confirmed) {
    // A negative own request never matches, even when the current one holds the same negative
    // number.
    if (own_request < 0 || own_request != current_request) return SearchEntryOutcome::NotOurs;
    return confirmed ? SearchEntryOutcome::Confirmed : SearchEntryOutcome::Cancelled;
}

std::string_view guide_more_channels_label(bool loading) { return loading ? "Loading…" : "More channels"; }

double guide_more_channels_x(double viewport_width, double button_width) {
    const double room = viewport_width - button_width;
    if (!(room > 0)) return 0;
    return room * 0.5;
}

std::optional<FocusPosition> guide_focus_after_more_channels(std::string_view zone, FocusPosition position,
                                                             int channel_count) {
    if (zone != "content" || position != FocusPosition{guide_area::kMoreChannels, 0, 0}) return std::nullopt;
    // Without a channel row to land on, focus goes to column 1 of the time bar, the place
    // guide_folded_key also uses when it enters the bar.
    if (channel_count <= 0) return FocusPosition{guide_area::kTimeBar, 0, 1};
    return FocusPosition{guide_area::kProgrammes, channel_count - 1, 0};
}

std::optional<FocusPosition> guide_focus_after_more_loaded(std::string_view zone, FocusPosition position,
                                                           const GuideShape& guide, std::size_t channels_before,
                                                           GuideMemory memory) {
    const FocusPosition button{guide_area::kMoreChannels, 0, 0};
    // Capped before the cast, so that a huge size cannot turn into a negative count.
    const int now_listed = static_cast<int>(std::min<std::size_t>(guide.channels.size(), INT32_MAX));
    if (zone != "content") return std::nullopt;
    // Focus counts as the button's when it is on the button or where the button's own rule puts it
    // for the present list, such as row 59 of 60.
    if (position != button && position != guide_focus_after_more_channels(zone, button, now_listed)) return std::nullopt;
    if (channels_before == 0 || guide.channels.empty()) return std::nullopt;
    // The last row from before the load: 40 channels grown to 60 give row 39, and a list shrunk to
    // 30 gives 29. Both sizes are above 0 here, so the subtraction cannot wrap.
    const std::uint64_t row = std::min(channels_before, guide.channels.size()) - 1;
    // The remembered place is used only if it belongs to this row; otherwise a fresh one for the
    // row stands in.
    return guide_entry_target(guide, memory.row == row ? memory : GuideMemory{row, 0});
}

std::optional<FocusPosition> guide_category_focus_after_reload(std::string_view zone, FocusPosition position,
                                                               const std::vector<std::string>& before,
                                                               const std::vector<std::string>& after) {
    if (zone != "content" || position.region != guide_area::kCategories) return std::nullopt;
    // The row is an index into the old list, so it is checked against `before`, not `after`.
    if (position.row < 0 || static_cast<std::size_t>(position.row) >= before.size()) return std::nullopt;
    const std::string& id = before[static_cast<std::size_t>(position.row)];
    // Focus follows the id, not the index: with one category inserted ahead, row 1 becomes row 2.
    // An id that is gone gives no answer, and of duplicates the first is taken.
    const auto found = std::find(after.begin(), after.end(), id);
    if (found == after.end()) return std::nullopt;
    const int row = static_cast<int>(found - after.begin());
    if (row == position.row) return std::nullopt;
    return FocusPosition{guide_area::kCategories, row, 0};
}

GuideChooserPanel guide_chooser_panel(double area_width, double area_height, double chooser_width, int count) {
    // Infinite lengths become 0 as well, so no later sum can be infinite because of an argument.
    const auto length = [](double value) { return std::isfinite(value) ? std::max(value, 0.0) : 0.0; };
    constexpr double kPadding = 8;
    GuideChooserPanel panel;
    panel.width = std::min(length(chooser_width), length(area_width));
    panel.x = length(area_width) - panel.width;
    panel.y = kGuideSearchFieldHeight + 6;
    panel.heading_y = panel.y + kPadding;
    panel.list_x = panel.x + kPadding;
    panel.list_y = panel.heading_y + kGuideCategoryHeadingHeight + kGuideSideSpacing;
    panel.list_width = length(panel.width - (2 * kPadding));
    // One padding lies inside the panel under the list, the other keeps the panel off the area's
    // bottom: in an area 500 high the list ends by 484 and the panel by 492, if the heading fits.
    const double room = length(area_height) - panel.list_y - (2 * kPadding);
    panel.list_height = std::min(length(room), guide_category_content_height(count));
    // The second limit matters when the area is too low even for the heading: the list is then 0
    // high and the panel is cut at the area's edge.
    panel.height = std::min(panel.list_y - panel.y + panel.list_height + kPadding, length(length(area_height) - panel.y));
    panel.height = length(panel.height);
    return panel;
}

GuideFoldedAnswer guide_folded_key(FocusPosition at, std::string_view key, bool list_open, int selected_row, int count) {
    using S = GuideFoldedStep;
    const auto move = [](int area, int row, int column) { return GuideFoldedAnswer{S::Move, {area, row, column}}; };
    const GuideFoldedAnswer pass;
    const GuideFoldedAnswer stay{S::Stay, at};
    const int k = std::max(count, 0);
    // With no categories the upper bound would be -1, below the lower one, which std::clamp does
    // not allow.
    const int s = k == 0 ? 0 : std::clamp(selected_row, 0, k - 1);
    const FocusPosition now{guide_area::kTimeBar, 0, 1};
    switch (at.region) {
    case guide_area::kSearchField:
        if (key == "down") return move(now.region, now.row, now.column);
        if (key == "right") return k == 0 ? stay : move(guide_area::kCategories, s, 0);
        return pass;
    case guide_area::kTimeBar:
        return key == "up" ? move(guide_area::kSearchField, 0, 0) : pass;
    case guide_area::kCategories: {
        // The focused row may lie past the present list: row 7 of 5 is treated as 4.
        const int r = k == 0 ? 0 : std::clamp(at.row, 0, k - 1);
        // While the list is closed, the arrows up, down and left leave the chooser; once it is
        // open, the four arrows stay within it and stop at its ends.
        if (!list_open) {
            if (key == "up") return move(guide_area::kPreviewButtons, 0, 0);
            if (key == "down") return move(now.region, now.row, now.column);
            if (key == "left") return move(guide_area::kSearchField, 0, 0);
            // Opening starts on the selected category, whatever row the focus position held.
            if (key == "select") return k == 0 ? stay : GuideFoldedAnswer{S::Open, {guide_area::kCategories, s, 0}};
            return pass;
        }
        if (key == "up") return r > 0 ? move(guide_area::kCategories, r - 1, 0) : stay;
        if (key == "down") return r + 1 < k ? move(guide_area::kCategories, r + 1, 0) : stay;
        if (key == "left" || key == "right") return stay;
        // Closing keeps the row reached in the list rather than going back to the selected one.
        if (key == "back") return GuideFoldedAnswer{S::Close, {guide_area::kCategories, r, 0}};
        return pass;
    }
    default: return pass;
    }
}

} // namespace nortavine::desktop
