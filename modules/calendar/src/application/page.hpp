// CalendarPage@1: the month of the page's `month` value (else the current one) with, by day,
// the new episodes of the saved series (the default view) or the games of the followed teams
// and leagues (the `view` value "sports"). It never fails: every failure is a notice.
#pragma once

#include "application/dates.hpp"
#include "application/state.hpp"
#include "sports/readers.hpp"

#include "nortavine/contracts/pages.hpp"
#include "nortavine/contracts/services/catalog.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nortavine::calendar {

inline constexpr std::size_t kMostSeries = 80;

// A calendar item with what it is sorted by: its day, then its time (a game's start; 0 for an
// episode), then title and subtitle.
struct CalendarEntry {
    CalendarItem item;
    std::int64_t day = 0;
    std::int64_t time = 0;
};

std::optional<CalendarEntry> episode_entry(const EpisodeInfo& video, DayWindow window, const MediaRef& series);
std::optional<CalendarEntry> game_entry(const SportsGame& game);
// The entries of one series released in the window; empty when its metadata fails.
Task<std::vector<CalendarEntry>> series_episodes(IdentityState identity, std::shared_ptr<CatalogService> catalog,
                                                 MediaRef series, DayWindow window);

// The month region of sorted entries: one day for every day of the month, the focus on today,
// else the first day with an entry, else the first day.
CalendarRegion month_region(YearMonth month, std::vector<CalendarEntry> entries, std::int64_t today);

Task<PageContent> calendar_page(State state, PageRequest request);

} // namespace nortavine::calendar
