/*
 * Places everything on the guide's minute axis through one scale function, so cells, ticks and the
 * now line agree for the same width and axis. Cell and tick positions start at the programme area,
 * while the now line's also counts the tile and its gap. The video half turns a box into window
 * margins and compares them with those last sent.
 */
#include "screens/guide/core/guide_records.hpp"

#include <algorithm>

namespace nortavine::desktop {

double guide_minute_scale(double grid_width, const GuideAxis& axis) {
    // On the default axis a grid 978 wide gives (978 − 250 − 8) / 240 = 3 px a minute.
    return (grid_width - axis.tile_width - axis.row_spacing) / axis.window_minutes;
}

float guide_cell_x(double offset_minutes, double grid_width, const GuideAxis& axis) {
    return static_cast<float>(offset_minutes * guide_minute_scale(grid_width, axis));
}

float guide_cell_width(double length_minutes, double grid_width, const GuideAxis& axis) {
    // At 3 px a minute, 30 minutes give 86 px; 2 minutes would leave 2, so the minimum of 6
    // applies.
    return static_cast<float>(
        std::max((length_minutes * guide_minute_scale(grid_width, axis)) - kGuideCellGap, kGuideMinCellWidth));
}

float guide_tick_x(int index, double grid_width, const GuideAxis& axis) {
    return static_cast<float>(guide_minute_scale(grid_width, axis) * (static_cast<double>(index) * 30.0));
}

std::optional<float> guide_now_line_x(double now_offset_minutes, double grid_width, const GuideAxis& axis) {
    // Written as a negated comparison so that not-a-number also gives no line.
    if (!(now_offset_minutes >= 0)) return std::nullopt;
    // Past the window shown (a narrow page shows its first two hours) there is no line either.
    if (now_offset_minutes > axis.window_minutes) return std::nullopt;
    return static_cast<float>((guide_minute_scale(grid_width, axis) * now_offset_minutes) + axis.tile_width +
                              axis.row_spacing - (kGuideNowLineWidth / 2));
}

VideoArea video_area_fractions(const VideoBox& box, double window_width, double window_height) {
    const double w = std::max(window_width, 1.0);
    const double h = std::max(window_height, 1.0);
    // Right and bottom are measured from the far edges: x 100 and width 400 in a window of 1000
    // give left 0.1 and right 0.5.
    return {static_cast<float>(box.x / w), static_cast<float>(box.y / h),
            static_cast<float>((w - box.x - box.width) / w), static_cast<float>((h - box.y - box.height) / h)};
}

VideoAreaUpdate video_area_update(const std::optional<VideoArea>& sent, const std::optional<VideoArea>& wanted) {
    if (wanted) return sent == wanted ? VideoAreaUpdate{} : VideoAreaUpdate{true, wanted};
    return sent ? VideoAreaUpdate{true, std::nullopt} : VideoAreaUpdate{};
}

} // namespace nortavine::desktop
