// How the buttons look where they stand, and the contrast arithmetic that keeps their focus and a
// confirmation's choices readable at a glance: every focus ring stands at least 3:1 against what
// it is drawn on (the ground, or the halo between it and a light button), every caption of a
// confirmation's choices at least 4.5:1 against its pill.
#pragma once

#include "kit/core/brushes.hpp"

#include <array>
#include <string_view>

namespace nortavine::desktop::brushes {

// sRGB relative luminance of the colour's red, green and blue, 0 (black) to 1 (white).
double relative_luminance(Rgba colour) noexcept;
// `top` painted over `ground` (straight alpha, the result's alpha as the two together cover).
Rgba composite(Rgba top, Rgba ground) noexcept;
// (lighter + 0.05) / (darker + 0.05), 1 to 21; a translucent `a` is taken over `b` first.
double contrast_ratio(Rgba a, Rgba b) noexcept;

// The Theme's colours the buttons are made of (the skin's, opaque, and the fixed danger colour).
struct ButtonColours {
    Rgba bg;
    Rgba surface;
    Rgba text;
    Rgba accent;
    Rgba accent_text;
    Rgba danger;
};

// One kind of button and its colours. The pill is painted as underlay, then fill (both clear
// where a kind has none), over `ground`; `ring` is the focus ring, with `ring_halo` (clear when
// none) filling the gap between the button and the ring where the button itself is light.
struct ButtonLook {
    std::string_view kind;
    Rgba ground;
    Rgba underlay;
    Rgba fill;
    Rgba caption;
    Rgba border;
    Rgba ring;
    Rgba ring_halo;
    bool confirmation = false; // a caption that must read clearly: a confirmation's choice, a chosen option
};

// The pill buttons of the menus and settings ("compact", "danger": a confirmation's risky choice
// such as "Yes" to closing, "primary", "secondary", "qr"), the player's controls ("player",
// "player-primary": the light pause button), and the chosen option of a settings choice
// ("chosen": filled with the accent, on a settings card; its focus ring is every control's), in
// that order.
inline constexpr std::size_t kButtonKindCount = 8;
std::array<ButtonLook, kButtonKindCount> button_looks(const ButtonColours& colours);

// The pill as seen: underlay and fill over the ground.
Rgba seen_fill(const ButtonLook& look) noexcept;

} // namespace nortavine::desktop::brushes
