// The games of one reply of each sports schedule service (the NHL schedule API, the ESPN site
// API, TheSportsDB), and the NHL team logos of the ESPN teams list. Pure functions: a value that
// cannot be read drops that one game or logo, never the whole reply, and nothing is reported.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::calendar {

struct SportsGame {
    std::string id;     // "nhl" + NHL id, lower-cased league label + ESPN id, "tsdb" + TheSportsDB id
    std::string league;
    std::string home;
    std::string away;
    std::vector<std::string> broadcasts;
    std::optional<std::string> image; // the home team's badge or logo
    std::optional<std::string> venue;
    std::int64_t start = 0;           // Unix seconds
    friend bool operator==(const SportsGame&, const SportsGame&) = default;
};

// Lower-cased NHL team short name ("maple leafs") to the team's logo address.
using NhlLogoMap = std::map<std::string, std::string, std::less<>>;

// The first five (or six) runs of digits as year, month, day, hour, minute and second, read as
// UTC whatever zone follows; none with fewer than five numbers.
std::optional<std::int64_t> parse_utc_timestamp(std::string_view text);

// The value at a JSON Pointer ("/competitions/0"), or null.
const nlohmann::json* json_at_pointer(const nlohmann::json& value, std::string_view pointer);
// The non-empty string at the end of a path of object keys.
std::optional<std::string> json_text_at(const nlohmann::json& value, std::initializer_list<std::string_view> path);
// A string as it is (also empty), a number in decimal; anything else none.
std::optional<std::string> json_id_text(const nlohmann::json* value);

// (full name, short name) of an NHL team: "Seattle Kraken", "Kraken".
std::pair<std::string, std::string> read_nhl_team_name(const nlohmann::json& team);
std::optional<SportsGame> read_nhl_game(const nlohmann::json& game, const NhlLogoMap& logos);
std::vector<SportsGame> read_nhl_schedule(const nlohmann::json& reply, const NhlLogoMap& logos);

std::optional<nlohmann::json> find_competitor(const nlohmann::json& competition, std::string_view side);
std::optional<SportsGame> read_espn_event(const nlohmann::json& event, std::string_view league);
std::vector<SportsGame> read_espn_events(const nlohmann::json& reply, std::string_view league);

std::optional<SportsGame> read_sportsdb_event(const nlohmann::json& event);
std::vector<SportsGame> read_sportsdb_events(const nlohmann::json& reply);

NhlLogoMap read_espn_team_logos(const nlohmann::json& reply);

} // namespace nortavine::calendar
