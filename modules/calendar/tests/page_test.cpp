// The Calendar page with scripted library, catalogue and settings services and the sports
// services on local servers, under a time zone set through TZ.
#include "application/page.hpp"
#include "application/settings.hpp"

#include "home_fakes.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/modules/calendar.hpp"
#include "sports_servers.hpp"
#include "switchable_store.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace nortavine::calendar {
namespace {

using home_testing::Harness;
using home_testing::Present;
using home_testing::Script;
using sports_testing::utc;

// Every page here is read in UTC, so that games fall on known days.
class UtcZone {
public:
    // The C library may keep using a zone it has already read, so changing the variable isn't
    // enough: tzset makes the new value take effect.
    UtcZone() {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
    // Removes the variable instead of putting an earlier value back. That also clears a zone a
    // test set itself while this object was alive.
    ~UtcZone() {
        ::unsetenv("TZ");
        ::tzset();
    }
};

// Derives the poster from the id, so series with different ids have different images and a test
// can tell whose poster an entry carries.
MediaRef saved_series(std::string imdb, std::string name) {
    MediaRef ref = home_testing::series(std::move(imdb), std::move(name));
    ref.poster = "https://posters.test/" + fmt_media_id(ref.id) + ".jpg";
    return ref;
}

// The date stays raw text so that a test can pass a full timestamp, a bare date, a malformed one
// or none, and leave the reading to the module.
EpisodeInfo episode(std::uint32_t season, std::uint32_t number, std::optional<std::string> released, std::string name = "",
                    std::optional<std::string> overview = std::nullopt) {
    EpisodeInfo info;
    info.season = season;
    info.episode = number;
    info.released = std::move(released);
    info.name = std::move(name);
    info.overview = std::move(overview);
    return info;
}

// Builds a calendar module around scripted services. GoogleTest makes a new fixture object for
// each test, so saved series, preferences, stored keys and served replies do not carry over from
// one test to the next.
class CalendarPageTest : public ::testing::Test {
protected:
    // Derived fixtures pass a Present to leave services out. The choice has to be made here
    // because the harness is built once, in the initializer list.
    explicit CalendarPageTest(Present present = {})
        : harness_("calendar",
                   new_calendar_module(store_, CalendarOptions{servers_.nhl.address(), servers_.espn.address(),
                                                               servers_.sportsdb.address()}),
                   script_, present) {
        page_service_ = harness_.service(capability_calendar_page());
    }

    // Runs the request to its end and returns the content by value. An answer that isn't ready
    // throws, which GoogleTest reports as a failure of the calling test, so the helpers below can
    // rely on having content.
    PageContent page(std::map<std::string, std::string> filters, IdentityState who = home_testing::kAccount) {
        PageRequest request;
        request.identity = who;
        request.filters = std::move(filters);
        auto answer = harness_.run(page_service_->page_content(std::move(request)));
        if (!answer.is_ready()) throw std::runtime_error("the calendar page gave no content");
        return answer.value();
    }
    // Region 0 holds the view filter, so the month sits at 1; a notice there instead makes
    // std::get throw. The result refers into the content passed in, so a caller that passes a
    // temporary must copy it within the same statement.
    static const CalendarRegion& month_of(const PageContent& content) {
        return std::get<CalendarRegion>(content.regions.at(1));
    }
    // Position 1 is a notice shown in place of the month; position 2 is one that follows the
    // month.
    static const MessageRegion& notice_of(const PageContent& content, std::size_t at = 1) {
        return std::get<MessageRegion>(content.regions.at(at));
    }
    void follow(std::string text) {
        std::lock_guard guard(script_->lock);
        script_->preferences["calendar.sports"] = std::move(text);
    }

    // The order of these members matters. The zone comes first, so UTC is in force before the
    // others are built and TZ is cleared after they are gone.
    UtcZone zone_;
    // Declared ahead of harness_, whose initializer reads the addresses, and therefore destroyed
    // after it.
    sports_testing::SportsServers servers_;
    // The module gets this same store, so a test can put an entry straight into it.
    std::shared_ptr<testing_support::SwitchableStore> store_ = std::make_shared<testing_support::SwitchableStore>();
    std::shared_ptr<Script> script_ = std::make_shared<Script>();
    Harness harness_;
    // Fetched in the constructor body once the harness stands. As the last member it is released
    // before the harness that supplied it.
    std::shared_ptr<PageService> page_service_;
};

TEST_F(CalendarPageTest, EpisodesOfSavedSeriesByDay) {
    const MediaRef alpha = saved_series("tt1", "Alpha");
    const MediaRef beta = saved_series("tt2", "Beta");
    // The movie must simply be passed over. Beta stands before Alpha, so the order checked below
    // has to come from sorting and not from the library.
    script_->saved = std::vector<MediaRef>{home_testing::movie("tt9"), beta, alpha};
    TitleDetail alpha_meta = home_testing::meta_of(alpha);
    // Timestamps and bare dates both count for the day they name. Four of these six must stay out
    // of February, which leaves episodes 5 and 6 of season 2.
    alpha_meta.episodes = {
        episode(2, 5, "2024-02-29T00:00:00.000Z"),
        episode(2, 6, "2024-02-29", "The Leap", std::string("  A leap day. ")),
        episode(2, 7, "2024-03-01", "", std::string(" \n\t")),
        episode(2, 4, "2024-01-31T23:00:00Z"),   // the month before
        episode(1, 1, "2024-2-9"),               // too short to read
        episode(1, 2, std::nullopt),
    };
    TitleDetail beta_meta = home_testing::meta_of(beta);
    // The episode of 2 February is the earliest entry and decides the focus day; the other shares
    // 29 February with Alpha.
    beta_meta.episodes = {episode(1, 3, "2024-02-29"), episode(1, 1, "2024-02-02")};
    script_->metas = {{"imdb:tt1", alpha_meta}, {"imdb:tt2", beta_meta}};

    const PageContent content = page({{"month", "2024-02"}});
    EXPECT_EQ(content.title, "Calendar");
    EXPECT_EQ(content.subtitle, "New episodes and the games you follow");
    ASSERT_EQ(content.regions.size(), 2U);
    const auto& filters = std::get<FiltersRegion>(content.regions[0]);
    ASSERT_EQ(filters.groups.size(), 1U);
    EXPECT_EQ(filters.groups[0],
              (FilterGroup{"view", "Show", {FilterOption{"", "TV episodes"}, FilterOption{"sports", "Sports"}}, ""}));

    const CalendarRegion& month = month_of(content);
    EXPECT_EQ(month.title, "February 2024");
    EXPECT_EQ(month.previous, "2024-01");
    EXPECT_EQ(month.next, "2024-03");
    ASSERT_EQ(month.days.size(), 29U);
    // Weekdays count from Monday as 0: 1 February 2024 was a Thursday, hence 3.
    EXPECT_EQ(month.first_weekday, 3U);
    EXPECT_EQ(month.focus_day, 1U) << "the first day with an entry";
    EXPECT_EQ(month.days[1].label, "Friday 2 February");
    EXPECT_EQ(month.days[1].day_of_month, 2U);

    // Index 28 is the 29th. The size is asserted first so that the indexing below stays in range.
    const auto& leap = month.days[28].items;
    ASSERT_EQ(leap.size(), 3U);
    // By series title, then subtitle.
    EXPECT_EQ(leap[0].title, "Alpha");
    // An episode without a name ends after its number, with no trailing separator.
    EXPECT_EQ(leap[0].subtitle, "S2 \u00b7 E5");
    EXPECT_EQ(leap[0].detail, std::nullopt);
    EXPECT_EQ(leap[1].subtitle, "S2 \u00b7 E6 \u00b7 The Leap");
    EXPECT_EQ(leap[1].detail, "  A leap day. ") << "kept untrimmed";
    EXPECT_EQ(leap[1].id, "imdb:tt1");
    EXPECT_EQ(leap[1].image, alpha.poster);
    EXPECT_EQ(leap[1].media, alpha);
    EXPECT_EQ(leap[1].episode, (EpisodeRef{alpha.id, 2, 6})) << "the entry opens its series on this episode";
    EXPECT_EQ(leap[2].title, "Beta");
    for (const CalendarDay& day : month.days) EXPECT_FALSE(day.today);
    std::size_t shown = 0;
    for (const CalendarDay& day : month.days) shown += day.items.size();
    // Three entries on the 29th and one on the 2nd.
    EXPECT_EQ(shown, 4U) << "nothing of March, of January, or without a readable date";
}

TEST_F(CalendarPageTest, MonthShapeAndToday) {
    script_->saved = std::vector<MediaRef>{saved_series("tt1", "Alpha")};
    // The month is accepted with a single digit, while its neighbours are written with two. The
    // region is copied because the page it comes from is a temporary.
    const CalendarRegion january = month_of(page({{"month", "2026-1"}}));
    EXPECT_EQ(january.title, "January 2026");
    EXPECT_EQ(january.previous, "2025-12");
    EXPECT_EQ(january.next, "2026-02");
    ASSERT_EQ(january.days.size(), 31U);
    EXPECT_EQ(january.first_weekday, 3U);
    EXPECT_EQ(january.days[0].label, "Thursday 1 January");
    EXPECT_EQ(january.days[30].day_of_month, 31U);
    // No episodes are scripted for Alpha, so with today outside this month the focus falls on the
    // first day.
    EXPECT_EQ(january.focus_day, 0U);

    // Without a month, or with one that is no month or lies beyond a hundred years, today's.
    const CivilDate today = civil_from_days(utc_day_of(static_cast<std::int64_t>(std::time(nullptr))));
    const std::string current = month_title(YearMonth{today.year, today.month});
    // The last case has a negative year, whose minus sign is also the character that separates
    // year from month.
    for (const std::map<std::string, std::string>& filters :
         std::vector<std::map<std::string, std::string>>{{}, {{"month", "2026-13"}}, {{"month", "3026-01"}},
                                                         {{"month", "0001-01"}}, {{"month", "-5-01"}}}) {
        const CalendarRegion month = month_of(page(filters));
        // An empty map has no first element to read, hence the separate text for it.
        EXPECT_EQ(month.title, current) << (filters.empty() ? "(none)" : filters.begin()->second);
        EXPECT_TRUE(month.days.at(month.focus_day).today);
        EXPECT_EQ(month.days.at(month.focus_day).day_of_month, today.day);
    }
}

// The cases share one script and build on what earlier ones left in it, so their order matters.
TEST_F(CalendarPageTest, NoticesInsteadOfTheMonth) {
    EXPECT_EQ(notice_of(page({})), (MessageRegion{"No series in your library",
                                                   "Save a series to your library and its new episodes will show up here."}));
    script_->saved = std::vector<MediaRef>{home_testing::movie("tt1")};
    EXPECT_EQ(notice_of(page({})).title, "No series in your library");
    script_->saved = ServiceOutcome<std::vector<MediaRef>>::signed_out();
    EXPECT_EQ(notice_of(page({})), (MessageRegion{"Sign in to see your calendar",
                                                   "The calendar follows the series saved in your library."}));
    // The error's own text stays off the page, which shows a fixed sentence instead.
    script_->saved = ServiceOutcome<std::vector<MediaRef>>(make_request_error("disk on fire"));
    EXPECT_EQ(notice_of(page({})), (MessageRegion{"Couldn't read your library", "Try again in a moment."}));

    // The library still fails at this point, yet the sports view gets past it: it depends on the
    // followed sports, not on saved series.
    const PageContent sports = page({{"view", "sports"}});
    EXPECT_EQ(std::get<FiltersRegion>(sports.regions[0]).groups[0].selected, "sports");
    EXPECT_EQ(notice_of(sports), (MessageRegion{"Choose the sports you follow",
                                                "Add teams and leagues in Settings, under Calendar, e.g. \"NHL, NFL, "
                                                "Soo Greyhounds\"."}));
    // Separators and blanks with no name between them count as following nothing.
    follow(" ;, ");
    EXPECT_EQ(notice_of(page({{"view", "sports"}})).title, "Choose the sports you follow");

    // "Sports" is not "sports": the episodes, with the value kept as chosen.
    const PageContent capital = page({{"view", "Sports"}});
    EXPECT_EQ(std::get<FiltersRegion>(capital.regions[0]).groups[0].selected, "Sports");
    // The library failure scripted above surfaces here, which shows that the episode view ran for
    // the unknown value.
    EXPECT_EQ(notice_of(capital).title, "Couldn't read your library");
}

TEST_F(CalendarPageTest, AtMostEightySeriesAskedAtOnceAndTheRestNoticed) {
    std::vector<MediaRef> saved;
    // Ids run from tt1000 to tt1099, most recently saved first, so a limit of 80 takes tt1000 to
    // tt1079.
    for (int i = 0; i < 100; ++i) saved.push_back(saved_series("tt" + std::to_string(1000 + i), "Series " + std::to_string(i)));
    script_->saved = saved;
    script_->delay = std::chrono::milliseconds(100);
    for (int i = 0; i < 100; ++i) {
        TitleDetail meta = home_testing::meta_of(saved[static_cast<std::size_t>(i)]);
        // Spreads the series over May's 31 days with two-digit days: i = 8 gives 2024-05-09, i = 9
        // gives 2024-05-10 and i = 31 starts again at 2024-05-01.
        meta.episodes = {episode(1, 1, "2024-05-" + std::string(i % 31 < 9 ? "0" : "") + std::to_string(i % 31 + 1))};
        script_->metas.emplace(fmt_media_id(meta.id), meta);
    }
    // A steady clock, so that an adjustment of the system time cannot distort the measurement.
    const auto started = std::chrono::steady_clock::now();
    const PageContent content = page({{"month", "2024-05"}});
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::seconds(4)) << "80 requests of 100 ms each, one after another, would take 8 s";

    std::size_t asked = 0;
    for (const std::string& call : script_->log->calls()) asked += call.starts_with("meta ") ? 1 : 0;
    EXPECT_EQ(asked, 80U);
    EXPECT_FALSE(script_->log->asked("meta imdb:tt1080")) << "the 20 saved longest ago are not asked";
    std::size_t shown = 0;
    for (const CalendarDay& day : month_of(content).days) shown += day.items.size();
    // A series that was asked adds exactly one entry to May, so this count matches the requests.
    EXPECT_EQ(shown, 80U);
    ASSERT_EQ(content.regions.size(), 3U) << "the month, then a notice of the series left out";
    EXPECT_EQ(notice_of(content, 2).text,
              "The calendar follows the 80 series you saved most recently; 20 more in your library aren't shown.");
}

TEST_F(CalendarPageTest, GamesOfFollowedSportsWithOneSourceFailing) {
    // October 2024 in UTC: the NHL answers nothing (every week fails), the NFL and TheSportsDB
    // answer.
    follow("NHL, NFL, Soo Greyhounds");
    // Stored for the account that page() uses by default. The slash in the key has to arrive
    // percent-encoded in the request path, as in the address served below.
    store_->put(sportsdb_entry_name(home_testing::kAccount), "own/key");
    const std::string scoreboard = "GET " + std::string(sports_testing::kNflScoreboard);
    nlohmann::json vikings = sports_testing::espn_event("77", "Jets", "Vikings", utc(2024, 10, 6, 13, 30));
    vikings["competitions"][0]["venue"] = {{"fullName", "Tottenham Hotspur Stadium"}};
    // The Jets game is listed ahead of the Bears game, so the title order checked below cannot
    // come from the reply.
    servers_.espn.serve(scoreboard + "?seasontype=2&week=5&dates=2024",
                        sports_testing::espn_events(std::vector<nlohmann::json>{
                            vikings, sports_testing::espn_event("78", "Bears", "Colts", utc(2024, 10, 6, 13, 30))}));
    const std::string base = "GET /api/v1/json/own%2Fkey";
    // Two requests lead to the game: the search turns the name into id 1, and that id then selects
    // the next events.
    servers_.sportsdb.serve(base + "/searchteams.php?t=Soo%20Greyhounds", R"({"teams": [{"idTeam": "1"}]})");
    nlohmann::json next{{"events", {sports_testing::sportsdb_event("5", "Sudbury Wolves", "Soo Greyhounds",
                                                                   utc(2024, 10, 6, 9))}}};
    next["events"][0]["strVenue"] = "GFL Memorial Gardens";
    servers_.sportsdb.serve(base + "/eventsnext.php?id=1", next.dump());

    const CalendarRegion month = month_of(page({{"view", "sports"}, {"month", "2024-10"}}));
    EXPECT_EQ(month.title, "October 2024");
    EXPECT_EQ(month.focus_day, 5U);
    const auto& sunday = month.days[5].items;
    ASSERT_EQ(sunday.size(), 3U);
    // The 9:00 game comes before both 13:30 games although its title sorts last: time ranks ahead
    // of title.
    EXPECT_EQ(sunday[0].title, "Sudbury Wolves @ Soo Greyhounds");
    EXPECT_EQ(sunday[0].subtitle, "OHL \u00b7 09:00");
    EXPECT_EQ(sunday[0].detail, "GFL Memorial Gardens");
    EXPECT_EQ(sunday[0].media, std::nullopt);
    EXPECT_EQ(sunday[0].episode, std::nullopt);
    // Two games at one time: by title.
    EXPECT_EQ(sunday[1].title, "Bears @ Colts");
    EXPECT_EQ(sunday[2].title, "Jets @ Vikings");
    EXPECT_EQ(sunday[2].id, "nfl77");
    EXPECT_EQ(sunday[2].subtitle, "NFL \u00b7 13:30");
    EXPECT_EQ(sunday[2].detail, "Tottenham Hotspur Stadium \u00b7 TV: CBS");
    EXPECT_EQ(sunday[2].image, "https://logos.test/77.png");
    // Seven days a request take five requests to cover 31 days. This is checked before the second
    // page, which may send more.
    EXPECT_EQ(servers_.nhl.requests().size(), 5U) << "the NHL was asked, and failed, for every week";

    // Following games with none this month: the empty month, not a notice.
    const PageContent march = page({{"view", "sports"}, {"month", "2025-03"}});
    // Asserted before month_of, which would throw on a notice instead of reporting this
    // expectation.
    ASSERT_TRUE(std::holds_alternative<CalendarRegion>(march.regions.at(1)));
    for (const CalendarDay& day : month_of(march).days) EXPECT_TRUE(day.items.empty());
}

TEST_F(CalendarPageTest, TheLastEveningBeforeAMidnightTheClockSkipsIsShown) {
    // Asuncion, where the clock went from 0:00 to 1:00 on 1 October 2023: a game at 21:00 on
    // 30 September (1:00 UTC) still belongs to September's page.
    ASSERT_TRUE(std::filesystem::exists("/usr/share/zoneinfo/America/Asuncion")) << "the zone files (tzdata) are needed";
    ::setenv("TZ", "America/Asuncion", 1);
    ::tzset();
    follow("NHL");
    // Local midnight on 1 September is 4:00 UTC, four hours behind. The month ends at 4:00 UTC on
    // 1 October, the instant at which the clock jumps to 1:00.
    servers_.quiet_nhl(utc(2023, 9, 1, 4), utc(2023, 10, 1, 4));
    // Weeks counted from the 1st begin on the 1st, 8th, 15th, 22nd and 29th, so the game is in the
    // fifth reply even though its UTC date is in October.
    servers_.nhl.serve("GET /v1/schedule/2023-09-29",
                       sports_testing::nhl_week({sports_testing::nhl_game(4, {"Boston", "Bruins"}, {"Toronto", "Maple Leafs"},
                                                                          utc(2023, 10, 1, 1))}));
    const CalendarRegion month = month_of(page({{"view", "sports"}, {"month", "2023-09"}}));
    ASSERT_EQ(month.days.size(), 30U);
    ASSERT_EQ(month.days[29].items.size(), 1U);
    EXPECT_EQ(month.days[29].items[0].title, "Boston Bruins @ Toronto Maple Leafs");
    EXPECT_EQ(month.days[29].items[0].subtitle, "NHL \u00b7 21:00");
    // zone_ clears TZ after the test, as after every page here.
}

TEST_F(CalendarPageTest, PageActionsAreRefused) {
    PageRequest request;
    const auto refused = harness_.run(page_service_->page_action(request, "anything"));
    // The error can be read only from a failed outcome, so the test stops here if the action went
    // through.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), make_request_error("This page can't be customized."));
    EXPECT_FALSE(harness_.run(page_service_->hero_or_customisation(request)));
}

class CalendarWithoutLibrary : public CalendarPageTest {
protected:
    // Both services are absent, so the notice reveals which of them is checked first.
    CalendarWithoutLibrary() : CalendarPageTest(Present{.catalog = false, .library = false}) {}
};

TEST_F(CalendarWithoutLibrary, LibraryIsNamedFirstAndSportsStillWork) {
    EXPECT_EQ(notice_of(page({})), (MessageRegion{"Library isn't installed",
                                                   "The calendar follows the series saved in your library."}));
    follow("NFL");
    EXPECT_TRUE(std::holds_alternative<CalendarRegion>(page({{"view", "sports"}}).regions.at(1)));
}

class CalendarWithoutCatalog : public CalendarPageTest {
protected:
    // The library stays in place, which makes the catalog the one thing missing.
    CalendarWithoutCatalog() : CalendarPageTest(Present{.catalog = false}) {}
};

TEST_F(CalendarWithoutCatalog, CatalogIsNeededForEpisodes) {
    // With a series saved, the notice about an empty library cannot apply.
    script_->saved = std::vector<MediaRef>{saved_series("tt1", "Alpha")};
    EXPECT_EQ(notice_of(page({})),
              (MessageRegion{"No catalog available", "Episode dates come from your catalog add-ons. Install one in Settings."}));
}

// The pure pieces of an entry.
TEST(CalendarEntries, GamesWithoutVenueOrNetworksAndLeaguesWithoutName) {
    // A plain TEST has no fixture to set the zone, and the entry's day and the time in its
    // subtitle are local.
    UtcZone zone;
    SportsGame game;
    game.id = "tsdb9";
    game.home = "Home";
    game.away = "Away";
    game.start = utc(2025, 1, 1, 0, 0);
    auto entry = game_entry(game);
    ASSERT_TRUE(entry);
    // An empty league still leaves the separator in front of the time.
    EXPECT_EQ(entry->item.subtitle, " \u00b7 00:00");
    EXPECT_EQ(entry->item.detail, std::nullopt);
    EXPECT_EQ(entry->day, days_from_civil(2025, 1, 1));
    EXPECT_EQ(entry->time, game.start);
    game.broadcasts = {"ESPN", "ABC"};
    EXPECT_EQ(game_entry(game)->item.detail, "TV: ESPN, ABC");
    // A time so far ahead that its year does not fit the C library's calendar structure gives no
    // entry, not one on a wrong day.
    game.start = std::numeric_limits<std::int64_t>::max();
    EXPECT_FALSE(game_entry(game));
}

TEST(CalendarEntries, EpisodesSortBeforeGamesOnOneDay) {
    UtcZone zone;
    const std::int64_t day = days_from_civil(2025, 1, 10);
    CalendarEntry late_game{{"g2", "A @ B", "NHL", {}, {}, {}}, day, utc(2025, 1, 10, 20)};
    CalendarEntry early_game{{"g1", "Z @ Y", "NHL", {}, {}, {}}, day, utc(2025, 1, 10, 18)};
    // Episodes carry time 0, which is smaller than the start of either game.
    CalendarEntry episode_b{{"imdb:tt2", "Beta", "S1 \u00b7 E2", {}, {}, {}}, day, 0};
    CalendarEntry episode_a2{{"imdb:tt1", "Alpha", "S1 \u00b7 E2", {}, {}, {}}, day, 0};
    CalendarEntry episode_a1{{"imdb:tt1", "Alpha", "S1 \u00b7 E1", {}, {}, {}}, day, 0};
    // A title that is the beginning of another sorts before it, whatever the subtitle: S9 does not
    // push it behind Alpha's S1.
    CalendarEntry prefix{{"imdb:tt3", "Alph", "S9 \u00b7 E9", {}, {}, {}}, day, 0};
    // The entries go in unsorted, and today is 10 + 3 = 13 January, which is index 12.
    const CalendarRegion month =
        month_region({2025, 1}, {late_game, early_game, episode_b, episode_a2, episode_a1, prefix}, day + 3);
    std::vector<std::string> order;
    for (const CalendarItem& item : month.days[9].items) order.push_back(item.title + " " + item.subtitle);
    // Z @ Y at 18:00 comes before A @ B at 20:00, so start time outranks title among games too.
    EXPECT_EQ(order, (std::vector<std::string>{"Alph S9 \u00b7 E9", "Alpha S1 \u00b7 E1", "Alpha S1 \u00b7 E2",
                                               "Beta S1 \u00b7 E2", "Z @ Y NHL", "A @ B NHL"}));
    EXPECT_EQ(month.focus_day, 12U) << "today wins over the first day with entries";
    EXPECT_TRUE(month.days[12].today);
}

} // namespace
} // namespace nortavine::calendar
