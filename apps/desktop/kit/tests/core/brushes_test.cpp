/*
 * Checks the brush colour arithmetic, gradient geometry, the screens' own brushes and the vertex
 * meshes against values worked out by hand or by separate formulas written here. Tables of named
 * cases drive many of the tests, and the case's name is traced so that a failure tells which row
 * broke. The mesh tests work out what a renderer would draw by interpolating vertex colours over a
 * page colour, and compare that with the exact gradient. The shared skins and tables are
 * constants, so the tests depend on no order.
 */
#include "kit/core/brushes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace nortavine::desktop::brushes;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// `amount` is the alpha fraction in the alpha test and the brighten or darken factor in the
// others.
struct ColourCase {
    const char* what;
    std::uint32_t colour;
    double amount;
    std::uint32_t expected;
};

// Colours are compared as packed ARGB and printed in hex, so a failure reads like the literals in
// the tables.
void expect_argb(Rgba actual, std::uint32_t expected) {
    EXPECT_EQ(to_argb(actual), expected) << std::hex << "got 0x" << to_argb(actual) << ", want 0x" << expected;
}

// An independent HSV round trip: value scaled by `ratio`, channels rounded (ties up, with the same
// slack for a product a hair below a tie) and clamped at the end.
std::uint32_t hsv_value_scaled(std::uint32_t argb, double ratio) {
    // Only the value is scaled; hue and saturation are kept, which comes to multiplying each
    // channel by `ratio` before clamping. For 0x7C6CFF at 1.15 the hue is 4 + 16/147, and the
    // channels come out as 142.6, 124.2 and 293.25, so 143, 124 and 255.
    const Rgba c = from_argb(argb);
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    const double v = max, s = max == 0 ? 0 : (max - min) / max;
    double h = 0;
    // A grey has no hue and would divide by zero here, so its hue stays 0. Its saturation is 0
    // too, and the hue then has no effect.
    if (max != min) {
        if (max == r) h = std::fmod((g - b) / (max - min), 6.0);
        else if (max == g) h = (b - r) / (max - min) + 2;
        else h = (r - g) / (max - min) + 4;
        // Red with more blue than green gives a negative hue: (255, 0, 51) gives -0.2, which
        // becomes 5.8, the last sector.
        if (h < 0) h += 6;
    }
    // `chroma` is the spread between the largest and smallest channel, `x` the middle channel
    // above the smallest, and `m` the smallest channel, added back to all three at the end.
    const double v2 = v * ratio, chroma = v2 * s, x = chroma * (1 - std::abs(std::fmod(h, 2.0) - 1)), m = v2 - chroma;
    double rr = 0, gg = 0, bb = 0;
    switch (static_cast<int>(h) % 6) {
    case 0: rr = chroma, gg = x; break;
    case 1: rr = x, gg = chroma; break;
    case 2: gg = chroma, bb = x; break;
    case 3: gg = x, bb = chroma; break;
    case 4: rr = x, bb = chroma; break;
    default: rr = chroma, bb = x; break;
    }
    // Clamping comes last, on the finished channel. Clamping the value earlier would dim the other
    // channels of a colour already at full value.
    const auto byte = [](double f) {
        return static_cast<std::uint32_t>(std::clamp(std::floor(f * 255.0 + 0.5 + 1e-9), 0.0, 255.0));
    };
    return (std::uint32_t{c.a} << 24) | (byte(rr + m) << 16) | (byte(gg + m) << 8) | byte(bb + m);
}

} // namespace

// The four bytes all differ, so two swapped channels could not pass unseen.
TEST(BrushColours, ArgbRoundTrips) {
    const Rgba c = from_argb(0x597C6CFFu);
    EXPECT_EQ(c, (Rgba{0x7C, 0x6C, 0xFF, 0x59}));
    EXPECT_EQ(to_argb(c), 0x597C6CFFu);
}

// The new alpha is the fraction times 255, rounded with ties up: 0.35 gives 89.25, so 89 (0x59),
// and 0.7 gives 178.5, so 179 (0xB3). The old alpha plays no part unless the fraction is not a
// number, when the colour comes back unchanged.
TEST(BrushColours, AlphaFractionReplacesTheAlphaOnly) {
    const ColourCase cases[] = {
        {"accent at 0.35", 0xFF7C6CFFu, 0.35, 0x597C6CFFu},       // 89.25
        {"accent at 0.45 rounds up", 0xFF7C6CFFu, 0.45, 0x737C6CFFu}, // 114.75
        {"a tie rounds up", 0xFF0B0C10u, 0.7, 0xB30B0C10u},         // 178.5
        {"bg at 0.94", 0xFF0B0C10u, 0.94, 0xF00B0C10u},             // 239.7
        {"bg at 0", 0xFF0B0C10u, 0.0, 0x000B0C10u},
        {"at 1", 0x000B0C10u, 1.0, 0xFF0B0C10u},
        {"a set alpha is replaced", 0x80112233u, 0.25, 0x40112233u}, // 63.75
        {"above 1 is clamped", 0xFF9AA1ADu, 2.0, 0xFF9AA1ADu},
        {"below 0 is clamped", 0xFF9AA1ADu, -0.5, 0x009AA1ADu},
        {"not a number keeps the colour", 0x80112233u, kNaN, 0x80112233u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_argb(with_alpha(from_argb(c.colour), c.amount), c.expected);
    }
}

// Each channel is multiplied by 1 + factor, so -0.5 halves 0x80 to 0x40. At -1 the multiplier
// would be 0, and the rule is to leave the colour alone rather than turn it black.
TEST(BrushColours, BrightenScalesTheValueAndClampsEachChannel) {
    const ColourCase cases[] = {
        // Value 1 already: the blue channel clamps, the others still grow (143, 124, 255).
        {"the default accent", 0xFF7C6CFFu, 0.15, 0xFF8F7CFFu},
        {"a dark colour", 0xFF402010u, 0.15, 0xFF4A2512u},       // 73.6, 36.8, 18.4
        {"a tie rounds up", 0xFF0A0A0Au, 0.15, 0xFF0C0C0Cu},     // 11.5 (a hair below in doubles)
        {"alpha stays", 0x40402010u, 0.15, 0x404A2512u},
        {"white stays white", 0xFFFFFFFFu, 0.5, 0xFFFFFFFFu},
        {"black stays black", 0xFF000000u, 3.0, 0xFF000000u},
        {"a factor below 0 dims", 0xFF804020u, -0.5, 0xFF402010u},
        {"a factor of -1 changes nothing", 0xFF804020u, -1.0, 0xFF804020u},
        {"not a number changes nothing", 0xFF804020u, kNaN, 0xFF804020u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_argb(brightened(from_argb(c.colour), c.amount), c.expected);
    }
}

// Each channel is divided by 1 + factor: 242 / 1.5 is 161.3, so 0xF2 becomes 0xA1. A factor of
// -0.5 divides by a half and so doubles, with 0x80 and 0xFF both ending at 0xFF. At -2 the divisor
// is negative and the colour stays as it was.
TEST(BrushColours, DarkenDividesTheValue) {
    const ColourCase cases[] = {
        {"the default accent", 0xFF7C6CFFu, 0.25, 0xFF6356CCu},  // 99.2, 86.4, 204
        {"the danger colour, alpha kept", 0x80F2706Bu, 0.5, 0x80A14B47u},
        {"bg", 0xFF0B0C10u, 0.25, 0xFF090A0Du},                  // 8.8, 9.6, 12.8
        {"a factor below 0 brightens and clamps", 0xFF80FF20u, -0.5, 0xFFFFFF40u},
        {"a factor of -2 changes nothing", 0xFF804020u, -2.0, 0xFF804020u},
        {"infinity gives black", 0xFF804020u, kInf, 0xFF000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_argb(darkened(from_argb(c.colour), c.amount), c.expected);
    }
}

// Ten colours and five factors, each brightened and darkened, make 100 comparisons. Both roads
// must agree to the last bit of each byte, so the rounding in the helper above has to follow the
// same rule as the library's, slack included.
TEST(BrushColours, BrightenAndDarkenAgreeWithAnHsvRoundTrip) {
    const std::uint32_t colours[] = {0xFF7C6CFFu, 0xFFF7D774u, 0xFFC8962Eu, 0xFF3A3F4Bu, 0xFF121419u,
                                     0xFF1B1E26u, 0xFF48D597u, 0xFFF2706Bu, 0xFF9AA1ADu, 0x800000FFu};
    for (const auto colour : colours) {
        for (const double f : {0.15, 0.25, 0.3, 0.5, 1.0}) {
            SCOPED_TRACE(testing::Message() << std::hex << colour << " " << f);
            expect_argb(brightened(from_argb(colour), f), hsv_value_scaled(colour, 1 + f));
            expect_argb(darkened(from_argb(colour), f), hsv_value_scaled(colour, 1 / (1 + f)));
        }
    }
}

TEST(BrushGeometry, LinearLineForTheAnglesTheScreensUse) {
    // The points are in the rectangle's own coordinates with y growing downwards, and may lie
    // outside it for slanted lines.
    struct Case {
        double angle;
        double width;
        double height;
        Point start;
        Point end;
    };
    // At 135 degrees in 200x100 the centre is (100, 50) and (200 + 100) / 4 is 75, so the line
    // runs from (25, -25) to (175, 125). An angle that is not finite counts as 180, and a width
    // that is negative or not a number counts as 0.
    const Case cases[] = {
        {0, 200, 100, {100, 100}, {100, 0}},  // bottom to top
        {90, 200, 100, {0, 50}, {200, 50}},   // left to right
        {180, 200, 100, {100, 0}, {100, 100}}, // top to bottom
        {270, 200, 100, {200, 50}, {0, 50}},
        {360, 200, 100, {100, 100}, {100, 0}},
        {-90, 200, 100, {200, 50}, {0, 50}},
        {450, 200, 100, {0, 50}, {200, 50}},
        // 135: through the centre towards the bottom right, (w + h) / 4 along each axis.
        {135, 200, 100, {25, -25}, {175, 125}},
        {45, 200, 100, {25, 125}, {175, -25}},
        {135, 860, 560, {75, -75}, {785, 635}},
        {kNaN, 200, 100, {100, 0}, {100, 100}},
        {kInf, 200, 100, {100, 0}, {100, 100}},
        {135, 0, 0, {0, 0}, {0, 0}},
        {90, -5, 100, {0, 50}, {0, 50}},
        {90, kNaN, 100, {0, 50}, {0, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.width << "x" << c.height);
        const auto line = linear_gradient_line(c.angle, c.width, c.height);
        // Sines and cosines of right angles are not exact in doubles, so the points are compared
        // with a small tolerance.
        EXPECT_NEAR(line.start.x, c.start.x, 1e-9);
        EXPECT_NEAR(line.start.y, c.start.y, 1e-9);
        EXPECT_NEAR(line.end.x, c.end.x, 1e-9);
        EXPECT_NEAR(line.end.y, c.end.y, 1e-9);
    }
}

// Whatever the angle and size, the corners project onto the line between 0 and 1 with one corner
// at each end: the first stop's colour reaches one corner and the last stop's the opposite one.
TEST(BrushGeometry, TheLineSpansTheCornersAtEveryAngle) {
    struct Size {
        double w;
        double h;
    };
    // Wide, tall, screen-sized and one-pixel shapes are used because the length of a slanted line
    // depends on both sides.
    for (const Size size : {Size{200, 100}, Size{100, 300}, Size{860, 560}, Size{1920, 1080}, Size{1, 1}}) {
        // The range covers three full turns, so angles below 0 and from 360 up must act like their
        // equals within one turn.
        for (int angle = -360; angle < 720; angle += 5) {
            SCOPED_TRACE(testing::Message() << angle << " " << size.w << "x" << size.h);
            const auto line = linear_gradient_line(angle, size.w, size.h);
            const double dx = line.end.x - line.start.x, dy = line.end.y - line.start.y;
            const double length2 = dx * dx + dy * dy;
            // The length is divided by below, so a line of no length ends the test here.
            ASSERT_GT(length2, 0);
            double lowest = kInf, highest = -kInf;
            for (const Point corner : {Point{0, 0}, Point{size.w, 0}, Point{0, size.h}, Point{size.w, size.h}}) {
                // The corner's offset from the start is projected onto the line and divided by the
                // squared length, giving 0 at the start and 1 at the end. For 180 degrees in
                // 200x100 the corner (200, 100) gives (100 * 0 + 100 * 100) / 10000 = 1.
                const double t = ((corner.x - line.start.x) * dx + (corner.y - line.start.y) * dy) / length2;
                lowest = std::min(lowest, t);
                highest = std::max(highest, t);
            }
            EXPECT_NEAR(lowest, 0, 1e-9);
            EXPECT_NEAR(highest, 1, 1e-9);
            EXPECT_NEAR((line.start.x + line.end.x) / 2, size.w / 2, 1e-9);
            EXPECT_NEAR((line.start.y + line.end.y) / 2, size.h / 2, 1e-9);
            // The direction: 0 points up, 90 right (y grows downwards).
            const double radians = angle * std::acos(-1.0) / 180;
            EXPECT_NEAR(dx / std::sqrt(length2), std::sin(radians), 1e-9);
            EXPECT_NEAR(dy / std::sqrt(length2), -std::cos(radians), 1e-9);
        }
    }
}

// The radius is half the diagonal, so position 1 falls on the corners: 200x100 gives about 111.8.
// A side that is negative or not a number counts as 0, which leaves a circle of no size at the
// origin.
TEST(BrushGeometry, RadialCircleIsCentredAndReachesTheCorners) {
    EXPECT_EQ(radial_gradient_circle(200, 100).centre, (Point{100, 50}));
    EXPECT_NEAR(radial_gradient_circle(200, 100).radius, std::sqrt(200.0 * 200 + 100 * 100) / 2, 1e-9);
    EXPECT_NEAR(radial_gradient_circle(1920, 1080).radius, std::hypot(1920.0, 1080.0) / 2, 1e-9);
    EXPECT_EQ(radial_gradient_circle(0, 0), (GradientCircle{{0, 0}, 0}));
    EXPECT_EQ(radial_gradient_circle(kNaN, -1), (GradientCircle{{0, 0}, 0}));
}

namespace {

// The default skin, and one whose every colour differs from it.
constexpr SkinColours kDefaultSkin{from_argb(0xFF0B0C10u), from_argb(0xFF121419u), from_argb(0xFF1B1E26u),
                                   from_argb(0xFF7C6CFFu)};
constexpr SkinColours kOtherSkin{from_argb(0xFF3060C0u), from_argb(0xFF204020u), from_argb(0xFF405060u),
                                 from_argb(0xFF20A040u)};

// `build` is a plain function pointer that takes a skin, which lets one table hold all the brushes
// and build each with either skin.
struct BrushCase {
    const char* name;
    Brush (*build)(const SkinColours&);
    BrushShape shape;
    double angle;
    std::vector<std::pair<std::uint32_t, double>> stops;
};

// These wrappers give builders that take no skin, or some other argument, the signature the table
// needs. They ignore the skin, so their brushes must come out the same for both.
Brush fixed_details_top(const SkinColours&) { return details_top_scrim(); }
Brush fixed_player_top(const SkinColours&) { return player_top_scrim(); }
Brush fixed_player_bottom(const SkinColours&) { return player_bottom_scrim(); }
Brush control_fill_0(const SkinColours&) { return player_control_fill(0); }
Brush control_fill_1(const SkinColours&) { return player_control_fill(1); }
Brush control_fill_2(const SkinColours&) { return player_control_fill(2); }
// A mode below the known ones must give the same fill as modes 0 and 1.
Brush control_fill_below(const SkinColours&) { return player_control_fill(-3); }
Brush badge_gold(const SkinColours&) { return picker_badge(true); }
Brush badge_plain(const SkinColours&) { return picker_badge(false); }
// The accent is the constant kRootAccent and not the skin's, so this badge belongs with the fixed
// brushes.
Brush root_badge(const SkinColours&) { return accent_badge(kRootAccent); }

constexpr auto L = BrushShape::Linear;
constexpr auto R = BrushShape::Radial;

// Every brush of the screens with the default skin; alpha fractions as bytes (0.35 -> 0x59, 0.95 ->
// 0xF2, 0.55 -> 0x8C, 0.8 -> 0xCC, 0.94 -> 0xF0, 0.25 -> 0x40, 0.88 -> 0xE0, 0.4 -> 0x66,
// 0.7 -> 0xB3, 0.28 -> 0x47).
const BrushCase kBrushes[] = {
    {"hero glow", hero_glow, R, 0, {{0x597C6CFFu, 0}, {0xFF0B0C10u, 0.7}}},
    {"hero side scrim", hero_side_scrim, L, 90, {{0xF20B0C10u, 0}, {0x8C0B0C10u, 0.45}, {0x000B0C10u, 0.75}}},
    {"hero bottom scrim", hero_bottom_scrim, L, 0, {{0xFF0B0C10u, 0}, {0x000B0C10u, 0.45}}},
    {"hero overview scrim", hero_overview_scrim, L, 180, {{0x000B0C10u, 0}, {0xCC0B0C10u, 0.22}, {0xF00B0C10u, 1}}},
    {"details top scrim", fixed_details_top, L, 180, {{0xA6000000u, 0}, {0x00000000u, 1}}},
    {"details glow", details_glow, R, 0, {{0x407C6CFFu, 0}, {0xFF0B0C10u, 0.7}}},
    {"details side scrim", details_side_scrim, L, 90,
     {{0xFF0B0C10u, 0}, {0xE00B0C10u, 0.26}, {0x660B0C10u, 0.52}, {0x000B0C10u, 0.78}}},
    {"details bottom scrim", details_bottom_scrim, L, 0, {{0xFF0B0C10u, 0}, {0xB30B0C10u, 0.22}, {0x000B0C10u, 0.55}}},
    {"card fill", card_fill, L, 160, {{0xFF1B1E26u, 0}, {0xFF121419u, 1}}},
    {"page background", page_background, L, 0, {{0xFF0B0C10u, 0}, {0xFF121419u, 1}}},
    {"chrome shade", chrome_shade, L, 180, {{0xE6000000u, 0}, {0xFF0B0C10u, 1}}},
    {"chrome panel", chrome_panel, L, 180, {{0xFF121419u, 0}, {0xFF0B0C10u, 1}}},
    {"player top scrim", fixed_player_top, L, 180, {{0xC0000000u, 0}, {0x00000000u, 1}}},
    {"player bottom scrim", fixed_player_bottom, L, 0, {{0xD9000000u, 0}, {0x00000000u, 1}}},
    {"player control fill, mode 0", control_fill_0, L, 180, {{0x17FFFFFFu, 0}, {0x12FFFFFFu, 1}}},
    {"player control fill, mode 1", control_fill_1, L, 180, {{0x17FFFFFFu, 0}, {0x12FFFFFFu, 1}}},
    {"player control fill, mode 2", control_fill_2, L, 180, {{0x0F000000u, 0}, {0x29000000u, 1}}},
    {"player control fill, mode -3", control_fill_below, L, 180, {{0x17FFFFFFu, 0}, {0x12FFFFFFu, 1}}},
    {"picker panel", picker_panel, L, 180, {{0xFF1B1E26u, 0}, {0xFF121419u, 0.38}, {0xFF0B0C10u, 1}}},
    {"picker glow", picker_glow, R, 0, {{0x477C6CFFu, 0}, {0x007C6CFFu, 0.7}}},
    {"picker badge, gold", badge_gold, L, 135, {{0xFFF7D774u, 0}, {0xFFC8962Eu, 1}}},
    {"picker badge, plain", badge_plain, L, 135, {{0xFF3A3F4Bu, 0}, {0xFF262A33u, 1}}},
    {"root accent badge", root_badge, L, 135, {{0xFF8F7CFFu, 0}, {0xFF6356CCu, 1}}},
};

} // namespace

// Angles and positions are compared exactly, since a builder should pass them through with no
// arithmetic.
TEST(Brushes, EveryScreenBrushWithTheDefaultSkin) {
    for (const auto& c : kBrushes) {
        SCOPED_TRACE(c.name);
        const Brush brush = c.build(kDefaultSkin);
        EXPECT_EQ(brush.shape, c.shape);
        EXPECT_EQ(brush.angle, c.angle);
        // The sizes must match before the loop, which indexes both lists by the table's count.
        ASSERT_EQ(brush.stops.size(), c.stops.size());
        for (std::size_t i = 0; i < c.stops.size(); ++i) {
            SCOPED_TRACE(i);
            expect_argb(brush.stops[i].colour, c.stops[i].first);
            EXPECT_EQ(brush.stops[i].position, c.stops[i].second);
        }
    }
}

// A skin change reaches every brush made of skin colours (each of their stops that is not a fixed
// colour changes) and none of the fixed ones; positions and angles stay.
TEST(Brushes, SkinColoursReachTheTokenBrushesOnly) {
    for (const auto& c : kBrushes) {
        SCOPED_TRACE(c.name);
        const Brush before = c.build(kDefaultSkin);
        const Brush after = c.build(kOtherSkin);
        EXPECT_EQ(after.angle, before.angle);
        ASSERT_EQ(after.stops.size(), before.stops.size());
        // Equality of the whole brush under both skins decides whether it is fixed, so one stop
        // that follows the skin is enough to make it a skin brush.
        const bool fixed = before == after;
        for (std::size_t i = 0; i < before.stops.size(); ++i) {
            EXPECT_EQ(after.stops[i].position, before.stops[i].position);
            // Only red, green and blue may follow the skin. Each token stop gets its alpha from a
            // set fraction, or stays opaque, under either skin.
            EXPECT_EQ(after.stops[i].colour.a, before.stops[i].colour.a) << "a fraction stays a fraction";
        }
        // The fixed brushes are told by the start of their names in the table, so a new fixed
        // brush needs one of these prefixes, and a brush made of skin colours must not have one.
        const std::string name = c.name;
        const bool fixed_by_design = name.starts_with("details top") || name.starts_with("player") ||
                                     name.starts_with("picker badge") || name.starts_with("root accent");
        EXPECT_EQ(fixed, fixed_by_design);
    }
    // The other skin's colours land where the tokens are.
    expect_argb(hero_side_scrim(kOtherSkin).stops[1].colour, 0x8C3060C0u);
    // Alpha 0x59 is the glow's 0.35, joined to the other skin's accent.
    expect_argb(hero_glow(kOtherSkin).stops[0].colour, 0x5920A040u);
    expect_argb(card_fill(kOtherSkin).stops[0].colour, 0xFF405060u);
    expect_argb(chrome_panel(kOtherSkin).stops[0].colour, 0xFF204020u);
}

// Positions out of order, above 1 or below 0 and angles beyond one turn all come back as given.
// The builders neither sort nor clamp, so code that reads a brush has to cope with such values
// itself.
TEST(Brushes, BuildersKeepTheStopsAsGiven) {
    const ColourStop a{from_argb(0xFFFF0000u), 0.8}, b{from_argb(0xFF00FF00u), 0.2}, c{from_argb(0xFF0000FFu), 1.5},
        d{from_argb(0x80000000u), -0.25};
    EXPECT_EQ(linear_gradient_2(45, a, b), (Brush{BrushShape::Linear, 45, {a, b}}));
    EXPECT_EQ(linear_gradient_3(-30, a, b, c), (Brush{BrushShape::Linear, -30, {a, b, c}}));
    EXPECT_EQ(linear_gradient_4(720, d, c, b, a), (Brush{BrushShape::Linear, 720, {d, c, b, a}}));
    EXPECT_EQ(radial_gradient_2(c, d), (Brush{BrushShape::Radial, 0, {c, d}}));
}

// A gradient counts as plain only when its angle is a whole number of quarter turns and its
// positions all lie from 0 to 1. Anything else gives the default AxisGradient, written {} in the
// table.
TEST(Brushes, OnlyStraightGradientsWithTheirStopsOnTheLineArePlainRectangleGradients) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double angle;
        std::vector<double> positions;
        AxisGradient expected;
    };
    // The flag beside the axis is true when the gradient runs against it, upwards or to the left.
    // Angles are taken within one turn first: 900 less two turns is 180, so down, and -90 is 270,
    // so left.
    const Case cases[] = {
        {"down", 180, {0, 1}, {GradientAxis::Vertical, false}},
        {"up", 0, {0, 0.5, 1}, {GradientAxis::Vertical, true}},
        {"up, a turn further", 360, {0, 1}, {GradientAxis::Vertical, true}},
        {"right", 90, {0.2, 0.8}, {GradientAxis::Horizontal, false}},
        {"left, counted backwards", -90, {0, 1}, {GradientAxis::Horizontal, true}},
        {"down, two turns further", 900, {0, 1}, {GradientAxis::Vertical, false}},
        {"slanted", 135, {0, 1}, {}},
        {"nearly down", 180.5, {0, 1}, {}},
        {"a stop past the end", 180, {0, 1.5}, {}},
        {"a stop before the start", 90, {-0.25, 1}, {}},
        {"a stop that is not a number", 180, {0, nan}, {}},
        {"an angle that is not a number", nan, {0, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(axis_gradient(c.angle, c.positions), c.expected);
    }
}

// ---- a radial brush as coloured vertices

TEST(BrushColour, BlendsBetweenTheStopsAroundItWithAlphaPremultiplied) {
    // The clear end is blue on purpose: any blue in a blended result would show that the colours
    // were mixed without weighting them by alpha.
    const Brush fade = radial_gradient_2({from_argb(0xFFFF0000u), 0.2}, {from_argb(0x000000FFu), 0.6});
    // Two stops share position 0.5, which makes a hard step from white to black and a segment of
    // zero length that must not be divided by.
    const Brush three = linear_gradient_3(90, {from_argb(0xFF000000u), 0}, {from_argb(0xFFFFFFFFu), 0.5},
                                          {from_argb(0xFF000000u), 0.5});
    // `brush` is a reference, so the brushes have to be declared before the table and outlive it.
    struct Case {
        const char* what;
        const Brush& brush;
        double position;
        std::uint32_t expected;
    };
    // Half way from red to clear, premultiplied red and alpha are both 127.5. Dividing the alpha
    // back out leaves full red, and the alpha rounds to 0x80. A quarter of the way along the other
    // brush is half way to white, which gives 0x80 in each channel.
    const Case cases[] = {
        {"before the first stop: its colour", fade, 0, 0xFFFF0000u},
        {"on the first stop", fade, 0.2, 0xFFFF0000u},
        // Straight alpha would give a purple half way; premultiplied keeps the red, half clear.
        {"half way to a clear stop: the colour fades, it does not turn", fade, 0.4, 0x80FF0000u},
        {"past the last stop: its colour", fade, 0.9, 0x00000000u},
        {"not a number: the first stop", fade, std::numeric_limits<double>::quiet_NaN(), 0xFFFF0000u},
        {"two stops at one place: the later one from there on", three, 0.5, 0xFFFFFFFFu},
        {"just past them: the last", three, 0.51, 0xFF000000u},
        {"a quarter way up", three, 0.25, 0xFF808080u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_argb(brush_colour_at(c.brush, c.position), c.expected);
    }
    // A brush with no stops must give clear black and not read a first stop that is not there.
    expect_argb(brush_colour_at(Brush{}, 0.5), 0x00000000u);
}

namespace {

// The exact premultiplied colour of `brush` at (x, y) of a w x h rectangle, channels 0-255.
std::array<double, 4> exact_premultiplied(const Brush& brush, double w, double h, double x, double y) {
    // This reads the first two stops only and divides by their distance, so it suits two-stop
    // brushes with different positions, in a rectangle that has a size.
    const GradientCircle circle = radial_gradient_circle(w, h);
    const double t = std::hypot(x - circle.centre.x, y - circle.centre.y) / circle.radius;
    // Between two stops the premultiplied channels are linear in t.
    const auto& s = brush.stops;
    // Outside the stops the end colours hold. With stops at 0 and 0.7, t = 0.35 gives 0.5, while a
    // corner at t = 1 is held at 1.
    const double f = std::clamp((t - s[0].position) / (s[1].position - s[0].position), 0.0, 1.0);
    // Each end is weighted by its own alpha before mixing. Passing 255 for both ends gives the
    // alpha channel itself on the same 0-255 scale.
    const auto channel = [&](double from, double to, double from_a, double to_a) {
        return from * from_a + (to * to_a - from * from_a) * f;
    };
    const double a0 = s[0].colour.a / 255.0, a1 = s[1].colour.a / 255.0;
    return {channel(s[0].colour.r, s[1].colour.r, a0, a1), channel(s[0].colour.g, s[1].colour.g, a0, a1),
            channel(s[0].colour.b, s[1].colour.b, a0, a1), channel(255, 255, a0, a1)};
}

} // namespace

// The largest gap, in steps of a 0-255 channel, between what a renderer draws of `mesh` over the
// opaque `page` colour (the colours interpolated across each triangle) and the exact colours
// (`exact(x, y)`: premultiplied, 0-255 channels), sampled at five points of every triangle.
template <class Exact>
double worst_gap_over(const BrushMesh& mesh, Rgba page, Exact exact) {
    // Premultiplied colours are laid over the page by adding what the page still shows through: an
    // alpha of 89 leaves about 0.65 of it.
    const auto over_page = [&page](double r, double g, double b, double a) {
        const double clear = 1 - a / 255;
        return std::array<double, 3>{r + clear * page.r, g + clear * page.g, b + clear * page.b};
    };
    double worst = 0;
    for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        const MeshVertex& p = mesh.vertices[mesh.indices[k]];
        const MeshVertex& q = mesh.vertices[mesh.indices[k + 1]];
        const MeshVertex& r = mesh.vertices[mesh.indices[k + 2]];
        // `u` and `v` are the weights of the second and third corner, and the first gets the rest.
        // All five pairs leave each corner a positive weight, so the samples lie inside the
        // triangle; (0.45, 0.45) comes close to the middle of the far edge.
        for (const auto& [u, v] : {std::pair{1.0 / 3, 1.0 / 3}, std::pair{0.6, 0.2}, std::pair{0.2, 0.6},
                                   std::pair{0.1, 0.1}, std::pair{0.45, 0.45}}) {
            const std::array<double, 4> e = exact(p.x + (q.x - p.x) * u + (r.x - p.x) * v, p.y + (q.y - p.y) * u + (r.y - p.y) * v);
            // The bytes are promoted to int before the subtraction, so a channel that falls from
            // one corner to the next gives a negative step and does not wrap.
            const auto drawn = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c) { return a + (b - a) * u + (c - a) * v; };
            const auto want = over_page(e[0], e[1], e[2], e[3]);
            const auto got = over_page(drawn(p.r, q.r, r.r), drawn(p.g, q.g, r.g), drawn(p.b, q.b, r.b), drawn(p.a, q.a, r.a));
            // Alpha is not compared by itself, since its effect is already in the colours laid
            // over the page.
            for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[c] - want[c]));
        }
    }
    return worst;
}

// Signed area of a triangle of the mesh.
double area_of(const BrushMesh& mesh, std::size_t k) {
    // Half the cross product of two edges. The sign depends on the order of the corners, so
    // callers take the absolute value before adding areas up.
    const MeshVertex& p = mesh.vertices[mesh.indices[k]];
    const MeshVertex& q = mesh.vertices[mesh.indices[k + 1]];
    const MeshVertex& r = mesh.vertices[mesh.indices[k + 2]];
    return ((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2.0;
}

// The sizes include a tall narrow page and a 3x3 square, where a mesh made for large pages could
// easily go wrong.
TEST(RadialBrushMesh, TilesTheRectangleExactlyWithACornerAtTheCentre) {
    const Brush glow = hero_glow(kDefaultSkin);
    for (const auto& [w, h] : {std::pair{1672.0, 1012.0}, std::pair{1920.0, 1080.0}, std::pair{860.0, 492.0},
                               std::pair{300.0, 2000.0}, std::pair{3.0, 3.0}}) {
        const BrushMesh mesh = radial_brush_mesh(glow, w, h);
        ASSERT_FALSE(mesh.vertices.empty());
        ASSERT_EQ(mesh.indices.size() % 3, 0U);
        // The indices are checked before area_of uses them, since one out of range would read past
        // the vertices.
        ASSERT_TRUE(std::ranges::all_of(mesh.indices, [&](std::uint16_t i) { return i < mesh.vertices.size(); }));
        // The limits start far outside any of the sizes, so the first vertex replaces them all.
        float min_x = 1e9F, max_x = -1e9F, min_y = 1e9F, max_y = -1e9F;
        for (const MeshVertex& v : mesh.vertices) {
            min_x = std::min(min_x, v.x), max_x = std::max(max_x, v.x);
            min_y = std::min(min_y, v.y), max_y = std::max(max_y, v.y);
        }
        EXPECT_FLOAT_EQ(min_x, 0.0F) << w << "x" << h;
        EXPECT_FLOAT_EQ(max_x, static_cast<float>(w)) << w << "x" << h;
        EXPECT_FLOAT_EQ(min_y, 0.0F) << w << "x" << h;
        EXPECT_FLOAT_EQ(max_y, static_cast<float>(h)) << w << "x" << h;
        // The cells neither overlap nor leave gaps: their areas add up to the rectangle's.
        double covered = 0;
        for (std::size_t k = 0; k < mesh.indices.size(); k += 3) covered += std::abs(area_of(mesh, k));
        // Vertices are stored as floats, so the tolerance grows with the area: 1672x1012 is about
        // 1.69 million square pixels and allows about 17.
        EXPECT_NEAR(covered, w * h, w * h * 1e-5) << w << "x" << h;
        // Cheap to draw: a few hundred triangles for a page, not a cell every 24 px.
        EXPECT_LT(mesh.indices.size() / 3, 1500U) << w << "x" << h;
    }
    // The centre is a corner, coloured as the first stop.
    const BrushMesh mesh = radial_brush_mesh(glow, 1672, 1012);
    // Exact comparison works because 836 and 506, half of each side, have exact float values.
    const auto centre = std::ranges::find_if(mesh.vertices, [](const MeshVertex& v) { return v.x == 836.0F && v.y == 506.0F; });
    ASSERT_NE(centre, mesh.vertices.end());
    // The accent at 0.35 has alpha 89, so its red of 124 is stored as 124 * 89 / 255 = 43.3, and
    // half a step is allowed for rounding to a byte.
    const Rgba accent = with_alpha(kDefaultSkin.accent, 0.35);
    EXPECT_EQ(centre->a, accent.a);
    EXPECT_NEAR(centre->r, accent.r * accent.a / 255.0, 0.5);
}

// What a renderer draws over the page, the colours interpolated across each triangle, stays
// within about a colour step of the exact gradient everywhere: the centre's cells and those where
// the glow's last stop bends it included.
TEST(RadialBrushMesh, DrawnOverThePageItStaysWithinAColourStepOfTheGradient) {
    // The accent differs between the skins and the glows differ in opacity, so the mesh has to
    // adapt to several sizes of colour change.
    for (const SkinColours& skin : {kDefaultSkin, kOtherSkin}) {
        for (const Brush& brush : {hero_glow(skin), details_glow(skin)}) {
            const double w = 1672, h = 1012;
            const BrushMesh mesh = radial_brush_mesh(brush, w, h);
            // The page is painted in the skin's background, the colour of each glow's last stop,
            // so past 0.7 both sides of the comparison settle on that colour.
            const double worst =
                worst_gap_over(mesh, skin.bg, [&](double x, double y) { return exact_premultiplied(brush, w, h, x, y); });
            EXPECT_LT(worst, 1.5) << "largest gap, in steps of a 0-255 channel";
        }
    }
}

namespace {

// The exact premultiplied colour of stops at position t (channels 0-255), the ends held.
std::array<double, 4> exact_at(const std::vector<ColourStop>& s, double t) {
    // Finds the segment that holds `t` and stops at the last one, so s[i + 1] stays valid; at
    // least two stops are needed. With stops at 0, 0.45 and 0.75, t = 0.6 moves on to the second
    // segment.
    std::size_t i = 0;
    while (i + 2 < s.size() && t > s[i + 1].position) ++i;
    // Within that segment 0.6 is half way from 0.45 to 0.75, so `f` is 0.5. The clamp holds the
    // end colours before the first stop and past the last.
    const double f = std::clamp((t - s[i].position) / (s[i + 1].position - s[i].position), 0.0, 1.0);
    const auto pre = [](const ColourStop& stop) {
        const double a = stop.colour.a / 255.0;
        return std::array<double, 4>{stop.colour.r * a, stop.colour.g * a, stop.colour.b * a, 255 * a};
    };
    const auto from = pre(s[i]), to = pre(s[i + 1]);
    return {from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f, from[2] + (to[2] - from[2]) * f,
            from[3] + (to[3] - from[3]) * f};
}

} // namespace

// A glow with the hero's scrims over it, as one mesh, against painting the three one by one: the
// same within about a colour step everywhere, the sharp lower edge of a band's scrim included, and
// far fewer triangles than a cell every 24 px.
TEST(LayeredBrushMesh, AGlowUnderItsScrimsPaintsAsTheThreeDoOneByOne) {
    const double w = 1920, h = 1012;
    for (const SkinColours& skin : {kDefaultSkin, kOtherSkin}) {
        // A band of 1012 fills the page and gets the bottom scrim on its last 250 pixels. A band
        // of 600 gets the overview scrim from y = 300 to 600, where it breaks off at 0.94 opacity
        // in the middle of the page; that is the sharp edge the mesh must follow.
        for (const double band : {1012.0, 600.0}) {
            // The order is the order of painting, bottom layer first, and the exact colours below
            // are built up in the same order.
            const BrushLayer layers[] = {
                {hero_glow(skin), 0, 0, w, h},
                {hero_side_scrim(skin), 0, 0, w, h},
                band < h ? BrushLayer{hero_overview_scrim(skin), 0, band - 300, w, 300}
                         : BrushLayer{hero_bottom_scrim(skin), 0, h - 250, w, 250},
            };
            const BrushMesh mesh = layered_brush_mesh(layers, w, h);
            ASSERT_FALSE(mesh.indices.empty());
            double covered = 0;
            for (std::size_t k = 0; k < mesh.indices.size(); k += 3) covered += std::abs(area_of(mesh, k));
            EXPECT_NEAR(covered, w * h, w * h * 1e-5);
            // The bound is looser than for a lone glow, since the mesh must follow the bends and
            // edges of three layers at once.
            EXPECT_LT(mesh.indices.size() / 3, 6000U);

            // Paints the layers one by one at a single point, starting from nothing, to get the
            // premultiplied colour the merged mesh should have there.
            const auto exact = [&](double x, double y) {
                std::array<double, 4> c{0, 0, 0, 0};
                for (const BrushLayer& l : layers) {
                    // A layer adds nothing outside its own rectangle, so its held end colours
                    // never spill over the rest of the page.
                    if (x < l.x || x > l.x + l.width || y < l.y || y > l.y + l.height) continue;
                    double t = 0;
                    // Positions are relative to the layer and not to the page. The branches cover
                    // just the angles used here: 90, 180 and, as the last case, 0, which runs from
                    // bottom to top.
                    if (l.brush.shape == BrushShape::Radial)
                        t = std::hypot(x - l.x - l.width / 2, y - l.y - l.height / 2) / (std::hypot(l.width, l.height) / 2);
                    else if (l.brush.angle == 90)
                        t = (x - l.x) / l.width;
                    else if (l.brush.angle == 180)
                        t = (y - l.y) / l.height;
                    else
                        t = 1 - (y - l.y) / l.height;
                    const auto top = exact_at(l.brush.stops, t);
                    const double clear = 1 - top[3] / 255;
                    // The same rule serves colour and alpha. An alpha of 240 over an opaque 255
                    // gives 240 + 255 * 15 / 255 = 255, so the result stays opaque.
                    for (std::size_t k = 0; k < 4; ++k) c[k] = top[k] + c[k] * clear;
                }
                return c;
            };
            const double worst = worst_gap_over(mesh, skin.bg, exact);
            EXPECT_LT(worst, 1.5) << "largest gap, in steps of a 0-255 channel; band " << band;
        }
    }
}

// A side that is 0, infinite or not a number must give an empty mesh and not an endless or broken
// one.
TEST(RadialBrushMesh, EmptyRectangleOrHugeOneOrManyStopsStaysBounded) {
    const Brush glow = hero_glow(kDefaultSkin);
    EXPECT_TRUE(radial_brush_mesh(glow, 0, 100).vertices.empty());
    EXPECT_TRUE(radial_brush_mesh(glow, kNaN, 100).vertices.empty());
    EXPECT_TRUE(radial_brush_mesh(glow, kInf, 100).vertices.empty());
    // Indices are 16 bits: a huge rectangle or a brush of many stops still fits them.
    Brush many = glow;
    // The 101 stops alternate between the glow's two colours every 0.01, so the gradient bends at
    // each stop and calls for far more cells than a usual brush.
    many.stops.clear();
    for (int i = 0; i <= 100; ++i) many.stops.push_back({i % 2 ? glow.stops[0].colour : glow.stops[1].colour, i / 100.0});
    for (const auto& [brush, side] : {std::pair{glow, 1e6}, std::pair{many, 1e6}, std::pair{many, 2000.0}}) {
        const BrushMesh mesh = radial_brush_mesh(brush, side, side);
        EXPECT_FALSE(mesh.indices.empty());
        // 65536 is the most vertices that indices from 0 to 65535 can reach. The mesh must not be
        // empty either, so keeping to the limit cannot mean painting nothing.
        EXPECT_LE(mesh.vertices.size(), 65536U);
    }
}

// The span says which part of the line needs painting. It starts at the last of the clear stops at
// the front and ends at the first of those at the back, because colour fades in or out from there.
TEST(PaintedSpan, ClearEndStopsAreLeftOutAndAnythingUnorderedPaintsWhole) {
    const Rgba clear = from_argb(0x00000000u);
    const Rgba red = from_argb(0xFFFF0000u);
    struct Case {
        const char* what;
        std::vector<ColourStop> stops;
        PaintedSpan expected;
    };
    // With clear stops at 0.1, 0.9 and 1 around a red one, the span is 0.1 to 0.9. The whole line,
    // 0 to 1, is the answer whenever the stops give no usable range, including when all of them
    // are clear.
    const Case cases[] = {
        {"opaque throughout", {{red, 0}, {red, 1}}, {0, 1}},
        {"clear from three quarters", {{red, 0}, {with_alpha(red, 0.5), 0.45}, {clear, 0.75}}, {0, 0.75}},
        {"clear up to a fifth", {{clear, 0}, {clear, 0.2}, {red, 0.6}}, {0.2, 1}},
        {"clear at both ends", {{clear, 0.1}, {red, 0.5}, {clear, 0.9}, {clear, 1}}, {0.1, 0.9}},
        {"nothing shows", {{clear, 0}, {clear, 1}}, {0, 1}},
        {"stops out of order", {{red, 0.8}, {clear, 0.2}}, {0, 1}},
        {"a clear stop beyond the line", {{red, 0}, {clear, 1.4}}, {0, 1}},
        {"no stops", {}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(painted_span(Brush{BrushShape::Linear, 90, c.stops}), c.expected);
    }
    // The screens' scrims: the side one is clear past three quarters, the bottom one above 0.45.
    EXPECT_EQ(painted_span(hero_side_scrim(kDefaultSkin)), (PaintedSpan{0, 0.75}));
    EXPECT_EQ(painted_span(hero_bottom_scrim(kDefaultSkin)), (PaintedSpan{0, 0.45}));
}
