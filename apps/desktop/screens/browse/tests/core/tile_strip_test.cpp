// The navigation row's tiles: their width in a strip of any width and count, the centred group,
// the title that shrinks with a narrow tile, the centred icon, and the icon of each page.
#include "screens/browse/core/tile_strip.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace nortavine::desktop {
namespace {

TEST(TileStrip, TilesShareTheStripUpTo420AndTheGroupIsCentred) {
    struct Case {
        const char* what;
        double width;
        std::size_t tiles;
        double tile;
        double left;
    };
    const Case cases[] = {
        {"one tile takes at most half, here capped", 1200, 1, 420, 390},
        {"one tile in a narrow strip: half the inner width", 600, 1, 252, 174},
        {"three share 1000", 1000, 3, 856.0 / 3, 48},
        {"four in 1280", 1280, 4, 278, 48},
        {"two in a wide strip: capped, centred", 1920, 2, 420, 528},
        {"no tiles: nothing to centre", 1000, 0, 420, 500},
        {"a strip narrower than its padding", 80, 3, 0, 48},
        {"no width", std::numeric_limits<double>::quiet_NaN(), 2, 0, 48},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(browse_tile_width(c.width, c.tiles), c.tile) << c.what;
        EXPECT_DOUBLE_EQ(tile_strip_left(c.width, c.tiles), c.left) << c.what;
    }
    EXPECT_NEAR(browse_tile_width(1000, 3), 285.33, 0.005);
}

TEST(TileStrip, TitleShrinksWithANarrowTileAndTheIconStaysCentred) {
    struct Case {
        double tile;
        double title;
        double text;
        double icon_left;
    };
    const Case cases[] = {
        {420, 28, 364, 174},   // (364 - 72) / 2 + 28
        {280, 28, 224, 104},   // 224 / 8 is exactly 28
        {200, 18, 144, 64},    // below 224 inside: an eighth of it
        {100, 5.5, 44, 28},    // narrower than the icon: the icon keeps the inset
        {20, 0, 0, 28},        // narrower than the insets
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(browse_tile_title_size(c.tile), c.title) << c.tile;
        EXPECT_DOUBLE_EQ(browse_tile_text_width(c.tile), c.text) << c.tile;
        EXPECT_DOUBLE_EQ(browse_tile_icon_left(c.tile), c.icon_left) << c.tile;
    }
}

TEST(TileStrip, EachPageHasTheSidebarsIconAndOthersAGrid) {
    struct Case {
        const char* target;
        const char* icon;
    };
    const Case cases[] = {
        {"for-you", "home"},          {"search", "search"},     {"discover", "discover"},
        {"discover?genre=Drama", "discover"},                   {"library", "library"},
        {"live-tv", "live"},          {"calendar", "calendar"}, {"anime", "grid"},
        {"", "grid"},                 {"?genre=x", "grid"},     {"Discover", "grid"},
    };
    for (const Case& c : cases) EXPECT_EQ(browse_tile_icon(c.target), c.icon) << c.target;
}

} // namespace
} // namespace nortavine::desktop
