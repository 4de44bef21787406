/*
 * Turns the JSON replies of several sports sources into SportsGame values. List readers walk a
 * reply and hand each element to a reader for one game, which returns nothing when a required part
 * is missing, so one bad element does not cost the rest. The lookup helpers return pointers into
 * the parsed reply, which must stay alive while they are used; the finished games own their
 * strings. Game ids start with a source or league prefix, which keeps equal numbers from different
 * sources apart. The logo map has to be read before the NHL schedule, whose reader looks up images
 * in it.
 */
#include "sports/readers.hpp"

#include "application/dates.hpp"
#include "nortavine/text/unicode.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>

namespace nortavine::calendar {

using nlohmann::json;

namespace {

// A 128-bit integer holds sums and products of 64-bit values without overflow. __extension__ keeps
// pedantic builds from warning about the non-standard type.
__extension__ typedef __int128 Wide;

// Null means that the value is not an object or lacks the key. A key present with JSON null gives
// a non-null pointer, so callers still check the type.
const json* member(const json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

// The string itself when the value is a JSON string of at least one character.
std::optional<std::string> non_empty_string(const json* value) {
    if (value == nullptr || !value->is_string()) return std::nullopt;
    const auto& text = value->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    return text;
}

// For parts that may be missing: a wrong type reads as empty text and does not reject the game.
std::string string_or_empty(const json* value) {
    if (value == nullptr || !value->is_string()) return {};
    return value->get<std::string>();
}

std::optional<std::int64_t> timestamp_of(const json* value) {
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return parse_utc_timestamp(value->get_ref<const std::string&>());
}

} // namespace

// Collects up to six runs of digits and skips everything between them. "2025-01-02T03:04:05Z"
// gives 2025, 1, 2, 3, 4, 5, so 3 * 3600 + 4 * 60 + 5 = 11045 seconds are added to the start of
// the day. The text must already be in UTC, since zone marks are not interpreted.
std::optional<std::int64_t> parse_utc_timestamp(std::string_view text) {
    std::vector<std::int64_t> numbers;
    std::size_t at = 0;
    while (at < text.size() && numbers.size() < 6) {
        if (text[at] < '0' || text[at] > '9') {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        std::int64_t number = 0;
        auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, number);
        if (error == std::errc() && stop == text.data() + end) numbers.push_back(number);
        at = end;
    }
    // Year, month, day, hour and minute are required: a date alone gives three numbers and is
    // rejected. Missing seconds count as 0.
    if (numbers.size() < 5) return std::nullopt;
    const std::int64_t seconds_part = numbers.size() > 5 ? numbers[5] : 0;
    // The day count is computed without range checks: 30 February is 1 March.
    const Wide day = days_from_civil(numbers[0], numbers[1], numbers[2]);
    // The numbers come from outside and may be huge, so each is widened before it is multiplied.
    // In 64 bits the product could overflow, which is undefined for signed integers.
    const Wide instant =
        day * 86400 + Wide{numbers[3]} * 3600 + Wide{numbers[4]} * 60 + Wide{seconds_part};
    // The range is tested while the value is still wide, because after the cast an overflow could
    // no longer be seen.
    if (instant > std::numeric_limits<std::int64_t>::max() || instant < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return static_cast<std::int64_t>(instant);
}

// Follows a path such as "/competitions/0": the first token picks the object member, the second
// the array element at index 0. An empty pointer returns the value itself, and a step that does
// not fit returns null. The escapes ~0 and ~1 are not decoded, so a key containing a slash cannot
// be reached.
const json* json_at_pointer(const json& value, std::string_view pointer) {
    const json* at = &value;
    while (!pointer.empty()) {
        if (pointer.front() != '/') return nullptr;
        pointer.remove_prefix(1);
        const auto slash = pointer.find('/');
        const std::string_view token = pointer.substr(0, slash);
        // The rest keeps its leading slash, which the check at the top of the loop expects.
        pointer = slash == std::string_view::npos ? std::string_view() : pointer.substr(slash);
        if (at->is_object()) {
            at = member(*at, token);
        } else if (at->is_array()) {
            std::size_t index = 0;
            auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), index);
            // The whole token must be a number, so "1x" fails although its start parses. The bound
            // is checked here because operator[] on a const array does not check it.
            if (token.empty() || error != std::errc() || end != token.data() + token.size() || index >= at->size())
                return nullptr;
            at = &(*at)[index];
        } else {
            return nullptr;
        }
        if (at == nullptr) return nullptr;
    }
    return at;
}

// Steps through objects only, unlike json_at_pointer, and wants a non-empty string at the end. An
// empty venue or logo therefore reads as absent.
std::optional<std::string> json_text_at(const json& value, std::initializer_list<std::string_view> path) {
    const json* at = &value;
    for (std::string_view key : path) {
        at = member(*at, key);
        if (at == nullptr) return std::nullopt;
    }
    return non_empty_string(at);
}

// The number 42 and the string "42" give the same text, so an id does not change if a source
// switches between the two forms. Other types give nothing.
std::optional<std::string> json_id_text(const json* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number()) return value->dump();
    return std::nullopt;
}

// Returns the full name, then the short one, which serves as the logo key. Trimming covers a
// missing half: an empty place and "Bruins" join as " Bruins" and become "Bruins".
std::pair<std::string, std::string> read_nhl_team_name(const json& team) {
    const json* place_value = json_at_pointer(team, "/placeName/default");
    const json* short_value = json_at_pointer(team, "/commonName/default");
    const std::string place = string_or_empty(place_value);
    const std::string short_name = string_or_empty(short_value);
    std::string full = trim_white_space(place + " " + short_name);
    return {std::move(full), short_name};
}

// Both team objects, an id and a readable start are required. Team names are not checked and may
// come out empty; logo, venue and networks are optional.
std::optional<SportsGame> read_nhl_game(const json& game, const NhlLogoMap& logos) {
    const json* home_team = member(game, "homeTeam");
    const json* away_team = member(game, "awayTeam");
    if (home_team == nullptr || away_team == nullptr) return std::nullopt;
    auto [home, home_short] = read_nhl_team_name(*home_team);
    auto [away, away_short] = read_nhl_team_name(*away_team);
    auto id = json_id_text(member(game, "id"));
    if (!id) return std::nullopt;
    auto start = timestamp_of(member(game, "startTimeUTC"));
    if (!start) return std::nullopt;

    SportsGame read;
    read.id = "nhl" + *id;
    read.league = "NHL";
    read.home = std::move(home);
    read.away = std::move(away);
    // The map's keys are lower case, so the name is lowered the same way before the search.
    // Without a match the image stays unset.
    if (auto logo = logos.find(to_lower_full(home_short)); logo != logos.end()) read.image = logo->second;
    read.venue = json_text_at(game, {"venue", "default"});
    if (const json* broadcasts = member(game, "tvBroadcasts"); broadcasts != nullptr && broadcasts->is_array())
        for (const json& broadcast : *broadcasts)
            if (auto network = json_text_at(broadcast, {"network"})) read.broadcasts.push_back(std::move(*network));
    read.start = *start;
    return read;
}

std::vector<SportsGame> read_nhl_schedule(const json& reply, const NhlLogoMap& logos) {
    std::vector<SportsGame> games;
    const json* week = member(reply, "gameWeek");
    if (week == nullptr || !week->is_array()) return games;
    for (const json& day : *week) {
        const json* day_games = member(day, "games");
        // A day without a list of games is skipped, and the remaining days are still read.
        if (day_games == nullptr || !day_games->is_array()) continue;
        for (const json& game : *day_games)
            if (auto read = read_nhl_game(game, logos)) games.push_back(std::move(*read));
    }
    return games;
}

// Returns a copy of the first competitor whose homeAway equals side exactly, so the result does
// not point into the reply.
std::optional<json> find_competitor(const json& competition, std::string_view side) {
    const json* competitors = member(competition, "competitors");
    if (competitors == nullptr || !competitors->is_array()) return std::nullopt;
    for (const json& competitor : *competitors) {
        const json* home_away = member(competitor, "homeAway");
        if (home_away != nullptr && home_away->is_string() && home_away->get_ref<const std::string&>() == side)
            return competitor;
    }
    return std::nullopt;
}

// Only the first competition of the event is read. The id and date come from the event itself,
// while teams, venue and broadcasts come from that competition.
std::optional<SportsGame> read_espn_event(const json& event, std::string_view league) {
    const json* competition = json_at_pointer(event, "/competitions/0");
    if (competition == nullptr) return std::nullopt;
    auto home_side = find_competitor(*competition, "home");
    auto away_side = find_competitor(*competition, "away");
    if (!home_side || !away_side) return std::nullopt;
    auto id = json_id_text(member(event, "id"));
    if (!id) return std::nullopt;
    auto start = timestamp_of(member(event, "date"));
    if (!start) return std::nullopt;
    auto home = json_text_at(*home_side, {"team", "displayName"});
    auto away = json_text_at(*away_side, {"team", "displayName"});
    if (!home || !away) return std::nullopt;

    SportsGame read;
    // The league is part of the id: league "NFL" with id 401 gives "nfl401".
    read.id = to_lower_full(league) + *id;
    read.league = std::string(league);
    read.home = std::move(*home);
    read.away = std::move(*away);
    read.image = json_text_at(*home_side, {"team", "logo"});
    read.venue = json_text_at(*competition, {"venue", "fullName"});
    // Each broadcast holds its own list of names. They are flattened into one list in reply order,
    // and duplicates stay.
    if (const json* broadcasts = member(*competition, "broadcasts"); broadcasts != nullptr && broadcasts->is_array())
        for (const json& broadcast : *broadcasts) {
            const json* names = member(broadcast, "names");
            if (names == nullptr || !names->is_array()) continue;
            for (const json& name : *names)
                if (name.is_string()) read.broadcasts.push_back(name.get<std::string>());
        }
    read.start = *start;
    return read;
}

std::vector<SportsGame> read_espn_events(const json& reply, std::string_view league) {
    std::vector<SportsGame> games;
    const json* events = member(reply, "events");
    if (events == nullptr || !events->is_array()) return games;
    for (const json& event : *events)
        if (auto read = read_espn_event(event, league)) games.push_back(std::move(*read));
    return games;
}

// Unlike the NHL reader, this one drops a game when either team name is missing or empty. A
// missing league leaves an empty string, and broadcasts are not filled.
std::optional<SportsGame> read_sportsdb_event(const json& event) {
    auto id = json_id_text(member(event, "idEvent"));
    if (!id) return std::nullopt;
    auto start = timestamp_of(member(event, "strTimestamp"));
    if (!start) return std::nullopt;
    auto home = non_empty_string(member(event, "strHomeTeam"));
    auto away = non_empty_string(member(event, "strAwayTeam"));
    if (!home || !away) return std::nullopt;

    SportsGame read;
    read.id = "tsdb" + *id;
    read.league = string_or_empty(member(event, "strLeague"));
    read.home = std::move(*home);
    read.away = std::move(*away);
    read.image = json_text_at(event, {"strHomeTeamBadge"});
    read.venue = json_text_at(event, {"strVenue"});
    read.start = *start;
    return read;
}

std::vector<SportsGame> read_sportsdb_events(const json& reply) {
    std::vector<SportsGame> games;
    // Games may be listed under either key. Both lists are read, "events" first, and a missing or
    // null list is passed over.
    for (std::string_view key : {"events", "results"}) {
        const json* list = member(reply, key);
        if (list == nullptr || !list->is_array()) continue;
        for (const json& event : *list)
            if (auto read = read_sportsdb_event(event)) games.push_back(std::move(*read));
    }
    return games;
}

// Builds the map that read_nhl_game searches. A team named "Bruins" is stored under "bruins",
// which matches a home team whose common name is "Bruins". Teams without a name or a first logo
// are left out.
NhlLogoMap read_espn_team_logos(const json& reply) {
    NhlLogoMap logos;
    const json* teams = json_at_pointer(reply, "/sports/0/leagues/0/teams");
    if (teams == nullptr || !teams->is_array()) return logos;
    for (const json& element : *teams) {
        const json* team = member(element, "team");
        if (team == nullptr) continue;
        auto name = non_empty_string(member(*team, "name"));
        if (!name) continue;
        const json* logo = json_at_pointer(*team, "/logos/0/href");
        if (logo == nullptr || !logo->is_string()) continue;
        // If two teams share a lower-cased name, the later one replaces the earlier.
        logos.insert_or_assign(to_lower_full(*name), logo->get<std::string>());
    }
    return logos;
}

} // namespace nortavine::calendar
