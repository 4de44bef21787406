// The Live TV guide's records and arithmetic: one channel row's programme cells on the guide's
// minute axis (clipped to the window shown, with one placeholder cell for a channel without
// programmes), the time labels of the axis and of a programme, where a cell, a tick and the now
// line sit for a given grid width, and the margins that fit inline video into the preview box.
//
// Every function here is pure: it keeps no state and never fails. Times are Unix seconds; lengths
// are logical pixels.
#pragma once

#include "nortavine/contracts/pages.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// The text of the placeholder cell of a channel without programmes.
inline constexpr std::string_view kGuideNoProgrammes = "No guide information";
// Between the start and stop labels of a programme: a space, an en dash and a space.
inline constexpr std::string_view kGuideTimeSeparator = " \u2013 ";

inline constexpr double kGuideWindowMinutes = 240;     // the live-tv page's window
inline constexpr double kGuideChannelTileWidth = 250;  // the tile at the left of a row
inline constexpr double kGuideRowSpacing = 8;          // between the tile and the programmes
inline constexpr double kGuideCellGap = 4;             // after each cell, before the next one
inline constexpr double kGuideMinCellWidth = 6;
inline constexpr double kGuideNowLineWidth = 2;
inline constexpr std::int64_t kGuideLabelStepSeconds = 1800;

// The guide window and the page's "now", all from the same page content.
struct GuideWindow {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t now = 0;
    friend bool operator==(const GuideWindow&, const GuideWindow&) = default;
};
// The window of a guide region (times past the signed range are held at its largest value).
GuideWindow guide_window(const GuideRegion& region);

// One programme cell of a channel row; the provider's texts are cut to the lengths the screens
// show (`shown_text`). No absolute times and no ids: the screen reports a cell
// by its channel index and its index in the row.
struct GuideProgrammeData {
    std::string title;
    std::string time_text;     // "20:00 – 21:00", "Tue 20:00 – 21:00", or the placeholder's text
    std::string category;
    std::string description;
    float progress = 0;        // the part aired, 0 to 1, while on air; else 0
    float offset_minutes = 0;  // from the window start to the visible part's start; never negative
    float length_minutes = 0;  // of the programme inside the window; 0 when none of it is inside
    bool has_catch_up = false; // the entry can be replayed from its start
    bool on_air = false;       // start <= now < stop
    bool finished = false;     // stop <= now
    friend bool operator==(const GuideProgrammeData&, const GuideProgrammeData&) = default;
};

// "%H:%M" when `time` falls on the local calendar day of `now`, else "%a %H:%M" with the English
// three-letter weekday ("Tue 20:00"), whatever the C locale says. "" when either time cannot be
// made a local date and time.
std::string guide_time_label(std::int64_t time, std::int64_t now);
// The start's label against now, " – ", and the stop as "%H:%M" (never with a weekday; "" when
// it cannot be made a local time).
std::string guide_times_to_ui(std::int64_t start, std::int64_t stop, std::int64_t now);
// One label per 30 minutes from the window start ((end − start) / 1800 of them, rounded down),
// each the `guide_time_label` of its time against now.
std::vector<std::string> guide_time_labels(const GuideWindow& window);

// One cell of a guide entry, clipped to the window: an entry wholly outside it keeps its cell with
// length 0 (ended before: offset 0; starting at or after the end: offset at or past the window).
GuideProgrammeData guide_programme_cell(const GuideProgramme& programme, const GuideWindow& window);
// The one cell of a channel without programmes: titled with the channel's name, spanning the
// whole window (at least one minute), no flags.
GuideProgrammeData guide_placeholder_cell(std::string_view channel_name, const GuideWindow& window);
// A channel row's cells: one per entry in the entries' order, or the placeholder alone.
std::vector<GuideProgrammeData> guide_programme_cells(const std::vector<GuideProgramme>& programmes,
                                                      std::string_view channel_name, const GuideWindow& window);

// ---- where things sit on the minute axis, for a grid `grid_width` wide

// The width of one minute: the grid less the channel tile and its gap, over the 240 minutes.
// Negative for a grid narrower than 258; nothing clamps it.
double guide_minute_scale(double grid_width);
// A cell's left edge within the row's programme area, and its width (a 4 px gap after it, never
// narrower than 6).
float guide_cell_x(double offset_minutes, double grid_width);
float guide_cell_width(double length_minutes, double grid_width);
// The i-th tick's left edge within the timeline (it marks minute 30·i).
float guide_tick_x(int index, double grid_width);
// The now line's left edge in row coordinates, centring its 2 px on the minute `now_offset`;
// absent while the offset is negative (the window does not hold the present).
std::optional<float> guide_now_line_x(double now_offset_minutes, double grid_width);

// ---- inline video

// The margins of the window around the box the video is fitted into, as fractions of the window.
struct VideoArea {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    friend bool operator==(const VideoArea&, const VideoArea&) = default;
};
struct VideoBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};
// The box's margins in a window `window_width` × `window_height` logical pixels (each taken as at
// least 1).
VideoArea video_area_fractions(const VideoBox& box, double window_width, double window_height);

// What to tell the player after a change: `send` is false when the area it has is still right;
// otherwise `area` is what to send (absent: the video fills the window again) and to remember.
struct VideoAreaUpdate {
    bool send = false;
    std::optional<VideoArea> area;
    friend bool operator==(const VideoAreaUpdate&, const VideoAreaUpdate&) = default;
};
// `wanted` is the area inline video needs now (absent while no inline video shows in the page);
// `sent` is the one last sent (absent: none, or the disabled form).
VideoAreaUpdate video_area_update(const std::optional<VideoArea>& sent, const std::optional<VideoArea>& wanted);

} // namespace nortavine::desktop
