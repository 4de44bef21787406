/*
 * Checks colour arithmetic, gradient geometry and the finished screen brushes on plain values,
 * with no window needed. Colours travel as 0xAARRGGBB numbers: from_argb unpacks the number of a
 * case, the function under test works on the Rgba, and expect_argb packs the result again for
 * comparison. Brightening and darkening are checked against fixed numbers and also against a
 * separate HSV calculation. The brush tests share the kBrushes table: one test builds it with the
 * default skin for exact stops, another with two skins to see which brushes follow the skin. The
 * tests share constants but no changing state, so they can run in any order.
 */
#include "brushes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace nortavine::desktop::brushes;

namespace {

// Stands for a broken input: the cases using it expect a fallback (the colour unchanged, a size of
// 0, a default direction), not a result that is itself not a number.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Serves both as an extreme input and as the start value of the lowest and highest search over the
// corners.
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row for the alpha, brighten and darken tables. The meaning of `amount` depends on the test:
// an alpha fraction for with_alpha, a factor added to 1 for the other two.
struct ColourCase {
    const char* what;
    std::uint32_t colour;
    double amount;
    std::uint32_t expected;
};

// Compares packed numbers instead of Rgba values so that a failure can be read as hex colours; the
// failing row itself is named by the SCOPED_TRACE of the caller.
void expect_argb(Rgba actual, std::uint32_t expected) {
    EXPECT_EQ(to_argb(actual), expected) << std::hex << "got 0x" << to_argb(actual) << ", want 0x" << expected;
}

// An independent HSV round trip: value scaled by `ratio`, channels rounded (ties up, with the same
// slack for a product a hair below a tie) and clamped at the end.
std::uint32_t hsv_value_scaled(std::uint32_t argb, double ratio) {
    // Example: 0xFF402010 at ratio 1.15 has max 64, min 16, saturation 0.75 and hue 1/3. The
    // scaled value is 73.6, chroma 55.2, and x and m are both 18.4, so the channels come to 73.6,
    // 36.8 and 18.4, rounded to 0x4A, 0x25 and 0x12.
    const Rgba c = from_argb(argb);
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    // Black has a max of 0, so its saturation is set to 0 instead of dividing 0 by 0.
    const double v = max, s = max == 0 ? 0 : (max - min) / max;
    double h = 0;
    // A grey has no hue, and the divisions below would be by zero. Hue 0 does no harm there:
    // chroma is 0 too, so the three channels end up equal to m.
    if (max != min) {
        if (max == r) h = std::fmod((g - b) / (max - min), 6.0);
        else if (max == g) h = (b - r) / (max - min) + 2;
        else h = (r - g) / (max - min) + 4;
        // With red highest and blue above green the hue comes out negative; one turn of 6 brings
        // it back into the range the switch expects.
        if (h < 0) h += 6;
    }
    // The scaled value is not limited to 1 here. Limiting it would hold back the other channels as
    // well: 0x7C6CFF at 1.15 must give 143, 124 and a clamped 255, not the colour it started from.
    const double v2 = v * ratio, chroma = v2 * s, x = chroma * (1 - std::abs(std::fmod(h, 2.0) - 1)), m = v2 - chroma;
    double rr = 0, gg = 0, bb = 0;
    // The remainder catches a hue that rounds to exactly 6 after the wrap above, which belongs to
    // sector 0 and not to the default branch.
    switch (static_cast<int>(h) % 6) {
    case 0: rr = chroma, gg = x; break;
    case 1: rr = x, gg = chroma; break;
    case 2: gg = chroma, bb = x; break;
    case 3: gg = x, bb = chroma; break;
    case 4: rr = x, bb = chroma; break;
    default: rr = chroma, bb = x; break;
    }
    const auto byte = [](double f) {
        return static_cast<std::uint32_t>(std::clamp(std::floor(f * 255.0 + 0.5 + 1e-9), 0.0, 255.0));
    };
    // Alpha is passed through unscaled, and widened to an unsigned 32-bit value first so that 0x80
    // and above do not shift into the sign bit of an int.
    return (std::uint32_t{c.a} << 24) | (byte(rr + m) << 16) | (byte(gg + m) << 8) | byte(bb + m);
}

} // namespace

TEST(BrushColours, ArgbRoundTrips) {
    // The packed number has alpha in its top byte while Rgba lists it last. The four bytes differ
    // from one another, so two swapped channels would show up.
    const Rgba c = from_argb(0x597C6CFFu);
    EXPECT_EQ(c, (Rgba{0x7C, 0x6C, 0xFF, 0x59}));
    EXPECT_EQ(to_argb(c), 0x597C6CFFu);
}

TEST(BrushColours, AlphaFractionReplacesTheAlphaOnly) {
    // The expected alpha is the fraction times 255, rounded to nearest: 0.35 gives 89.25, so 89 or
    // 0x59. The row starting from alpha 0x80 tells replacing from multiplying: 0.25 must give
    // 0x40, where a product would give 0x20.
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

TEST(BrushColours, BrightenScalesTheValueAndClampsEachChannel) {
    // The multiplier is 1 + amount, so -0.5 halves the channels (0x80 to 0x40). An amount of -1
    // would make the multiplier 0; the table expects the colour back unchanged instead of black.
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

TEST(BrushColours, DarkenDividesTheValue) {
    // The divisor is 1 + amount: 0x7C is 124, and 124 / 1.25 = 99.2 gives 0x63. An amount of -0.5
    // divides by a half and so doubles, clamping 0x80 to 0xFF. A negative divisor (-2 gives -1)
    // leaves the colour alone, while an infinite one takes the channels to 0 and keeps alpha.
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

TEST(BrushColours, BrightenAndDarkenAgreeWithAnHsvRoundTrip) {
    // The list has colours led by red, by green and by blue, so different hue sectors of the round
    // trip are used, and one half-transparent colour to show that alpha stays out of the scaling.
    const std::uint32_t colours[] = {0xFF7C6CFFu, 0xFFF7D774u, 0xFFC8962Eu, 0xFF3A3F4Bu, 0xFF121419u,
                                     0xFF1B1E26u, 0xFF48D597u, 0xFFF2706Bu, 0xFF9AA1ADu, 0x800000FFu};
    for (const auto colour : colours) {
        // A factor of 1.0 doubles and halves. Halving an odd channel lands on a tie, such as 255
        // to 127.5, so both calculations must round ties up to agree on 128.
        for (const double f : {0.15, 0.25, 0.3, 0.5, 1.0}) {
            SCOPED_TRACE(testing::Message() << std::hex << colour << " " << f);
            expect_argb(brightened(from_argb(colour), f), hsv_value_scaled(colour, 1 + f));
            expect_argb(darkened(from_argb(colour), f), hsv_value_scaled(colour, 1 / (1 + f)));
        }
    }
}

TEST(BrushGeometry, LinearLineForTheAnglesTheScreensUse) {
    struct Case {
        double angle;
        double width;
        double height;
        Point start;
        Point end;
    };
    // An angle that is not finite gives the line for 180, and a negative or non-number width
    // counts as 0, which puts both ends at the same x. In the 135 row, (200 + 100) / 4 = 75 is
    // taken from and added to the centre (100, 50), giving (25, -25) and (175, 125); the ends may
    // lie outside the rectangle.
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
        // A small tolerance is needed because the sine and cosine of right angles are not exact in
        // doubles; an exact comparison could fail on the straight directions.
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
    // Wide, tall and square sizes are mixed because width and height weigh differently at a slant;
    // swapping them would go unnoticed on the square alone.
    for (const Size size : {Size{200, 100}, Size{100, 300}, Size{860, 560}, Size{1920, 1080}, Size{1, 1}}) {
        // Runs from a full turn below zero to almost two turns above, so angles outside 0 to 360
        // must give proper lines too.
        for (int angle = -360; angle < 720; angle += 5) {
            SCOPED_TRACE(testing::Message() << angle << " " << size.w << "x" << size.h);
            const auto line = linear_gradient_line(angle, size.w, size.h);
            const double dx = line.end.x - line.start.x, dy = line.end.y - line.start.y;
            const double length2 = dx * dx + dy * dy;
            // The projection below divides by this, so a line without length ends the test here
            // instead of producing values that are not numbers.
            ASSERT_GT(length2, 0);
            double lowest = kInf, highest = -kInf;
            for (const Point corner : {Point{0, 0}, Point{size.w, 0}, Point{0, size.h}, Point{size.w, size.h}}) {
                // The dot product over the squared length is 0 at the line's start and 1 at its
                // end. At 135 on 200x100 the line runs from (25, -25) by (150, 150): corner (0, 0)
                // gives 0, (200, 100) gives 1, and the other two give 1/3 and 2/3.
                const double t = ((corner.x - line.start.x) * dx + (corner.y - line.start.y) * dy) / length2;
                lowest = std::min(lowest, t);
                highest = std::max(highest, t);
            }
            EXPECT_NEAR(lowest, 0, 1e-9);
            EXPECT_NEAR(highest, 1, 1e-9);
            // The projection alone would not notice a line moved sideways, at right angles to its
            // direction; the midpoint check ties it to the centre of the rectangle.
            EXPECT_NEAR((line.start.x + line.end.x) / 2, size.w / 2, 1e-9);
            EXPECT_NEAR((line.start.y + line.end.y) / 2, size.h / 2, 1e-9);
            // The direction: 0 points up, 90 right (y grows downwards).
            const double radians = angle * std::acos(-1.0) / 180;
            // Turning the line end for end would still span the corners and keep the centre, but
            // would swap the first and last colours. Comparing the unit direction rules that out.
            EXPECT_NEAR(dx / std::sqrt(length2), std::sin(radians), 1e-9);
            EXPECT_NEAR(dy / std::sqrt(length2), -std::cos(radians), 1e-9);
        }
    }
}

TEST(BrushGeometry, RadialCircleIsCentredAndReachesTheCorners) {
    EXPECT_EQ(radial_gradient_circle(200, 100).centre, (Point{100, 50}));
    // The radius is half the diagonal, about 111.8 for 200x100, which is the distance from the
    // centre to a corner.
    EXPECT_NEAR(radial_gradient_circle(200, 100).radius, std::sqrt(200.0 * 200 + 100 * 100) / 2, 1e-9);
    EXPECT_NEAR(radial_gradient_circle(1920, 1080).radius, std::hypot(1920.0, 1080.0) / 2, 1e-9);
    EXPECT_EQ(radial_gradient_circle(0, 0), (GradientCircle{{0, 0}, 0}));
    // Width and height are cleaned up separately: a non-number and a negative each count as 0, so
    // the result equals that of an empty rectangle.
    EXPECT_EQ(radial_gradient_circle(kNaN, -1), (GradientCircle{{0, 0}, 0}));
}

namespace {

// The default skin, and one whose every colour differs from it.
constexpr SkinColours kDefaultSkin{from_argb(0xFF0B0C10u), from_argb(0xFF121419u), from_argb(0xFF1B1E26u),
                                   from_argb(0xFF7C6CFFu)};
// These colours are opaque, like those of the default skin, so a stop's alpha comes from the
// brush's own fraction and can be compared between the two skins.
constexpr SkinColours kOtherSkin{from_argb(0xFF3060C0u), from_argb(0xFF204020u), from_argb(0xFF405060u),
                                 from_argb(0xFF20A040u)};

// One expected brush. Stops are pairs of packed colour and position, in the order the builder must
// return them; a radial brush is expected to hold angle 0.
struct BrushCase {
    const char* name;
    // A plain function pointer with one signature for the whole table. Builders that take no skin,
    // or take some other argument, need a small wrapper like those below.
    Brush (*build)(const SkinColours&);
    BrushShape shape;
    double angle;
    std::vector<std::pair<std::uint32_t, double>> stops;
};

Brush fixed_details_top(const SkinColours&) { return details_top_scrim(); }
Brush fixed_player_top(const SkinColours&) { return player_top_scrim(); }
Brush fixed_player_bottom(const SkinColours&) { return player_bottom_scrim(); }
Brush control_fill_0(const SkinColours&) { return player_control_fill(0); }
Brush control_fill_1(const SkinColours&) { return player_control_fill(1); }
Brush control_fill_2(const SkinColours&) { return player_control_fill(2); }
// A mode outside the known ones: the table expects the same light fill as for modes 0 and 1, not
// the dark one of mode 2.
Brush control_fill_below(const SkinColours&) { return player_control_fill(-3); }
Brush badge_gold(const SkinColours&) { return picker_badge(true); }
Brush badge_plain(const SkinColours&) { return picker_badge(false); }
// Uses the constant accent and ignores the skin. The stops expected in the table are those the
// tests above expect for 0xFF7C6CFF brightened by 0.15 and darkened by 0.25.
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

TEST(Brushes, EveryScreenBrushWithTheDefaultSkin) {
    for (const auto& c : kBrushes) {
        SCOPED_TRACE(c.name);
        const Brush brush = c.build(kDefaultSkin);
        EXPECT_EQ(brush.shape, c.shape);
        // Angles and positions are compared exactly, which works as long as the builders store the
        // numbers as given and do no arithmetic on them.
        EXPECT_EQ(brush.angle, c.angle);
        // A wrong count must end the test here, or the loop would index past the end of the
        // shorter list.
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
        // Compares whole brushes, so one changed stop is enough to count as following the skin:
        // chrome shade keeps its black first stop and still differs through its second.
        const bool fixed = before == after;
        for (std::size_t i = 0; i < before.stops.size(); ++i) {
            EXPECT_EQ(after.stops[i].position, before.stops[i].position);
            EXPECT_EQ(after.stops[i].colour.a, before.stops[i].colour.a) << "a fraction stays a fraction";
        }
        const std::string name = c.name;
        // The table's names decide which brushes must ignore the skin. Renaming a row, or adding a
        // brush of fixed colours, means keeping these prefixes in step.
        const bool fixed_by_design = name.starts_with("details top") || name.starts_with("player") ||
                                     name.starts_with("picker badge") || name.starts_with("root accent");
        EXPECT_EQ(fixed, fixed_by_design);
    }
    // The other skin's colours land where the tokens are.
    expect_argb(hero_side_scrim(kOtherSkin).stops[1].colour, 0x8C3060C0u);
    // Together with the line before, these checks take in the four skin colours once each, so two
    // of them mixed up would show. Here the accent 0x20A040 carries the glow's alpha of 0.35,
    // which is 0x59.
    expect_argb(hero_glow(kOtherSkin).stops[0].colour, 0x5920A040u);
    expect_argb(card_fill(kOtherSkin).stops[0].colour, 0xFF405060u);
    expect_argb(chrome_panel(kOtherSkin).stops[0].colour, 0xFF204020u);
}

TEST(Brushes, BuildersKeepTheStopsAsGiven) {
    // The positions are out of order and partly outside 0 to 1 on purpose: the builders must
    // neither sort nor clamp them.
    const ColourStop a{from_argb(0xFFFF0000u), 0.8}, b{from_argb(0xFF00FF00u), 0.2}, c{from_argb(0xFF0000FFu), 1.5},
        d{from_argb(0x80000000u), -0.25};
    EXPECT_EQ(linear_gradient_2(45, a, b), (Brush{BrushShape::Linear, 45, {a, b}}));
    EXPECT_EQ(linear_gradient_3(-30, a, b, c), (Brush{BrushShape::Linear, -30, {a, b, c}}));
    EXPECT_EQ(linear_gradient_4(720, d, c, b, a), (Brush{BrushShape::Linear, 720, {d, c, b, a}}));
    // A radial gradient takes no angle, and equality with the expected brush requires the stored
    // one to be 0.
    EXPECT_EQ(radial_gradient_2(c, d), (Brush{BrushShape::Radial, 0, {c, d}}));
}

TEST(Brushes, OnlyStraightGradientsWithTheirStopsOnTheLineArePlainRectangleGradients) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double angle;
        std::vector<double> positions;
        AxisGradient expected;
    };
    // The flag in the expected value is true when the gradient runs up or left, against the axis.
    // Whole turns drop out: 900 is two turns and 180, so down. An empty AxisGradient means it
    // cannot be drawn as a plain rectangle gradient, as for 180.5, which is not rounded to 180.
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
