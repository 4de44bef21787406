// Navigation targets as far as the host needs them: the page id each route shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace nortavine {

enum class RouteKind : std::uint8_t {
    Main,        // one of the four main pages, by index
    Accounts,
    Profiles,
    Settings,
    LiveTv,
    Calendar,
    Anime,
    GameZone,
    RetroGames,
    PcGames,
    Details,
    Player,
    Overlay, // a view opened on top of another route
};

struct Route {
    RouteKind kind = RouteKind::Main;
    std::uint8_t main_index = 0;             // Main: 0 for-you, 1 search, 2 discover, 3 library
    std::string first;                       // Overlay: its two texts
    std::string second;
    std::shared_ptr<const Route> beneath;    // Overlay: the route beneath it
};

// The page id of one of the four main pages, or "" for an index out of range.
std::string_view main_page_id(std::uint8_t index);
std::string_view route_page_id(const Route& route);

} // namespace nortavine
