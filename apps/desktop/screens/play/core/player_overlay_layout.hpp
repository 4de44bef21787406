// The player overlay's arithmetic: where its side lists (the track menu, the channel switcher)
// scroll to keep the highlighted row in view, the seek bar's fill, what a click or a drag on the
// seek bar or the volume bar asks for, and how far the subtitles go up to clear the control bar.
// Pure functions: no state, no Qt.
#pragma once

#include <optional>

namespace nortavine::desktop {

// Every row of the overlay's side lists is this high, stacked without spacing.
inline constexpr double kPlayerListRowHeight = 56;

// The content's vertical offset (0 or negative) of a list `list_height` high holding `rows` rows
// with row `highlight` highlighted: the highlighted row's centre in the middle of the list
// wherever that is possible; at rest at the top, stopping where the last row meets the bottom
// edge, and never moving a list whose rows all fit. A negative height counts as 0.
double player_list_offset(double list_height, int rows, int highlight);

// How much of the seek bar is filled: position over duration within 0 to 1; 0 without a duration
// (none reported, or live).
double player_seek_fraction(double position, double duration);

// The position a click or drag at `x` on a bar `width` wide seeks to: the same fraction of the
// duration, `x` held within the bar. None when there is nothing to seek in (no duration, a bar
// with no width).
std::optional<double> player_seek_target(double x, double width, double duration);

// The volume (0 to 100, whole) a click or drag at `x` on the volume bar `width` wide sets; `x`
// held within the bar, 0 for a bar with no width.
int player_volume_at(double x, double width);

// Room left between the control bar and the subtitles above it.
inline constexpr double kSubtitleGapAboveBar = 12;
// The subtitles never go further up than this, in percent of the window's height, whatever a
// small window asks: the middle of the picture.
inline constexpr double kMostSubtitleLift = 50;

// How far above the bottom of the window the subtitles stand, in percent of its height, while
// the control bar stands `bar_height` high over a window `window_height` high: clear of the bar
// by the gap while it shows, within the most; 0 (their own place) while it is hidden, and for a
// window or a bar without a height.
double player_subtitle_lift(bool controls_shown, double bar_height, double window_height);

} // namespace nortavine::desktop
