// The three schedule readers and the logo reader against replies in the services' shapes: one
// real-looking reply each, then the members that may be missing or of another type.
#include "sports/readers.hpp"

#include "application/dates.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace nortavine::calendar {
namespace {

using nlohmann::json;

// Seconds since 1970 built by plain arithmetic, without the C library's zone handling, so the
// expected values hold wherever the tests run. For 2024-10-08 23:00 that is day 20004 * 86400 + 23
// * 3600 = 1728428400.
std::int64_t utc_at(std::int64_t y, std::uint32_t mo, std::uint32_t d, std::int64_t h, std::int64_t mi, std::int64_t s = 0) {
    return days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

// Keeps order and duplicates, so one comparison checks which games were read, how many and in what
// sequence. Tests assert it before they index into the games.
std::vector<std::string> ids(const std::vector<SportsGame>& games) {
    std::vector<std::string> out;
    for (const auto& game : games) out.push_back(game.id);
    return out;
}

TEST(SportsTimestamps, ReadAsUtcWhateverTheZone) {
    struct Case {
        std::string text;
        // Empty when the text must be refused.
        std::optional<std::int64_t> instant;
    };
    // The runs of digits are taken in order as year, month, day, hour, minute and, if present,
    // second, whatever separates them. At least five are needed, so a bare date is refused. An
    // offset such as -04:00 is not applied: 19:00 stays 19:00 UTC. A day past the month's end
    // carries over, so 30 February 2024 becomes 1 March. In the last case the year still fits 64
    // bits, but the seconds worked out from it would not.
    const Case cases[] = {
        {"2024-10-08T23:00:00Z", utc_at(2024, 10, 8, 23, 0)},
        {"2024-10-08 23:00:00", utc_at(2024, 10, 8, 23, 0)},
        {"2024-10-08T23:00", utc_at(2024, 10, 8, 23, 0)},
        {"2024-10-08T19:00:00-04:00", utc_at(2024, 10, 8, 19, 0)},
        {"2024-10-08T19:00:30+02:00", utc_at(2024, 10, 8, 19, 0, 30)},
        {"2024-02-30T00:00:00Z", utc_at(2024, 3, 1, 0, 0)},
        {"2024-10-08", std::nullopt},
        {"", std::nullopt},
        {"no digits here", std::nullopt},
        // A run too long for 64 bits is dropped, so the numbers after it move up.
        {"99999999999999999999 2024-10-08T23:00:00", utc_at(2024, 10, 8, 23, 0)},
        {"9223372036854775807-12-31T00:00", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_utc_timestamp(c.text), c.instant) << c.text;
}

TEST(SportsJson, ValueReaders) {
    const json value = json::parse(R"({"a": {"b": "text", "e": "", "n": 5}, "list": [{"x": 1}], "id": 2024020001})");
    EXPECT_EQ(json_text_at(value, {"a", "b"}), "text");
    // An empty string counts as missing, so callers need no separate check for blank text.
    EXPECT_EQ(json_text_at(value, {"a", "e"}), std::nullopt);
    EXPECT_EQ(json_text_at(value, {"a", "n"}), std::nullopt);
    // The path goes on past a string, which has no members, and that gives nothing rather than an
    // exception.
    EXPECT_EQ(json_text_at(value, {"a", "b", "c"}), std::nullopt);
    EXPECT_EQ(json_text_at(value, {"list", "0"}), std::nullopt) << "key paths do not index arrays";
    // Ids may arrive as numbers or as strings; both end up as text.
    EXPECT_EQ(json_id_text(&value["id"]), "2024020001");
    // Unlike json_text_at, this reader keeps an empty string as it is.
    EXPECT_EQ(json_id_text(&value["a"]["e"]), "");
    EXPECT_EQ(json_id_text(&value["a"]), std::nullopt);
    // A null pointer is accepted, so the result of a failed lookup can be passed straight in.
    EXPECT_EQ(json_id_text(nullptr), std::nullopt);
    // Asserted first because the next line dereferences the pointer.
    ASSERT_NE(json_at_pointer(value, "/list/0/x"), nullptr);
    EXPECT_EQ(*json_at_pointer(value, "/list/0/x"), 1);
    EXPECT_EQ(json_at_pointer(value, "/list/1"), nullptr);
    // In JSON Pointer "-" names the place after the last element, where no value exists.
    EXPECT_EQ(json_at_pointer(value, "/list/-"), nullptr);
    // The library's own pointer lookup throws for an array index that is not a number; here the
    // answer is null, as for a missing value.
    EXPECT_EQ(json_at_pointer(value, "/list/x"), nullptr);
    EXPECT_EQ(json_at_pointer(value, "/id/0"), nullptr);
    // A pointer has to start with a slash. This malformed one also gives null and no exception.
    EXPECT_EQ(json_at_pointer(value, "list"), nullptr);
}

// An NHL schedule reply as the schedule API gives it (trimmed to the members read).
constexpr const char* kNhlWeek = R"({
  "nextStartDate": "2024-10-15", "previousStartDate": "2024-10-01",
  "gameWeek": [
    {"date": "2024-10-08", "dayAbbrev": "TUE", "numberOfGames": 2, "games": [
      {"id": 2024020001, "season": 20242025, "gameType": 2,
       "venue": {"default": "O2 Czech Republic"},
       "startTimeUTC": "2024-10-04T17:00:00Z", "easternUTCOffset": "-04:00",
       "tvBroadcasts": [{"id": 281, "market": "N", "countryCode": "US", "network": "NHLN"},
                        {"id": 28, "market": "N", "countryCode": "CA", "network": "SN"},
                        {"id": 3, "market": "H"}],
       "awayTeam": {"id": 1, "commonName": {"default": "Devils"}, "placeName": {"default": "New Jersey"}, "abbrev": "NJD"},
       "homeTeam": {"id": 7, "commonName": {"default": "Sabres"}, "placeName": {"default": "Buffalo"}, "abbrev": "BUF"}},
      {"id": "2024020002", "startTimeUTC": "2024-10-08T23:00:00Z",
       "awayTeam": {"commonName": {"default": "Blues"}, "placeName": {"default": "St. Louis"}},
       "homeTeam": {"commonName": {"default": "Kraken"}}}
    ]},
    {"date": "2024-10-09", "games": [
      {"id": 2024020003, "startTimeUTC": "2024-10-09T23:30:00Z", "tvBroadcasts": "none",
       "awayTeam": {}, "homeTeam": {"commonName": {"default": "Maple Leafs"}, "placeName": {"default": "Toronto"}}},
      {"startTimeUTC": "2024-10-09T23:30:00Z", "awayTeam": {}, "homeTeam": {}},
      {"id": 2024020005, "startTimeUTC": "2024-10-09", "awayTeam": {}, "homeTeam": {}},
      {"id": 2024020006, "startTimeUTC": "2024-10-09T23:30:00Z", "homeTeam": {}},
      {"id": 2024020007, "startTimeUTC": 1728516600, "awayTeam": {}, "homeTeam": {}}
    ]},
    {"date": "2024-10-10", "games": "postponed"},
    {"date": "2024-10-11"}
  ]
})";

TEST(NhlReader, ReadsAWeekAndSkipsWhatItCannotRead) {
    // Keys are the common names in lower case. The Devils are included although they play away, to
    // show that their logo is not picked up.
    const NhlLogoMap logos{{"maple leafs", "https://a.espncdn.com/i/teamlogos/nhl/500/tor.png"},
                           {"devils", "https://a.espncdn.com/i/teamlogos/nhl/500/nj.png"}};
    const auto games = read_nhl_schedule(json::parse(kNhlWeek), logos);
    // Ids are accepted as number or string. Four games of 9 October drop out: one without an id,
    // one whose start has no time of day, one without an away team and one whose start is a
    // number. The days whose games are text or absent add nothing and do not stop the reading.
    ASSERT_EQ(ids(games), (std::vector<std::string>{"nhl2024020001", "nhl2024020002", "nhl2024020003"}));

    const SportsGame& prague = games[0];
    EXPECT_EQ(prague.league, "NHL");
    EXPECT_EQ(prague.home, "Buffalo Sabres");
    EXPECT_EQ(prague.away, "New Jersey Devils");
    // The start comes from the game's own timestamp, 4 October, and not from the date of the day
    // it is listed under, 8 October.
    EXPECT_EQ(prague.start, utc_at(2024, 10, 4, 17, 0));
    EXPECT_EQ(prague.venue, "O2 Czech Republic");
    // The third broadcast has no network and is passed over, while the other two stay.
    EXPECT_EQ(prague.broadcasts, (std::vector<std::string>{"NHLN", "SN"}));
    EXPECT_EQ(prague.image, std::nullopt) << "only the home team's logo is used";

    EXPECT_EQ(games[1].home, "Kraken") << "no leading blank without a place name";
    EXPECT_EQ(games[1].away, "St. Louis Blues");
    EXPECT_EQ(games[1].venue, std::nullopt);
    EXPECT_TRUE(games[1].broadcasts.empty());

    EXPECT_EQ(games[2].home, "Toronto Maple Leafs");
    // An empty away team object is enough to keep the game; it is a missing one that drops it.
    EXPECT_EQ(games[2].away, "") << "a team with neither name has an empty name";
    // The lookup lower-cases "Maple Leafs" to match the map's key.
    EXPECT_EQ(games[2].image, "https://a.espncdn.com/i/teamlogos/nhl/500/tor.png");
    // Broadcasts given as text instead of a list are ignored without losing the game.
    EXPECT_TRUE(games[2].broadcasts.empty());
}

TEST(NhlReader, RepliesWithoutAWeek) {
    // Covers a wrong type at the root, at gameWeek and among its elements. An unreadable reply
    // means no games, not an exception.
    for (const char* reply : {R"({})", R"({"gameWeek": {}})", R"([])", R"("text")", R"({"gameWeek": [1, null, []]})"})
        EXPECT_TRUE(read_nhl_schedule(json::parse(reply), {}).empty()) << reply;
    // The pair is place name, then common name. An empty text and a number both come out as empty
    // strings.
    const auto names = read_nhl_team_name(json::parse(R"({"placeName": {"default": ""}, "commonName": {"default": 7}})"));
    EXPECT_EQ(names, (std::pair<std::string, std::string>{"", ""}));
}

// One event of an ESPN NFL scoreboard (trimmed to the members read).
constexpr const char* kNflScoreboard = R"({
  "leagues": [{"abbreviation": "NFL"}],
  "week": {"number": 1},
  "events": [
    {"id": "401671789", "uid": "s:20~l:28~e:401671789", "date": "2024-09-06T00:20Z",
     "name": "Baltimore Ravens at Kansas City Chiefs",
     "competitions": [{
       "id": "401671789",
       "venue": {"id": "3622", "fullName": "GEHA Field at Arrowhead Stadium"},
       "competitors": [
         {"id": "33", "homeAway": "away", "team": {"displayName": "Baltimore Ravens", "logo": "https://a.espncdn.com/bal.png"}},
         {"id": "12", "homeAway": "home", "team": {"displayName": "Kansas City Chiefs", "logo": "https://a.espncdn.com/kc.png"}}
       ],
       "broadcasts": [{"market": "national", "names": ["NBC", "Peacock"]}, {"market": "local"}, {"names": [7, "Local"]}]
     }]},
    {"id": 401671790, "date": "2024-09-08T17:00Z",
     "competitions": [{"competitors": [
         {"homeAway": "home", "team": {"displayName": "Atlanta Falcons"}},
         {"homeAway": "away", "team": {"displayName": "Pittsburgh Steelers"}}]}]},
    {"id": "1", "date": "2024-09-08T17:00Z",
     "competitions": [{"competitors": [
         {"homeAway": "Home", "team": {"displayName": "A"}}, {"homeAway": "away", "team": {"displayName": "B"}}]}]},
    {"id": "2", "date": "2024-09-08T17:00Z", "competitions": []},
    {"id": "3", "date": "2024-09-08",
     "competitions": [{"competitors": [
         {"homeAway": "home", "team": {"displayName": "A"}}, {"homeAway": "away", "team": {"displayName": "B"}}]}]},
    {"id": "4", "date": "2024-09-08T17:00Z",
     "competitions": [{"competitors": [
         {"homeAway": "home", "team": {"displayName": ""}}, {"homeAway": "away", "team": {"displayName": "B"}}]}]},
    {"date": "2024-09-08T17:00Z",
     "competitions": [{"competitors": [
         {"homeAway": "home", "team": {"displayName": "A"}}, {"homeAway": "away", "team": {"displayName": "B"}}]}]}
  ]
})";

TEST(EspnReader, ReadsAScoreboardAndSkipsWhatItCannotRead) {
    const auto games = read_espn_events(json::parse(kNflScoreboard), "NFL");
    // Five of the seven events are skipped: "Home" with a capital is not the home mark, one has no
    // competition, one has a date without a time, one has an empty home name and the last has no
    // id.
    ASSERT_EQ(ids(games), (std::vector<std::string>{"nfl401671789", "nfl401671790"}));
    const SportsGame& opener = games[0];
    EXPECT_EQ(opener.league, "NFL");
    EXPECT_EQ(opener.home, "Kansas City Chiefs");
    EXPECT_EQ(opener.away, "Baltimore Ravens");
    EXPECT_EQ(opener.start, utc_at(2024, 9, 6, 0, 20));
    EXPECT_EQ(opener.image, "https://a.espncdn.com/kc.png");
    EXPECT_EQ(opener.venue, "GEHA Field at Arrowhead Stadium");
    // The names of all broadcasts are joined into one list in reply order. The entry without names
    // adds nothing, and of the last entry the number 7 is dropped while "Local" is kept.
    EXPECT_EQ(opener.broadcasts, (std::vector<std::string>{"NBC", "Peacock", "Local"}));

    // Home listed first here, away first above: each side is found by its own mark.
    EXPECT_EQ(games[1].home, "Atlanta Falcons");
    EXPECT_EQ(games[1].away, "Pittsburgh Steelers");
    EXPECT_EQ(games[1].image, std::nullopt);
    EXPECT_EQ(games[1].venue, std::nullopt);

    // The league passed in decides the id's prefix, in lower case, whatever the reply says about
    // itself. The same reply read as NHL therefore gives nhl ids.
    EXPECT_EQ(ids(read_espn_events(json::parse(kNflScoreboard), "NHL")).front(), "nhl401671789");
    for (const char* reply : {R"({})", R"({"events": {}})", R"([])"})
        EXPECT_TRUE(read_espn_events(json::parse(reply), "NFL").empty()) << reply;
    // Competitors must be a list; a lone object is not searched even though its mark would match.
    EXPECT_EQ(find_competitor(json::parse(R"({"competitors": {"homeAway": "home"}})"), "home"), std::nullopt);
}

// TheSportsDB's next-events reply for an OHL club, and a season reply under "results".
constexpr const char* kSportsdbNext = R"({"events": [
  {"idEvent": "2148761", "strEvent": "Soo Greyhounds vs Sudbury Wolves", "strLeague": "OHL", "strSeason": "2024-2025",
   "strHomeTeam": "Soo Greyhounds", "strAwayTeam": "Sudbury Wolves", "strTimestamp": "2024-10-11T23:07:00",
   "dateEvent": "2024-10-11", "strTime": "23:07:00", "strVenue": "GFL Memorial Gardens",
   "strHomeTeamBadge": "https://r2.thesportsdb.com/images/media/team/badge/soo.png"},
  {"idEvent": 2148762, "strHomeTeam": "Kitchener Rangers", "strAwayTeam": "Soo Greyhounds",
   "strTimestamp": "2024-10-13T18:00:00", "strVenue": "", "strLeague": null},
  {"idEvent": "2148763", "strHomeTeam": "", "strAwayTeam": "Soo Greyhounds", "strTimestamp": "2024-10-15T23:00:00"},
  {"idEvent": "2148764", "strHomeTeam": "A", "strAwayTeam": "B", "strTimestamp": null},
  {"strHomeTeam": "A", "strAwayTeam": "B", "strTimestamp": "2024-10-15T23:00:00"}
], "results": [
  {"idEvent": "2148700", "strLeague": "OHL", "strHomeTeam": "Soo Greyhounds", "strAwayTeam": "Erie Otters",
   "strTimestamp": "2024-10-04T23:07:00+00:00"}
]})";

TEST(SportsdbReader, ReadsEventsThenResultsAndSkipsWhatItCannotRead) {
    const auto games = read_sportsdb_events(json::parse(kSportsdbNext));
    // The game under "results" comes last although it was played first, on 4 October: the reader
    // keeps the reply's sequence and leaves sorting to others. An empty home name, a null
    // timestamp and a missing id each drop an event.
    ASSERT_EQ(ids(games), (std::vector<std::string>{"tsdb2148761", "tsdb2148762", "tsdb2148700"}));
    EXPECT_EQ(games[0].league, "OHL");
    EXPECT_EQ(games[0].home, "Soo Greyhounds");
    EXPECT_EQ(games[0].away, "Sudbury Wolves");
    // The timestamp has no zone mark and is read as UTC.
    EXPECT_EQ(games[0].start, utc_at(2024, 10, 11, 23, 7));
    EXPECT_EQ(games[0].venue, "GFL Memorial Gardens");
    EXPECT_EQ(games[0].image, "https://r2.thesportsdb.com/images/media/team/badge/soo.png");
    EXPECT_TRUE(games[0].broadcasts.empty());
    // A league is not required, so null becomes empty text and the game stays.
    EXPECT_EQ(games[1].league, "") << "no league name keeps an empty league";
    // Here the venue was present but empty, which counts as none.
    EXPECT_EQ(games[1].venue, std::nullopt);
    EXPECT_EQ(games[1].image, std::nullopt);
    // Lists that are null, absent or of another type are read as empty, and so is a reply that is
    // null as a whole.
    for (const char* reply : {R"({"events": null})", R"({})", R"({"results": "x"})", R"(null)"})
        EXPECT_TRUE(read_sportsdb_events(json::parse(reply)).empty()) << reply;
}

// The ESPN NHL teams list (trimmed).
constexpr const char* kNhlTeams = R"({"sports": [{"name": "Hockey", "leagues": [{"abbreviation": "NHL", "teams": [
  {"team": {"id": "21", "name": "Maple Leafs", "displayName": "Toronto Maple Leafs",
            "logos": [{"href": "https://a.espncdn.com/tor.png", "rel": ["full", "default"]}, {"href": "dark.png"}]}},
  {"team": {"id": "8", "name": "Kings", "logos": [{"href": "first.png"}]}},
  {"team": {"id": "9", "name": "kings", "logos": [{"href": ""}]}},
  {"team": {"id": "10", "name": "Kraken"}},
  {"team": {"id": "11", "name": "", "logos": [{"href": "x.png"}]}},
  {"team": {"id": "12", "name": "Jets", "logos": [{"href": 5}]}},
  {"notateam": {}}
]}]}]})";

TEST(EspnTeamsReader, LogosByLowerCasedShortName) {
    const NhlLogoMap logos = read_espn_team_logos(json::parse(kNhlTeams));
    // "Kings" and "kings" fall on one key and the later entry wins, even with its empty address.
    // For the Maple Leafs the first logo is taken and the second ignored. Teams without logos,
    // with an empty name or with an address that is not text get no key, and neither does the
    // element without a team.
    EXPECT_EQ(logos, (NhlLogoMap{{"maple leafs", "https://a.espncdn.com/tor.png"}, {"kings", ""}}));
    // Each reply breaks off at a different depth: no sports, no first sport, and a league without
    // teams.
    for (const char* reply : {R"({})", R"({"sports": []})", R"({"sports": [{"leagues": [{}]}]})"})
        EXPECT_TRUE(read_espn_team_logos(json::parse(reply)).empty()) << reply;
}

} // namespace
} // namespace nortavine::calendar
