// Where the user is: the routes of the app, the ten pages, the route history, and the texts
// shown for a page whose module is missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

struct Route {
    enum class Kind : std::uint8_t { Page, LiveTv, Calendar, Anime, GameZone, RetroGames, PcGames, Details, Player, Settings };
    Kind kind = Kind::Page;
    std::size_t main_page = 0; // for Page: 0 for-you, 1 search, 2 discover, 3 library
    std::string title_key;     // for Details: which title (filled by the details view later)

    static Route page(std::size_t main_page) { return Route{Kind::Page, main_page, {}}; }
    static Route of(Kind kind) { return Route{kind, 0, {}}; }

    // The page index 0-9 of a page route; none for Details, Player and Settings.
    std::optional<std::size_t> page_index() const;
    // The page id the chrome marks for this route ("" for Details; unchanged for Player).
    std::optional<std::string_view> marked_page_id() const;

    friend bool operator==(const Route& a, const Route& b) {
        if (a.kind != b.kind) return false;
        if (a.kind == Kind::Page) return a.main_page == b.main_page;
        if (a.kind == Kind::Details) return a.title_key == b.title_key;
        return true;
    }
};

// The route a page id opens, for the ids that open routes ("for-you" ... "pc-games", "settings").
std::optional<Route> route_for_page_id(std::string_view page_id);

// Where focus was when a route was left.
struct FocusSnapshot {
    std::string zone;
    int region = 0;
    int row = 0;
    int column = 0;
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
