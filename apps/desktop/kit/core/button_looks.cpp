#include "kit/core/button_looks.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop::brushes {
namespace {

double linear(std::uint8_t channel) noexcept {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

constexpr Rgba kClear{0, 0, 0, 0};
// The player's controls stand on its bottom scrim over a picture of any brightness: taken here
// over a mid-grey frame.
constexpr Rgba kPlayerGround = from_argb(0xFF262626u);

} // namespace

double relative_luminance(Rgba colour) noexcept {
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

Rgba composite(Rgba top, Rgba ground) noexcept {
    const double ta = top.a / 255.0;
    const double ga = ground.a / 255.0;
    const double a = ta + ga * (1 - ta);
    if (a <= 0) return kClear;
    auto mix = [&](std::uint8_t t, std::uint8_t g) {
        const double value = (t * ta + g * ga * (1 - ta)) / a;
        return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    };
    return {mix(top.r, ground.r), mix(top.g, ground.g), mix(top.b, ground.b),
            static_cast<std::uint8_t>(std::lround(a * 255))};
}

double contrast_ratio(Rgba a, Rgba b) noexcept {
    const double la = relative_luminance(composite(a, b));
    const double lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::array<ButtonLook, kButtonKindCount> button_looks(const ButtonColours& c) {
    const Rgba tint = from_argb(0x14FFFFFFu);
    const Rgba hairline = from_argb(0x14FFFFFFu);
    const Rgba underlay = with_alpha(c.accent, 0.45);
    return {{
        {"compact", c.surface, underlay, tint, c.text, hairline, c.text, kClear, true},
        // No accent under a risky choice: the danger colour reads only on a neutral pill.
        {"danger", c.surface, kClear, tint, c.danger, with_alpha(c.danger, 0.5), c.text, kClear, true},
        {"primary", c.bg, c.accent, kClear, c.accent_text, kClear, c.text, kClear, false},
        {"secondary", c.bg, kClear, tint, c.text, hairline, c.text, kClear, false},
        {"qr", c.bg, kClear, tint, c.text, hairline, c.text, kClear, false},
        {"player", kPlayerGround, kClear, from_argb(0x38FFFFFFu), c.text, from_argb(0x1FFFFFFFu), c.text, kClear,
         false},
        // A light ring beside a light button: a dark halo parts the two.
        {"player-primary", kPlayerGround, kClear, from_argb(0xFFFFFFFFu), from_argb(0xFF0B0C10u), kClear, c.text,
         from_argb(0xE6000000u), false},
        // Deep enough in the accent that its caption reads, light or dark accent alike; never the
        // text colour, which is the focus ring's.
        {"chosen", c.surface, kClear, with_alpha(c.accent, 0.8), c.text, kClear, c.text, kClear, true},
    }};
}

Rgba seen_fill(const ButtonLook& look) noexcept { return composite(look.fill, composite(look.underlay, look.ground)); }

} // namespace nortavine::desktop::brushes
