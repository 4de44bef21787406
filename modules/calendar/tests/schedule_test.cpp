// The followed list, the season and week arithmetic, and the gathering of games from the three
// services on local servers: what is asked, how the replies are kept, and what a failing source
// costs.
#include "sports/schedule.hpp"
#include "sports_servers.hpp"

#include "log_capture.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

namespace nortavine::calendar {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

// Keeps the order and any repeats, so comparing the result with a vector also checks sorting and
// that no game comes twice.
std::vector<std::string> game_ids(const std::vector<SportsGame>& games) {
    std::vector<std::string> out;
    for (const auto& game : games) out.push_back(game.id);
    return out;
}

// Commas and semicolons both separate, blanks around a piece are trimmed and empty pieces are
// dropped. A piece counts as a league only when the whole of it matches after upper-casing, so
// "NHL Network" stays a team. Teams keep their typed case, order and repeats; the repeats are
// dealt with later, when games are gathered.
TEST(FollowedSports, Parsing) {
    struct Case {
        std::string text;
        FollowedSports followed;
    };
    const Case cases[] = {
        {"NHL, NFL, Soo Greyhounds", {{"Soo Greyhounds"}, true, true}},
        {"nhl;;Oilers ,", {{"Oilers"}, true, false}},
        {"nfl", {{}, false, true}},
        {"NHL Network", {{"NHL Network"}, false, false}},
        {" ,; ,\t;\xE2\x80\x83", {{}, false, false}},      // blanks, separators, an em space
        {"", {{}, false, false}},
        {"Oilers, oilers, Oilers", {{"Oilers", "oilers", "Oilers"}, false, false}},
        {"\xC2\xA0nHl\xC2\xA0", {{}, true, false}},        // no-break spaces around
        {"n\xEF\xAC\x82", {{}, false, true}},              // "nﬂ" upper-cases to NFL
        {"Brighton & Hove Albion;NFL", {{"Brighton & Hove Albion"}, false, true}},
    };
    // The input is printed on a failure, since the loop gives no other sign of which case broke.
    for (const Case& c : cases) EXPECT_EQ(parse_followed_sports(c.text), c.followed) << c.text;
}

TEST(SportsArithmetic, SeasonYears) {
    using sports_testing::utc;
    struct Case {
        std::int64_t start;
        std::int64_t season;
    };
    // January and February belong to the season that began the year before: 2025-02-28 23:59 gives
    // 2024, and one minute later, on 1 March, the answer is 2025. The leap day still counts as
    // February. Start -1 is the last second of 1969, so instants before 1970 must round down to
    // their day and not towards zero.
    const Case cases[] = {
        {utc(2025, 1, 15), 2024}, {utc(2025, 2, 28, 23, 59), 2024}, {utc(2025, 3, 1), 2025},
        {utc(2024, 12, 31, 23, 59), 2024}, {utc(2024, 9, 1), 2024}, {utc(2024, 2, 29), 2023},
        {utc(1970, 1, 1), 1969}, {-1, 1969},
    };
    for (const Case& c : cases) EXPECT_EQ(nfl_season_year(c.start), c.season) << c.start;
}

TEST(SportsArithmetic, WeekRequests) {
    using sports_testing::utc;
    // Dates go up in steps of seven days from the start while they lie before the end: 1 January
    // plus 28 days is the 29th, and the next step, 5 February, is past the window.
    EXPECT_THAT(nhl_week_dates(utc(2025, 1, 1), utc(2025, 2, 1)),
                ElementsAre("2025-01-01", "2025-01-08", "2025-01-15", "2025-01-22", "2025-01-29"));
    // These 28 days are exactly four steps; the fifth would fall on the end itself, which is
    // excluded. An empty window therefore gives no date, and a window of one second gives one.
    EXPECT_EQ(nhl_week_dates(utc(2026, 2, 1), utc(2026, 3, 1)).size(), 4U);
    EXPECT_EQ(nhl_week_dates(utc(2026, 2, 1), utc(2026, 2, 1)).size(), 0U);
    EXPECT_EQ(nhl_week_dates(utc(2026, 2, 1), utc(2026, 2, 1) + 1).size(), 1U);
    // A zone east of UTC starts its month on the previous UTC date.
    EXPECT_EQ(nhl_week_dates(utc(2024, 12, 31, 23), utc(2025, 1, 31, 23)).front(), "2024-12-31");
    // Adding seven days to this start would overflow a signed 64-bit integer, which is undefined
    // behaviour in C++. The stepping has to stop after the first date without computing a wrapped
    // second one.
    EXPECT_EQ(nhl_week_dates(std::numeric_limits<std::int64_t>::max() - 10, std::numeric_limits<std::int64_t>::max()).size(), 1U);
}

TEST(SportsArithmetic, EncodingAndMatching) {
    // A space becomes %20 and not a plus sign. Letters, digits, hyphen and dot pass through, while
    // underscore and tilde are encoded too, which is stricter than usual URL encoders; the server
    // that matches exact targets depends on this spelling.
    EXPECT_EQ(percent_encode_component("Brighton & Hove Albion"), "Brighton%20%26%20Hove%20Albion");
    EXPECT_EQ(percent_encode_component("a_b~c-d.e/f?g#h"), "a%5Fb%7Ec-d.e%2Ff%3Fg%23h");
    // Each UTF-8 byte is encoded by itself. The literal is split in two because a hex escape takes
    // in as many hex digits as follow, and the "a" of "al" is one.
    EXPECT_EQ(percent_encode_component("Montr\xC3\xA9" "al"), "Montr%C3%A9al");
    EXPECT_EQ(percent_encode_component("2024-2025"), "2024-2025");

    SportsGame game;
    game.home = "Edmonton Oilers";
    game.away = "Calgary Flames";
    // The name may be any part of the home or away name, in any case. An empty name matches every
    // game, so it matters that the parser drops empty pieces: one stray comma would otherwise let
    // everything through.
    EXPECT_TRUE(game_involves_team(game, "oilers"));
    EXPECT_TRUE(game_involves_team(game, "FLAMES"));
    EXPECT_TRUE(game_involves_team(game, ""));
    EXPECT_FALSE(game_involves_team(game, "Kraken"));
}

// GoogleTest builds a new fixture for each test, so servers, clock and caches start fresh. Within
// one test the caches are shared by all calls of schedule(), which is how the tests see what a
// second call still has to ask.
class SportsSchedule : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = Runtime::start(RuntimeOptions{4, 4});
        // A fatal failure here returns before the result is dereferenced, and GoogleTest then
        // skips the test body.
        ASSERT_TRUE(started) << started.error();
        runtime_ = std::move(*started);
        caches_ = servers_.caches();
    }

    // Blocks the calling thread until the gathering is done. Without a key the requests carry the
    // "123" given in the endpoints, and no season of another team is asked for.
    std::vector<SportsGame> schedule(std::string followed, std::optional<std::string> key = std::nullopt) {
        return wait_for_task(runtime_->handle(), sports_schedule(servers_.endpoints(), caches_, std::move(key), start_,
                                                                 end_, parse_followed_sports(followed)));
    }

    // Members are destroyed in reverse order, so the runtime goes before the servers its tasks
    // talk to. Keep the servers declared first.
    sports_testing::SportsServers servers_;
    std::unique_ptr<Runtime> runtime_;
    std::shared_ptr<SportsCaches> caches_;
    // October 2024 in UTC.
    std::int64_t start_ = sports_testing::utc(2024, 10, 1);
    // The end is excluded. The 31 days take five NHL requests, for 1, 8, 15, 22 and 29 October.
    std::int64_t end_ = sports_testing::utc(2024, 11, 1);
};

TEST_F(SportsSchedule, NothingFollowedAsksNothing) {
    EXPECT_TRUE(schedule(" ; , ").empty());
    EXPECT_TRUE(servers_.nhl.requests().empty());
    EXPECT_TRUE(servers_.espn.requests().empty());
    EXPECT_TRUE(servers_.sportsdb.requests().empty());
}

TEST_F(SportsSchedule, NflSeasonIsAskedAtOnceAndKeptSixHours) {
    const std::string route = "GET " + std::string(sports_testing::kNflScoreboard);
    // Event 401 lies inside October. Event 402 below is in the same season but starts in January,
    // so it is fetched and kept with the season, yet must not appear in the result.
    servers_.espn.serve(route + "?seasontype=2&week=6&dates=2024",
                        sports_testing::espn_events({sports_testing::espn_event("401", "Ravens", "Chiefs", sports_testing::utc(2024, 10, 7, 0, 15))}));
    servers_.espn.serve(route + "?seasontype=3&week=1&dates=2024",
                        sports_testing::espn_events({sports_testing::espn_event("402", "Bills", "Texans", sports_testing::utc(2025, 1, 12, 18))}));
    // Every page is held until all 23 have arrived: they are asked at once, not in turn.
    servers_.espn.hold(route);
    // schedule() blocks until the replies come, and they are held, so it needs a thread of its
    // own. Pages asked in turn would stop at the first held reply and the wait for 23 would fail.
    auto result = std::async(std::launch::async, [this] { return schedule("nfl"); });
    ASSERT_TRUE(servers_.espn.wait_for(route, 23)) << "the scoreboard pages were not asked at once";
    servers_.espn.release();
    const auto games = result.get();
    ASSERT_EQ(game_ids(games), (std::vector<std::string>{"nfl401"}));
    EXPECT_EQ(games[0].home, "Chiefs");
    EXPECT_EQ(games[0].broadcasts, (std::vector<std::string>{"CBS"}));

    std::vector<std::string> expected;
    // 18 weeks of season type 2 and 5 of type 3 make the 23 pages. They are compared without
    // order, because requests sent together may arrive in any order.
    for (int week = 1; week <= 18; ++week)
        expected.push_back(std::string(sports_testing::kNflScoreboard) + "?seasontype=2&week=" + std::to_string(week) + "&dates=2024");
    for (int week = 1; week <= 5; ++week)
        expected.push_back(std::string(sports_testing::kNflScoreboard) + "?seasontype=3&week=" + std::to_string(week) + "&dates=2024");
    EXPECT_THAT(servers_.espn.targets(), UnorderedElementsAreArray(expected));
    EXPECT_TRUE(servers_.nhl.requests().empty()) << "the NHL is not asked for the NFL alone";

    servers_.clear_logs();
    // One second short of six hours the season still comes from memory. The further second below
    // brings its age to exactly six hours, and that already counts as expired.
    servers_.pass(6h - 1s);
    EXPECT_EQ(game_ids(schedule("NFL")), (std::vector<std::string>{"nfl401"}));
    EXPECT_TRUE(servers_.espn.requests().empty()) << "served from the season kept in memory";
    servers_.pass(1s);
    schedule("NFL");
    EXPECT_EQ(servers_.espn.requests().size(), 23U) << "after six hours the season is asked again";
}

// The server's default reply is a page without events. The clock does not move between the calls,
// so the second 23 requests show that a season with no games is not kept at all.
TEST_F(SportsSchedule, AnEmptySeasonIsAskedAgain) {
    schedule("NFL");
    servers_.clear_logs();
    schedule("NFL");
    EXPECT_EQ(servers_.espn.requests().size(), 23U);
}

TEST_F(SportsSchedule, LeaguesAndTeamsTogether) {
    using sports_testing::utc;
    // The quiet weeks go in first; the reply served below for 2024-10-08 then takes the place of
    // one of them. In the other order the games would be lost.
    servers_.quiet_nhl(start_, end_);
    servers_.espn.serve(std::string("GET ") + std::string(sports_testing::kNhlTeams),
                        sports_testing::espn_logos("Oilers", "https://logos.test/edm.png"));
    // Game 2 is listed before the earlier game 1 to show that the result is sorted by start. Game
    // 9 comes with the same week but starts on 2 November.
    servers_.nhl.serve("GET /v1/schedule/2024-10-08",
                       sports_testing::nhl_week({sports_testing::nhl_game(2, {"Calgary", "Flames"}, {"Edmonton", "Oilers"}, utc(2024, 10, 10, 1)),
                                          sports_testing::nhl_game(1, {"Seattle", "Kraken"}, {"St. Louis", "Blues"}, utc(2024, 10, 9, 0)),
                                          sports_testing::nhl_game(9, {"A", "B"}, {"C", "D"}, utc(2024, 11, 2))}));
    // Game 2 matches three times, through the league and through both spellings of the team, and
    // must still come out once.
    const auto games = schedule("NHL, Oilers, oilers");
    // Each game once, by start; the game past the window's end is left out.
    ASSERT_EQ(game_ids(games), (std::vector<std::string>{"nhl1", "nhl2"}));
    EXPECT_EQ(games[1].home, "Edmonton Oilers");
    EXPECT_EQ(games[1].image, "https://logos.test/edm.png");
    EXPECT_EQ(games[1].venue, "Edmonton Arena");
    EXPECT_TRUE(servers_.sportsdb.requests().empty()) << "a team found in the NHL schedule is not searched";
    EXPECT_EQ(servers_.nhl.requests().size(), 5U) << "one request per seven days of the window";
    EXPECT_EQ(servers_.espn.requests().size(), 24U) << "the logos and the NFL season, for the teams";

    // The logos are asked once per module life, the weeks once per six hours.
    servers_.clear_logs();
    // Only the league is followed here. A team name would bring the NFL season back into play, and
    // as that was empty and not kept, ESPN would be asked again.
    schedule("NHL");
    EXPECT_TRUE(servers_.nhl.requests().empty());
    EXPECT_TRUE(servers_.espn.requests().empty());
}

TEST_F(SportsSchedule, OtherTeamsComeFromTheSportsDbWithTheKeyEncoded) {
    using sports_testing::utc;
    servers_.quiet_nhl(start_, end_);
    // The key holds a slash, a question mark and a hash, which unencoded would split the path,
    // start a query or begin a fragment.
    const std::string base = "GET /api/v1/json/se%2Fcr%3Fet%23";
    // The team id is a string and the league id a number here; the test without a key has them the
    // other way round, so both JSON forms must be read.
    servers_.sportsdb.serve(base + "/searchteams.php?t=Soo%20Greyhounds",
                            R"({"teams": [{"idTeam": "134/5?x", "idLeague": 5160, "strTeam": "Soo Greyhounds"}]})");
    // The season text of the first event goes, encoded, into the season request below. Event 2
    // carries another season, and no request is made for that one.
    nlohmann::json next{{"events", {sports_testing::sportsdb_event("1", "Sudbury Wolves", "Soo Greyhounds", utc(2024, 10, 11, 23),
                                                            "2024/25 #1"),
                                    sports_testing::sportsdb_event("2", "Soo Greyhounds", "Erie Otters", utc(2024, 11, 3))}}};
    servers_.sportsdb.serve(base + "/eventsnext.php?id=134%2F5%3Fx", next.dump());
    // Event 1 repeats one of the next events and must be merged by its id. Event 4 belongs to the
    // league but not to the team, so it is dropped, which leaves 1 and 3.
    nlohmann::json season{{"events", {sports_testing::sportsdb_event("1", "Sudbury Wolves", "Soo Greyhounds", utc(2024, 10, 11, 23)),
                                      sports_testing::sportsdb_event("3", "Soo Greyhounds", "London Knights", utc(2024, 10, 20, 19)),
                                      sports_testing::sportsdb_event("4", "Barrie Colts", "London Knights", utc(2024, 10, 21, 19))}}};
    servers_.sportsdb.serve(base + "/eventsseason.php?id=5160&s=2024%2F25%20%231", season.dump());

    const auto games = schedule("Soo Greyhounds; soo greyhounds", "se/cr?et#");
    EXPECT_EQ(game_ids(games), (std::vector<std::string>{"tsdb1", "tsdb3"}));
    EXPECT_EQ(servers_.sportsdb.targets(),
              (std::vector<std::string>{"/api/v1/json/se%2Fcr%3Fet%23/searchteams.php?t=Soo%20Greyhounds",
                                        "/api/v1/json/se%2Fcr%3Fet%23/eventsnext.php?id=134%2F5%3Fx",
                                        "/api/v1/json/se%2Fcr%3Fet%23/eventsseason.php?id=5160&s=2024%2F25%20%231"}))
        << "the second spelling is served from the first one's entry";
}

TEST_F(SportsSchedule, WithoutAKeyOnlyTheNextGames) {
    using sports_testing::utc;
    servers_.quiet_nhl(start_, end_);
    servers_.sportsdb.serve("GET /api/v1/json/123/searchteams.php?t=Soo%20Greyhounds", R"({"teams": [{"idTeam": 77, "idLeague": "5160"}]})");
    nlohmann::json next{{"events", {sports_testing::sportsdb_event("1", "Sudbury Wolves", "Soo Greyhounds", utc(2024, 10, 11, 23))}}};
    servers_.sportsdb.serve("GET /api/v1/json/123/eventsnext.php?id=77", next.dump());
    EXPECT_EQ(game_ids(schedule("Soo Greyhounds")), (std::vector<std::string>{"tsdb1"}));
    // The two requests are the team search and its next events.
    EXPECT_EQ(servers_.sportsdb.requests().size(), 2U) << "no season request without a key of the household";
}

TEST_F(SportsSchedule, AFailingSourceCostsOnlyItsOwnGamesAndNoKeyIsLogged) {
    using sports_testing::utc;
    // The NHL answers only the first week; TheSportsDB's next events fail; ESPN answers.
    servers_.nhl.serve("GET /v1/schedule/2024-10-01",
                       sports_testing::nhl_week({sports_testing::nhl_game(5, {"Calgary", "Flames"}, {"Edmonton", "Oilers"}, utc(2024, 10, 2, 1))}));
    servers_.espn.serve(std::string("GET ") + std::string(sports_testing::kNflScoreboard) + "?seasontype=2&week=5&dates=2024",
                        sports_testing::espn_events({sports_testing::espn_event("77", "Jets", "Vikings", utc(2024, 10, 6, 13, 30))}));
    const std::string base = "GET /api/v1/json/k%2Fe%3Fy%23";
    // The team is found, but nothing is served for its next events, so that request fails after a
    // successful search.
    servers_.sportsdb.serve(base + "/searchteams.php?t=Soo%20Greyhounds", R"({"teams": [{"idTeam": "1"}]})");

    // Must exist before the gathering starts, or its lines would be missed.
    testing_support::LogCapture log;
    const auto games = schedule("NHL, NFL, Soo Greyhounds", "k/e?y#");
    EXPECT_EQ(game_ids(games), (std::vector<std::string>{"nhl5", "nfl77"}));
    const auto lines = log.lines();
    // Five weeks are asked and one is answered, which leaves four lines.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[calendar] NHL schedule unavailable: the server answered with error 404"), 4)
        << "one line per failed week";
    for (const std::string& line : lines) {
        // Only the beginning of the key is looked for, plain and encoded, so that a line with a
        // shortened key fails too. Lines about every source are checked.
        EXPECT_EQ(line.find("k/e"), std::string::npos) << line;
        EXPECT_EQ(line.find("k%2Fe"), std::string::npos) << line;
        EXPECT_EQ(line.find("/v1/schedule"), std::string::npos) << "no request address in " << line;
    }

    // A failed week is asked again at once; an answered one waits six hours. The team whose
    // next events failed was kept (with no games), so it waits too.
    servers_.clear_logs();
    schedule("NHL, NFL, Soo Greyhounds", "k/e?y#");
    // The answered first week is absent, and the matcher also fixes the order: the missing weeks
    // are asked by date.
    EXPECT_THAT(servers_.nhl.targets(),
                ElementsAre("/v1/schedule/2024-10-08", "/v1/schedule/2024-10-15", "/v1/schedule/2024-10-22",
                            "/v1/schedule/2024-10-29"));
    EXPECT_TRUE(servers_.sportsdb.requests().empty());
}

TEST_F(SportsSchedule, UnreachableServicesGiveNoGames) {
    // With every source failing, the gathering must still end with an empty list and not with an
    // error.
    SportsEndpoints nowhere{testing_support::unreachable_address(), testing_support::unreachable_address(),
                            testing_support::unreachable_address(), "123"};
    const auto games = wait_for_task(runtime_->handle(), sports_schedule(nowhere, caches_, std::string("x"), start_, end_,
                                                                         parse_followed_sports("NHL, NFL, Anyone")));
    EXPECT_TRUE(games.empty());
    EXPECT_FALSE(caches_->logos()) << "a failed logo list is not kept";
}

} // namespace
} // namespace nortavine::calendar
