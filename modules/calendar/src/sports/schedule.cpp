/*
 * Gathers the games of the followed leagues and teams for one window. sports_schedule drives it:
 * the typed text, already split by parse_followed_sports, decides which league lists are fetched,
 * and TheSportsDB is asked only for a team that neither league list holds. Each source looks in
 * the shared SportsCaches before it sends a request and stores what it read before handing it on.
 * The cached lists are not cut to one caller's window, so the last steps of sports_schedule trim,
 * order and deduplicate the merged list.
 */
#include "sports/schedule.hpp"

#include "application/dates.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/text/unicode.hpp"

#include <algorithm>
#include <utility>

namespace nortavine::calendar {

using nlohmann::json;

namespace {

constexpr log::Logger kLog("calendar");
constexpr std::int64_t kWeekSeconds = 604800;

// Keeps one game per id. std::unique only drops neighbours, so the sort has to come first; because
// it is stable, the copy appended earliest is the one that stays.
void sort_by_id_once(std::vector<SportsGame>& games) {
    std::stable_sort(games.begin(), games.end(), [](const SportsGame& a, const SportsGame& b) { return a.id < b.id; });
    games.erase(std::unique(games.begin(), games.end(),
                            [](const SportsGame& a, const SportsGame& b) { return a.id == b.id; }),
                games.end());
}

// The end is exclusive, so a game starting exactly at the border of two adjoining windows belongs
// to the later one only.
void keep_window(std::vector<SportsGame>& games, std::int64_t start, std::int64_t end) {
    std::erase_if(games, [&](const SportsGame& game) { return game.start < start || game.start >= end; });
}

void append(std::vector<SportsGame>& to, const std::vector<SportsGame>& games) {
    to.insert(to.end(), games.begin(), games.end());
}

// The base of TheSportsDB's v1 requests for a key; the key is one path segment.
std::string sportsdb_base(const SportsEndpoints& endpoints, const std::optional<std::string>& key) {
    return endpoints.sportsdb_api + "/api/v1/json/" +
           percent_encode_component(key ? *key : endpoints.sportsdb_builtin_key);
}

// The address is taken by value, as are the parameters of the other coroutines here: the coroutine
// frame then owns them across each suspension, where a reference could outlive the caller's
// object.
Task<std::expected<json, NetworkError>> get_json(std::string address) {
    co_return co_await fetch_json<json>(std::move(address));
}

Task<NhlLogoMap> nhl_logos(SportsEndpoints endpoints, std::shared_ptr<SportsCaches> caches) {
    if (auto kept = caches->logos()) co_return std::move(*kept);
    auto reply = co_await get_json(endpoints.espn_api + "/apis/site/v2/sports/hockey/nhl/teams");
    // A failed list is not kept: this call goes without logos and the next one asks again.
    if (!reply) co_return NhlLogoMap{};
    NhlLogoMap logos = read_espn_team_logos(*reply);
    caches->keep_logos(logos);
    co_return logos;
}

Task<std::vector<SportsGame>> nhl_games(SportsEndpoints endpoints, std::shared_ptr<SportsCaches> caches,
                                        std::int64_t window_start, std::int64_t window_end) {
    // The logos are needed before any week is read, because read_nhl_schedule puts them into the
    // games and the games are cached with them.
    const NhlLogoMap logos = co_await nhl_logos(endpoints, caches);
    std::vector<SportsGame> games;
    // Each week waits for the one before, as the source asks to be read gently.
    for (const std::string& date : nhl_week_dates(window_start, window_end)) {
        const std::string key = "nhl:" + date;
        if (auto cached = caches->get(key)) {
            append(games, *cached);
            continue;
        }
        auto reply = co_await get_json(endpoints.nhl_api + "/v1/schedule/" + date);
        if (!reply) {
            kLog.warning("NHL schedule unavailable: {}", fmt_network_error(reply.error()));
            continue;
        }
        std::vector<SportsGame> week = read_nhl_schedule(*reply, logos);
        // The whole week is stored before keep_window cuts the list, so a later call whose window
        // produces the same date finds all of its games, not only those this window wanted.
        caches->put(key, week);
        append(games, week);
    }
    keep_window(games, window_start, window_end);
    // Weeks are appended in date order, so a game that two replies both hold keeps the copy of the
    // earlier week.
    sort_by_id_once(games);
    co_return games;
}

// One scoreboard page as a task of the set: whatever escapes it adds no games.
Task<std::vector<SportsGame>> guarded_espn_schedule(SportsEndpoints endpoints, std::uint32_t season_type,
                                                    std::uint32_t week, std::int64_t season_year) {
    try {
        // The co_await has to stand inside the try: an exception from the page surfaces there. A
        // failed fetch already comes back as an empty list from espn_schedule, so the handler is
        // for what is thrown.
        co_return co_await espn_schedule(std::move(endpoints), season_type, week, season_year);
    } catch (...) {
    }
    co_return std::vector<SportsGame>{};
}

Task<std::vector<SportsGame>> nfl_games(SportsEndpoints endpoints, std::shared_ptr<SportsCaches> caches,
                                        std::int64_t window_start) {
    // The window's start alone picks the season, and the season alone is the cache key, so windows
    // for September and November 2025 share the entry "nfl:2025". The list returned covers the
    // whole season; sports_schedule cuts it to the window.
    const std::int64_t season = nfl_season_year(window_start);
    const std::string key = "nfl:" + std::to_string(season);
    if (auto cached = caches->get(key)) co_return std::move(*cached);
    // The regular season's 18 weeks, then the 5 of the play-offs, all at once.
    std::vector<Task<std::vector<SportsGame>>> pages;
    for (std::uint32_t week = 1; week <= 18; ++week) pages.push_back(guarded_espn_schedule(endpoints, 2, week, season));
    for (std::uint32_t week = 1; week <= 5; ++week) pages.push_back(guarded_espn_schedule(endpoints, 3, week, season));
    std::vector<std::vector<SportsGame>> replies = co_await gather(std::move(pages));
    std::vector<SportsGame> games;
    for (const auto& page : replies) append(games, page);
    // With every page failed the list is empty and is not kept, so the next call asks again
    // instead of showing no games until the entry goes stale.
    if (!games.empty()) caches->put(key, games);
    co_return games;
}

// Finds a team by name, then its next events and, with a household key, its whole season. The
// three early returns store nothing, so a failed or fruitless search is repeated on the next call.
Task<std::vector<SportsGame>> sportsdb_team_games(SportsEndpoints endpoints, std::shared_ptr<SportsCaches> caches,
                                                  std::optional<std::string> key, std::string team) {
    // Whether a household key is present is part of the cache key, because only a keyed call adds
    // the season's games: "Kraken" gives "tsdb:kraken:true" with a key and "tsdb:kraken:false"
    // without.
    const std::string cache_key = "tsdb:" + to_lower_full(team) + ":" + (key ? "true" : "false");
    if (auto cached = caches->get(cache_key)) co_return std::move(*cached);
    const std::string base = sportsdb_base(endpoints, key);

    auto found = co_await get_json(base + "/searchteams.php?t=" + percent_encode_component(team));
    if (!found) co_return std::vector<SportsGame>{};
    // The first hit of the search is taken. The pointer leads into the reply, so found has to stay
    // alive until idLeague and strTeam have been read further down.
    const json* team_object = json_at_pointer(*found, "/teams/0");
    if (team_object == nullptr) co_return std::vector<SportsGame>{};
    const auto team_id = json_id_text(json_at_pointer(*team_object, "/idTeam"));
    if (!team_id) co_return std::vector<SportsGame>{};

    std::vector<SportsGame> games;
    std::optional<std::string> season;
    auto next = co_await get_json(base + "/eventsnext.php?id=" + percent_encode_component(*team_id));
    if (next) {
        games = read_sportsdb_events(*next);
        // The season's name is known only from the first of the next events; without it the season
        // request below is skipped.
        if (const json* value = json_at_pointer(*next, "/events/0/strSeason"); value != nullptr && value->is_string())
            season = value->get<std::string>();
    }

    const auto league_id = json_id_text(json_at_pointer(*team_object, "/idLeague"));
    if (key && league_id && season) {
        auto whole = co_await get_json(base + "/eventsseason.php?id=" + percent_encode_component(*league_id) +
                                       "&s=" + percent_encode_component(*season));
        if (whole) {
            // The season list covers the whole league, so it is filtered by the service's own
            // spelling of the team, which may differ from what was typed; the typed text is the
            // fallback.
            std::string name = json_text_at(*team_object, {"strTeam"}).value_or(team);
            for (SportsGame& game : read_sportsdb_events(*whole))
                if (game_involves_team(game, name)) games.push_back(std::move(game));
        }
    }
    // The next events were appended before the season's, so for a game found in both the copy from
    // the next events stays.
    sort_by_id_once(games);
    caches->put(cache_key, games);
    co_return games;
}

} // namespace

// Only a whole piece equal to a keyword sets a flag: "nhl; Seattle Kraken,, NFL" gives both flags
// and the one team "Seattle Kraken", while "NHL Kraken" would be a team. Empty pieces are skipped,
// so doubled or trailing separators do no harm.
FollowedSports parse_followed_sports(std::string_view text) {
    FollowedSports followed;
    std::size_t from = 0;
    while (from <= text.size()) {
        const auto cut = text.find_first_of(",;", from);
        const std::string_view piece =
            trim_unicode_white_space(text.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from));
        if (!piece.empty()) {
            const std::string upper = to_upper_full(piece);
            if (upper == "NHL") followed.nhl = true;
            else if (upper == "NFL") followed.nfl = true;
            else followed.teams.emplace_back(piece);
        }
        if (cut == std::string_view::npos) break;
        from = cut + 1;
    }
    return followed;
}

SportsCaches::SportsCaches(Clock clock) : clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

// Returns a copy, so callers may move from it or trim it without touching the entry. An entry aged
// 21599 seconds is still served, one aged 21600 is not; a stale entry stays in the map until put
// replaces it.
std::optional<std::vector<SportsGame>> SportsCaches::get(const std::string& key) const {
    const auto now = clock_();
    std::lock_guard lock(schedule_lock_);
    auto found = schedule_.find(key);
    if (found == schedule_.end() || now - found->second.fetched >= kScheduleFreshness) return std::nullopt;
    return found->second.games;
}

void SportsCaches::put(std::string key, std::vector<SportsGame> games) {
    Entry entry{clock_(), std::move(games)};
    std::lock_guard lock(schedule_lock_);
    // insert_or_assign is needed here: a plain insert would leave a stale entry and its old time
    // in place.
    schedule_.insert_or_assign(std::move(key), std::move(entry));
}

// Unlike the schedules the logos carry no time, so once kept they serve as long as this object
// lives. No value means none were kept yet, which differs from a kept empty map.
std::optional<NhlLogoMap> SportsCaches::logos() const {
    std::lock_guard lock(logo_lock_);
    return logos_;
}

void SportsCaches::keep_logos(NhlLogoMap logos) {
    std::lock_guard lock(logo_lock_);
    logos_ = std::move(logos);
}

// A plain substring test: "kraken" matches "Seattle Kraken", and "new york" matches every team of
// that city. An empty team text would match each game; parse_followed_sports never yields one.
bool game_involves_team(const SportsGame& game, std::string_view team) {
    const std::string wanted = to_lower_full(team);
    return to_lower_full(game.home).find(wanted) != std::string::npos ||
           to_lower_full(game.away).find(wanted) != std::string::npos;
}

std::string percent_encode_component(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Through unsigned char, because a plain char may be signed and a negative value would
        // index outside kHex. The UTF-8 bytes of "é" become "%C3%A9": 0xC3 splits into 12 and 3.
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                          byte == '-' || byte == '.';
        if (kept) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

std::int64_t nfl_season_year(std::int64_t window_start) {
    const CivilDate date = civil_from_days(utc_day_of(window_start));
    // A window starting on 28 February 2026 gives 2025, one starting on 1 March 2026 gives 2026.
    return date.month <= 2 ? date.year - 1 : date.year;
}

// For 1 January to 1 February 2026 in UTC the dates are 1, 8, 15, 22 and 29 January; the 29th lies
// less than a week before the end, so the loop stops there. A window that ends at or before its
// start gives no dates, and so no schedule requests.
std::vector<std::string> nhl_week_dates(std::int64_t window_start, std::int64_t window_end) {
    std::vector<std::string> dates;
    for (std::int64_t cursor = window_start; cursor < window_end; cursor += kWeekSeconds) {
        dates.push_back(date_text(utc_day_of(cursor)));
        if (cursor > window_end - kWeekSeconds) break; // the next step would pass the end (or overflow)
    }
    return dates;
}

Task<std::vector<SportsGame>> espn_schedule(SportsEndpoints endpoints, std::uint32_t season_type, std::uint32_t week,
                                            std::int64_t season_year) {
    std::string address = endpoints.espn_api + "/apis/site/v2/sports/football/nfl/scoreboard?seasontype=" +
                          std::to_string(season_type) + "&week=" + std::to_string(week) +
                          "&dates=" + std::to_string(season_year);
    auto reply = co_await get_json(std::move(address));
    if (!reply) co_return std::vector<SportsGame>{};
    // The label also makes the start of each game's id, lower-cased, which keeps these ids apart
    // from those of the other services.
    co_return read_espn_events(*reply, "NFL");
}

Task<std::vector<SportsGame>> sports_schedule(SportsEndpoints endpoints, std::shared_ptr<SportsCaches> caches,
                                              std::optional<std::string> key, std::int64_t window_start,
                                              std::int64_t window_end, FollowedSports followed) {
    const bool teams = !followed.teams.empty();
    std::vector<SportsGame> nhl;
    // A followed team may play in either league, so any team causes both lists to be fetched, even
    // when neither league is followed itself.
    if (followed.nhl || teams) nhl = co_await nhl_games(endpoints, caches, window_start, window_end);
    std::vector<SportsGame> nfl;
    if (followed.nfl || teams) nfl = co_await nfl_games(endpoints, caches, window_start);

    std::vector<SportsGame> output;
    // A league's full list goes into the output only when the league is followed; otherwise it
    // serves just for matching the teams below.
    if (followed.nhl) append(output, nhl);
    if (followed.nfl) append(output, nfl);
    for (const std::string& team : followed.teams) {
        bool matched = false;
        for (const auto* league : {&nhl, &nfl})
            for (const SportsGame& game : *league)
                if (game_involves_team(game, team)) {
                    output.push_back(game);
                    // A match anywhere in the fetched lists counts, including an NFL game that
                    // keep_window drops later, so such a team is not looked up at TheSportsDB.
                    matched = true;
                }
        if (matched) continue;
        auto found = co_await sportsdb_team_games(endpoints, caches, key, team);
        append(output, found);
    }

    keep_window(output, window_start, window_end);
    std::stable_sort(output.begin(), output.end(), [](const SportsGame& a, const SportsGame& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.id < b.id;
    });
    // A game can be in the list several times, once for its league and once for each followed team
    // in it. Those copies have the same start and id, so the sort has placed them side by side for
    // std::unique.
    output.erase(std::unique(output.begin(), output.end(),
                             [](const SportsGame& a, const SportsGame& b) { return a.id == b.id; }),
                 output.end());
    co_return output;
}

} // namespace nortavine::calendar
