// The Live TV guide's arithmetic: where a cell, a tick and the now line sit for a given grid
// width, and the margins that fit inline video into the preview box. The cells and labels
// themselves come with the page's conversion (content/core/guide_cells.hpp).
//
// Every function here is pure: it keeps no state and never fails. Lengths are logical pixels.
#pragma once

#include "content/core/guide_cells.hpp"

#include <optional>

namespace nortavine::desktop {

inline constexpr double kGuideWindowMinutes = 240;     // the live-tv page's window
inline constexpr double kGuideChannelTileWidth = 250;  // the tile at the left of a row
inline constexpr double kGuideRowSpacing = 8;          // between the tile and the programmes
inline constexpr double kGuideCellGap = 4;             // after each cell, before the next one
inline constexpr double kGuideMinCellWidth = 6;
inline constexpr double kGuideNowLineWidth = 2;

// ---- where things sit on the minute axis, for a grid `grid_width` wide

// What the minute axis hangs on: the tile at the left of a row and its gap, and the minutes the
// grid's width shows. The wide page's is the default; a narrow page's is narrower and shorter
// (guide_page_layout in core/guide_layout.hpp).
struct GuideAxis {
    double tile_width = kGuideChannelTileWidth;
    double row_spacing = kGuideRowSpacing;
    double window_minutes = kGuideWindowMinutes;
    friend bool operator==(const GuideAxis&, const GuideAxis&) = default;
};

// The width of one minute: the grid less the channel tile and its gap, over the window's minutes
// (240 on a wide page).
// Negative for a grid narrower than 258; nothing clamps it.
double guide_minute_scale(double grid_width, const GuideAxis& axis = {});
// A cell's left edge within the row's programme area, and its width (a 4 px gap after it, never
// narrower than 6).
float guide_cell_x(double offset_minutes, double grid_width, const GuideAxis& axis = {});
float guide_cell_width(double length_minutes, double grid_width, const GuideAxis& axis = {});
// The i-th tick's left edge within the timeline (it marks minute 30·i).
float guide_tick_x(int index, double grid_width, const GuideAxis& axis = {});
// The now line's left edge in row coordinates, centring its 2 px on the minute `now_offset`;
// absent while the offset is negative (the window does not hold the present).
std::optional<float> guide_now_line_x(double now_offset_minutes, double grid_width, const GuideAxis& axis = {});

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
