// The hero banner's looks without Qt: how its content column is laid out for a banner size (the
// compact forms of a short band), the kind badge's word, the fade over the backdrop, the logo's
// box and the rectangle a see-through banner hands to the video behind it.
//
// The banner (ui/HeroBanner.qml) reads these through the `HeroLayout` singleton; QML only places
// what they answer.
#pragma once

#include <string>
#include <string_view>

namespace nortavine::desktop::hero_banner {

// Below these band heights the banner is compact (no kind badge, smaller title and logo, a two-line
// overview) and very compact (tighter still). Both tests are strict: a band of exactly 420 is not
// compact, one of exactly 290 not very compact.
inline constexpr double kCompactBelow = 420;
inline constexpr double kVeryCompactBelow = 290;

// The content column's inset from the banner's left and right edges.
inline constexpr double kInset = 48;

struct BannerLayout {
    bool compact = false;
    bool very_compact = false;
    bool kind_badge = true;        // the "FEATURED" / "● LIVE" pill is shown
    double content_height = 0;     // the column's height: the band, else the whole banner
    double padding_top = 0;
    double padding_bottom = 0;
    double spacing = 0;            // between the column's shown children
    double text_width = 0;         // banner width − 96, never below 0
    double title_font_size = 0;
    double title_width = 0;        // min(text width, 720)
    double logo_height = 0;        // the logo's box
    double logo_max_width = 0;
    double overview_width = 0;     // min(text width, 580)
    double overview_max_height = 0; // compact: the 40 px clip; otherwise 66
};

// The layout of a banner `width` wide whose backdrop is `full_height` high and whose content is
// laid out in `band_height` (0 or less: in the whole banner, never compact).
BannerLayout banner_layout(double width, double full_height, double band_height);

// The compact overview's clip: 40 while there is an overview, else 0 (it then takes no room).
double compact_overview_height(bool overview_empty);

// The overview's height in the column: the text's own height (`natural_height`) within its limit
// (compact: the 40 px clip, else 66), and never more than the room the column's other shown
// children leave (`others_height` for `others_shown` of them, with the paddings and spacings). Less
// room than one line (18) gives no overview rather than a cut line.
inline constexpr double kOverviewLine = 18;
double overview_height(const BannerLayout& layout, double natural_height, bool overview_empty, double others_height,
                       int others_shown);

// The kind badge's word: "● LIVE" for a see-through banner whose meta is exactly "Live TV" (byte
// for byte), else "FEATURED".
std::string kind_badge_text(bool no_backdrop, std::string_view meta);

// The darkening over the backdrop's lower part. Without a band it covers the whole banner (bottom
// to top, `bg` opaque to clear at 45 %); with one it is the strip from 120 above the band's end to
// the banner's bottom (`bg` clear, 80 % at 22 %, 94 % at the bottom). A strip of no height draws
// nothing.
struct Fade {
    bool band = false;
    double y = 0;
    double height = 0;
};
Fade fade_geometry(double full_height, double band_height);

// The logo's box: as wide as the picture (its natural width), at most `max_width` and at most
// `available` (the column's width); the picture is fitted inside, left aligned.
double logo_width(double natural_width, double max_width, double available);

// The rectangle a see-through banner hands to the video behind it, in window coordinates: the
// part of the banner below the window's top edge, never less than 1 high.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};
Rect live_preview_rect(double window_x, double window_y, double width, double full_height);

} // namespace nortavine::desktop::hero_banner
