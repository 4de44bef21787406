// Back: collapse an expanded hero preview, else return to the previous route with the focus
// where the user left it (and a calendar's chosen day), else go home.
#pragma once

#include "focus/core/routes.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace nortavine::desktop {

struct BackInput {
    bool window = true;         // the root window still exists
    bool hero_expanded = false; // the hero preview is expanded (description and trailer)
    bool hero_preview = false;  // a card is previewed in the hero
};

struct BackPlan {
    enum class After : std::uint8_t {
        Nothing,
        FocusInitialIfNav, // after showing the route: when the zone is then "nav", `focus_initial`
        FocusInitial,      // `focus_initial`
    };
    // Leave the hero preview (`clear_hero_preview`). Back then does nothing else.
    bool clear_hero_preview = false;
    // Before showing the route: write this into `FocusState` (zone, then region, row, column),
    // set `page_refresh_pending` so the page keeps it, and update the window.
    std::optional<FocusSnapshot> restore;
    // The calendar day the route was left with (whatever had the focus): chosen when the page's
    // content arrives, before the focus is placed (`calendar_day_to_restore`).
    std::optional<CalendarDayMemory> calendar_day;
    // The section Settings showed when they were left (whatever had the focus): they open on it.
    std::optional<std::string> settings_section;
    // Show this route without recording history (`push_route(route, false)`).
    std::optional<Route> show;
    After after = After::Nothing;
};

// Decides Back, taking the newest route and its focus off `history` when it steps back. While the
// hero is expanded nothing is taken. A snapshot of the chrome ("nav") or without a zone is not
// restored; its calendar day and settings section are, with a window. With no history: the for-you page unless a main
// page is shown, then `focus_initial`.
BackPlan go_back(RouteHistory& history, const BackInput& input);

// The calendar region at the remembered region's index in the content that arrived after Back.
struct CalendarArrived {
    bool calendar = false;  // the region there is a calendar
    std::string_view month; // its title
    std::size_t days = 0;
    int selected_day = 0;   // the day the page chose for it
};
// The day to choose before the focus is placed: the one the page was left with, when the region
// is a calendar of the same month that has that day and the page chose another; none otherwise
// (another month, such as a month that turned meanwhile, keeps the page's own day).
std::optional<int> calendar_day_to_restore(const CalendarDayMemory& left, const CalendarArrived& arrived);

} // namespace nortavine::desktop
