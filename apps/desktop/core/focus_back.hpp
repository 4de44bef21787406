// Back: collapse an expanded hero preview, else return to the previous route with the focus
// where the user left it, else go home.
#pragma once

#include "routes.hpp"

#include <cstdint>
#include <optional>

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
    // Show this route without recording history (`push_route(route, false)`).
    std::optional<Route> show;
    After after = After::Nothing;
};

// Decides Back, taking the newest route and its focus off `history` when it steps back. While the
// hero is expanded nothing is taken. A snapshot of the chrome ("nav") or without a zone is not
// restored. With no history: the for-you page unless a main page is shown, then `focus_initial`.
BackPlan go_back(RouteHistory& history, const BackInput& input);

} // namespace nortavine::desktop
