#include "screens/play/core/player_overlay_layout.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop {

namespace {

// Where `x` lies along a bar `width` wide, within 0 to 1; 0 for a bar with no width.
double overlay_bar_fraction(double x, double width) {
    if (!(width > 0) || std::isnan(x)) {
        return 0;
    }
    return std::clamp(x / width, 0.0, 1.0);
}

bool overlay_has_duration(double duration) { return std::isfinite(duration) && duration > 0; }

} // namespace

double player_list_offset(double list_height, int rows, int highlight) {
    const double list = std::max(list_height, 0.0);
    const double content = kPlayerListRowHeight * std::max(rows, 0);
    const double centred = list * 0.5 - kPlayerListRowHeight * highlight - kPlayerListRowHeight / 2;
    return std::min(0.0, std::max(list - content, centred));
}

double player_seek_fraction(double position, double duration) {
    if (!overlay_has_duration(duration) || std::isnan(position)) {
        return 0;
    }
    return std::clamp(position / duration, 0.0, 1.0);
}

std::optional<double> player_seek_target(double x, double width, double duration) {
    if (!overlay_has_duration(duration) || !(width > 0)) {
        return std::nullopt;
    }
    return overlay_bar_fraction(x, width) * duration;
}

int player_volume_at(double x, double width) {
    return static_cast<int>(std::lround(overlay_bar_fraction(x, width) * 100));
}

double player_subtitle_lift(bool controls_shown, double bar_height, double window_height) {
    if (!controls_shown || !(bar_height > 0) || !(window_height > 0) || !std::isfinite(bar_height) ||
        !std::isfinite(window_height)) {
        return 0;
    }
    return std::min((bar_height + kSubtitleGapAboveBar) / window_height * 100, kMostSubtitleLift);
}

} // namespace nortavine::desktop
