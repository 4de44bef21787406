// The Live TV guide's cells and labels, as the page conversion builds them: one channel row's
// programme cells on the guide's minute axis (clipped to the window shown, with one placeholder
// cell for a channel without programmes), and the time labels of the axis and of a programme.
//
// Every function here is pure: it keeps no state and never fails. Times are Unix seconds.
#pragma once

#include "content/core/page_records.hpp"

#include "nortavine/contracts/pages.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// The text of the placeholder cell of a channel without programmes.
inline constexpr std::string_view kGuideNoProgrammes = "No guide information";
// Between the start and stop labels of a programme: a space, an en dash and a space.
inline constexpr std::string_view kGuideTimeSeparator = " \u2013 ";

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

// "%H:%M" when `time` falls on the local calendar day of `now`, else "%a %H:%M" with the English
// three-letter weekday ("Tue 20:00"), whatever the C locale says. "" when either time cannot be
// made a local date and time.
std::string guide_time_label(std::int64_t time, std::int64_t now);
// The start's label against now, " – ", and the stop as "%H:%M" (never with a weekday; "" when
// it cannot be made a local time).
std::string guide_times_to_ui(std::int64_t start, std::int64_t stop, std::int64_t now);
// Where the now line sits: the minutes from the window's start to now while now lies inside the
// window (start included, end excluded), else -1 (no line).
float guide_now_offset(const GuideWindow& window);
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

} // namespace nortavine::desktop
