// The details page's arithmetic: its header and information column, which action button each
// focus number names, and how the page and the episode strip follow the focus. Lengths are
// logical pixels; offsets are the scroll views' content offsets (0 at the start, growing as the
// content moves up or left).
#pragma once

#include <optional>
#include <string_view>

namespace nortavine::desktop {

inline constexpr double kDetailsHeaderShare = 0.82;   // of the page's height
inline constexpr double kDetailsHeaderFloor = 520;
inline constexpr double kDetailsInfoMax = 720;
inline constexpr double kDetailsPageTopMargin = 90;   // the focused element's top stays this far below the view's top
inline constexpr double kDetailsPageBottomMargin = 40; // and its bottom this far above the view's bottom
inline constexpr double kEpisodeStripInset = 6;       // a focused episode card's edges stay this far inside the strip
inline constexpr double kEpisodeCardWidth = 300;
inline constexpr double kEpisodeCardSpacing = 18;

// The header: max(0.82 x height, 520).
double details_header_height(double page_height);
// The information column: min(width - 96, 720), never below 0.
double details_info_width(double page_width);

// The page returns to its top: keys are in use and the focus is in the chrome or the action row.
bool details_at_top(bool keyboard_active, std::string_view zone, int focus_group);

// The page's new content offset for a focus rectangle, or none to stay: the element's top at
// least 90 below the view's top, its bottom at least 40 above the view's bottom (the top rule
// wins for a tall element), never past either end. Comparisons are strict. `offset` is the
// current content offset, `view_top` the view's window y, `view_height` its height and
// `content_height` the whole page's (not a number while unknown: the page then does not move
// down). The answer is always a number.
std::optional<double> details_page_scroll(double offset, double view_top, double view_height,
                                          double content_height, double rect_y, double rect_height);

// The episode strip's new content offset for a focus rectangle, or none to stay: the card's
// edges at least 6 inside the strip, never past either end. `strip_left` is the strip's window x,
// `strip_width` its width, `content_width` its row's.
std::optional<double> episode_strip_scroll(double offset, double strip_left, double strip_width,
                                           double content_width, double rect_x, double rect_width);

// An episode card's x in its strip: 6 + 318 x index.
double episode_card_x(int index);
// The episode row's content width for `count` cards: the cards, the spacing between them and
// 6 at both ends.
double episode_row_width(int count);

} // namespace nortavine::desktop
