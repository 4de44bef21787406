// The games of the followed teams and leagues in a window of time, gathered from the NHL
// schedule API, the ESPN site API and TheSportsDB, with the replies kept in memory for six hours.
// No failure of a source reaches the caller: a source that fails adds no games, and only a
// failed NHL week is logged.
#pragma once

#include "sports/readers.hpp"

#include "nortavine/contracts/service.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::calendar {

// The followed text parsed: the league keywords NHL and NFL (any case), and every other entry
// as a team, in its own letters and in the order written.
struct FollowedSports {
    std::vector<std::string> teams;
    bool nhl = false;
    bool nfl = false;
    friend bool operator==(const FollowedSports&, const FollowedSports&) = default;
    bool empty() const { return teams.empty() && !nhl && !nfl; }
};
FollowedSports parse_followed_sports(std::string_view text);

// Where the three services are reached (scheme and host, no trailing '/'), and the free-tier
// TheSportsDB key used when the household has none of its own.
struct SportsEndpoints {
    std::string nhl_api;
    std::string espn_api;
    std::string sportsdb_api;
    std::string sportsdb_builtin_key;
};

inline constexpr std::chrono::seconds kScheduleFreshness{21600};

// The schedule replies and the NHL logo map, each behind its own lock, held only for a lookup
// and copy or an insert, never across a request. The clock is the monotonic clock unless a
// test gives its own.
class SportsCaches {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit SportsCaches(Clock clock = {});

    std::optional<std::vector<SportsGame>> get(const std::string& key) const;
    void put(std::string key, std::vector<SportsGame> games);

    std::optional<NhlLogoMap> logos() const;
    void keep_logos(NhlLogoMap logos);

private:
    struct Entry {
        std::chrono::steady_clock::time_point fetched;
        std::vector<SportsGame> games;
    };
    Clock clock_;
    mutable std::mutex schedule_lock_;
    std::map<std::string, Entry, std::less<>> schedule_;
    mutable std::mutex logo_lock_;
    std::optional<NhlLogoMap> logos_;
};

// Whether the game's home or away name contains the team text, ignoring case.
bool game_involves_team(const SportsGame& game, std::string_view team);
// Every byte but ASCII letters, digits, '-' and '.' as %XX: one path segment or query value.
std::string percent_encode_component(std::string_view text);

// The NFL season a window belongs to: the UTC year of its start, the year before in January
// and February.
std::int64_t nfl_season_year(std::int64_t window_start);
// The dates of the NHL weeks asked for a window: the UTC date of its start, then every seven
// days while before its end.
std::vector<std::string> nhl_week_dates(std::int64_t window_start, std::int64_t window_end);

// The games starting inside [window_start, window_end), by start and then id, each once.
Task<std::vector<SportsGame>> sports_schedule(SportsEndpoints endpoints, std::shared_ptr<SportsCaches> caches,
                                              std::optional<std::string> key, std::int64_t window_start,
                                              std::int64_t window_end, FollowedSports followed);

// One NFL scoreboard page; empty when it cannot be fetched.
Task<std::vector<SportsGame>> espn_schedule(SportsEndpoints endpoints, std::uint32_t season_type, std::uint32_t week,
                                            std::int64_t season_year);

} // namespace nortavine::calendar
