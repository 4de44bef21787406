/*
 * Turns a guide region's Unix times and its programmes into minute offsets, lengths and clock
 * texts for the screen. The window comes first: its start, end and now are passed to the axis
 * labels, the now line and the cells, so all three measure from the same origin and agree on the
 * current moment. Every clock text goes through one conversion to local time, and a time that
 * cannot be converted becomes an empty text instead of an error.
 */
#include "content/core/guide_cells.hpp"

#include "content/core/convert.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <limits>

namespace nortavine::desktop {
namespace {

// A plain cast of a value above the signed maximum would turn negative and sort before every real
// time. Capping keeps the result non-negative, which the subtractions on window times rely on.
std::int64_t signed_seconds(std::uint64_t seconds) {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(seconds, kMax));
}

// The local date and time of `time`, or nothing when it has none (past time_t or the C library).
std::optional<std::tm> local_time(std::int64_t time) {
    // Checked before the cast, which could otherwise change the value where time_t is narrower
    // than 64 bits.
    if (time < std::numeric_limits<std::time_t>::min() || time > std::numeric_limits<std::time_t>::max())
        return std::nullopt;
    const auto seconds = static_cast<std::time_t>(time);
    std::tm local{};
    // localtime_r fills the caller's own struct, so calls on different threads share no buffer; it
    // returns null when the year does not fit.
    if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
    return local;
}

std::string clock_text(const std::tm& local) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d", local.tm_hour, local.tm_min);
    return text.data();
}

std::string clock_label(std::int64_t time) {
    const std::optional<std::tm> local = local_time(time);
    return local ? clock_text(*local) : std::string();
}

} // namespace

GuideWindow guide_window(const GuideRegion& region) {
    return {signed_seconds(region.window_start_unix), signed_seconds(region.window_end_unix),
            signed_seconds(region.now_unix)};
}

float guide_now_offset(const GuideWindow& window) {
    // An empty window gives -1 for any now, since nothing is both at or after its start and before
    // its end.
    if (window.now < window.start || window.now >= window.end) return -1.0F;
    return static_cast<float>(window.now - window.start) / 60.0F;
}

std::string guide_time_label(std::int64_t time, std::int64_t now) {
    static constexpr std::array<std::string_view, 7> kWeekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const std::optional<std::tm> local = local_time(time);
    const std::optional<std::tm> today = local_time(now);
    if (!local || !today) return {};
    // The day of the year alone would also match the same day of another year. Calendar days are
    // compared, not elapsed hours: at 23:30, a programme at 00:30 already gets its weekday.
    if (local->tm_year == today->tm_year && local->tm_yday == today->tm_yday) return clock_text(*local);
    if (local->tm_wday < 0 || local->tm_wday > 6) return {};
    std::string label(kWeekdays[static_cast<std::size_t>(local->tm_wday)]);
    label += ' ';
    label += clock_text(*local);
    return label;
}

std::string guide_times_to_ui(std::int64_t start, std::int64_t stop, std::int64_t now) {
    std::string text = guide_time_label(start, now);
    text += kGuideTimeSeparator;
    text += clock_label(stop);
    return text;
}

std::vector<std::string> guide_time_labels(const GuideWindow& window) {
    std::vector<std::string> labels;
    if (window.end <= window.start) return labels;
    // Both are non-negative, so the difference cannot overflow.
    const std::int64_t count = (window.end - window.start) / kGuideLabelStepSeconds;
    // The early return above keeps the count from going negative, so the cast to size_t is sound.
    // A window of 9900 seconds gives 9900 / 1800 = 5 labels, the last at 7200; the window's end
    // gets none of its own.
    labels.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        labels.push_back(guide_time_label(window.start + (i * kGuideLabelStepSeconds), window.now));
    return labels;
}

GuideProgrammeData guide_programme_cell(const GuideProgramme& programme, const GuideWindow& window) {
    const std::int64_t start = signed_seconds(programme.start_unix);
    const std::int64_t stop = signed_seconds(programme.stop_unix);
    GuideProgrammeData cell;
    cell.title = shown_text(programme.title, kShownTitleLength);
    cell.description = shown_text(programme.description.value_or(""), kShownOverviewLength);
    cell.category = shown_text(programme.category.value_or(""), kShownTitleLength);
    cell.time_text = guide_times_to_ui(start, stop, window.now);
    cell.has_catch_up = programme.replay.has_value();
    // Start is included and stop excluded, so when one programme ends as the next begins, the
    // first is finished and only the second is on air.
    cell.on_air = start <= window.now && window.now < stop;
    cell.finished = stop <= window.now;
    if (cell.on_air) {
        // On air implies start <= now < stop, so the span is at least one second and the ratio
        // stays within 0 to 1: 900 seconds into 3600 gives 0.25.
        const std::int64_t span = stop - start;
        cell.progress = static_cast<float>(static_cast<double>(window.now - start) /
                                           static_cast<double>(span < 2 ? 1 : span));
    }
    // Only the part inside the window is measured. With a window of 7200 to 18000, a programme
    // from 5400 to 9000 becomes visible at 7200, giving offset 0 and length 1800 / 60 = 30
    // minutes. A programme wholly outside yields a zero or negative length, which is stored as 0.
    const std::int64_t visible_start = std::max(start, window.start);
    const std::int64_t visible_length = std::min(stop, window.end) - visible_start;
    cell.offset_minutes = static_cast<float>(static_cast<double>(std::max<std::int64_t>(visible_start - window.start, 0)) / 60.0);
    cell.length_minutes = visible_length > 0 ? static_cast<float>(static_cast<double>(visible_length) / 60.0) : 0.0F;
    return cell;
}

GuideProgrammeData guide_placeholder_cell(std::string_view channel_name, const GuideWindow& window) {
    GuideProgrammeData cell;
    cell.title = shown_text(channel_name, kShownTitleLength);
    cell.time_text = kGuideNoProgrammes;
    // The 60-second floor keeps the cell one minute long even when the window is empty or
    // reversed.
    cell.length_minutes = static_cast<float>(static_cast<double>(std::max<std::int64_t>(window.end - window.start, 60)) / 60.0);
    return cell;
}

std::vector<GuideProgrammeData> guide_programme_cells(const std::vector<GuideProgramme>& programmes,
                                                      std::string_view channel_name, const GuideWindow& window) {
    std::vector<GuideProgrammeData> cells;
    if (programmes.empty()) {
        cells.push_back(guide_placeholder_cell(channel_name, window));
        return cells;
    }
    cells.reserve(programmes.size());
    // Entries outside the window are kept too: the screen reports a cell by its index in the row,
    // so that index has to match the entry's.
    for (const GuideProgramme& programme : programmes) cells.push_back(guide_programme_cell(programme, window));
    return cells;
}

} // namespace nortavine::desktop
