// Watched marking (thresholds, once per title and scope, the report's two shapes, failures) and
// the three Simkl rows with their items.
#include "test_support.hpp"

#include "heap_count.hpp"

#include <fmt/format.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nortavine;
using namespace nortavine::simkl_testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Only the id varies between calls and the title stays Heat, so a test that needs a title the run
// has not yet remembered passes another id.
MediaRef movie(std::string imdb = "tt0113277") {
    MediaRef ref;
    ref.id = MediaId{MediaIdKind::Imdb, std::move(imdb)};
    ref.title = "Heat";
    return ref;
}

// Shares its IMDb id with episode(), so a series and its episodes agree unless a test builds a
// differing EpisodeRef by hand.
MediaRef series() {
    MediaRef ref;
    ref.id = MediaId{MediaIdKind::Imdb, "tt0903747"};
    ref.title = "Breaking Bad";
    ref.kind = MediaKind::Series;
    return ref;
}

EpisodeRef episode(std::uint32_t season, std::uint32_t number) {
    return EpisodeRef{MediaId{MediaIdKind::Imdb, "tt0903747"}, season, number};
}

// Position and duration are nanoseconds, so literals such as 90s convert without loss and a case
// can also sit a single nanosecond below the threshold. Leaving out the duration stands for a
// player that does not know it.
HostEvent progress(IdentityState who, MediaRef title, std::chrono::nanoseconds position,
                   std::optional<std::chrono::nanoseconds> duration, std::optional<EpisodeRef> ep = std::nullopt) {
    return PlaybackProgress{std::move(who), std::move(title), position, duration, std::move(ep)};
}

// This event has no position or duration, so no share played can be worked out from it; the event
// itself has to count as watched.
HostEvent finished(IdentityState who, MediaRef title, std::optional<EpisodeRef> ep = std::nullopt) {
    return PlaybackFinished{std::move(who), std::move(title), std::move(ep)};
}

// Each test gets its own server and harness, with a client ID and three tokens for scopes of one
// account. The tokens differ, so the Authorization header of a report tells which scope it was
// sent for.
class Watched : public ::testing::Test {
protected:
    Watched() {
        simkl.serve("/sync/history", R"({"added": {}})");
        harness.credentials->put(kClientIdEntry, "client-1");
        harness.credentials->put(token_entry(user()), "tok-user");
        harness.credentials->put(token_entry(user_profile()), "tok-profile");
        harness.credentials->put(token_entry(user_other_profile()), "tok-other");
    }
    // Hands the event to the hook and runs what it started; answers the reports Simkl received.
    std::vector<SeenRequest> report(const HostEvent& event) {
        // Clearing first makes the returned list hold the requests of this event alone. What the
        // run remembers as reported is not cleared, which is why a second call with the same title
        // and scope can come back empty.
        simkl.clear_log();
        // The hook only starts background tasks, and the harness keeps them. Nothing reaches the
        // server until run_spawned() has run them to their end, so the log may be read only after
        // that.
        simkl::simkl_watched_hook(harness.direct(), event);
        harness.run_spawned();
        return simkl.requests();
    }

    // The server is declared before the harness because the harness is built from it. Members are
    // destroyed in reverse order, so the server also outlives the harness.
    FakeSimkl simkl;
    Harness harness{simkl};
};

// Only user() has a token here. The tests use user_profile() as a scope that is not connected, so
// adding a token for it would change what they check.
class Rows : public ::testing::Test {
protected:
    Rows() {
        harness.credentials->put(kClientIdEntry, "client-1");
        harness.credentials->put(token_entry(user()), "tok-user");
    }
    ServiceOutcome<std::vector<CatalogInfo>> rows(IdentityState who = user()) {
        return harness.run(simkl::simkl_rows(harness.direct(), std::move(who)));
    }
    // Requests go to the service directly and are run to their end, so the outcome is final on
    // return. The defaults ask for the first page as user().
    ServiceOutcome<CatalogPage> items(std::string key, std::uint32_t skip = 0, IdentityState who = user()) {
        CatalogPageRequest request;
        request.key = std::move(key);
        request.genre = "Drama"; // ignored
        request.skip = skip;
        return harness.run(simkl::simkl_row_items(harness.direct(), std::move(who), std::move(request)));
    }

    FakeSimkl simkl;
    Harness harness{simkl};
};

std::string poster(std::string_view imdb) {
    std::string address(kPosters);
    address.append("/poster/small/").append(imdb).append("/img");
    return address;
}

} // namespace

// The cases share one harness, so each that could be remembered needs its own id or episode. With
// a repeated one, a later case would stay silent because of the earlier one and not because of its
// own event.
TEST_F(Watched, ReportsOnceNinetyPercentHavePlayedOrTheEnd) {
    struct Case {
        std::string name;
        HostEvent event;
        bool reported;
    };
    const std::int64_t hundred = 100'000'000'000; // 100 s in nanoseconds
    std::vector<Case> cases;
    cases.push_back({"exactly 90 %", progress(user(), movie("tt1"), 90s, 100s), true});
    // This is 89.99 s of 100 s, so rounding the share to a whole percent would wrongly report it.
    cases.push_back({"89.99 %", progress(user(), movie("tt2"), std::chrono::nanoseconds(89'990'000'000), 100s), false});
    // The position is 100'000'000'000 * 9 / 10 - 1 = 89'999'999'999 ns, the largest whole count
    // still below 90 %.
    cases.push_back({"a nanosecond short", progress(user(), movie("tt3"), std::chrono::nanoseconds(hundred * 9 / 10 - 1),
                                                    std::chrono::nanoseconds(hundred)), false});
    cases.push_back({"past the end", progress(user(), movie("tt4"), 130s, 100s), true});
    cases.push_back({"unknown duration", progress(user(), movie("tt5"), 100s, std::nullopt), false});
    // No share can be taken of a zero duration, so a position beyond it must not count as played
    // to the end.
    cases.push_back({"zero duration", progress(user(), movie("tt6"), 100s, 0s), false});
    cases.push_back({"finished at the start", finished(user(), movie("tt7")), true});
    cases.push_back({"marked watched by an import", MarkedWatched{user(), movie("tt8"), std::nullopt}, false});
    cases.push_back({"anonymous", finished(IdentityState::anonymous(), movie("tt9")), false});
    // Only the id is replaced, so the title Heat stays as in the reported cases and the kind of id
    // alone decides.
    MediaRef tmdb = movie();
    tmdb.id = MediaId{MediaIdKind::TmdbMovie, "949"};
    cases.push_back({"a TMDB id", finished(user(), tmdb), false});
    cases.push_back({"an episode", finished(user(), series(), episode(3, 7)), true});
    // Simkl knows episodes by their series' IMDb id only; any other is never posted as one.
    const EpisodeRef tmdb_series{MediaId{MediaIdKind::TmdbTv, "1396"}, 3, 8};
    // The title still has the IMDb id of series(); only the episode's own series id is from TMDB.
    // The case therefore shows that the episode's id decides, with no falling back to the title's.
    cases.push_back({"an episode of a series with a TMDB id", finished(user(), series(), tmdb_series), false});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // spawned() is a running count over the whole test, so the cases compare differences.
        const auto before = harness.spawned();
        const auto seen = report(c.event);
        // An event that is not reported must not even start a task, which is stricter than sending
        // nothing.
        EXPECT_EQ(harness.spawned() - before, c.reported ? 1u : 0u);
        EXPECT_EQ(seen.size(), c.reported ? 1u : 0u);
    }
}

TEST_F(Watched, ReportShapesAndHeaders) {
    auto movie_report = report(finished(user_profile(), movie()));
    ASSERT_EQ(movie_report.size(), 1u);
    EXPECT_EQ(movie_report[0].method, "POST");
    EXPECT_EQ(movie_report[0].target, "/sync/history");
    EXPECT_EQ(movie_report[0].header("simkl-api-key"), "client-1");
    EXPECT_EQ(movie_report[0].header("Authorization"), "Bearer tok-profile");
    // The bodies are compared as JSON values, so spacing and member order do not matter.
    EXPECT_TRUE(same_json(movie_report[0].body, R"({"movies": [{"ids": {"imdb": "tt0113277"}}]})"));

    // An episode is told by the series id of its context, whatever the title's kind says.
    MediaRef played = movie("tt7654321");
    // The played title is a movie with an id of its own, tt7654321. That id must not turn up in
    // the body, which is built from the episode's series id, season and number.
    auto episode_report = report(finished(user_profile(), played, episode(2, 5)));
    ASSERT_EQ(episode_report.size(), 1u);
    EXPECT_TRUE(same_json(episode_report[0].body, R"({"shows": [{"ids": {"imdb": "tt0903747"},
                                                   "seasons": [{"number": 2, "episodes": [{"number": 5}]}]}]})"))
        << episode_report[0].body;
}

TEST_F(Watched, EachTitleAndScopeIsReportedOncePerRun) {
    // 95 s of 100 s passes the threshold and is reported. The two events after it, 99 s and the
    // end, pass it as well but meet the same title and scope, so progress and finishing share one
    // memory.
    EXPECT_EQ(report(progress(user(), movie(), 95s, 100s)).size(), 1u);
    EXPECT_EQ(report(progress(user(), movie(), 99s, 100s)).size(), 0u);
    EXPECT_EQ(report(finished(user(), movie())).size(), 0u);
    // Other scopes of the same account report again.
    auto other = report(finished(user_profile(), movie()));
    // The size is asserted before the first element is read, since indexing an empty list would be
    // undefined.
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].header("Authorization"), "Bearer tok-profile");
    EXPECT_EQ(report(finished(user_other_profile(), movie())).size(), 1u);
    // Two episodes of one series are two reports; the same episode again is none.
    EXPECT_EQ(report(finished(user(), series(), episode(1, 1))).size(), 1u);
    EXPECT_EQ(report(finished(user(), series(), episode(1, 2))).size(), 1u);
    EXPECT_EQ(report(finished(user(), series(), episode(1, 2))).size(), 0u);
    // Season 11, episode 2 must not be taken for an episode reported before. The key check below
    // uses 1/12 and 11/2 because both would read 112 if season and number were joined with nothing
    // between them.
    EXPECT_EQ(report(finished(user(), series(), episode(11, 2))).size(), 1u);

    // Keys differ exactly when the title, the episode or the scope does.
    EXPECT_NE(simkl::simkl_watched_key(movie().id, episode(1, 12), user()),
              simkl::simkl_watched_key(movie().id, episode(11, 2), user()));
    // Title and missing episode are equal here, so only the scope, account or profile, can make
    // the keys differ.
    EXPECT_NE(simkl::simkl_watched_key(movie().id, std::nullopt, user()),
              simkl::simkl_watched_key(movie().id, std::nullopt, user_profile()));
}

// A title that passed 90 % while nothing could be sent stays remembered: connecting later in
// the run does not report it.
TEST_F(Watched, NotConnectedAtTheTimeMeansNeverThisRun) {
    // A profile of the same account for which the fixture stored no token.
    const IdentityState fresh = IdentityState::profile(user_account(), ProfileId{0xA, 0xB});
    EXPECT_EQ(report(finished(fresh, movie())).size(), 0u);
    harness.credentials->put(token_entry(fresh), "tok-fresh");
    // The count is taken after the first event, so the check below covers the second alone. No new
    // task may start although a token is now stored, which shows that the title was remembered
    // when it passed and not when it was sent.
    const auto before = harness.spawned();
    EXPECT_EQ(report(finished(fresh, movie())).size(), 0u);
    EXPECT_EQ(harness.spawned(), before);

    // Without a client ID nothing is sent either.
    ASSERT_TRUE(harness.credentials->remove(kClientIdEntry));
    // tt42 has not been used for this scope before, so the silence comes from the missing client
    // ID and not from the memory of reported titles.
    EXPECT_EQ(report(finished(user(), movie("tt42"))).size(), 0u);
}

TEST_F(Watched, FailedReportsAreLoggedWithoutSecretsOrAddresses) {
    // The capture has to exist before the first report, or the lines checked below would not be in
    // it.
    LogCapture log;
    simkl.serve("/sync/history", R"({"error": "nope"})", 500);
    ASSERT_EQ(report(finished(user(), movie())).size(), 1u);
    // The second failure lies in reading the body and not in the status. It needs a new id, as the
    // first title is already remembered although its report failed.
    simkl.serve("/sync/history", "not json");
    ASSERT_EQ(report(finished(user(), movie("tt77"))).size(), 1u);
    // Nothing retried.
    EXPECT_EQ(report(finished(user(), movie())).size(), 0u);

    // Other parts may log too, so the module's own lines are picked out by their prefix before
    // they are counted.
    std::vector<std::string> lines;
    for (const auto& line : log.lines())
        if (line.starts_with("[simkl]")) lines.push_back(line);
    // Three events but two lines: the third one was a repeat and made no request that could fail.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[simkl] marking watched failed: the server answered with error 500");
    // Only the start of the line is checked, as the rest describes the parse failure.
    EXPECT_THAT(lines[1], HasSubstr("[simkl] marking watched failed: unexpected response: "));
    // The search for secrets covers every captured line, not just those with the module's prefix.
    for (const auto& line : log.lines()) {
        EXPECT_THAT(line, Not(HasSubstr("tok-user")));
        EXPECT_THAT(line, Not(HasSubstr("client-1")));
        EXPECT_THAT(line, Not(HasSubstr("127.0.0.1")));
        EXPECT_THAT(line, Not(HasSubstr("/sync/history")));
    }
}

TEST_F(Watched, HookInTheHostOnlySpawnsItsWork) {
    // The hook returns at once even when Simkl cannot answer before it does.
    harness.publish(finished(user(), movie("tt31")));
    // The event goes through the module in the host and not through direct(), so run_spawned() has
    // no hold on its task. The test has to wait for the answer before it reads the last request.
    ASSERT_TRUE(simkl.wait_for_answer("/sync/history"));
    EXPECT_EQ(simkl.requests().back().header("Authorization"), "Bearer tok-user");
}

TEST_F(Rows, ThreeRowsOnlyWithClientIdAndToken) {
    auto listed = rows();
    ASSERT_TRUE(listed.is_ready());
    const std::vector<CatalogInfo> expected{
        {"movies:plantowatch", "Simkl Plan to watch Movies", {}, MediaKind::Movie},
        {"shows:plantowatch", "Simkl Plan to watch Series", {}, MediaKind::Series},
        {"shows:watching", "Simkl Watching Series", {}, MediaKind::Series},
    };
    // Comparing whole vectors checks the order of the rows as well as their fields.
    EXPECT_EQ(listed.value(), expected);
    // Listing the rows needs only the stored credentials and makes no request.
    EXPECT_TRUE(simkl.targets().empty());

    EXPECT_TRUE(rows(IdentityState::anonymous()).is_empty());
    EXPECT_TRUE(rows(user_profile()).is_empty()); // no token for this profile
    EXPECT_TRUE(items("movies:plantowatch", 0, user_profile()).is_empty());
    // Removing the client ID leaves the token in place, so the two conditions are tested apart
    // from each other.
    ASSERT_TRUE(harness.credentials->remove(kClientIdEntry));
    EXPECT_TRUE(rows().is_empty()); // a token alone is not enough
    EXPECT_TRUE(items("movies:plantowatch").is_empty());
    EXPECT_TRUE(simkl.targets().empty());
}

TEST_F(Rows, ItemsOfAMoviesRow) {
    // One reply holds 14 entries, of which six are kept. A bad entry is skipped without ending the
    // read, which the good entry placed last proves. An unusable title or id drops the entry,
    // while an unusable year drops only the year: 1995.0 is not an integer, and
    // 18446744073709551615 does not fit a signed 64-bit one. -5 is an integer and is kept.
    simkl.serve("/sync/all-items/movies/plantowatch", R"({"movies": [
        {"movie": {"title": "Heat", "year": 1995, "ids": {"imdb": "tt0113277", "simkl": 1}}},
        {"movie": {"title": "No year", "ids": {"imdb": "tt1"}}},
        {"movie": {"title": "Fraction", "year": 1995.0, "ids": {"imdb": "tt2"}}},
        {"movie": {"title": "Huge", "year": 18446744073709551615, "ids": {"imdb": "tt3"}}},
        {"movie": {"title": "Negative", "year": -5, "ids": {"imdb": "tt4"}}},
        {"movie": {"year": 2000, "ids": {"imdb": "tt5"}}},
        {"movie": {"title": 7, "ids": {"imdb": "tt6"}}},
        {"movie": {"title": "Bad id", "ids": {"imdb": "nm123"}}},
        {"movie": {"title": "Bad id 2", "ids": {"imdb": "tt12a"}}},
        {"movie": {"title": "Number id", "ids": {"imdb": 123}}},
        {"movie": {"title": "No ids"}},
        {"show": {"title": "Wrong kind", "ids": {"imdb": "tt7"}}},
        "text",
        {"movie": {"title": "Last", "year": 2024, "ids": {"imdb": "tt8"}}}
    ], "shows": [{"show": {"title": "Not read", "ids": {"imdb": "tt9"}}}]})");
    auto page = items("movies:plantowatch");
    ASSERT_TRUE(page.is_ready());
    EXPECT_FALSE(page.value().has_more);
    std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> got;
    for (const auto& item : page.value().items) {
        EXPECT_EQ(item.kind, MediaKind::Movie);
        EXPECT_EQ(item.poster, poster(item.id.value));
        got.emplace_back(item.id.value, item.title, item.year);
    }
    const std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> expected{
        {"tt0113277", "Heat", "1995"}, {"tt1", "No year", std::nullopt}, {"tt2", "Fraction", std::nullopt},
        {"tt3", "Huge", std::nullopt}, {"tt4", "Negative", "-5"},         {"tt8", "Last", "2024"},
    };
    EXPECT_EQ(got, expected);

    const auto seen = simkl.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/sync/all-items/movies/plantowatch");
    EXPECT_EQ(seen[0].header("simkl-api-key"), "client-1");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok-user");
}

TEST_F(Rows, ItemIdsAndReplies) {
    simkl.serve("/sync/all-items/shows/watching",
                R"({"shows": [{"show": {"title": "Breaking Bad", "year": 2008, "ids": {"imdb": "tt0903747"}}}]})");
    auto shows = items("shows:watching");
    ASSERT_TRUE(shows.is_ready());
    ASSERT_EQ(shows.value().items.size(), 1u);
    EXPECT_EQ(shows.value().items[0].kind, MediaKind::Series);
    EXPECT_EQ(shows.value().items[0].poster, poster("tt0903747"));

    // Ids outside the three rows are asked as they stand; a kind other than movies reads shows.
    simkl.serve("/sync/all-items/anime/plantowatch",
                R"({"movies": [{"movie": {"title": "M", "ids": {"imdb": "tt1"}}}],
                    "shows": [{"show": {"title": "A", "ids": {"imdb": "tt2"}}}]})");
    auto anime = items("anime:plantowatch");
    ASSERT_TRUE(anime.is_ready());
    // The reply fills both lists, so a single item with id tt2 shows that only the shows were
    // read.
    ASSERT_EQ(anime.value().items.size(), 1u);
    EXPECT_EQ(anime.value().items[0].id.value, "tt2");
    simkl.serve("/sync/all-items/movies/watching", R"({"movies": []})");
    simkl.clear_log();
    EXPECT_TRUE(items("movies:watching").is_empty());
    // An empty outcome alone could also mean that nothing was asked, so the request is checked
    // too.
    EXPECT_EQ(simkl.targets(), (std::vector<std::string>{"/sync/all-items/movies/watching"}));
    simkl.clear_log();
    (void)items("movies:with space/and:colon");
    // The key is split at its first colon only. The rest is percent-encoded as one path segment,
    // so its slash cannot lead to another path.
    EXPECT_EQ(simkl.targets(), (std::vector<std::string>{"/sync/all-items/movies/with%20space%2Fand%3Acolon"}));

    // Empty or missing lists answer nothing rather than an empty page.
    for (std::string reply : {R"({"movies": []})", R"({"shows": [{"show": {}}]})", R"({})", R"([])", R"({"movies": {}})"}) {
        SCOPED_TRACE(reply);
        // The replies are, in turn, an empty list, a list of the other kind, no list, an array in
        // place of the object, and an object in place of the list.
        simkl.serve("/sync/all-items/movies/plantowatch", reply);
        EXPECT_TRUE(items("movies:plantowatch").is_empty());
    }

    // A later page and an id without ':' never reach Simkl.
    simkl.clear_log();
    // A row is a single page, so any skip above 0 is past its end. That is an empty outcome,
    // whereas a key without a colon is a failure.
    EXPECT_TRUE(items("movies:plantowatch", 20).is_empty());
    auto unknown = items("movies");
    ASSERT_TRUE(unknown.is_failed());
    EXPECT_EQ(unknown.error(), make_request_error("Unknown Simkl catalog."));
    EXPECT_TRUE(simkl.targets().empty());
}

// A hostile or broken Simkl answering a row with as much as a reply may hold (16 MiB of titles):
// the row keeps as many as a row shows, the cut is told in the log, and reading holds a few
// copies of the reply (the server's, the client's), never a value for each of its entries.
TEST_F(Rows, HostileListsKeepARowsWorthOfTitles) {
    // 16 * 2^20 = 16'777'216 bytes. The loop stops 4096 bytes earlier, which leaves room for the
    // last entry and the closing brackets.
    constexpr std::size_t kReply = std::size_t{16} << 20;
    std::string list = R"({"movies":[)";
    std::size_t count = 0;
    for (; list.size() < kReply - 4096; ++count)
        list += fmt::format(R"({}{{"movie":{{"title":"T{}","ids":{{"imdb":"tt{}"}}}}}})", count ? "," : "", count,
                            1'000'001 + count);
    // Sent as it is: a type the server would compress costs it a minute.
    simkl.serve("/sync/all-items/movies/plantowatch", testing_support::ScriptedReply{200, list + "]}", ""});
    testing_support::LogCapture log;
    // Held in an optional so that counting can end before the checks. The peak is read first, as
    // it is gone after the reset.
    std::optional<testing_support::HeapCount> heap(std::in_place, testing_support::HeapBytes::given);
    auto page = items("movies:plantowatch");
    const std::size_t most = heap->most_bytes();
    heap.reset();
    ASSERT_TRUE(page.is_ready());
    ASSERT_EQ(page.value().items.size(), simkl::kListMostTitles);
    // Titles are numbered from T0, so the last one kept is the limit minus one. This shows that
    // the first entries are kept, in order.
    EXPECT_EQ(page.value().items.back().title, "T" + std::to_string(simkl::kListMostTitles - 1));
    // The bound is 4 * 16 MiB = 64 MiB at the peak, for the whole exchange.
    EXPECT_LE(most, 4 * kReply) << count << " titles";
    EXPECT_THAT(log.lines(), ::testing::Contains(fmt::format(
                                 "[network] a Simkl list lists more than is read of it: only the first {} of {} were read",
                                 simkl::kListMostTitles, count)));
}

TEST_F(Rows, FailedItemRequestsBecomeServiceErrors) {
    struct Case {
        std::string body;
        int status;
        ServiceErrorKind kind;
        bool transient;
    };
    // A 401 is expected as transient and unavailable, like a 503, while a 404 is final. The last
    // case succeeds by status and fails because its body is not JSON.
    const std::vector<Case> cases{
        {"{}", 401, ServiceErrorKind::Unavailable, true},
        {"{}", 404, ServiceErrorKind::NotFound, false},
        {"{}", 503, ServiceErrorKind::Unavailable, true},
        {"<html>", 200, ServiceErrorKind::Invalid, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        simkl.serve("/sync/all-items/shows/plantowatch", c.body, c.status);
        auto answer = items("shows:plantowatch");
        ASSERT_TRUE(answer.is_failed());
        EXPECT_EQ(answer.error().kind, c.kind);
        EXPECT_EQ(answer.error().transient, c.transient);
        EXPECT_THAT(answer.error().message, Not(HasSubstr("127.0.0.1")));
        EXPECT_THAT(answer.error().message, Not(HasSubstr("tok-user")));
    }
}
