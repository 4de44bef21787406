// Brushes: the gradient fills of the screens (scrims over backdrops and artwork, the glows behind the
// hero and details pages, card and panel fills, a few badges) and the arithmetic behind them,
// without Qt.
//
// Colours are 8 bits a channel. A colour "with alpha a" keeps red, green and blue and takes
// a × 255 as its alpha; brightening and darkening scale the HSV value (hue, saturation and alpha
// stay). Gradient angles are counted as the screens write them: 0 runs from bottom to top, 90 from
// left to right, 180 from top to bottom; the gradient line goes through the centre of the filled
// rectangle and is just long enough for the two corners it points away from and towards to sit
// on its ends. A circular gradient is centred on the rectangle and reaches its corners.
#pragma once

#include <span>

#include <cstdint>
#include <vector>

namespace nortavine::desktop::brushes {

struct Rgba {
    std::uint8_t r{0};
    std::uint8_t g{0};
    std::uint8_t b{0};
    std::uint8_t a{255};

    bool operator==(const Rgba&) const = default;
};

// 0xAARRGGBB, the order Qt reads colour texts in ("#AARRGGBB").
constexpr Rgba from_argb(std::uint32_t argb) noexcept {
    return {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
            static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)};
}
constexpr std::uint32_t to_argb(Rgba c) noexcept {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// The colour with its alpha replaced by fraction × 255, ties rounded up; the fraction is clamped to
// 0 to 1. A fraction that is not a number leaves the colour as it is.
Rgba with_alpha(Rgba colour, double fraction) noexcept;

// HSV value multiplied by 1 + factor (brightened) or divided by it (darkened). With hue and
// saturation fixed every channel scales by that same ratio, so the value is not capped at 1: each
// channel is rounded (ties up) and clamped to 0 to 255 on its own. Alpha stays. A factor that is
// not a number, or that makes 1 + factor zero or less, leaves the colour as it is.
Rgba brightened(Rgba colour, double factor) noexcept;
Rgba darkened(Rgba colour, double factor) noexcept;

struct Point {
    double x{0};
    double y{0};

    bool operator==(const Point&) const = default;
};

// Where a linear gradient starts (position 0) and ends (position 1) inside a width × height
// rectangle whose top-left corner is (0, 0), y growing downwards. Any angle is taken modulo 360; an
// angle that is not a number counts as 180 (top to bottom). Sizes below zero or not a number count
// as 0 (start and end are then the same point).
struct GradientLine {
    Point start;
    Point end;

    bool operator==(const GradientLine&) const = default;
};
GradientLine linear_gradient_line(double angle_degrees, double width, double height) noexcept;

// A linear gradient that runs straight down, up, right or left (an angle of 180, 0, 90 or 270
// modulo 360) with every stop inside [0, 1] is a plain rectangle's gradient: vertical or
// horizontal, its stops at 1 - position when it runs up or left. Any other one (a slanted angle,
// an angle that is not a number, a stop beyond the line's ends) is not.
enum class GradientAxis { None, Vertical, Horizontal };
struct AxisGradient {
    GradientAxis axis = GradientAxis::None;
    bool reversed = false;

    bool operator==(const AxisGradient&) const = default;
};
AxisGradient axis_gradient(double angle_degrees, std::span<const double> stop_positions) noexcept;

// The circle of a circular radial gradient: position 0 at the centre of the rectangle, position 1
// on the circle through its corners.
struct GradientCircle {
    Point centre;
    double radius{0};

    bool operator==(const GradientCircle&) const = default;
};
GradientCircle radial_gradient_circle(double width, double height) noexcept;

// ---- brushes

enum class BrushShape : std::uint8_t { Linear = 0, Radial = 1 };

// A colour at a position along the gradient (0 at its start, 1 at its end).
struct ColourStop {
    Rgba colour;
    double position{0};

    bool operator==(const ColourStop&) const = default;
};

// A linear brush runs at `angle` degrees (counted as above); a radial one is the circle of
// radial_gradient_circle, its stops from the centre outwards (its angle is 0). Stops stay in the
// order they were given in: nothing sorts or clamps them, and the painter keeps the first and last
// stops' colours beyond them.
struct Brush {
    BrushShape shape{BrushShape::Linear};
    double angle{0};
    std::vector<ColourStop> stops;

    bool operator==(const Brush&) const = default;
};

Brush linear_gradient_2(double angle, ColourStop s0, ColourStop s1);
Brush linear_gradient_3(double angle, ColourStop s0, ColourStop s1, ColourStop s2);
Brush linear_gradient_4(double angle, ColourStop s0, ColourStop s1, ColourStop s2, ColourStop s3);
Brush radial_gradient_2(ColourStop s0, ColourStop s1);

// The skin colours the brushes are made of (the Theme's, opaque).
struct SkinColours {
    Rgba bg;
    Rgba surface;
    Rgba surface_raised;
    Rgba accent;
};

// Hero banner: the accent glow, the scrim under the texts on the left (clear from three quarters
// of the width on), the bottom edge blending into the page, and the scrim under the overview.
Brush hero_glow(const SkinColours& skin);
Brush hero_side_scrim(const SkinColours& skin);
Brush hero_bottom_scrim(const SkinColours& skin);
Brush hero_overview_scrim(const SkinColours& skin);
// Details page: the black shade at the top, the accent glow, the left and bottom scrims.
Brush details_top_scrim();
Brush details_glow(const SkinColours& skin);
Brush details_side_scrim(const SkinColours& skin);
Brush details_bottom_scrim(const SkinColours& skin);
// Title cards and the featured card of the home rows.
Brush card_fill(const SkinColours& skin);
// Behind every page.
Brush page_background(const SkinColours& skin);
// Navigation chrome: the shade over artwork and the panel.
Brush chrome_shade(const SkinColours& skin);
Brush chrome_panel(const SkinColours& skin);
// Player overlay: top and bottom scrims, and the controls' film: white while the overlay's mode is
// at most 1, black otherwise.
Brush player_top_scrim();
Brush player_bottom_scrim();
Brush player_control_fill(int mode);
// Source picker: the panel, its accent glow, and a source badge (gold when it stands out).
Brush picker_panel(const SkinColours& skin);
Brush picker_glow(const SkinColours& skin);
Brush picker_badge(bool gold);
// A badge in `colour`: brightened by 0.15 at the start, darkened by 0.25 at the end, at 135 degrees.
// The root window gives its accent badge kRootAccent, a fixed colour that does not follow the skin.
inline constexpr Rgba kRootAccent = from_argb(0xFF7C6CFFu);
Brush accent_badge(Rgba colour);

// ---- where a brush paints

// The stretch of a brush's line where it paints anything, as positions along it: a brush whose
// last stops are clear paints nothing past the first of them (the last stop's colour holds beyond
// it), and one whose first stops are clear nothing before the last of those. A painter can leave
// the rest of its rectangle out, which a scrim clear over a quarter of a page or more spares
// drawing. Stops not in order along the line, or none that shows: the whole line, 0 to 1.
struct PaintedSpan {
    double start{0};
    double end{1};

    bool operator==(const PaintedSpan&) const = default;
};
PaintedSpan painted_span(const Brush& brush) noexcept;

// ---- a radial brush as coloured vertices

// The brush's colour at `position` along it, blended between the stops around it with its alpha
// premultiplied (as the gradients of Qt's painter blend), then returned with straight alpha. The
// first and last stops' colours hold beyond them; stops are walked in the order given. No stops:
// transparent.
Rgba brush_colour_at(const Brush& brush, double position) noexcept;

// A corner of the mesh: its place in the item and its colour with the alpha premultiplied (the
// blending renderers do with vertex colours).
struct MeshVertex {
    float x{0};
    float y{0};
    std::uint8_t r{0};
    std::uint8_t g{0};
    std::uint8_t b{0};
    std::uint8_t a{0};

    bool operator==(const MeshVertex&) const = default;
};

struct BrushMesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices; // triangles, three per entry group
};

// A square-cornered radial brush over a `width` x `height` rectangle as rings around the circle's
// centre, one at each stop and one past the corners, cut into sectors narrow enough that a ring's
// chord keeps within half a pixel of its circle, each cell cut to the rectangle and every corner
// coloured as the brush is there. Between two rings the brush blends straight along each ray, as
// the colours interpolated across a cell do, so over the page it stays within about a colour step
// of the exact gradient, with a few hundred triangles for a page: as cheap to draw as a gradient
// rectangle, no texture to fill first, one blended pass. Empty for an empty rectangle.
BrushMesh radial_brush_mesh(const Brush& brush, double width, double height);

// Brushes painted one over the other, each over its own rectangle of the item (the first at the
// bottom), as one mesh: where a glow shows with scrims over it and nothing between them, one
// blended pass instead of one a brush. The cells are the first radial brush's rings (more of
// them here, 64 px apart on a page, closer on a small item, so that where it and a scrim both
// change a cell stays small), or the whole item, cut along every other brush's edges and, for one
// running straight down or across, at its stops; every corner is coloured as the brushes over
// that cell paint it there. Over the page it keeps within about a colour step of painting the
// brushes one by one, in a few thousand triangles at most.
struct BrushLayer {
    Brush brush;
    double x{0};
    double y{0};
    double width{0};
    double height{0};

    bool operator==(const BrushLayer&) const = default;
};
BrushMesh layered_brush_mesh(std::span<const BrushLayer> layers, double width, double height);

} // namespace nortavine::desktop::brushes
