// What a card of the shown page stands for, and what activating it does: follow a page link
// (maybe with a filter to set there), start a game, play a title at once or open its details.
// The decision is a plain function of the shown page's tables (built once, by
// `convert_page_content`, when the page is applied) and the current route.
#pragma once

#include "content/core/page_records.hpp"
#include "focus/core/routes.hpp"

#include "nortavine/contracts/routes.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace nortavine::desktop {

// The link of a route record: an overlay's two texts are the selection on the page beneath it.
PageLink page_link_from_route(const ::nortavine::Route& route);

// The title kinds beside movie and series: played at once, and a game.
inline constexpr std::uint8_t kPlayAtOnceKind = 4;
inline constexpr std::uint8_t kGameKind = 5;

struct CardActivation {
    enum class Kind : std::uint8_t {
        Nothing,     // no link and no title there (or a negative position)
        SelectHere,  // set `selection` on the page shown and reload it
        OpenPage,    // open `page_id`: with `selection` set there, else with a fresh state
        LaunchGame,  // start `title` through a game launcher
        PlayNow,     // play `title` at once
        OpenDetails, // push the details of `title`
    };
    Kind kind = Kind::Nothing;
    std::string page_id;
    std::optional<std::pair<std::string, std::string>> selection;
    std::optional<MediaRef> title;
    std::optional<EpisodeRef> episode; // a calendar entry's episode: its details open on it
    bool remember_search = false; // a title opened from the search page: remember the query first
    friend bool operator==(const CardActivation&, const CardActivation&) = default;
};

CardActivation activate_card(const ConvertedPage& page, const Route& current, int row, int column);

// The page action a row menu sends: the action text, a colon and the row's region id; none for a
// negative row, a row past the page or a region without an id.
std::optional<std::string> row_action_id(const ConvertedPage& page, int row, std::string_view action);

// The page-action id of the card at (row, column), when it has one; none for a negative position.
std::optional<std::string> card_action_at(const ConvertedPage& page, int row, int column);

} // namespace nortavine::desktop
