// Where the user is: the routes of the app, the ten pages, the route history, and the texts
// shown for a page whose module is missing.
#pragma once

#include "focus/core/focused_card.hpp"

#include "nortavine/contracts/media.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::desktop {

struct PageInfo {
    std::string_view id;           // also the UI surface id
    std::string_view display_name; // "For you", "Live TV", ...
    std::string_view service;      // the page service's capability key text
};

// The ten pages, by index: the four main pages (0-3), then live-tv, calendar, anime and the
// three game pages.
inline constexpr std::size_t kPageCount = 10;
inline constexpr std::size_t kMainPageCount = 4;
const PageInfo& page_info(std::size_t index);
std::optional<std::size_t> page_index(std::string_view page_id);
// The title of the page at a position 0-9 ("For you" ... "PC Games"): its display name.
inline std::string_view page_title(std::size_t position) { return page_info(position).display_name; }

struct Route {
    enum class Kind : std::uint8_t { Page, LiveTv, Calendar, Anime, GameZone, RetroGames, PcGames, Details, Player, Settings };
    Kind kind = Kind::Page;
    std::size_t main_page = 0; // for Page: 0 for-you, 1 search, 2 discover, 3 library
    MediaRef title;            // for Details: the title shown
    // For Details: the episode of the series it opens on (its season shown, the episode focused),
    // as a calendar entry names it; none to open as the title's own rules say.
    std::optional<EpisodeRef> episode;

    static Route page(std::size_t main_page) { return Route{Kind::Page, main_page, {}, {}}; }
    static Route of(Kind kind) { return Route{kind, 0, {}, {}}; }
    static Route details(MediaRef title, std::optional<EpisodeRef> episode = std::nullopt) {
        return Route{Kind::Details, 0, std::move(title), std::move(episode)};
    }

    bool is_page() const { return page_index().has_value(); }
    // The page index 0-9 of a page route; none for Details, Player and Settings.
    std::optional<std::size_t> page_index() const;
    // The page id the chrome marks for this route ("" for Details; unchanged for Player).
    std::optional<std::string_view> marked_page_id() const;

    friend bool operator==(const Route& a, const Route& b) {
        if (a.kind != b.kind) return false;
        if (a.kind == Kind::Page) return a.main_page == b.main_page;
        // Two details routes are the same only for the same title in every field, opened on the
        // same episode.
        if (a.kind == Kind::Details) return a.title == b.title && a.episode == b.episode;
        return true;
    }
};

// Whether something is likely to play from this route soon (a title's page, Live TV, the player
// itself): the player gets ready on the way in.
bool route_may_play_soon(const Route& route);

// The route a page id opens, for the ids that open routes ("for-you" ... "pc-games", "settings").
std::optional<Route> route_for_page_id(std::string_view page_id);

// The route of a page index 0-9: Page for the main pages, LiveTv ... PcGames for the others.
Route route_for_page_index(std::size_t index);

// The day a calendar page had chosen when its route was left: the calendar's region, the month
// it showed (the region's title, "January 2026") and the day's index in it.
struct CalendarDayMemory {
    int region = 0;
    std::string month;
    int day = 0;
    friend bool operator==(const CalendarDayMemory&, const CalendarDayMemory&) = default;
};

// Where focus was when a route was left, the card it was on (so that Back finds that title again
// on the page rebuilt), the calendar day the page had chosen, and the section Settings showed.
struct FocusSnapshot {
    std::string zone;
    int region = 0;
    int row = 0;
    int column = 0;
    std::optional<CalendarDayMemory> calendar_day;
    std::optional<std::string> settings_section;
    std::optional<FocusedCard> card;
    friend bool operator==(const FocusSnapshot&, const FocusSnapshot&) = default;
};

// The current route and the way back. At most 50 earlier routes are kept, the oldest dropped
// first; the player is never recorded, and neither is a route equal to the current one.
class RouteHistory {
public:
    static constexpr std::size_t kLimit = 50;

    const Route& current() const { return current_; }
    // Makes `next` current; with `record`, remembers the current route and `focus` first.
    void push(Route next, bool record, FocusSnapshot focus);
    // Steps back: the previous route and the focus it was left with, or none at the start.
    std::optional<std::pair<Route, FocusSnapshot>> back();
    std::size_t size() const { return routes_.size(); }
    // The earlier routes, oldest first, and the focus each was left with (same length).
    const std::vector<Route>& routes() const { return routes_; }
    const std::vector<FocusSnapshot>& focus() const { return focus_; }
    void clear();

private:
    Route current_ = Route::page(0);
    std::vector<Route> routes_;
    std::vector<FocusSnapshot> focus_;
};

// How the host describes a module that is not there.
enum class ModuleStatus : std::uint8_t { NotInstalled = 0, TurnedOff = 1, Incompatible = 2, FailedToStart = 3 };

// "The <name> module isn't installed in this build." and its three siblings.
std::string unavailable_text(std::string_view display_name, ModuleStatus status,
                             const std::optional<std::string>& reason = std::nullopt);

} // namespace nortavine::desktop
