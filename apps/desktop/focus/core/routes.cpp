/*
 * Translates between page ids, page indexes and routes, keeps the route history, and words the
 * message for an unavailable module. The order of the page table ties the lookups together: an id
 * resolves to its position there, and `Route::page_index` and `route_for_page_index` repeat the
 * positions after the main pages by hand. The history is two parallel vectors, which `push`,
 * `back` and `clear` change together.
 */
#include "focus/core/routes.hpp"

#include <array>

namespace nortavine::desktop {
namespace {

// Moving or inserting an entry also shifts the numbers in `Route::page_index` and the order needed
// in `kOthers`. The main pages must stay first, as `kMainPageCount` marks where they end.
constexpr std::array<PageInfo, kPageCount> kPages{{
    {"for-you", "For you", "ForYouPage@1"},
    {"search", "Search", "SearchPage@1"},
    {"discover", "Discover", "DiscoverPage@1"},
    {"library", "Library", "LibraryPage@1"},
    {"live-tv", "Live TV", "LiveTvPage@1"},
    {"calendar", "Calendar", "CalendarPage@1"},
    {"anime", "Anime", "AnimePage@1"},
    {"game-zone", "Game Zone", "GameZonePage@1"},
    {"retro-games", "Retro Games", "RetroGamesPage@1"},
    {"pc-games", "PC Games", "PcGamesPage@1"},
}};

} // namespace

// `at` throws `std::out_of_range` for an index of 10 or more, and `page_title` passes that on.
const PageInfo& page_info(std::size_t index) { return kPages.at(index); }

std::optional<std::size_t> page_index(std::string_view page_id) {
    for (std::size_t i = 0; i < kPages.size(); ++i)
        if (kPages[i].id == page_id) return i;
    return std::nullopt;
}

bool route_may_play_soon(const Route& route) {
    switch (route.kind) {
    case Route::Kind::Details:
    case Route::Kind::LiveTv:
    case Route::Kind::Player: return true;
    default: return false;
    }
}

std::optional<std::size_t> Route::page_index() const {
    switch (kind) {
    case Kind::Page: return main_page;
    case Kind::LiveTv: return 4;
    case Kind::Calendar: return 5;
    case Kind::Anime: return 6;
    case Kind::GameZone: return 7;
    case Kind::RetroGames: return 8;
    case Kind::PcGames: return 9;
    case Kind::Details:
    case Kind::Player:
    case Kind::Settings: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string_view> Route::marked_page_id() const {
    switch (kind) {
    // Indexed without a bounds check, so `main_page` must be below `kPageCount`;
    // `route_for_page_index` sets only 0 to 3.
    case Kind::Page: return kPages[main_page].id;
    case Kind::LiveTv: return std::string_view("live-tv");
    case Kind::Calendar: return std::string_view("calendar");
    case Kind::Anime: return std::string_view("anime");
    // The three game pages share one entry of the chrome.
    case Kind::GameZone:
    case Kind::RetroGames:
    case Kind::PcGames: return std::string_view("game-zone");
    case Kind::Details: return std::string_view();
    case Kind::Settings: return std::string_view("settings");
    case Kind::Player: return std::nullopt;
    }
    return std::nullopt;
}

Route route_for_page_index(std::size_t index) {
    if (index < kMainPageCount) return Route::page(index);
    static constexpr std::array<Route::Kind, 6> kOthers{Route::Kind::LiveTv,   Route::Kind::Calendar,
                                                       Route::Kind::Anime,    Route::Kind::GameZone,
                                                       Route::Kind::RetroGames, Route::Kind::PcGames};
    // Index 4 becomes position 0, `LiveTv`, and 9 becomes position 5, `PcGames`; 10 or more
    // throws. `Route::page_index` is the inverse and must change with this list.
    return Route::of(kOthers.at(index - kMainPageCount));
}

std::optional<Route> route_for_page_id(std::string_view page_id) {
    if (auto index = page_index(page_id)) return route_for_page_index(*index);
    // Settings has no entry in the page table, so its id is matched separately.
    if (page_id == "settings") return Route::of(Route::Kind::Settings);
    return std::nullopt;
}

void RouteHistory::push(Route next, bool record, FocusSnapshot focus) {
    // When this fails, `focus` is dropped but `next` still becomes current. Going from Details to
    // the player and on to Settings, recording both times, stores only Details, so `back` from
    // Settings skips the player.
    if (record && !(next == current_) && current_.kind != Route::Kind::Player) {
        routes_.push_back(current_);
        focus_.push_back(std::move(focus));
        // Each push adds at most one entry, so dropping one pair restores the limit. Both vectors
        // lose the same position, which keeps every route beside its own focus.
        if (routes_.size() > kLimit) {
            routes_.erase(routes_.begin());
            focus_.erase(focus_.begin());
        }
    }
    current_ = std::move(next);
}

std::optional<std::pair<Route, FocusSnapshot>> RouteHistory::back() {
    if (routes_.empty()) return std::nullopt;
    std::pair<Route, FocusSnapshot> previous{std::move(routes_.back()), std::move(focus_.back())};
    routes_.pop_back();
    focus_.pop_back();
    // A copy, since the caller receives the route as well. The route being left is not stored, so
    // there is no way forward again.
    current_ = previous.first;
    return previous;
}

// The current route stays; only the way back is forgotten, and the next `back` returns none.
void RouteHistory::clear() {
    routes_.clear();
    focus_.clear();
}

std::string unavailable_text(std::string_view display_name, ModuleStatus status,
                             const std::optional<std::string>& reason) {
    const std::string name(display_name);
    switch (status) {
    case ModuleStatus::TurnedOff: return "The " + name + " module is turned off.";
    case ModuleStatus::Incompatible:
        return "The installed " + name + " module isn't compatible with this version of Nortavine.";
    case ModuleStatus::FailedToStart:
        // The full stop is added here, so `reason` comes without one: "timed out" ends the text
        // with "failed to start: timed out." The other statuses ignore it.
        if (reason) return "The " + name + " module failed to start: " + *reason + ".";
        return "The " + name + " module failed to start.";
    case ModuleStatus::NotInstalled: break;
    }
    return "The " + name + " module isn't installed in this build.";
}

} // namespace nortavine::desktop
