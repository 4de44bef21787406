// Trakt rows, pages, up next and the list resolver; and the scrobble hook with its reports.
#include "test_support.hpp"

#include "heap_count.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nortavine;
using namespace nortavine::trakt;
using namespace nortavine::trakt_testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// `count` wrapped films (or series), tt1000001 on.
std::string wrapped(std::string_view member, int count) {
    // With a count of 2 and "movie" this gives T0 with tt1000001 and T1 with tt1000002, each
    // inside a "movie" object. A count of 0 gives "[]".
    std::string list = "[";
    for (int i = 0; i < count; ++i)
        list += fmt::format(R"({}{{"{}":{{"title":"T{}","ids":{{"imdb":"tt{}"}}}}}})", i ? "," : "", member, i,
                            1'000'001 + i);
    return list + "]";
}

// The order of the items is kept, so a comparison with this list checks the order of a page as
// well as its content.
std::vector<std::string> titles(const CatalogPage& page) {
    std::vector<std::string> out;
    for (const auto& item : page.items) out.push_back(item.title);
    return out;
}

// Each test gets its own server and its own host, so keys, tokens and scripted replies do not
// carry over from one test to the next.
class Rows : public ::testing::Test {
protected:
    // Calls the catalog service directly and blocks until the task has ended. The default scope is
    // the one that connect() links, so a test of an unlinked viewer has to name another scope.
    ServiceOutcome<CatalogPage> page(std::string key, std::uint32_t skip, IdentityState who = master()) {
        CatalogPageRequest request{std::move(key), std::nullopt, skip};
        return harness.run(harness.catalogs()->page(std::move(who), std::move(request)));
    }
    // Lists are resolved for the anonymous scope, which has no tokens, so what these calls reach
    // depends on the saved keys alone.
    ServiceOutcome<CatalogPage> resolve(std::map<std::string, std::string> fields, std::uint32_t skip = 0) {
        CollectionSource source{"trakt", std::move(fields)};
        return harness.run(harness.resolver()->resolve(IdentityState::anonymous(), std::move(source), skip));
    }
    // Only the master scope gets tokens here. The profile under it stays unlinked, and
    // SinglePageRowsUpNextAndUnknownIds relies on that to see the request to connect.
    void connect() {
        harness.save_keys();
        harness.save_tokens(master(), tokens_expiring_in(20h));
    }
    // The server must be declared before the harness: the harness takes its address when it is
    // built, and members are destroyed in reverse order, so the module stops while its server
    // still answers.
    FakeTrakt trakt;
    Harness harness{trakt};
};

// Walks one harness through three states: no keys gives no rows, keys alone give the two trending
// rows, and keys with a link give all eight. The order of the rows is part of what is checked.
TEST_F(Rows, ListedRowsFollowTheKeysAndTheScopesLink) {
    EXPECT_TRUE(harness.run(harness.catalogs()->list(master())).is_empty());
    harness.save_keys();
    auto trending = harness.run(harness.catalogs()->list(master()));
    ASSERT_TRUE(trending.is_ready());
    EXPECT_EQ(trending.value(), (std::vector<CatalogInfo>{{"trending:movie", "Trakt Trending Movies", {}, MediaKind::Movie},
                                                          {"trending:show", "Trakt Trending Series", {}, MediaKind::Series}}));
    harness.save_tokens(master(), tokens_expiring_in(20h));
    auto all = harness.run(harness.catalogs()->list(master()));
    ASSERT_TRUE(all.is_ready());
    // Only key and name are compared for the long list; the whole CatalogInfo, with its media
    // kind, is checked on the two trending rows above.
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& row : all.value()) keys.emplace_back(row.key, row.name);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"watchlist:movie", "Trakt Watchlist Movies"},
        {"watchlist:show", "Trakt Watchlist Series"},
        {"recommendations:movie", "Trakt Recommended Movies"},
        {"recommendations:show", "Trakt Recommended Series"},
        {"trending:movie", "Trakt Trending Movies"},
        {"trending:show", "Trakt Trending Series"},
        {"upnext:show", "Trakt: up next"},
        {"calendar:show", "Trakt: airing in the next 2 weeks"}};
    EXPECT_EQ(keys, expected);
    // The master link made above must not show here: the anonymous scope still sees just the two
    // trending rows.
    EXPECT_EQ(harness.run(harness.catalogs()->list(IdentityState::anonymous())).value().size(), 2u);
}

// The page number follows from the skip in steps of forty: 39 still asks for page 1, 40 for page 2
// and 80 for page 3. A full reply of 40 means that more may follow, while 39 entries end the row.
TEST_F(Rows, PagesAskForFortyTitlesAndHaveMoreByTheRawReplyLength) {
    connect();
    // reply_length is how many entries the server sends. target is the full address with its
    // query, which the scripted route does not match, so it has to be compared on its own.
    struct Case {
        std::string key;
        std::uint32_t skip;
        int reply_length;
        std::string route;
        std::string target;
        bool authorized;
        bool has_more;
    };
    // Some keys are odd on purpose: "trending:series" must reach the shows, and "anything:movie"
    // is served as trending films. Recommendations come in one request for 50, so has_more stays
    // false even though 50 entries are more than a page of forty.
    const Case cases[] = {
        {"trending:movie", 0, 40, "GET /movies/trending", "/movies/trending?page=1&limit=40", false, true},
        {"trending:movie", 39, 39, "GET /movies/trending", "/movies/trending?page=1&limit=40", false, false},
        {"trending:series", 40, 40, "GET /shows/trending", "/shows/trending?page=2&limit=40", false, true},
        {"anything:movie", 80, 1, "GET /movies/trending", "/movies/trending?page=3&limit=40", false, false},
        {"watchlist:show", 40, 40, "GET /sync/watchlist/shows/added", "/sync/watchlist/shows/added?page=2&limit=40",
         true, true},
        {"recommendations:movie", 39, 50, "GET /recommendations/movies",
         "/recommendations/movies?limit=50&ignore_collected=true", true, false},
    };
    for (const auto& c : cases) {
        // Read from the target, because the keys name series both as "show" and as "series".
        const bool films = c.target.find("movies") != std::string::npos;
        std::string body = wrapped(films ? "movie" : "show", c.reply_length);
        // Recommendations are not wrapped in a "movie" member as the other lists are, so wrapped()
        // cannot build this reply.
        if (c.key.starts_with("recommendations")) { // bare objects
            std::string bare = "[";
            for (int i = 0; i < c.reply_length; ++i)
                bare += fmt::format(R"({}{{"title":"T{}","ids":{{"imdb":"tt{}"}}}})", i ? "," : "", i, 1'000'001 + i);
            body = bare + "]";
        }
        trakt.serve(c.route, body);
        auto answer = page(c.key, c.skip);
        ASSERT_TRUE(answer.is_ready()) << c.key;
        // All entries come through, the 50 recommendations too: nothing is cut at forty on the
        // way.
        EXPECT_EQ(answer.value().items.size(), static_cast<std::size_t>(c.reply_length)) << c.key;
        EXPECT_EQ(answer.value().items[0].kind, films ? MediaKind::Movie : MediaKind::Series) << c.key;
        EXPECT_EQ(answer.value().has_more, c.has_more) << c.key;
        // Several cases share /movies/trending, so the last request on the route is the one this
        // case has just made.
        const auto sent = trakt.requests(c.route).back();
        EXPECT_EQ(sent.target, c.target) << c.key;
        // Both sides are yes or no: trending has to go out without the user's token, while the
        // watchlist and the recommendations need it.
        EXPECT_EQ(!sent.header("Authorization").empty(), c.authorized) << c.key;
    }
}

TEST_F(Rows, SinglePageRowsUpNextAndUnknownIds) {
    connect();
    // Compared again after the four calls, which proves that these empty answers were given
    // without asking the server.
    const auto before = trakt.requests().size();
    EXPECT_TRUE(page("recommendations:movie", 40).is_empty());
    EXPECT_TRUE(page("calendar:show", 40).is_empty());
    // Up next has no second page at all, so a skip of 1 is already past it. Recommendations still
    // answer at 39, as the page test shows, and end at 40.
    EXPECT_TRUE(page("upnext:show", 1).is_empty());
    EXPECT_TRUE(page("upnext:show", 40).is_empty());
    EXPECT_EQ(trakt.requests().size(), before);
    // A key without its ":movie" or ":show" part is a failure and not an empty row, whereas an
    // unknown name with a kind is accepted, as "anything:movie" shows.
    auto unknown = page("watchlist", 0);
    ASSERT_TRUE(unknown.is_failed());
    EXPECT_EQ(unknown.error(), make_request_error("Unknown Trakt catalog."));

    // The calendar lists one title per airing episode, from today (UTC) for 14 days.
    const std::string airing = R"([{"episode":{"season":1,"number":1},"show":{"title":"Same","ids":{"imdb":"tt7"}}},
        {"episode":{"season":1,"number":2},"show":{"title":"Same","ids":{"imdb":"tt7"}}},
        {"episode":{"season":1,"number":3},"show":{"title":"Same","ids":{"imdb":"tt7"}}}])";
    // system_clock counts from the UTC epoch, so cutting it down to whole days gives the UTC date
    // whatever the time zone of the machine. Month and day are padded below to two digits, because
    // the route has to match as text.
    const std::chrono::year_month_day today(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    trakt.serve(fmt::format("GET /calendars/my/shows/{:04}-{:02}-{:02}/14", static_cast<int>(today.year()),
                            static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day())),
                airing);
    auto calendar = page("calendar:show", 0);
    ASSERT_TRUE(calendar.is_ready());
    // Three episodes of one series stay three items: the calendar row does not merge titles that
    // repeat.
    EXPECT_EQ(titles(calendar.value()), (std::vector<std::string>{"Same", "Same", "Same"}));
    EXPECT_FALSE(calendar.value().has_more);

    // Without a link: the watchlist asks the user to connect; a reply of unusable titles is nothing.
    EXPECT_EQ(page("watchlist:movie", 0, master_profile()).error(), make_request_error("Connect Trakt first."));
    trakt.serve("GET /movies/trending", R"([{"movie":{"title":"No id"}}])");
    EXPECT_TRUE(page("trending:movie", 0, IdentityState::anonymous()).is_empty());
}

// Twenty series are offered, the latest fifteen are asked for their progress, and three of those
// yield nothing. Twelve titles are left, and the row is not filled up with older series.
TEST_F(Rows, UpNextListsTheNextEpisodesOfTheFifteenLatestSeries) {
    connect();
    std::string watched = "[";
    for (int i = 0; i < 20; ++i) {
        // Watched on day i: the latest fifteen are days 19 down to 5.
        watched += fmt::format(R"({{"last_watched_at":"2024-01-{:02}T00:00:00.000Z","show":{{"title":"S{}",)"
                               R"("ids":{{"trakt":{},"imdb":"tt{}"}}}}}},)",
                               i + 1, i, i, 100 + i);
        // The number of the next episode equals the index of the series, so the label checked
        // below also proves that each answer was joined to its own series.
        trakt.serve(fmt::format("GET /shows/{}/progress/watched", i),
                    fmt::format(R"({{"next_episode":{{"season":1,"number":{}}}}})", i));
    }
    // This entry has no last_watched_at and must not push out a dated series. It also closes the
    // list, since each entry written by the loop ends in a comma.
    watched += R"({"show":{"title":"Never","ids":{"trakt":99,"imdb":"tt99"}}}])";
    // The three ways in which a series drops out: nothing left to watch, a next episode without a
    // number, and a failed request. None of them may fail the whole row.
    trakt.serve("GET /shows/19/progress/watched", R"({"next_episode":null})");     // fully watched
    trakt.serve("GET /shows/18/progress/watched", R"({"next_episode":{"season":1}})"); // unusable
    trakt.serve("GET /shows/17/progress/watched", "{}", 500);                        // dropped
    trakt.serve("GET /sync/watched/shows", watched);

    // The kind in the key does not matter for up next: asked for films, it still lists series.
    auto answer = page("upnext:movie", 0);
    ASSERT_TRUE(answer.is_ready());
    EXPECT_EQ(titles(answer.value()), (std::vector<std::string>{"S16", "S15", "S14", "S13", "S12", "S11", "S10", "S9", "S8", "S7",
                                                    "S6", "S5"}));
    // The next episode is shown in the year field. Series 16 was given season 1, number 16, hence
    // S1 and E16 around a middle dot.
    EXPECT_EQ(answer.value().items[0].year, "Next: S1 \u00b7 E16");
    // The poster goes by the IMDb id, which is 100 + 16 here, and not by the Trakt id 16 that the
    // progress request uses.
    EXPECT_EQ(answer.value().items[0].poster, poster("tt116"));
    EXPECT_FALSE(answer.value().has_more);
    EXPECT_EQ(trakt.requests("GET /sync/watched/shows").at(0).target, "/sync/watched/shows?extended=noseasons");
    // Series 19 down to 5 make fifteen, so series 4 is the sixteenth and is not asked, even though
    // three of the fifteen gave nothing.
    EXPECT_EQ(trakt.hits("GET /shows/4/progress/watched"), 0);
    const auto progress = trakt.requests("GET /shows/16/progress/watched").at(0);
    EXPECT_EQ(progress.target, "/shows/16/progress/watched?hidden=false&specials=false");
    EXPECT_EQ(progress.header("Authorization"), "Bearer access-1");
}

// A hostile or broken Trakt answering with long lists (4 MiB: what reading may hold is a multiple
// of the reply, and a value for each entry weighs several times the entry's bytes, so a quarter
// of what a reply may hold shows it as well): a row keeps a list's worth of titles, up next weighs
// every watched series and keeps the latest fifteen, and reading holds a few copies of the reply
// (the server's, the client's), never a value for each of its tens of thousands of entries.
TEST_F(Rows, HostileListsKeepWhatTheRowsRead) {
    connect();
    // As many entries as fit in the list reply, with room for fifteen more.
    constexpr std::size_t kReply = std::size_t{4} << 20;
    // Adds entries until the text comes within 4096 bytes of kReply. `count` is both the index
    // handed to `entry` and the result: when the loop ends it holds the number of entries written.
    const auto list_of = [&](const std::function<std::string(std::size_t)>& entry, std::size_t& count) {
        std::string list = "[";
        for (count = 0; list.size() < kReply - 4096; ++count) list += (count ? "," : "") + entry(count);
        return list + "]";
    };
    // Sent as it is: a type the server would compress costs it a minute.
    const auto uncompressed = [](std::string body) { return testing_support::ScriptedReply{200, std::move(body), ""}; };
    std::size_t films = 0;
    trakt.serve("GET /movies/trending", uncompressed(list_of([](std::size_t i) {
        return fmt::format(R"({{"movie":{{"title":"T{}","ids":{{"imdb":"tt{}"}}}}}})", i, 1'000'001 + i);
    }, films)));
    // The latest fifteen series come last, each watched a day after the one before.
    std::size_t series = 0;
    // The old series share one date and have Trakt ids from 1000 on, so they cannot clash with the
    // ids 1 to 15 of the late ones.
    std::string watched = list_of([](std::size_t i) {
        return fmt::format(R"({{"last_watched_at":"2020-01-01T00:00:00.000Z","show":{{"title":"Old {}",)"
                           R"("ids":{{"trakt":{},"imdb":"tt{}"}}}}}})", i, 1'000 + i, 1'000'001 + i);
    }, series);
    // Takes the closing bracket off so that the late series can be added; each of them begins with
    // its own comma, and the bracket is put back when the list is served.
    watched.pop_back();
    for (int day = 1; day <= 15; ++day) {
        watched += fmt::format(R"(,{{"last_watched_at":"2024-01-{:02}T00:00:00.000Z","show":{{"title":"S{}",)"
                               R"("ids":{{"trakt":{},"imdb":"tt{}"}}}}}})", day, day, day, 100 + day);
        trakt.serve(fmt::format("GET /shows/{}/progress/watched", day), R"({"next_episode":{"season":1,"number":2}})");
    }
    trakt.serve("GET /sync/watched/shows", uncompressed(watched + "]"));

    LogCapture log;
    // The count is opened after both replies are built and ended before the checks, so that it
    // spans the two page calls. The optional allows it to end before the scope does.
    std::optional<testing_support::HeapCount> heap(std::in_place, testing_support::HeapBytes::given);
    auto trending = page("trending:movie", 0);
    auto next = page("upnext:show", 0);
    // The peak has to be read before reset() destroys the counter.
    const std::size_t most = heap->most_bytes();
    heap.reset();
    // The error is read only when the answer has failed, as an empty answer carries none to print.
    ASSERT_TRUE(trending.is_ready()) << (trending.is_failed() ? trending.error().message : "");
    // The first entries are the ones kept: titles count from T0, so the last one carries the limit
    // less one.
    EXPECT_EQ(trending.value().items.size(), kListMostTitles);
    EXPECT_EQ(trending.value().items.back().title, "T" + std::to_string(kListMostTitles - 1));
    ASSERT_TRUE(next.is_ready());
    std::vector<std::string> latest;
    // The late series stand at the very end of the reply, so finding all fifteen, newest first,
    // proves that reading did not stop at the number of titles a row keeps.
    for (int day = 15; day >= 1; --day) latest.push_back("S" + std::to_string(day));
    EXPECT_EQ(titles(next.value()), latest);
    // The bound is four times the reply size, 16 MiB, for both calls together. A parsed value for
    // each entry would go well past it.
    EXPECT_LE(most, 4 * kReply) << films << " films and " << series << " series";
    // The message must give the true number of entries, so the entries past the limit still have
    // to be counted while their content is dropped.
    EXPECT_THAT(log.lines(), ::testing::Contains(fmt::format(
                                 "[trakt] a Trakt list holds {} entries; only the first {} were read", films,
                                 kListMostTitles)));
}

// The reply mixes the kinds as F1, S1, F2. The answer puts the films first and keeps the order
// within each kind: F1, F2, S1.
TEST_F(Rows, ListsGiveTheirFilmsThenTheirSeries) {
    harness.save_keys();
    trakt.serve("GET /lists/0042/items/movie,show", R"([
        {"type":"movie","movie":{"title":"F1","ids":{"imdb":"tt1"}}},
        {"type":"show","show":{"title":"S1","ids":{"imdb":"tt2"}}},
        {"type":"movie","movie":{"title":"F2","ids":{"imdb":"tt3"}}}])");
    // The id travels as text, so its leading zeros reach the address unchanged. A skip of 40
    // becomes page 2, as in the catalog rows.
    auto answer = resolve({{"traktListId", "0042"}}, 40);
    ASSERT_TRUE(answer.is_ready());
    EXPECT_EQ(titles(answer.value()), (std::vector<std::string>{"F1", "F2", "S1"}));
    EXPECT_EQ(answer.value().items[2].kind, MediaKind::Series);
    EXPECT_FALSE(answer.value().has_more);
    const auto sent = trakt.requests("GET /lists/0042/items/movie,show").at(0);
    EXPECT_EQ(sent.target, "/lists/0042/items/movie,show?page=2&limit=40");
    EXPECT_EQ(sent.header("Authorization"), "");

    // An id that is missing, empty or not made of digits alone gives an empty answer and not an
    // error.
    for (const char* id : {"", "12a", "-1"}) EXPECT_TRUE(resolve({{"traktListId", id}}).is_empty()) << id;
    EXPECT_TRUE(resolve({}).is_empty());
    // The one request is the good list above: the bad ids were turned away before anything was
    // sent.
    EXPECT_EQ(trakt.requests().size(), 1u);
}

// ---------------------------------------------------------------- scrobbling

const MediaRef kHeat{MediaId{MediaIdKind::Imdb, "tt0113277"}, "Heat", "1995", std::nullopt, MediaKind::Movie};
const MediaRef kLost{MediaId{MediaIdKind::Imdb, "tt0411008"}, "Lost", "2004", std::nullopt, MediaKind::Series};

HostEvent at(IdentityState who, const MediaRef& title, double percent, std::optional<EpisodeRef> episode = {}) {
    const auto duration = std::chrono::nanoseconds(std::chrono::seconds(10'000));
    const auto position = std::chrono::nanoseconds(static_cast<std::int64_t>(percent * 1e11));
    return PlaybackProgress{std::move(who), title, position, duration, std::move(episode)};
}

// Adds to the linked harness a second linked scope and a server that accepts both kinds of
// scrobble.
class Scrobble : public Rows {
protected:
    Scrobble() {
        connect();
        // The profile gets an access token of its own, so that the Authorization header tells
        // which scope a report was sent for.
        harness.save_tokens(master_profile(), tokens_expiring_in(20h, 86'400, "access-p"));
        trakt.serve("POST /scrobble/pause", "{}", 201);
        trakt.serve("POST /scrobble/stop", "{}", 201);
    }
    // True means that the event led to a report and not that Trakt took it: the answer is true
    // even when the server then replies with 500. Tests have to wait for the request before they
    // look at it.
    bool report(const HostEvent& event) { return harness.service()->on_event(event); }
};

TEST_F(Scrobble, PausesEveryTwoMinutesThenStopsOnceAtNinetyPercent) {
    struct Step {
        std::chrono::seconds later;
        double percent;
        bool sent;
    };
    // On a running clock the steps fall at 0, 5, 119, 120, 125, 130 and twice 330 s. The two
    // minutes run from the last report and not from the last event, so the events at 5 s and 119 s
    // do not put off the one at 120 s.
    const Step steps[] = {
        {0s, 1.0, true},       // the first event reports at once
        {5s, 11.0, false},     //
        {114s, 30.0, false},   // 119 s after the last report
        {1s, 31.0, true},      // 120 s
        {5s, 89.99, false},    // a pause is not due yet
        {5s, 90.0, true},      // stop at once
        {200s, 95.0, false},   // never again
        {0s, 10.0, false},     // not even after seeking back
    };
    for (const auto& step : steps) {
        // The time moves before the event, so `later` is the gap since the previous step.
        harness.clock->advance(step.later);
        EXPECT_EQ(report(at(master(), kHeat, step.percent)), step.sent) << step.percent;
    }
    // A finished event for the same title in the same scope adds nothing once the stop has gone
    // out.
    EXPECT_FALSE(report(HostEvent(PlaybackFinished{master(), kHeat, std::nullopt})));
    // Reports are sent in the background, so the requests are awaited before their bodies are
    // read.
    ASSERT_TRUE(trakt.wait_for("POST /scrobble/pause", 2));
    ASSERT_TRUE(trakt.wait_for("POST /scrobble/stop", 1));
    std::vector<double> paused;
    for (const auto& seen : trakt.requests("POST /scrobble/pause")) paused.push_back(std::stod(json_at(seen.body, "/progress")));
    // Two reports may reach the server in either order, so they are sorted before the comparison.
    std::ranges::sort(paused);
    EXPECT_EQ(paused, (std::vector<double>{1.0, 31.0}));
    const auto stop = trakt.requests("POST /scrobble/stop").at(0);
    // Compared in canonical form, so that neither the order of the keys nor the spacing matters.
    EXPECT_EQ(canonical_json(stop.body), canonical_json(R"({"movie":{"ids":{"imdb":"tt0113277"}},"progress":90.0})"));
    EXPECT_EQ(stop.header("Authorization"), "Bearer access-1");
    EXPECT_EQ(stop.header("trakt-api-key"), "client-1");
}

TEST_F(Scrobble, EpisodesScopesAndTitlesThatAreNeverReported) {
    const EpisodeRef episode{kLost.id, 2, 5};
    // The same episode in two profiles: two keys, two stops in the episode form.
    EXPECT_TRUE(report(HostEvent(PlaybackFinished{master(), kLost, episode})));
    // The stop sent for the master scope must not silence this one, because the scope is part of
    // what makes a report the same.
    EXPECT_TRUE(report(HostEvent(PlaybackFinished{master_profile(), kLost, episode})));
    // A different episode of the same series is a new key as well. The 120 percent is capped to
    // 100 and, being over ninety, is sent as a stop.
    EXPECT_TRUE(report(at(master(), kLost, 120.0, EpisodeRef{kLost.id, 2, 6}))); // past the end: stop at 100
    ASSERT_TRUE(trakt.wait_for("POST /scrobble/stop", 3));
    std::vector<std::string> seen;
    for (const auto& stop : trakt.requests("POST /scrobble/stop")) {
        // An absent member reads as an empty text, so this says that an episode report has no
        // "movie" part.
        EXPECT_EQ(json_at(stop.body, "/movie"), "");
        EXPECT_EQ(json_at(stop.body, "/show"), canonical_json(R"({"ids":{"imdb":"tt0411008"}})"));
        seen.push_back(fmt::format("{} S{}E{} {}", stop.header("Authorization"), json_at(stop.body, "/episode/season"),
                                   json_at(stop.body, "/episode/number"), json_at(stop.body, "/progress")));
    }
    // The token comes first in each line, so access-1 sorts before access-p, and the episode
    // number decides between the two of access-1.
    std::ranges::sort(seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"Bearer access-1 S2E5 100.0", "Bearer access-1 S2E6 100.0", "Bearer access-p S2E5 100.0"}));

    const MediaRef tmdb{MediaId{MediaIdKind::TmdbMovie, "603"}, "Tmdb", std::nullopt, std::nullopt, MediaKind::Movie};
    const MediaRef channel{MediaId{MediaIdKind::Channel, "bbc-one"}, "BBC", std::nullopt, std::nullopt, MediaKind::Other};
    // Neither a TMDB id nor a channel is reported, although 50 percent of a title with an IMDb id
    // would be.
    EXPECT_FALSE(report(at(master(), tmdb, 50.0)));
    EXPECT_FALSE(report(at(master(), channel, 50.0)));
    EXPECT_FALSE(report(at(IdentityState::anonymous(), kHeat, 50.0)));
    // Without a duration, or with one of zero, there is no percentage to report.
    EXPECT_FALSE(report(HostEvent(PlaybackProgress{master(), kHeat, 5s, std::nullopt, std::nullopt})));
    EXPECT_FALSE(report(HostEvent(PlaybackProgress{master(), kHeat, 5s, 0ns, std::nullopt})));
    // Marking a title as watched by hand is not playback and sends nothing.
    EXPECT_FALSE(report(HostEvent(MarkedWatched{master(), kHeat, std::nullopt})));
}

TEST_F(Scrobble, ConflictsAreQuietAndOtherFailuresLoggedWithoutAddressOrToken) {
    LogCapture log;
    trakt.serve("POST /scrobble/stop", "{}", 409);
    trakt.serve("POST /scrobble/pause", "{}", 500);
    // Two titles are used so that each reaches a different route: a finished film sends the stop
    // that meets 409, and a series at 10 percent sends the pause that meets 500.
    ASSERT_TRUE(report(HostEvent(PlaybackFinished{master(), kHeat, std::nullopt})));
    ASSERT_TRUE(report(at(master(), kLost, 10.0)));
    ASSERT_TRUE(trakt.wait_for("POST /scrobble/stop", 1));
    ASSERT_TRUE(trakt.wait_for("POST /scrobble/pause", 1));
    // The log line is written after the reply has come back, so it can lag behind the request that
    // wait_for saw.
    ASSERT_TRUE(eventually([&] { return !log.lines().empty(); }));
    // The whole log is compared, so the single line also proves that the 409 left no trace.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[trakt] scrobble failed: the server answered with error 500"}));
    // Without keys nothing is sent and nothing logged.
    (void)harness.credentials->remove("trakt-client");
    // The film alone was already stopped, so the event names an episode to make a fresh key. It
    // still counts as a report, though without keys no request follows.
    ASSERT_TRUE(report(at(master(), kHeat, 10.0, EpisodeRef{kHeat.id, 1, 1})));
    for (const auto& line : log.lines()) {
        EXPECT_THAT(line, Not(HasSubstr("127.0.0.1")));
        EXPECT_THAT(line, Not(HasSubstr("access-1")));
    }
}

} // namespace
