/*
 * Sizes and places the tiles of a strip and picks their icons, as pure functions without state.
 * The strip's left edge builds on the tile width, and the title size and icon position build on
 * the inner text width, so a change to either base moves what depends on it.
 */
#include "screens/browse/core/tile_strip.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace nortavine::desktop {

double browse_tile_width(double strip_width, std::size_t tiles) {
    // NaN fails both comparisons in std::clamp and would come out as the width, so it is caught
    // first.
    if (std::isnan(strip_width)) return 0;
    const double n = static_cast<double>(tiles);
    const double gaps = kBrowseTileSpacing * std::max(n - 1, 0.0);
    // With 1000 and three tiles this is (1000 - 96 - 48) / 3, about 285; one tile gets 904 / 2 =
    // 452, then capped at 420.
    const double share = (strip_width - 2 * kTileStripPadding - gaps) / std::max(n, 2.0);
    return std::clamp(share, 0.0, kBrowseTileMaxWidth);
}

double tile_strip_left(double strip_width, std::size_t tiles) {
    if (std::isnan(strip_width)) return kTileStripPadding;
    const double n = static_cast<double>(tiles);
    const double group = n * browse_tile_width(strip_width, tiles) + kBrowseTileSpacing * std::max(n - 1, 0.0);
    return std::max((strip_width - group) / 2, kTileStripPadding);
}

double browse_tile_text_width(double tile_width) {
    if (std::isnan(tile_width)) return 0;
    return std::max(tile_width - 2 * kBrowseTileInset, 0.0);
}

double browse_tile_title_size(double tile_width) {
    return std::min(browse_tile_text_width(tile_width) / 8, kBrowseTileTitleMaxSize);
}

double browse_tile_icon_left(double tile_width) {
    return kBrowseTileInset + std::max(browse_tile_text_width(tile_width) - kBrowseTileIconSize, 0.0) / 2;
}

std::string_view browse_tile_icon(std::string_view target) {
    // Without a '?' find returns npos and substr keeps the whole target.
    const std::string_view page = target.substr(0, target.find('?'));
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kIcons{{
        {"for-you", "home"},
        {"search", "search"},
        {"discover", "discover"},
        {"library", "library"},
        {"live-tv", "live"},
        {"calendar", "calendar"},
    }};
    for (const auto& [id, icon] : kIcons)
        if (id == page) return icon;
    return "grid";
}

} // namespace nortavine::desktop
