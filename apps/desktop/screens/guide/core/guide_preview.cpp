/*
 * Turns plain values from the page into the preview pane's labels, text lines and widths, keeping
 * nothing between calls. Both two-part lines are built by one joining helper, and the status and
 * progress widths first pass through a helper that makes 0 of negatives and not-a-number. The
 * primary action is picked by a fixed order of tests.
 */
#include "screens/guide/core/guide_preview.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop {

namespace {
// Not a number or below 0 gives 0.
double preview_at_least_zero(double value) { return std::isnan(value) ? 0.0 : std::max(value, 0.0); }

std::string joined(std::string_view first, std::string_view second) {
    std::string line;
    line.reserve(first.size() + kGuideJoiner.size() + second.size());
    line.append(first).append(kGuideJoiner).append(second);
    return line;
}
} // namespace

GuidePrimaryAction guide_primary_action(bool preview_playing, int preview_channel, int selected_channel,
                                        int selected_programme, int programme_count, bool finished, bool can_replay,
                                        bool preview_stopped) {
    // Tested ahead of the preview's state, so a replayable finished programme offers Watch even
    // while its channel plays in the preview.
    if (finished && can_replay) return {"Watch", selected_programme};
    if (preview_stopped) preview_playing = false;
    // A finished programme without a replay: the channel, live.
    const int programme = finished ? std::max(programme_count, 0) : selected_programme;
    // For a finished programme among 12 without a replay, `programme` is 12 here, one past the
    // last index. The test against 0 keeps two indices of -1 from counting as a match.
    if (preview_playing && preview_channel >= 0 && preview_channel == selected_channel) return {"Fullscreen", programme};
    return {"Watch live", programme};
}

std::string_view guide_favourite_label(bool favourite) { return favourite ? "Favourite" : "Add to favourites"; }

std::string guide_channel_line(std::string_view number, std::string_view name) {
    return number.empty() ? std::string(name) : joined(number, name);
}

std::string guide_time_line(std::string_view time_range, std::string_view category) {
    return category.empty() ? std::string(time_range) : joined(time_range, category);
}

std::string guide_preview_status_text(std::string_view status) {
    std::string text(kGuideStatusMark);
    text.append(status);
    return text;
}

double guide_preview_status_box_width(double text_width) {
    return std::min(preview_at_least_zero(text_width) + 2 * kGuideStatusPadding, kGuideStatusMaxWidth);
}

double guide_preview_status_text_width(double text_width) {
    // Capped in step with the box: a text 390 wide gets 380 here and a box of 400.
    return std::min(preview_at_least_zero(text_width), kGuideStatusMaxWidth - 2 * kGuideStatusPadding);
}

double guide_progress_track_width(double column_width) {
    return std::min(preview_at_least_zero(column_width), kGuideProgressMaxWidth);
}

double guide_progress_fill_width(double track_width, double fraction) {
    // std::clamp would hand not-a-number straight through, so it is caught first.
    const double part = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    return preview_at_least_zero(track_width) * part;
}

int guide_actions_icon_only(const double (&widths)[3], double icon_width, double available) {
    constexpr double kSpacing = 10;
    for (int icons = 0; icons < 3; ++icons) {
        double total = 2 * kSpacing;
        // Widths 120, 90 and 100 with icons of 40 in 280: all labels need 330, the last as an icon
        // 270, so the answer is 1.
        for (int i = 0; i < 3; ++i) total += i >= 3 - icons ? icon_width : widths[i];
        if (total <= available) return icons;
    }
    return 3;
}

} // namespace nortavine::desktop
