// The Live TV guide's preview pane, its texts and sizes: the labels of the primary and favourite
// actions, the channel and time lines of the information column, the status label over a playing
// preview, and the widths of the status box and of the live progress bar.
//
// Every function here is pure: it keeps no state and never fails. Texts are UTF-8; lengths are
// logical pixels.
#pragma once

#include <string>
#include <string_view>

namespace nortavine::desktop {

// Between the two parts of a two-part line: two spaces, a middle dot, two spaces.
inline constexpr std::string_view kGuideJoiner = "  \u00B7  ";
// Ahead of the playing preview's title: a black circle and a space.
inline constexpr std::string_view kGuideStatusMark = "\u25CF ";
inline constexpr std::string_view kGuidePreviewPlaceholder = "Choose a channel to preview it here";
inline constexpr std::string_view kGuideLiveBadge = "LIVE";
inline constexpr std::string_view kGuideFromStart = "From start";

inline constexpr double kGuidePreviewWidth = 420;
inline constexpr double kGuidePreviewHeight = 236;
inline constexpr double kGuideProgressMaxWidth = 360;
inline constexpr double kGuideStatusMaxWidth = 400;
inline constexpr double kGuideStatusPadding = 10; // on either side of the status text

// What the primary action offers: its label, and the programme index its Watch names.
struct GuidePrimaryAction {
    std::string_view label;
    int programme = 0;
    friend bool operator==(const GuidePrimaryAction&, const GuidePrimaryAction&) = default;
};
// "Watch" for a finished programme that can be replayed (`can_replay`: its channel keeps it for
// catch-up); Watch plays it from the provider's archive. A finished programme that cannot be
// replayed offers its channel instead, as for any other programme: "Fullscreen" while the preview
// plays the selected channel (watching hands the preview over to the player), else "Watch live";
// Watch then names the index past the channel's `programme_count` programmes, which stands for
// the channel itself, so that it plays live rather than saying that the programme cannot be
// watched. A preview channel below 0 (the playing channel is not listed) never matches a
// selection. A preview whose stream stopped (`preview_stopped`: it ended or failed, and its box
// says why) has nothing to take full screen: its channel offers "Watch live", which plays it again.
GuidePrimaryAction guide_primary_action(bool preview_playing, int preview_channel, int selected_channel,
                                        int selected_programme, int programme_count, bool finished, bool can_replay,
                                        bool preview_stopped = false);
// "Favourite" for a favourite channel, else "Add to favourites".
std::string_view guide_favourite_label(bool favourite);

// The channel line: the number, the joiner and the name; the name alone when there is no number.
// Only the number decides (an empty name still follows the joiner).
std::string guide_channel_line(std::string_view number, std::string_view name);
// The time line: the time range, the joiner and the category; the range alone without a category.
// Only the category decides. A text of spaces counts as present.
std::string guide_time_line(std::string_view time_range, std::string_view category);

// The status label over a playing preview: the mark and the title (the mark alone for none).
std::string guide_preview_status_text(std::string_view status);
// The status box for a text `text_width` wide: 10 px either side, at most 400 in all.
double guide_preview_status_box_width(double text_width);
// The status text's own width inside that box: its natural width, but no wider than the box's
// inside (380), where it is elided.
double guide_preview_status_text_width(double text_width);

// The live progress bar's track in an information column `column_width` wide (at most 360, never
// negative) and its fill for `fraction` of the programme gone (taken within 0 … 1; not a number
// counts as 0).
double guide_progress_track_width(double column_width);
double guide_progress_fill_width(double track_width, double fraction);

// How many of the three actions, counted from the last, show their icon alone so that the row
// fits a column `available` wide: 0 when the full row (`widths` with their labels, 10 px apart)
// fits, else the fewest from the end whose icon-only width (`icon_width` each) makes it fit; all
// three when even that is too wide. The buttons keep their labels as their accessible names.
int guide_actions_icon_only(const double (&widths)[3], double icon_width, double available);

} // namespace nortavine::desktop
