/*
 * Checks the hero banner's geometry and badge text as plain functions of numbers and strings, one
 * table of inputs and expected results after another. The layout tests start from banner_layout,
 * which turns a width, a height and a band height into one BannerLayout; overview_height then
 * takes such a layout and gives the overview what the other children leave. Badge, fade, logo
 * width and preview rectangle depend on their own arguments alone. The tests share no state. Sizes
 * are compared for exact equality, so a change that brings rounding into these functions fails
 * here.
 */
#include "screens/browse/core/hero_banner.hpp"

#include <gtest/gtest.h>

namespace nortavine::desktop::hero_banner {
namespace {

// Width and height stay at 1000 and 600 in the loop, so the band height alone drives these forms.
// Very compact comes on top of compact: at 289 the title, logo width and overview limits are still
// those of 300, while the top padding falls from 20 to 8, the spacing from 10 to 8 and the logo
// height from 84 to 64.
TEST(HeroBannerLayout, CompactFormsFollowTheBandHeight) {
    struct Case {
        double band;
        bool compact;
        bool very_compact;
        double padding_top;
        double padding_bottom;
        double spacing;
        double title;
        double logo_height;
        double logo_max;
        double overview_max;
    };
    const Case cases[] = {
        // No band: the whole banner, never compact.
        {0, false, false, 0, 56, 14, 56, 120, 440, 66},
        {-5, false, false, 0, 56, 14, 56, 120, 440, 66},
        {500, false, false, 20, 8, 14, 56, 120, 440, 66},
        // The compact test is strict on both sides of 420.
        {420, false, false, 20, 8, 14, 56, 120, 440, 66},
        {419, true, false, 20, 8, 10, 42, 84, 360, 40},
        {300, true, false, 20, 8, 10, 42, 84, 360, 40},
        // And the very compact one on both sides of 290.
        {290, true, false, 20, 8, 10, 42, 84, 360, 40},
        {289, true, true, 8, 8, 8, 42, 64, 360, 40},
        {200, true, true, 8, 8, 8, 42, 64, 360, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        const BannerLayout layout = banner_layout(1000, 600, c.band);
        EXPECT_EQ(layout.compact, c.compact);
        EXPECT_EQ(layout.very_compact, c.very_compact);
        // The badge goes as soon as the banner is compact, so it has no column of its own.
        EXPECT_EQ(layout.kind_badge, !c.compact);
        EXPECT_EQ(layout.padding_top, c.padding_top);
        EXPECT_EQ(layout.padding_bottom, c.padding_bottom);
        EXPECT_EQ(layout.spacing, c.spacing);
        EXPECT_EQ(layout.title_font_size, c.title);
        EXPECT_EQ(layout.logo_height, c.logo_height);
        EXPECT_EQ(layout.logo_max_width, c.logo_max);
        EXPECT_EQ(layout.overview_max_height, c.overview_max);
        // A band above zero takes the place of the banner's height as the room for the content;
        // bands of 0 and -5 leave it the full 600.
        EXPECT_EQ(layout.content_height, c.band > 0 ? c.band : 600);
    }
}

TEST(HeroBannerLayout, TextWidthsFollowTheBannerWidth) {
    struct Case {
        double width;
        double text;
        double title;
        double overview;
    };
    // The text gets the banner's width less 96, floored at 0: 800 gives 704, and 50 would give
    // -46. The title is then capped at 720 and the overview at 580, so 1920 gives 1824, 720 and
    // 580. The 676 below is 580 + 96.
    const Case cases[] = {
        {1920, 1824, 720, 580},
        {800, 704, 704, 580},
        {660, 564, 564, 564}, // narrower than 676: the overview narrows too
        {50, 0, 0, 0},        // never negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const BannerLayout layout = banner_layout(c.width, 600, 0);
        EXPECT_EQ(layout.text_width, c.text);
        EXPECT_EQ(layout.title_width, c.title);
        EXPECT_EQ(layout.overview_width, c.overview);
    }
}

TEST(HeroBannerLayout, CompactOverviewTakesNoRoomWhenEmpty) {
    // The argument says whether the overview is empty. Any text at all takes the fixed 40,
    // whatever its length.
    EXPECT_EQ(compact_overview_height(true), 0);
    EXPECT_EQ(compact_overview_height(false), 40);
}

TEST(HeroBannerLayout, OverviewGetsTheRoomLeft) {
    // others_shown counts the children besides the overview: each adds one spacing (the one
    // before the overview included).
    const BannerLayout full = banner_layout(1000, 600, 0);       // 0 top, 56 bottom, spacing 14
    const BannerLayout compact = banner_layout(1000, 600, 400);  // 20 top, 8 bottom, spacing 10
    const BannerLayout tight = banner_layout(612, 560, 230);     // 8, 8, spacing 8
    struct Case {
        const char* name;
        const BannerLayout& layout;
        // The height the text would take by itself. The full form uses it up to its limit, while
        // the compact form gives 40 for 19 just as for 200.
        double natural;
        bool empty;
        double others;
        int shown;
        double height;
    };
    // The room left is the content height less both paddings, the other children and one spacing
    // for each of them. The full rows have 600 − 56 − 166 − 56 = 322, so only the 66 limit cuts
    // the long text; the compact rows have 400 − 28 − 123 − 30 = 219, so the 40 clip decides.
    const Case cases[] = {
        {"full, short text", full, 20, false, 26 + 68 + 22 + 50, 4, 20},
        {"full, long text: at most 66", full, 200, false, 26 + 68 + 22 + 50, 4, 66},
        {"full, empty", full, 0, true, 26 + 68 + 22 + 50, 4, 0},
        {"compact: the 40 clip", compact, 200, false, 51 + 22 + 50, 3, 40},
        {"compact, even one line: 40", compact, 19, false, 51 + 22 + 50, 3, 40},
        {"compact, empty: no room taken", compact, 0, true, 51 + 22 + 50, 3, 0},
        // 230 − 16 − (102 + 22 + 50) − 24 = 16: less than a line.
        {"very compact, two-line title", tight, 200, false, 102 + 22 + 50, 3, 0},
        // 230 − 16 − (51 + 22 + 50) − 24 = 67: the 40 clip.
        {"very compact, one-line title", tight, 200, false, 51 + 22 + 50, 3, 40},
        // 230 − 16 − (64 + 22 + 50) − 24 = 54.
        {"very compact, logo", tight, 200, false, 64 + 22 + 50, 3, 40},
        // 230 − 16 − (80 + 22 + 50) − 24 = 38: what is left.
        {"very compact, tall logo row", tight, 200, false, 80 + 22 + 50, 3, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(overview_height(c.layout, c.natural, c.empty, c.others, c.shown), c.height);
    }
}

TEST(HeroBannerKindBadge, LiveOnlyForASeeThroughLiveTvItem) {
    struct Case {
        bool no_backdrop;
        const char* meta;
        const char* text;
    };
    // Both conditions are needed, and the text must match in full: other letter case, a trailing
    // space or a suffix falls back to FEATURED.
    const Case cases[] = {
        {true, "Live TV", "\u25CF LIVE"},
        {true, "live tv", "FEATURED"},
        {true, "Live TV ", "FEATURED"},
        {true, "Live TV · News", "FEATURED"},
        {false, "Live TV", "FEATURED"},
        {true, "Series", "FEATURED"},
        {false, "", "FEATURED"}, // the empty record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meta);
        EXPECT_EQ(kind_badge_text(c.no_backdrop, c.meta), c.text);
    }
}

TEST(HeroBannerFade, FullFadeOrBandStrip) {
    struct Case {
        double full;
        double band;
        Fade fade;
    };
    // A strip starts 120 above the band's lower edge and runs to the banner's bottom: 407 − 120 =
    // 287, and 1080 − 287 = 793. With a band of 800 the start, 680, is already past 600, so the
    // height is held at 0 and does not turn negative.
    const Case cases[] = {
        {600, 0, {false, 0, 600}},
        {600, -1, {false, 0, 600}},
        {600, 100, {true, -20, 620}},  // starts above the banner (cut by its clip)
        {600, 600, {true, 480, 120}},  // a band as high as the banner: its last 120
        {1080, 407, {true, 287, 793}}, // the home page's band over a full-height backdrop
        {600, 800, {true, 680, 0}},    // past the banner: nothing drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        const Fade fade = fade_geometry(c.full, c.band);
        // The fade's band is a flag that says strip or full fade, unlike the case's band, which is
        // a height.
        EXPECT_EQ(fade.band, c.fade.band);
        EXPECT_EQ(fade.y, c.fade.y);
        EXPECT_EQ(fade.height, c.fade.height);
    }
}

TEST(HeroBannerLogo, AsWideAsThePictureWithinTheLimits) {
    // The arguments are the picture's width, the layout's logo limit (440, or 360 when compact)
    // and the text width; the smallest wins.
    EXPECT_EQ(logo_width(2000, 440, 704), 440);
    EXPECT_EQ(logo_width(2000, 360, 704), 360);
    EXPECT_EQ(logo_width(300, 440, 704), 300);
    EXPECT_EQ(logo_width(2000, 440, 200), 200);
    EXPECT_EQ(logo_width(0, 440, 704), 0); // no picture: nothing drawn
}

TEST(HeroBannerLivePreview, TheVisiblePartOfTheBanner) {
    struct Case {
        double x;
        double y;
        Rect rect;
    };
    // What lies above the window's top is taken off the height: y −100 gives y 0 and 600 − 100 =
    // 500. A y of −900 would leave −300, so the height stops at 1. A positive y only moves the
    // rectangle and keeps all 600.
    const Case cases[] = {
        {248, 0, {248, 0, 1000, 600}},
        {248, 68, {248, 68, 1000, 600}},
        {0, -100, {0, 0, 1000, 500}}, // scrolled partly above the window
        {0, -600, {0, 0, 1000, 1}},   // scrolled away: never below 1 high
        {0, -900, {0, 0, 1000, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(live_preview_rect(c.x, c.y, 1000, 600), c.rect);
    }
}

} // namespace
} // namespace nortavine::desktop::hero_banner
