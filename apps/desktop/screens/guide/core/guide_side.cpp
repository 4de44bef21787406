#include "screens/guide/core/guide_side.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop {

bool guide_category_selected(std::string_view id, std::string_view selected_id) { return id == selected_id; }

double guide_category_content_height(int count) {
    if (count <= 0) return 0;
    return count * kGuideCategoryRowHeight + (count - 1) * kGuideCategoryRowSpacing;
}

double guide_category_list_y() {
    return kGuideSearchFieldHeight + kGuideSideSpacing + kGuideCategoryHeadingHeight + kGuideSideSpacing;
}

double guide_category_list_height(double column_height, int count) {
    const double room = column_height - guide_category_list_y();
    if (!(room > 0)) return 0;
    return std::min(room, guide_category_content_height(count));
}

double guide_category_row_top(int row) {
    return std::max(row, 0) * (kGuideCategoryRowHeight + kGuideCategoryRowSpacing);
}

SearchEntryOutcome guide_search_entry_outcome(int own_request, int current_request, bool confirmed) {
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
    if (channel_count <= 0) return FocusPosition{guide_area::kTimeBar, 0, 1};
    return FocusPosition{guide_area::kProgrammes, channel_count - 1, 0};
}

std::optional<FocusPosition> guide_focus_after_more_loaded(std::string_view zone, FocusPosition position,
                                                           const GuideShape& guide, std::size_t channels_before,
                                                           GuideMemory memory) {
    const FocusPosition button{guide_area::kMoreChannels, 0, 0};
    const int now_listed = static_cast<int>(std::min<std::size_t>(guide.channels.size(), INT32_MAX));
    if (zone != "content") return std::nullopt;
    if (position != button && position != guide_focus_after_more_channels(zone, button, now_listed)) return std::nullopt;
    if (channels_before == 0 || guide.channels.empty()) return std::nullopt;
    const std::uint64_t row = std::min(channels_before, guide.channels.size()) - 1;
    return guide_entry_target(guide, memory.row == row ? memory : GuideMemory{row, 0});
}

std::optional<FocusPosition> guide_category_focus_after_reload(std::string_view zone, FocusPosition position,
                                                               const std::vector<std::string>& before,
                                                               const std::vector<std::string>& after) {
    if (zone != "content" || position.region != guide_area::kCategories) return std::nullopt;
    if (position.row < 0 || static_cast<std::size_t>(position.row) >= before.size()) return std::nullopt;
    const std::string& id = before[static_cast<std::size_t>(position.row)];
    const auto found = std::find(after.begin(), after.end(), id);
    if (found == after.end()) return std::nullopt;
    const int row = static_cast<int>(found - after.begin());
    if (row == position.row) return std::nullopt;
    return FocusPosition{guide_area::kCategories, row, 0};
}

} // namespace nortavine::desktop
