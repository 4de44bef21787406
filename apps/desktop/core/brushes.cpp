/*
 * Builds gradients as Brush values and works out the lines, axes and circles along which gradients
 * run. The named brushes at the end take colours from the skin or from fixed ARGB words, turn them
 * into stops through brush_stop, and pass them to the linear or radial builders, which store angle
 * and stops unchanged. The geometry functions get the size as arguments, so a brush can be built
 * before its box is known. Angles run clockwise from 0, which points up.
 */
#include "brushes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nortavine::desktop::brushes {

namespace {

// Products of decimal factors land a hair below a tie (10 × 1.15 is 11.499999999999998): anything
// within this of a tie counts as the tie.
constexpr double kTieSlack = 1e-9;

// Rounds to the nearest whole number, ties upwards, and clamps before the cast. For 10 × 1.15,
// adding 0.5 and the slack gives just over 12, so floor answers 12; without the slack it would
// answer 11.
std::uint8_t to_byte(double value) {
    const double rounded = std::floor(value + 0.5 + kTieSlack);
    return static_cast<std::uint8_t>(std::clamp(rounded, 0.0, 255.0));
}

// Each channel is clamped on its own, so a strong ratio can change the balance of the colour:
// (240, 100, 0) × 1.5 becomes (255, 150, 0). Alpha is kept.
Rgba scaled(Rgba colour, double ratio) {
    return {to_byte(colour.r * ratio), to_byte(colour.g * ratio), to_byte(colour.b * ratio), colour.a};
}

double size_or_zero(double value) { return std::isnan(value) || value < 0 ? 0.0 : value; }

// Sine and cosine of an angle in degrees, exact on the multiples of 90.
void sin_cos_degrees(double degrees, double& sine, double& cosine) {
    // fmod keeps the sign of its input, so -90 stays -90 here and needs the added turn to become
    // 270.
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360.0;
    // The sine of pi computed in doubles is not exactly 0, which would tilt an upright line
    // slightly; the tables avoid that.
    if (turn == 0.0 || turn == 90.0 || turn == 180.0 || turn == 270.0) {
        const int quarter = static_cast<int>(turn / 90.0);
        static constexpr double kSines[] = {0, 1, 0, -1};
        static constexpr double kCosines[] = {1, 0, -1, 0};
        sine = kSines[quarter];
        cosine = kCosines[quarter];
        return;
    }
    const double radians = turn * (std::numbers::pi / 180.0);
    sine = std::sin(radians);
    cosine = std::cos(radians);
}

} // namespace

// Replaces the alpha instead of multiplying it: 0.7 gives 178.5, stored as 179. NaN must leave
// early because clamp would let it through to the byte cast.
Rgba with_alpha(Rgba colour, double fraction) noexcept {
    if (std::isnan(fraction)) return colour;
    colour.a = to_byte(std::clamp(fraction, 0.0, 1.0) * 255.0);
    return colour;
}

Rgba brightened(Rgba colour, double factor) noexcept {
    const double ratio = 1.0 + factor;
    if (std::isnan(ratio) || ratio <= 0) return colour;
    return scaled(colour, ratio);
}

Rgba darkened(Rgba colour, double factor) noexcept {
    const double ratio = 1.0 + factor;
    if (std::isnan(ratio) || ratio <= 0) return colour;
    return scaled(colour, 1.0 / ratio);
}

GradientLine linear_gradient_line(double angle_degrees, double width, double height) noexcept {
    const double w = size_or_zero(width);
    const double h = size_or_zero(height);
    // These starting values are the direction of 180 degrees, so an angle that is not finite gives
    // a line from top to bottom.
    double sine = 0;
    double cosine = -1;
    if (std::isfinite(angle_degrees)) sin_cos_degrees(angle_degrees, sine, cosine);
    // The direction in y-down coordinates: 0 degrees points up, 90 to the right.
    const double dx = sine;
    const double dy = -cosine;
    // Half the box's extent along the direction, so the line's ends are level with the outermost
    // corners. A 200 × 100 box at 90 degrees gives 100, and the line runs from (0, 50) to (200,
    // 50).
    const double half = (std::abs(w * sine) + std::abs(h * cosine)) / 2.0;
    const Point centre{w / 2.0, h / 2.0};
    return {{centre.x - dx * half, centre.y - dy * half}, {centre.x + dx * half, centre.y + dy * half}};
}

// Answers an axis only for exact multiples of 90 degrees with every stop within 0 to 1; otherwise
// the default value. The flag is true when the gradient runs upwards or leftwards, so -90 becomes
// 270 and gives Horizontal, true.
AxisGradient axis_gradient(double angle_degrees, std::span<const double> stop_positions) noexcept {
    if (!std::isfinite(angle_degrees)) return {};
    for (double position : stop_positions)
        if (!(position >= 0.0 && position <= 1.0)) return {};
    double turn = std::fmod(angle_degrees, 360.0);
    if (turn < 0) turn += 360.0;
    if (turn == 180.0) return {GradientAxis::Vertical, false};
    if (turn == 0.0) return {GradientAxis::Vertical, true};
    if (turn == 90.0) return {GradientAxis::Horizontal, false};
    if (turn == 270.0) return {GradientAxis::Horizontal, true};
    return {};
}

// The radius is half the diagonal, so the circle reaches the corners: 300 × 400 gives 250.
GradientCircle radial_gradient_circle(double width, double height) noexcept {
    const double w = size_or_zero(width);
    const double h = size_or_zero(height);
    return {{w / 2.0, h / 2.0}, std::hypot(w, h) / 2.0};
}

Brush linear_gradient_2(double angle, ColourStop s0, ColourStop s1) {
    return {BrushShape::Linear, angle, {s0, s1}};
}

Brush linear_gradient_3(double angle, ColourStop s0, ColourStop s1, ColourStop s2) {
    return {BrushShape::Linear, angle, {s0, s1, s2}};
}

Brush linear_gradient_4(double angle, ColourStop s0, ColourStop s1, ColourStop s2, ColourStop s3) {
    return {BrushShape::Linear, angle, {s0, s1, s2, s3}};
}

Brush radial_gradient_2(ColourStop s0, ColourStop s1) { return {BrushShape::Radial, 0, {s0, s1}}; }

namespace {

ColourStop brush_stop(Rgba colour, double position) { return {colour, position}; }
// With three arguments the middle number is the alpha and the last the position; with two, the
// number is the position and the colour keeps its own alpha.
ColourStop brush_stop(Rgba colour, double alpha, double position) { return {with_alpha(colour, alpha), position}; }
ColourStop brush_stop(std::uint32_t argb, double position) { return {from_argb(argb), position}; }

} // namespace

Brush hero_glow(const SkinColours& skin) { return radial_gradient_2(brush_stop(skin.accent, 0.35, 0), brush_stop(skin.bg, 0.7)); }

Brush hero_side_scrim(const SkinColours& skin) {
    return linear_gradient_3(90, brush_stop(skin.bg, 0.95, 0), brush_stop(skin.bg, 0.55, 0.45), brush_stop(skin.bg, 0.0, 0.75));
}

Brush hero_bottom_scrim(const SkinColours& skin) {
    // Angle 0 starts at the bottom edge, so position 0 is the bottom and the fade ends 45% of the
    // way up.
    return linear_gradient_2(0, brush_stop(skin.bg, 0), brush_stop(skin.bg, 0.0, 0.45));
}

Brush hero_overview_scrim(const SkinColours& skin) {
    return linear_gradient_3(180, brush_stop(skin.bg, 0.0, 0), brush_stop(skin.bg, 0.8, 0.22), brush_stop(skin.bg, 0.94, 1));
}

Brush details_top_scrim() { return linear_gradient_2(180, brush_stop(0xA6000000u, 0), brush_stop(0x00000000u, 1)); }

Brush details_glow(const SkinColours& skin) { return radial_gradient_2(brush_stop(skin.accent, 0.25, 0), brush_stop(skin.bg, 0.7)); }

Brush details_side_scrim(const SkinColours& skin) {
    return linear_gradient_4(90, brush_stop(skin.bg, 0), brush_stop(skin.bg, 0.88, 0.26), brush_stop(skin.bg, 0.4, 0.52),
                             brush_stop(skin.bg, 0.0, 0.78));
}

Brush details_bottom_scrim(const SkinColours& skin) {
    return linear_gradient_3(0, brush_stop(skin.bg, 0), brush_stop(skin.bg, 0.7, 0.22), brush_stop(skin.bg, 0.0, 0.55));
}

// 160 is no multiple of 90, so axis_gradient answers its default for this brush.
Brush card_fill(const SkinColours& skin) { return linear_gradient_2(160, brush_stop(skin.surface_raised, 0), brush_stop(skin.surface, 1)); }

Brush page_background(const SkinColours& skin) { return linear_gradient_2(0, brush_stop(skin.bg, 0), brush_stop(skin.surface, 1)); }

Brush chrome_shade(const SkinColours& skin) { return linear_gradient_2(180, brush_stop(0xE6000000u, 0), brush_stop(skin.bg, 1)); }

Brush chrome_panel(const SkinColours& skin) { return linear_gradient_2(180, brush_stop(skin.surface, 0), brush_stop(skin.bg, 1)); }

Brush player_top_scrim() { return linear_gradient_2(180, brush_stop(0xC0000000u, 0), brush_stop(0x00000000u, 1)); }

Brush player_bottom_scrim() { return linear_gradient_2(0, brush_stop(0xD9000000u, 0), brush_stop(0x00000000u, 1)); }

// Modes up to 1, negative ones included, get translucent white; higher modes get translucent black
// that grows denser downwards.
Brush player_control_fill(int mode) {
    if (mode <= 1) return linear_gradient_2(180, brush_stop(0x17FFFFFFu, 0), brush_stop(0x12FFFFFFu, 1));
    return linear_gradient_2(180, brush_stop(0x0F000000u, 0), brush_stop(0x29000000u, 1));
}

Brush picker_panel(const SkinColours& skin) {
    return linear_gradient_3(180, brush_stop(skin.surface_raised, 0), brush_stop(skin.surface, 0.38), brush_stop(skin.bg, 1));
}

Brush picker_glow(const SkinColours& skin) {
    return radial_gradient_2(brush_stop(skin.accent, 0.28, 0), brush_stop(skin.accent, 0.0, 0.7));
}

Brush picker_badge(bool gold) {
    if (gold) return linear_gradient_2(135, brush_stop(0xFFF7D774u, 0), brush_stop(0xFFC8962Eu, 1));
    return linear_gradient_2(135, brush_stop(0xFF3A3F4Bu, 0), brush_stop(0xFF262A33u, 1));
}

Brush accent_badge(Rgba colour) {
    return linear_gradient_2(135, brush_stop(brightened(colour, 0.15), 0), brush_stop(darkened(colour, 0.25), 1));
}

} // namespace nortavine::desktop::brushes
