/*
 * Works out gradient geometry, builds the gradient fills and turns layered fills into coloured
 * triangles. The helpers at the top clean sizes, angles and channel values, and the line and
 * circle functions place a gradient in a rectangle. The named brushes are stop lists made from
 * skin colours or fixed ones. The mesh code reads such lists through premultiplied_at, so single
 * colours and mesh corners blend by the same rule. A mesh is built in order: cells are laid out,
 * cut wherever a layer's colour bends or ends, then coloured and split into triangles. Nothing is
 * shared between calls; each result depends on the arguments alone.
 */
#include "kit/core/brushes.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace nortavine::desktop::brushes {

namespace {

// Products of decimal factors land a hair below a tie (10 × 1.15 is 11.499999999999998): anything
// within this of a tie counts as the tie.
constexpr double kTieSlack = 1e-9;

// Rounds half up and clamps before the cast, because converting a double outside the byte range is
// undefined. 10 × 1.15 plus 0.5 and the slack passes 12, so it gives 12, not 11. The clamp lets
// NaN through, so callers must keep it out.
std::uint8_t to_byte(double value) {
    const double rounded = std::floor(value + 0.5 + kTieSlack);
    return static_cast<std::uint8_t>(std::clamp(rounded, 0.0, 255.0));
}

// Each channel is clamped by itself, so a strong ratio can shift the hue: at 1.5, red 200 stops at
// 255 while green 100 reaches 150.
Rgba scaled(Rgba colour, double ratio) {
    return {to_byte(colour.r * ratio), to_byte(colour.g * ratio), to_byte(colour.b * ratio), colour.a};
}

// NaN needs its own test because NaN < 0 is false. Infinity passes through, so callers that need a
// finite size check for it themselves.
double size_or_zero(double value) { return std::isnan(value) || value < 0 ? 0.0 : value; }

// Sine and cosine of an angle in degrees, exact on the multiples of 90.
void sin_cos_degrees(double degrees, double& sine, double& cosine) {
    // fmod keeps the sign of its first argument, so -90 stays -90 and becomes 270 after the
    // addition.
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360.0;
    // fmod is exact, so whole quarter turns can be compared with ==. The library's cosine of a
    // quarter turn is a tiny non-zero number, which would tilt a gradient meant to run straight
    // across.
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

Rgba with_alpha(Rgba colour, double fraction) noexcept {
    // Tested before the clamp, which would hand NaN on to to_byte. Otherwise 0.35 gives 89.25 and
    // so alpha 89, and 0.5 gives 127.5 and so 128.
    if (std::isnan(fraction)) return colour;
    colour.a = to_byte(std::clamp(fraction, 0.0, 1.0) * 255.0);
    return colour;
}

Rgba brightened(Rgba colour, double factor) noexcept {
    const double ratio = 1.0 + factor;
    // A ratio of zero or less would turn the colour black or negative, so the colour is returned
    // unchanged.
    if (std::isnan(ratio) || ratio <= 0) return colour;
    return scaled(colour, ratio);
}

Rgba darkened(Rgba colour, double factor) noexcept {
    const double ratio = 1.0 + factor;
    if (std::isnan(ratio) || ratio <= 0) return colour;
    // Divides by multiplying with the inverse: a factor of 0.25 turns 200 into 160. The test above
    // keeps a zero ratio away from this division.
    return scaled(colour, 1.0 / ratio);
}

GradientLine linear_gradient_line(double angle_degrees, double width, double height) noexcept {
    const double w = size_or_zero(width);
    const double h = size_or_zero(height);
    // These are the sine and cosine of 180 degrees, and they stay in place when the angle is not
    // finite.
    double sine = 0;
    double cosine = -1;
    if (std::isfinite(angle_degrees)) sin_cos_degrees(angle_degrees, sine, cosine);
    // The direction in y-down coordinates: 0 degrees points up, 90 to the right.
    const double dx = sine;
    const double dy = -cosine;
    // Half the rectangle's extent measured along the gradient's direction. For 200 × 100 at 45
    // degrees it is about 106.07, so the line runs from (25, 125) to (175, -25): its ends may lie
    // outside the rectangle, level with the corners they serve.
    const double half = (std::abs(w * sine) + std::abs(h * cosine)) / 2.0;
    const Point centre{w / 2.0, h / 2.0};
    return {{centre.x - dx * half, centre.y - dy * half}, {centre.x + dx * half, centre.y + dy * half}};
}

AxisGradient axis_gradient(double angle_degrees, std::span<const double> stop_positions) noexcept {
    if (!std::isfinite(angle_degrees)) return {};
    // Written as a negated range test so that a NaN position fails it too.
    for (double position : stop_positions)
        if (!(position >= 0.0 && position <= 1.0)) return {};
    // The comparisons below are exact: -90 becomes 270 and is horizontal and reversed, while
    // 90.001 gets no axis.
    double turn = std::fmod(angle_degrees, 360.0);
    if (turn < 0) turn += 360.0;
    if (turn == 180.0) return {GradientAxis::Vertical, false};
    if (turn == 0.0) return {GradientAxis::Vertical, true};
    if (turn == 90.0) return {GradientAxis::Horizontal, false};
    if (turn == 270.0) return {GradientAxis::Horizontal, true};
    return {};
}

GradientCircle radial_gradient_circle(double width, double height) noexcept {
    const double w = size_or_zero(width);
    const double h = size_or_zero(height);
    // Half the diagonal: a 300 × 400 rectangle has radius 250.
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
// With three arguments the middle one is alpha and the last is position: (bg, 0.55, 0.45) is bg at
// 55% alpha, 45% of the way along.
ColourStop brush_stop(Rgba colour, double alpha, double position) { return {with_alpha(colour, alpha), position}; }
ColourStop brush_stop(std::uint32_t argb, double position) { return {from_argb(argb), position}; }

} // namespace

// The outer stop is the full bg colour and holds beyond 0.7, so with an opaque bg this covers
// whatever lies below it there. It therefore belongs under the scrims. On an 800 × 600 area the
// radius is 500 and the glow ends 350 from the centre.
Brush hero_glow(const SkinColours& skin) { return radial_gradient_2(brush_stop(skin.accent, 0.35, 0), brush_stop(skin.bg, 0.7)); }

// The last stop is clear, so painted_span ends at 0.75 and a painter can leave out the right
// quarter.
Brush hero_side_scrim(const SkinColours& skin) {
    return linear_gradient_3(90, brush_stop(skin.bg, 0.95, 0), brush_stop(skin.bg, 0.55, 0.45), brush_stop(skin.bg, 0.0, 0.75));
}

// Angle 0 puts position 0 at the bottom edge: full bg there, fading to clear 45% of the way up.
Brush hero_bottom_scrim(const SkinColours& skin) {
    return linear_gradient_2(0, brush_stop(skin.bg, 0), brush_stop(skin.bg, 0.0, 0.45));
}

// Starts clear at the top, so the scrim fades in without a visible upper edge and is nearly full
// by 22% of the height.
Brush hero_overview_scrim(const SkinColours& skin) {
    return linear_gradient_3(180, brush_stop(skin.bg, 0.0, 0), brush_stop(skin.bg, 0.8, 0.22), brush_stop(skin.bg, 0.94, 1));
}

Brush details_top_scrim() { return linear_gradient_2(180, brush_stop(0xA6000000u, 0), brush_stop(0x00000000u, 1)); }

Brush details_glow(const SkinColours& skin) { return radial_gradient_2(brush_stop(skin.accent, 0.25, 0), brush_stop(skin.bg, 0.7)); }

// The stops give a steep fall, then a long tail: 88% at about a quarter of the width, 40% at about
// half, clear from 0.78 on.
Brush details_side_scrim(const SkinColours& skin) {
    return linear_gradient_4(90, brush_stop(skin.bg, 0), brush_stop(skin.bg, 0.88, 0.26), brush_stop(skin.bg, 0.4, 0.52),
                             brush_stop(skin.bg, 0.0, 0.78));
}

Brush details_bottom_scrim(const SkinColours& skin) {
    return linear_gradient_3(0, brush_stop(skin.bg, 0), brush_stop(skin.bg, 0.7, 0.22), brush_stop(skin.bg, 0.0, 0.55));
}

// 160 degrees is slanted, so axis_gradient reports no axis for this fill and a plain rectangle
// gradient cannot stand in for it.
Brush card_fill(const SkinColours& skin) { return linear_gradient_2(160, brush_stop(skin.surface_raised, 0), brush_stop(skin.surface, 1)); }

// Position 0 is at the bottom, so bg lies at the foot of the page and surface at its top.
Brush page_background(const SkinColours& skin) { return linear_gradient_2(0, brush_stop(skin.bg, 0), brush_stop(skin.surface, 1)); }

Brush chrome_shade(const SkinColours& skin) { return linear_gradient_2(180, brush_stop(0xE6000000u, 0), brush_stop(skin.bg, 1)); }

Brush chrome_panel(const SkinColours& skin) { return linear_gradient_2(180, brush_stop(skin.surface, 0), brush_stop(skin.bg, 1)); }

Brush player_top_scrim() { return linear_gradient_2(180, brush_stop(0xC0000000u, 0), brush_stop(0x00000000u, 1)); }

Brush player_bottom_scrim() { return linear_gradient_2(0, brush_stop(0xD9000000u, 0), brush_stop(0x00000000u, 1)); }

Brush player_control_fill(int mode) {
    // The white film thins downwards, from alpha 23 to 18, while the black one below thickens from
    // 15 to 41. Zero and negative modes take the white film.
    if (mode <= 1) return linear_gradient_2(180, brush_stop(0x17FFFFFFu, 0), brush_stop(0x12FFFFFFu, 1));
    return linear_gradient_2(180, brush_stop(0x0F000000u, 0), brush_stop(0x29000000u, 1));
}

Brush picker_panel(const SkinColours& skin) {
    return linear_gradient_3(180, brush_stop(skin.surface_raised, 0), brush_stop(skin.surface, 0.38), brush_stop(skin.bg, 1));
}

// Both stops use accent and the outer one is clear, so the panel beneath shows through past 0.7,
// unlike hero_glow, which ends in bg.
Brush picker_glow(const SkinColours& skin) {
    return radial_gradient_2(brush_stop(skin.accent, 0.28, 0), brush_stop(skin.accent, 0.0, 0.7));
}

Brush picker_badge(bool gold) {
    if (gold) return linear_gradient_2(135, brush_stop(0xFFF7D774u, 0), brush_stop(0xFFC8962Eu, 1));
    return linear_gradient_2(135, brush_stop(0xFF3A3F4Bu, 0), brush_stop(0xFF262A33u, 1));
}

// Runs from the top left to the bottom right. A channel of 124 goes from 143 to 99.
Brush accent_badge(Rgba colour) {
    return linear_gradient_2(135, brush_stop(brightened(colour, 0.15), 0), brush_stop(darkened(colour, 0.25), 1));
}

// ---- where a brush paints

PaintedSpan painted_span(const Brush& brush) noexcept {
    const auto& stops = brush.stops;
    // Equal neighbouring positions pass, since they form a hard edge; a step backwards or a
    // position that is not finite gives up and returns the whole line.
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (!std::isfinite(stops[i].position) || (i > 0 && stops[i].position < stops[i - 1].position)) return {};
    const auto clear = [](const ColourStop& stop) { return stop.colour.a == 0; };
    const auto first_shown = std::ranges::find_if_not(stops, clear);
    if (first_shown == stops.end()) return {};
    // base() of a reverse iterator points one past its element, hence the - 1. A shown stop was
    // found above, so this search cannot come up empty.
    const auto last_shown = std::ranges::find_if_not(stops.rbegin(), stops.rend(), clear).base() - 1;
    PaintedSpan span;
    // The colour already starts to fade in right after the last clear stop, so the span reaches
    // out to that stop rather than to the first shown one. With no clear stop on a side, the
    // default 0 or 1 stands, because the end colour holds.
    if (first_shown != stops.begin()) span.start = std::prev(first_shown)->position;
    if (std::next(last_shown) != stops.end()) span.end = std::next(last_shown)->position;
    span.start = std::clamp(span.start, 0.0, 1.0);
    // The lower bound is the clamped start, so the span cannot turn inside out even when its stops
    // lie beyond the line.
    span.end = std::clamp(span.end, span.start, 1.0);
    return span;
}

// ---- a radial brush as coloured vertices

namespace {

// The colour channels run from 0 to 255 already multiplied by alpha, while alpha itself runs from
// 0 to 1. Convert with to_byte accordingly: alpha alone still needs × 255.
struct Premultiplied {
    double r{0};
    double g{0};
    double b{0};
    double a{0};
};

Premultiplied premultiplied(Rgba colour) {
    const double a = colour.a / 255.0;
    return {colour.r * a, colour.g * a, colour.b * a, a};
}

// Blending premultiplied values keeps a clear stop's hidden colour out of the result: halfway from
// opaque red to clear black is 127.5 at alpha 0.5, which is still pure red, at half strength.
Premultiplied mix(const Premultiplied& from, const Premultiplied& to, double f) {
    return {from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f, from.b + (to.b - from.b) * f,
            from.a + (to.a - from.a) * f};
}

Premultiplied premultiplied_at(const Brush& brush, double position) {
    const auto& stops = brush.stops;
    if (stops.empty()) return {};
    // The negated test also sends a NaN position to the first stop.
    if (!(position > stops.front().position)) return premultiplied(stops.front().colour);
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        const ColourStop& from = stops[i];
        const ColourStop& to = stops[i + 1];
        // The first segment that ends at or after the position wins. With stops at 0, 0.5, 0.5 and
        // 1, position 0.5 takes the first of the pair and anything just past it starts from the
        // second, which makes a sharp edge.
        if (position > to.position) continue;
        const double span = to.position - from.position;
        const double f = span > 0 ? std::clamp((position - from.position) / span, 0.0, 1.0) : 1.0;
        return mix(premultiplied(from.colour), premultiplied(to.colour), f);
    }
    return premultiplied(stops.back().colour);
}

} // namespace

Rgba brush_colour_at(const Brush& brush, double position) noexcept {
    const Premultiplied c = premultiplied_at(brush, position);
    // A clear result has no colour to recover, and this avoids dividing by zero when alpha is
    // taken back out.
    if (c.a <= 0) return {0, 0, 0, 0};
    return {to_byte(c.r / c.a), to_byte(c.g / c.a), to_byte(c.b / c.a), to_byte(c.a * 255.0)};
}

namespace {

struct MeshPoint {
    double x{0};
    double y{0};
};

// The part of a convex polygon inside the rectangle [0, w] x [0, h] (Sutherland and Hodgman's
// clipping, an edge of the rectangle at a time).
std::vector<MeshPoint> clipped_to(std::vector<MeshPoint> polygon, double w, double h) {
    // Walks the edges in order, keeping each inside corner and adding a point where an edge
    // crosses the border, so the winding is preserved. The result goes to a new list because a and
    // b refer into the old one.
    const auto clip = [&polygon](auto inside, auto cross) {
        std::vector<MeshPoint> out;
        out.reserve(polygon.size() + 2);
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const MeshPoint& a = polygon[i];
            const MeshPoint& b = polygon[(i + 1) % polygon.size()];
            const bool a_in = inside(a);
            const bool b_in = inside(b);
            if (a_in) out.push_back(a);
            if (a_in != b_in) out.push_back(cross(a, b));
        }
        polygon = std::move(out);
    };
    // The division is sound because cross is called only for an edge with one end inside and one
    // outside, so the two coordinates differ. From x = -10 to 30 with the edge at 0, f is 0.25.
    const auto at_x = [](double edge) {
        return [edge](const MeshPoint& a, const MeshPoint& b) {
            const double f = (edge - a.x) / (b.x - a.x);
            return MeshPoint{edge, a.y + (b.y - a.y) * f};
        };
    };
    const auto at_y = [](double edge) {
        return [edge](const MeshPoint& a, const MeshPoint& b) {
            const double f = (edge - a.y) / (b.y - a.y);
            return MeshPoint{a.x + (b.x - a.x) * f, edge};
        };
    };
    clip([](const MeshPoint& p) { return p.x >= 0; }, at_x(0));
    if (!polygon.empty()) clip([w](const MeshPoint& p) { return p.x <= w; }, at_x(w));
    if (!polygon.empty()) clip([](const MeshPoint& p) { return p.y >= 0; }, at_y(0));
    if (!polygon.empty()) clip([h](const MeshPoint& p) { return p.y <= h; }, at_y(h));
    return polygon;
}

// The halves of a convex polygon on either side of the line x = at (`vertical`) or y = at.
std::pair<std::vector<MeshPoint>, std::vector<MeshPoint>> split_at(const std::vector<MeshPoint>& polygon, bool vertical,
                                                                   double at) {
    std::vector<MeshPoint> before;
    std::vector<MeshPoint> after;
    const auto side = [&](const MeshPoint& p) { return (vertical ? p.x : p.y) - at; };
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const MeshPoint& a = polygon[i];
        const MeshPoint& b = polygon[(i + 1) % polygon.size()];
        const double sa = side(a);
        const double sb = side(b);
        // A corner exactly on the line goes to both halves, so they share that border without a
        // gap. The crossing test below is strict, so such a corner is not added again as a cut.
        if (sa <= 0) before.push_back(a);
        if (sa >= 0) after.push_back(a);
        if ((sa < 0 && sb > 0) || (sa > 0 && sb < 0)) {
            // Signed distances of -2 and 6 give f = 0.25, a quarter of the way from a to b.
            const double f = sa / (sa - sb);
            const MeshPoint cut{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
            before.push_back(cut);
            after.push_back(cut);
        }
    }
    // Fewer than three corners enclose no area. The caller takes an empty half as a sign to keep
    // the cell whole.
    if (before.size() < 3) before.clear();
    if (after.size() < 3) after.clear();
    return {std::move(before), std::move(after)};
}

// Where a layer's brush is at a point: the position out from its centre or along its line, worked
// out once per layer.
class LayerPosition {
public:
    explicit LayerPosition(const BrushLayer& layer) {
        if (layer.brush.shape == BrushShape::Radial) {
            radial_ = true;
            const GradientCircle circle = radial_gradient_circle(layer.width, layer.height);
            origin_ = {layer.x + circle.centre.x, layer.y + circle.centre.y};
            // An empty circle gets scale 0, so every point reads as position 0 and takes the first
            // stop's colour.
            scale_ = circle.radius > 0 ? 1.0 / circle.radius : 0;
            return;
        }
        const GradientLine line = linear_gradient_line(layer.brush.angle, layer.width, layer.height);
        origin_ = {layer.x + line.start.x, layer.y + line.start.y};
        const double dx = line.end.x - line.start.x;
        const double dy = line.end.y - line.start.y;
        const double length = dx * dx + dy * dy;
        if (length > 0) direction_ = {dx / length, dy / length};
    }
    // The result is not clamped: it may fall below 0 or above 1, where premultiplied_at holds the
    // end colours.
    double at(const MeshPoint& p) const {
        const double x = p.x - origin_.x;
        const double y = p.y - origin_.y;
        return radial_ ? std::hypot(x, y) * scale_ : x * direction_.x + y * direction_.y;
    }

private:
    bool radial_{false};
    MeshPoint origin_;
    double scale_{0};
    MeshPoint direction_;
};

// Borders count as covered. The mesh code asks about a piece's middle after cutting along the
// layer's edges, so two layers that meet at an edge do not both claim a piece there.
bool layer_covers(const BrushLayer& layer, const MeshPoint& p) {
    return p.x >= layer.x && p.x <= layer.x + layer.width && p.y >= layer.y && p.y <= layer.y + layer.height;
}

} // namespace

BrushMesh layered_brush_mesh(std::span<const BrushLayer> layers, double width, double height) {
    BrushMesh mesh;
    const double w = size_or_zero(width);
    const double h = size_or_zero(height);
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return mesh;

    // The cells: rings around the first radial layer's centre, or the whole rectangle.
    std::vector<std::vector<MeshPoint>> cells;
    // Only the first radial layer with a finite, non-empty rectangle shapes the rings. A later
    // radial layer adds no rings of its own and is sampled at the corners of these cells.
    const auto radial = std::ranges::find_if(layers, [](const BrushLayer& l) {
        return l.brush.shape == BrushShape::Radial && l.width > 0 && l.height > 0 && std::isfinite(l.width) &&
               std::isfinite(l.height) && std::isfinite(l.x) && std::isfinite(l.y);
    });
    if (radial != layers.end()) {
        const GradientCircle own = radial_gradient_circle(radial->width, radial->height);
        const MeshPoint centre{radial->x + own.centre.x, radial->y + own.centre.y};
        const double radius = own.radius;
        // Sectors narrow enough that a ring's chord strays at most half a pixel from its circle.
        constexpr int kFewestSectors = 16;
        constexpr int kMostSectors = 256;
        // A chord strays from its circle by radius × (1 - cos(half the sector)), solved here for
        // half a pixel. Radius 200 allows about 0.1414 radians, so 45 sectors. The max keeps acos
        // in its domain when the radius is below 0.25.
        const double widest = 2.0 * std::acos(std::max(-1.0, 1.0 - 0.5 / radius));
        const int sectors =
            std::clamp(static_cast<int>(std::ceil(2.0 * std::numbers::pi / widest)), kFewestSectors, kMostSectors);
        const double turn = 2.0 * std::numbers::pi / sectors;
        // The outer ring's polygon reaches past the item's corners.
        const double corner = std::max({std::hypot(centre.x, centre.y), std::hypot(w - centre.x, centre.y),
                                        std::hypot(centre.x, h - centre.y), std::hypot(w - centre.x, h - centre.y)});
        // A polygon's sides come nearer the centre than its corners, by the cosine of half a
        // sector; dividing by it pushes the sides out past the farthest corner. With 16 sectors
        // and a corner 100 away this gives about 102.96. The extra 1 keeps the corners covered
        // even if the merge below drops this ring in favour of one less than half a pixel inside
        // it.
        const double outer = corner / std::cos(turn / 2.0) + 1.0;
        // Rings at the centre, at every stop inside the outer ring, and the outer ring: between two
        // rings the brush blends straight along each ray, as the colours across a cell do. Under
        // other layers, rings between the stops too (every 64 px on a page, closer on a smaller
        // item), so that where both change a cell is small enough for their product to stay near
        // straight.
        std::vector<double> rings{0.0, outer};
        // The outermost stop inside the mesh. Beyond it the radial brush holds one colour, so the
        // extra rings stop there.
        double last = 0;
        for (const ColourStop& stop : radial->brush.stops) {
            const double r = stop.position * radius;
            if (!std::isfinite(r) || r <= 0 || r >= outer) continue;
            rings.push_back(r);
            last = std::max(last, r);
        }
        if (layers.size() > 1) {
            // Radius 500 gives a ring every 31.25, radius 1600 would give 100 and is held to 64,
            // and radius 100 would give 6.25 and is raised to 8.
            const double step = std::clamp(radius / 16.0, 8.0, 64.0);
            for (double r = step; r < last && r < outer; r += step) rings.push_back(r);
        }
        std::ranges::sort(rings);
        // Rings less than half a pixel beyond the last one kept are dropped, which avoids slivers.
        // unique compares neighbours, so the sort has to come first; the centre sorts first and
        // survives.
        const auto [repeated, end] = std::ranges::unique(rings, [](double a, double b) { return b - a < 0.5; });
        rings.erase(repeated, end);
        constexpr std::size_t kMostRings = 32;
        if (rings.size() > kMostRings) {
            // Cutting the list keeps the innermost rings and loses the outer one, so it is put
            // back; without it the item's corners would stay unpainted.
            rings.resize(kMostRings - 1);
            rings.push_back(outer);
        }
        const auto on_ring = [&](double r, int sector) {
            const double angle = turn * sector;
            return MeshPoint{centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
        };
        for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
            for (int j = 0; j < sectors; ++j) {
                std::vector<MeshPoint> cell;
                // At the centre the inner ring is a single point, so the cell is a triangle rather
                // than a four-cornered piece with a doubled corner.
                if (rings[k] > 0) cell.push_back(on_ring(rings[k], j + 1));
                cell.push_back(on_ring(rings[k], j));
                cell.push_back(on_ring(rings[k + 1], j));
                cell.push_back(on_ring(rings[k + 1], j + 1));
                std::vector<MeshPoint> shown = clipped_to(std::move(cell), w, h);
                // Cells wholly outside the item come back with too few corners and are left out.
                if (shown.size() >= 3) cells.push_back(std::move(shown));
            }
        }
    } else {
        cells.push_back({{0, 0}, {w, 0}, {w, h}, {0, h}});
    }

    // Every layer cuts the cells along its edges and, running straight down or across, at its
    // stops: within a piece each layer is either absent or blends straight.
    for (const BrushLayer& layer : layers) {
        // Each cut is a flag and a coordinate: true for a line x = at, false for y = at.
        std::vector<std::pair<bool, double>> cuts{{true, layer.x}, {true, layer.x + layer.width},
                                                  {false, layer.y}, {false, layer.y + layer.height}};
        if (layer.brush.shape == BrushShape::Linear) {
            const GradientLine line = linear_gradient_line(layer.brush.angle, layer.width, layer.height);
            const bool across = std::abs(line.end.y - line.start.y) < 1e-9;
            const bool down = std::abs(line.end.x - line.start.x) < 1e-9;
            for (const ColourStop& stop : layer.brush.stops) {
                if (!std::isfinite(stop.position)) continue;
                // Only lines along an axis are cut at their stops, since split_at knows only
                // vertical and horizontal lines. hero_side_scrim on a layer 800 wide at x = 0 cuts
                // at 360 and 600; its first stop falls on the border and is skipped below.
                if (across) cuts.emplace_back(true, layer.x + line.start.x + (line.end.x - line.start.x) * stop.position);
                if (down) cuts.emplace_back(false, layer.y + line.start.y + (line.end.y - line.start.y) * stop.position);
            }
        }
        for (const auto& [vertical, at] : cuts) {
            if (!std::isfinite(at) || at <= 0 || at >= (vertical ? w : h)) continue;
            std::vector<std::vector<MeshPoint>> next;
            next.reserve(cells.size() + cells.size() / 8);
            for (std::vector<MeshPoint>& cell : cells) {
                // Most cells lie wholly on one side: kept as they are.
                const bool straddles = std::ranges::any_of(cell, [&](const MeshPoint& p) { return (vertical ? p.x : p.y) < at; }) &&
                                       std::ranges::any_of(cell, [&](const MeshPoint& p) { return (vertical ? p.x : p.y) > at; });
                if (!straddles) {
                    next.push_back(std::move(cell));
                    continue;
                }
                auto [before, after] = split_at(cell, vertical, at);
                // Splitting reads the cell without changing it, so the original can still be moved
                // on when one half had no area.
                if (before.empty() || after.empty()) {
                    next.push_back(std::move(cell));
                    continue;
                }
                next.push_back(std::move(before));
                next.push_back(std::move(after));
            }
            cells = std::move(next);
        }
    }

    // Each piece coloured as the layers over it paint, one over the other; a layer's edge is
    // decided by the piece's centre, so a layer that ends sharply stays sharp.
    constexpr std::size_t kMostVertices = 65536;
    std::vector<LayerPosition> positions;
    positions.reserve(layers.size());
    for (const BrushLayer& layer : layers) positions.emplace_back(layer);
    for (const std::vector<MeshPoint>& cell : cells) {
        // Indices have 16 bits and can address vertices 0 to 65535. Past that they would wrap
        // round to the wrong corners, so the mesh ends here, at a whole cell.
        if (mesh.vertices.size() + cell.size() > kMostVertices) break;
        MeshPoint middle;
        const auto corners = static_cast<double>(cell.size());
        for (const MeshPoint& p : cell) {
            // The mean of a convex cell's corners lies inside it, clear of the edges it was cut
            // along.
            middle.x += p.x / corners;
            middle.y += p.y / corners;
        }
        // Each cell gets its own vertices even where neighbours touch, so one point can carry two
        // colours on either side of a sharp layer edge.
        const auto first = static_cast<std::uint16_t>(mesh.vertices.size());
        for (const MeshPoint& p : cell) {
            Premultiplied c;
            for (std::size_t l = 0; l < layers.size(); ++l) {
                const BrushLayer& layer = layers[l];
                if (!layer_covers(layer, middle)) continue;
                const Premultiplied top = premultiplied_at(layer.brush, positions[l].at(p));
                // Premultiplied layers stack as the top plus what it lets through: black at alpha
                // 0.25 over an opaque 200 leaves 150. The order of the layers therefore matters,
                // bottom first.
                const double under = 1 - top.a;
                c = {top.r + c.r * under, top.g + c.g * under, top.b + c.b * under, top.a + c.a * under};
            }
            mesh.vertices.push_back({static_cast<float>(p.x), static_cast<float>(p.y), to_byte(c.r), to_byte(c.g),
                                     to_byte(c.b), to_byte(c.a * 255.0)});
        }
        // A fan from the first corner: a four-cornered cell gives 0, 1, 2 and 0, 2, 3. This works
        // because every cell is convex, and clipping and splitting keep it so.
        for (std::size_t i = 1; i + 1 < cell.size(); ++i)
            for (const std::size_t corner : {std::size_t{0}, i, i + 1})
                mesh.indices.push_back(static_cast<std::uint16_t>(first + corner));
    }
    return mesh;
}

// With a single layer there are no rings between the stops, because nothing else changes across a
// cell. A linear brush gives an empty mesh.
BrushMesh radial_brush_mesh(const Brush& brush, double width, double height) {
    const BrushLayer whole{brush, 0, 0, width, height};
    if (brush.shape != BrushShape::Radial) return {};
    return layered_brush_mesh(std::span(&whole, 1), width, height);
}

} // namespace nortavine::desktop::brushes
