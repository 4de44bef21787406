// The browse pages' navigation row: a centred strip of large tiles, one per entry of a
// "navigation" region, each leading to another page. The tiles' sizes for a strip of a given
// width, where their icon and texts sit, and the icon a tile shows for the page it leads to.
#pragma once

#include <cstddef>
#include <string_view>

namespace nortavine::desktop {

// The strip is exactly this high in the page's list, whatever its tiles; each tile is 280 high
// at the top of it, so 20 stay free below.
inline constexpr double kTileStripHeight = 300;
inline constexpr double kBrowseTileHeight = 280;
inline constexpr double kBrowseTileSpacing = 24;
inline constexpr double kTileStripPadding = 48;
inline constexpr double kBrowseTileMaxWidth = 420;
// Inside a tile: 28 on every side, the icon 72 square, 18 between icon, title and description.
inline constexpr double kBrowseTileInset = 28;
inline constexpr double kBrowseTileIconSize = 72;
inline constexpr double kBrowseTileGap = 18;
inline constexpr double kBrowseTileTitleMaxSize = 28;
// A tile's picture, when its entry has one, takes the icon's place: the tile's inner width and
// this high.
inline constexpr double kBrowseTilePictureHeight = 120;

// min((W - 96 - 24 (n - 1)) / max(n, 2), 420): a few tiles share the strip, a single one takes at
// most half its inner width, none is wider than 420. Never below 0; a width that is not a number
// counts as 0.
double browse_tile_width(double strip_width, std::size_t tiles);
// Where the first tile starts: the tiles and their gaps centred in the strip, never closer to its
// left edge than the padding.
double tile_strip_left(double strip_width, std::size_t tiles);
// The title's font size: an eighth of the tile's inner width, at most 28 (never below 0).
double browse_tile_title_size(double tile_width);
// The inner width the title and the description wrap in: the tile less 28 on each side.
double browse_tile_text_width(double tile_width);
// The icon's left edge, centred in the inner width: 28 + max(W_tile - 56 - 72, 0) / 2.
double browse_tile_icon_left(double tile_width);

// The icon glyph of a tile leading to `target` (a page id, maybe with "?key=value" after it):
// the sidebar's icon of that page, "grid" for any other.
std::string_view browse_tile_icon(std::string_view target);

} // namespace nortavine::desktop
