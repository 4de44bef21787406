/*
 * Works out a banner's sizes and positions as plain arithmetic on the numbers passed in, with no
 * state kept between calls. The result of banner_layout has to be handed to overview_height for
 * the same banner, because the overview gets what that layout's height, paddings and spacing leave
 * over. The other functions answer from their own arguments alone.
 */
#include "screens/browse/core/hero_banner.hpp"

#include <algorithm>

namespace nortavine::desktop::hero_banner {

BannerLayout banner_layout(double width, double full_height, double band_height) {
    BannerLayout layout;
    const bool banded = band_height > 0;
    layout.compact = banded && band_height < kCompactBelow;
    // Very compact implies compact, since 290 is below 420, so the choices below have to test
    // very_compact first.
    layout.very_compact = banded && band_height < kVeryCompactBelow;
    layout.kind_badge = !layout.compact;
    layout.content_height = std::max(banded ? band_height : full_height, 0.0);
    layout.padding_top = layout.very_compact ? 8 : banded ? 20 : 0;
    layout.padding_bottom = banded ? 8 : 56;
    layout.spacing = layout.very_compact ? 8 : layout.compact ? 10 : 14;
    layout.text_width = std::max(width - 2 * kInset, 0.0);
    layout.title_font_size = layout.compact ? 42 : 56;
    layout.title_width = std::min(layout.text_width, 720.0);
    layout.logo_height = layout.very_compact ? 64 : layout.compact ? 84 : 120;
    layout.logo_max_width = layout.compact ? 360 : 440;
    layout.overview_width = std::min(layout.text_width, 580.0);
    layout.overview_max_height = layout.compact ? 40 : 66;
    return layout;
}

double compact_overview_height(bool overview_empty) { return overview_empty ? 0 : 40; }

double overview_height(const BannerLayout& layout, double natural_height, bool overview_empty, double others_height,
                       int others_shown) {
    if (overview_empty) return 0;
    const double limit = layout.compact ? compact_overview_height(false)
                                        : std::min(std::max(natural_height, 0.0), layout.overview_max_height);
    // The overview adds one child to the column, so there are as many gaps as other children. A
    // band of 300 with three others totalling 220 uses 28 + 220 + 30 = 278; the room of 22 beats
    // the limit of 40.
    const double used = layout.padding_top + layout.padding_bottom + others_height +
                        layout.spacing * std::max(others_shown, 0);
    const double room = layout.content_height - used;
    const double height = std::min(limit, room);
    return height < kOverviewLine ? 0 : height;
}

std::string kind_badge_text(bool no_backdrop, std::string_view meta) {
    return no_backdrop && meta == "Live TV" ? "\u25CF LIVE" : "FEATURED";
}

Fade fade_geometry(double full_height, double band_height) {
    if (band_height <= 0) return {false, 0, std::max(full_height, 0.0)};
    // A band of 500 in a banner of 600 starts the strip at 380 and makes it 220 high.
    const double top = band_height - 120;
    return {true, top, std::max(full_height - top, 0.0)};
}

double logo_width(double natural_width, double max_width, double available) {
    return std::max(std::min({natural_width, max_width, available}), 0.0);
}

Rect live_preview_rect(double window_x, double window_y, double width, double full_height) {
    // A banner of 600 at y -100 gives y 0 and height 500; scrolled up to -700 it would be -100
    // high and gets 1.
    return {window_x, std::max(window_y, 0.0), width, std::max(full_height + std::min(window_y, 0.0), 1.0)};
}

} // namespace nortavine::desktop::hero_banner
