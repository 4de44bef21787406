// The three sports services as scripted servers on 127.0.0.1, replies in their shapes, and a
// clock the test moves for the six-hour schedule cache.
#pragma once

#include "application/dates.hpp"
#include "scripted_server.hpp"
#include "sports/schedule.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace nortavine::calendar::sports_testing {

using testing_support::ScriptedServer;

inline constexpr std::string_view kNflScoreboard = "/apis/site/v2/sports/football/nfl/scoreboard";
inline constexpr std::string_view kNhlTeams = "/apis/site/v2/sports/hockey/nhl/teams";

// Gives seconds since 1970 in UTC and checks no ranges. utc(2024, 10, 7, 0, 15) is that day's
// midnight plus 15 * 60 = 900 seconds.
inline std::int64_t utc(std::int64_t y, std::uint32_t mo, std::uint32_t d, std::int64_t h = 0, std::int64_t mi = 0) {
    return days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60;
}

// Splits the instant into its day and the seconds left over. With 900 left, 900 / 3600 is hour 0
// and 900 / 60 % 60 is minute 15, giving "T00:15:00Z". The seconds are always written as 00, so
// only whole minutes survive the round trip.
inline std::string iso(std::int64_t instant) {
    const CivilDate date = civil_from_days(utc_day_of(instant));
    const std::int64_t rest = instant - utc_day_of(instant) * 86400;
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:00Z", static_cast<long long>(date.year), date.month,
                  date.day, static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60));
    return text;
}

struct NhlTeam {
    std::string place;
    std::string name;
};

// The away team comes first, as in the other event builders here. Both parameters have the same
// type, so swapping them compiles without a word.
inline nlohmann::json nhl_game(std::int64_t id, NhlTeam away, NhlTeam home, std::int64_t start) {
    auto team = [](const NhlTeam& t) {
        return nlohmann::json{{"placeName", {{"default", t.place}}}, {"commonName", {{"default", t.name}}}};
    };
    // nlohmann turns a brace list of key and value pairs into an object, so lists are spelled out
    // with json::array.
    return nlohmann::json{{"id", id}, {"startTimeUTC", iso(start)}, {"awayTeam", team(away)}, {"homeTeam", team(home)},
                          {"venue", {{"default", home.place + " Arena"}}},
                          {"tvBroadcasts", nlohmann::json::array({{{"network", "SN"}}})}};
}

// Puts all games under one entry whatever their dates, so a test can slip in a game that lies
// outside the week or the window.
inline std::string nhl_week(const std::vector<nlohmann::json>& games) {
    return nlohmann::json{{"gameWeek", nlohmann::json::array({{{"games", games}}})}}.dump();
}

inline nlohmann::json espn_event(std::string id, std::string away, std::string home, std::int64_t start) {
    // The home side is listed first although it is the later parameter; the homeAway field tells
    // the two apart. Only the home side has a logo.
    nlohmann::json competitors = nlohmann::json::array(
        {{{"homeAway", "home"}, {"team", {{"displayName", home}, {"logo", "https://logos.test/" + id + ".png"}}}},
         {{"homeAway", "away"}, {"team", {{"displayName", away}}}}});
    return nlohmann::json{{"id", id}, {"date", iso(start)},
                          {"competitions", nlohmann::json::array({{{"competitors", competitors},
                                                                    {"broadcasts", nlohmann::json::array(
                                                                        {{{"names", {"CBS"}}}})}}})}};
}

inline std::string espn_events(const std::vector<nlohmann::json>& events) {
    return nlohmann::json{{"events", events}}.dump();
}

// The season text matters to callers: it is what the full season request is built from.
inline nlohmann::json sportsdb_event(std::string id, std::string away, std::string home, std::int64_t start,
                                     std::string season = "2024-2025") {
    return nlohmann::json{{"idEvent", id}, {"strLeague", "OHL"}, {"strHomeTeam", home}, {"strAwayTeam", away},
                          {"strTimestamp", iso(start)}, {"strSeason", season}};
}

inline std::string espn_logos(std::string name, std::string logo) {
    nlohmann::json team{{"team", {{"name", name}, {"logos", nlohmann::json::array({{{"href", logo}}})}}}};
    return nlohmann::json{{"sports", nlohmann::json::array({{{"leagues", nlohmann::json::array({{{"teams", {team}}}})}}})}}
        .dump();
}

// The three services, each on a server of its own; TheSportsDB answers only exact targets, so
// that a request whose path or query came out differently finds nothing.
struct SportsServers {
    ScriptedServer nhl{32};
    ScriptedServer espn{32};
    ScriptedServer sportsdb{8, ScriptedServer::Matching::ExactTargets};
    // Shared with the clocks handed to the caches, so a cache that outlives this struct still has
    // a valid clock. Atomic because the runtime's threads may read it while the test moves it.
    std::shared_ptr<std::atomic<std::int64_t>> seconds = std::make_shared<std::atomic<std::int64_t>>(0);

    SportsServers() {
        // Served without a query, this answers every scoreboard page that has no reply of its own.
        // Pages a test adds later, with their full query, take precedence.
        espn.serve(std::string("GET ") + std::string(kNflScoreboard), R"({"events": []})");
    }

    SportsEndpoints endpoints() const { return {nhl.address(), espn.address(), sportsdb.address(), "123"}; }

    // Each call makes new, empty caches that read the same clock, so pass() ages them all.
    std::shared_ptr<SportsCaches> caches() const {
        auto clock = [seconds = seconds] {
            return std::chrono::steady_clock::time_point{} + std::chrono::seconds(seconds->load());
        };
        return std::make_shared<SportsCaches>(clock);
    }
    void pass(std::chrono::seconds time) { seconds->fetch_add(time.count()); }

    // Every NHL week of the window answered with no games.
    void quiet_nhl(std::int64_t start, std::int64_t end) {
        // Takes the dates from the code under test, so the routes agree with what it will ask; the
        // dates themselves are checked in the week arithmetic test. An empty week counts as
        // answered and is kept, unlike a missing route, which fails with 404.
        for (const std::string& date : nhl_week_dates(start, end)) nhl.serve("GET /v1/schedule/" + date, nhl_week({}));
    }
    // Called between two gatherings, so that the requests counted afterwards belong to the second
    // one alone.
    void clear_logs() {
        nhl.clear_log();
        espn.clear_log();
        sportsdb.clear_log();
    }
};

} // namespace nortavine::calendar::sports_testing
