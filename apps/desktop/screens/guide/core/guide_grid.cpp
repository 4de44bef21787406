/*
 * Turns guide state into plain values to draw from: a cell's look, a bar's width, a label stride
 * and row indexes. None of the functions calls another, and odd input gets a fixed fallback result
 * instead of an error.
 */
#include "screens/guide/core/guide_grid.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop {

GuideCellLook guide_cell_look(const GuideCellState& state) {
    GuideCellLook look;
    // On air is tested before finished, so a cell with both flags set looks on air. The ring
    // changes the fill only here.
    if (state.on_air) look.fill = state.hovered || state.ring ? GuideCellFill::AccentStrong : GuideCellFill::Accent;
    else if (state.hovered) look.fill = GuideCellFill::Hovered;
    else if (state.finished) look.fill = GuideCellFill::Finished;
    else look.fill = GuideCellFill::Coming;

    // A cell both ringed and selected shows the ring alone.
    if (state.ring) {
        look.edge = GuideCellEdge::Ring;
        look.border_width = 2;
    } else if (state.selected) {
        look.edge = GuideCellEdge::Selected;
        look.border_width = 1.5;
    }
    return look;
}

double guide_progress_width(double cell_width, double progress) {
    // The check comes first because std::clamp would let a NaN through.
    if (!std::isfinite(progress) || !std::isfinite(cell_width) || cell_width <= 0) return 0;
    return cell_width * std::clamp(progress, 0.0, 1.0);
}

int guide_tick_stride(double tick_spacing, double widest_label) {
    constexpr double kGap = 8;
    if (!std::isfinite(tick_spacing) || !std::isfinite(widest_label) || tick_spacing <= 0 || widest_label <= 0) return 1;
    // Labels 100 wide at a spacing of 60 need 108 / 60 = 1.8, so every 2nd mark shows. The upper
    // bound keeps the cast to int in range when the spacing is tiny.
    const double needed = std::ceil((widest_label + kGap) / tick_spacing);
    return static_cast<int>(std::clamp(needed, 1.0, 1000.0));
}

int guide_described_programme(const std::vector<GuideCellTime>& programmes) {
    for (std::size_t i = 0; i < programmes.size(); ++i)
        if (programmes[i].on_air) return static_cast<int>(i);
    for (std::size_t i = 0; i < programmes.size(); ++i)
        if (!programmes[i].finished) return static_cast<int>(i);
    // Also the answer for an empty list, so 0 is not proof that a programme exists.
    return 0;
}

bool guide_tile_previewing(bool preview_playing, int preview_channel, int row) {
    return preview_playing && preview_channel >= 0 && preview_channel == row;
}

int guide_row_to_reveal(bool zone_is_content, int group, int row, int channel_count) {
    constexpr int kProgrammeCells = 3;
    if (!zone_is_content || group != kProgrammeCells) return -1;
    return row >= 0 && row < channel_count ? row : -1;
}

} // namespace nortavine::desktop
