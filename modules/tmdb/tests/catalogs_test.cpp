// The TMDB catalogues, discovery, keyword ids and collection sources against a local TMDB:
// which request each case makes, the genre cache, paging and its limits.
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

using namespace nortavine;
using namespace nortavine::tmdb_testing;
using ::testing::ElementsAre;

namespace {

// Drama has id 18 in both lists, so a request with with_genres=18 does not show which list
// supplied the id. Action (28) and Comedy (35) each stand in one list only, and Comedy giving 35
// proves the TV list was used.
constexpr std::string_view kMovieGenres = R"({"genres": [{"id": 28, "name": "Action"}, {"id": 18, "name": "Drama"}]})";
constexpr std::string_view kTvGenres = R"({"genres": [{"id": 35, "name": "Comedy"}, {"id": 18, "name": "Drama"}]})";
// The person entry must be dropped, which leaves ids 1 and 3. Those two carry no media_type, so
// their kind comes from whoever asked: the same text gives tmdb:movie:1 for a movie catalogue and
// tmdb:tv:1 for a series request. Entry 3 has only name and first_air_date, which covers the
// fallback for title and year.
constexpr std::string_view kPage = R"({"page": 1, "total_pages": 3, "results": [
    {"id": 1, "title": "One", "release_date": "2001-01-01", "poster_path": "/1.jpg"},
    {"id": 2, "media_type": "person", "name": "Someone"},
    {"id": 3, "name": "Three", "first_air_date": "2003-03-03"}]})";

// Keeps the order and puts the kind into the text, as in "tmdb:movie:1", so one ElementsAre checks
// order, kind and number together.
std::vector<std::string> ids(const std::vector<MediaRef>& refs) {
    std::vector<std::string> out;
    for (const auto& ref : refs) out.push_back(fmt_media_id(ref.id));
    return out;
}

class Catalogues : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts with an empty genre cache.
    // The stored key "k" is the api_key=k at the end of the expected addresses, and the genre
    // lists are served here because a page with a genre needs them to turn a name into an id.
    Catalogues() {
        harness.store_key("tmdb-api-key", "k");
        tmdb.serve("/3/genre/movie/list", std::string(kMovieGenres));
        tmdb.serve("/3/genre/tv/list", std::string(kTvGenres));
    }

    // The year alone decides which service is asked: with one the request goes to years(), without
    // one to catalogs(). skip counts entries, not pages; with 20 entries to a page, 40 leads to
    // page 3.
    ServiceOutcome<CatalogPage> page(std::string key, std::optional<std::string> genre = std::nullopt,
                                     std::uint32_t skip = 0, std::optional<std::uint16_t> year = std::nullopt) {
        CatalogPageRequest request{std::move(key), std::move(genre), skip};
        if (year) return harness.run(harness.years()->page(IdentityState::anonymous(), std::move(request), *year));
        return harness.run(harness.catalogs()->page(IdentityState::anonymous(), std::move(request)));
    }

    // The request a page makes, without the genre list it may fetch first.
    std::string request_of(std::string key, std::optional<std::string> genre = std::nullopt, std::uint32_t skip = 0,
                           std::optional<std::uint16_t> year = std::nullopt) {
        // Clearing first leaves only what this call asks for. Whether a genre list is fetched
        // depends on the cache left by earlier calls, so such requests are passed over and the
        // first other one counts.
        tmdb.clear_log();
        (void)page(std::move(key), std::move(genre), skip, year);
        for (const auto& target : tmdb.targets())
            if (!target.starts_with("/3/genre/")) return target;
        // An empty text stands for "nothing but genre lists was asked".
        return "";
    }

    // The first member names the resolver's kind and matches what resolver()->kind() returns; the
    // fields are passed on untouched, as a saved collection source would hold them.
    ServiceOutcome<CatalogPage> resolve(std::map<std::string, std::string> fields, std::uint32_t skip = 0) {
        CollectionSource source{"tmdb", std::move(fields)};
        return harness.run(harness.resolver()->resolve(IdentityState::anonymous(), std::move(source), skip));
    }

    // Unlike request_of, this takes the very first request without passing over genre lists, so a
    // resolver that began to fetch them would fail the comparison.
    std::string resolve_request(std::map<std::string, std::string> fields, std::uint32_t skip = 0) {
        tmdb.clear_log();
        (void)resolve(std::move(fields), skip);
        const auto targets = tmdb.targets();
        return targets.empty() ? "" : targets.front();
    }

    // Must stay above the harness, which is built from it. Members are destroyed in reverse order,
    // so the harness is gone before the server it talks to.
    FakeTmdb tmdb;
    Harness harness{tmdb};
};

} // namespace

TEST_F(Catalogues, SixCataloguesWithTheirGenres) {
    auto listed = harness.run(harness.catalogs()->list(IdentityState::anonymous()));
    ASSERT_TRUE(listed.is_ready());
    const auto& list = listed.value();
    // ASSERT rather than EXPECT, because the lines below index up to 5 and would read past the end
    // of a shorter list.
    ASSERT_EQ(list.size(), 6u);
    const std::vector<std::string> movie{"Action", "Drama"};
    const std::vector<std::string> tv{"Comedy", "Drama"};
    // Trending offers no genres: its request has no place for one, and a genre given to it is
    // ignored when the page is asked.
    EXPECT_EQ(list[0], (CatalogInfo{"trending:movie", "Trending Movies", {}, MediaKind::Movie}));
    EXPECT_EQ(list[1], (CatalogInfo{"popular:movie", "Popular Movies", movie, MediaKind::Movie}));
    EXPECT_EQ(list[2], (CatalogInfo{"top:movie", "Top rated Movies", movie, MediaKind::Movie}));
    EXPECT_EQ(list[3], (CatalogInfo{"trending:tv", "Trending Series", {}, MediaKind::Series}));
    EXPECT_EQ(list[4], (CatalogInfo{"popular:tv", "Popular Series", tv, MediaKind::Series}));
    EXPECT_EQ(list[5], (CatalogInfo{"top:tv", "Top rated Series", tv, MediaKind::Series}));
    // Genre lists are fetched once each.
    (void)harness.run(harness.catalogs()->list(IdentityState::anonymous()));
    // Two listings ran, but each list was asked for once, so the second listing came from the
    // cache.
    EXPECT_EQ(tmdb.hits("/3/genre/movie/list"), 1);
    EXPECT_EQ(tmdb.hits("/3/genre/tv/list"), 1);
}

TEST_F(Catalogues, AFailedGenreFetchIsAskedAgainAndANewKeyClearsTheLists) {
    // Only the TV list is refused. The listing must still be ready, with the TV catalogues lacking
    // genres (index 4 is popular:tv) and the movie ones complete (index 1 is popular:movie).
    tmdb.serve("/3/genre/tv/list", "{}", 401);
    auto listed = harness.run(harness.catalogs()->list(IdentityState::anonymous()));
    ASSERT_TRUE(listed.is_ready());
    EXPECT_TRUE(listed.value()[4].genres.empty());
    EXPECT_EQ(listed.value()[1].genres.size(), 2u);

    tmdb.serve("/3/genre/tv/list", std::string(kTvGenres));
    listed = harness.run(harness.catalogs()->list(IdentityState::anonymous()));
    EXPECT_EQ(listed.value()[4].genres, (std::vector<std::string>{"Comedy", "Drama"}));
    // The two TV hits are the refused request and the repeat. The movie list stays at one because
    // its good answer was kept: the lists are cached separately, so one failure does not cost the
    // other.
    EXPECT_EQ(tmdb.hits("/3/genre/tv/list"), 2);
    EXPECT_EQ(tmdb.hits("/3/genre/movie/list"), 1);

    // Saving a key (here with a new language) drops the lists, which may be in another language now.
    tmdb.serve("/3/configuration", "{}");
    // Saving checks the new key against /3/configuration first, so that path has to be served
    // before submit or the key would not be stored.
    FieldValues form{{"key", "k2"}, {"language", "de-DE"}};
    ASSERT_TRUE(harness.run(harness.connection()->submit(IdentityState::anonymous(), std::move(form))));
    // Drops the key check from the log, so that only the genre requests made after the save are
    // compared.
    tmdb.clear_log();
    (void)harness.run(harness.catalogs()->list(IdentityState::anonymous()));
    // Unordered, because the test does not fix which of the two lists is asked for first.
    EXPECT_THAT(tmdb.targets(), ::testing::UnorderedElementsAre("/3/genre/movie/list?language=de-DE&api_key=k2",
                                                                 "/3/genre/tv/list?language=de-DE&api_key=k2"));
}

TEST_F(Catalogues, AnAnswerFetchedBeforeAKeyChangeIsNotKept) {
    // The genre list is in flight with the old key while a new key is saved.
    tmdb.hold("/3/genre/movie/list");
    // The listing runs on its own thread because it cannot finish while the movie list is held,
    // and this thread has to save the key meanwhile.
    auto listing = std::async(std::launch::async, [this] { return harness.run(harness.catalogs()->list(IdentityState::anonymous())); });
    // Two requests, the held movie list and the TV list, mean both left with the old key before
    // the new one is saved. The result is only checked after release(): returning from the test
    // earlier would make the destructor of listing wait for a task that is still held up.
    const bool arrived = tmdb.wait_for_requests(2);
    tmdb.serve("/3/configuration", "{}");
    auto saved = harness.run(harness.connection()->submit(IdentityState::anonymous(), {{"key", "k2"}}));
    tmdb.release();
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(saved);
    // The caller that started with the old key still gets its answer; it just must not enter the
    // cache.
    EXPECT_TRUE(listing.get().is_ready());
    tmdb.clear_log();
    (void)harness.run(harness.catalogs()->list(IdentityState::anonymous()));
    // Both lists are asked for again with k2. If the late answer had been stored after the save
    // cleared the cache, the movie list would be missing here.
    EXPECT_THAT(tmdb.targets(), ::testing::UnorderedElementsAre("/3/genre/movie/list?api_key=k2",
                                                                 "/3/genre/tv/list?api_key=k2"));
}

TEST_F(Catalogues, EachPageAsksTheMatchingRequest) {
    struct Case {
        std::string key;
        std::optional<std::string> genre;
        std::uint32_t skip;
        // When set, the page goes through harness.years() and so always to a discover address.
        std::optional<std::uint16_t> year;
        std::string target;
    };
    // The page is skip / 20 + 1, rounded down: 19 gives 1, 20 gives 2 and 40 gives 3. A known
    // genre turns a popular or top catalogue into a discover request; "top" sorts by votes, and
    // any other prefix by popularity. The 200-vote minimum comes with every genre request here,
    // but with a year only for "top". "series" after the colon means the same as "tv". The
    // expected texts also fix the order of the parameters.
    const Case cases[] = {
        {"popular:movie", {}, 0, {}, "/3/movie/popular?page=1&api_key=k"},
        {"top:tv", "Drama", 40, {},
         "/3/discover/tv?page=3&with_genres=18&sort_by=vote_average.desc&vote_count.gte=200&api_key=k"},
        {"top:movie", {}, 19, {}, "/3/movie/top_rated?page=1&api_key=k"},
        {"trending:movie", "Action", 20, {}, "/3/trending/movie/week?page=2&api_key=k"},
        {"popular:series", {}, 0, {}, "/3/tv/popular?page=1&api_key=k"},
        {"popular:movie", "Western", 0, {}, "/3/movie/popular?page=1&api_key=k"}, // unknown genre: ignored
        {"popular:movie", "action", 0, {}, "/3/movie/popular?page=1&api_key=k"},  // names match exactly
        {"popular:movie", "", 0, {}, "/3/movie/popular?page=1&api_key=k"},
        {"whatever:movie", "Drama", 0, {},
         "/3/discover/movie?page=1&with_genres=18&sort_by=popularity.desc&vote_count.gte=200&api_key=k"},
        {"top:movie", {}, 0, 1999,
         "/3/discover/movie?page=1&primary_release_year=1999&sort_by=vote_average.desc&include_adult=false"
         "&vote_count.gte=200&api_key=k"},
        {"popular:tv", "Comedy", 0, 2010,
         "/3/discover/tv?page=1&first_air_date_year=2010&sort_by=popularity.desc&include_adult=false&with_genres=35"
         "&api_key=k"},
        {"trending:tv", {}, 20, 2020,
         "/3/discover/tv?page=2&first_air_date_year=2020&sort_by=popularity.desc&include_adult=false&api_key=k"},
    };
    // The cases share one fixture, so the genre lists may already be cached for later rows;
    // request_of hides that difference. Only the address is compared, and the outcome of the page
    // is discarded.
    for (const auto& c : cases) EXPECT_EQ(request_of(c.key, c.genre, c.skip, c.year), c.target) << c.key;
}

TEST_F(Catalogues, PagesBecomeTitlesWithinTmdbsPageLimit) {
    tmdb.serve("/3/movie/popular", std::string(kPage));
    auto first = page("popular:movie");
    ASSERT_TRUE(first.is_ready());
    EXPECT_THAT(ids(first.value().items), ElementsAre("tmdb:movie:1", "tmdb:movie:3"));
    EXPECT_EQ(first.value().items[0].poster, image("w342", "/1.jpg"));
    EXPECT_EQ(first.value().items[1].year, "2003");
    // Page 1 of 3, so there is more.
    EXPECT_TRUE(first.value().has_more);

    // A skip of 80 gives 80 / 20 + 1 = page 5, which the answer also names as the last. The entry
    // has no media_type, so its kind must come from the ":tv" of the catalogue.
    tmdb.serve("/3/tv/popular", R"({"page": 5, "total_pages": 5, "results": [{"id": 9, "name": "Last"}]})");
    auto last = page("popular:tv", std::nullopt, 80);
    ASSERT_TRUE(last.is_ready());
    EXPECT_FALSE(last.value().has_more);
    EXPECT_EQ(last.value().items[0].kind, MediaKind::Series);

    // TMDB serves 500 pages at most: page 500 has no next one, and later pages ask nothing.
    tmdb.serve("/3/tv/top_rated", R"({"page": 500, "total_pages": 9000, "results": [{"id": 9, "name": "Last"}]})");
    // 499 * 20 = 9980 entries lead to page 500. The answer claims 9000 pages, so has_more can only
    // be false because of the limit.
    auto limit = page("top:tv", std::nullopt, 499 * 20);
    ASSERT_TRUE(limit.is_ready());
    EXPECT_FALSE(limit.value().has_more);
    // The closing "&" matters: without it, page=5000 would match too.
    EXPECT_THAT(tmdb.targets().back(), ::testing::StartsWith("/3/tv/top_rated?page=500&"));
    tmdb.clear_log();
    EXPECT_TRUE(page("top:tv", std::nullopt, 500 * 20).is_empty());
    // Close to the top of 32 bits. The page number must not wrap or be cut down to one that looks
    // valid; the empty log below shows that no request went out.
    EXPECT_TRUE(page("top:tv", std::nullopt, 4'000'000'000u).is_empty());
    EXPECT_TRUE(tmdb.targets().empty());

    // Only persons: no titles.
    tmdb.serve("/3/movie/top_rated", R"({"page": 1, "total_pages": 1, "results": [{"id": 2, "media_type": "person", "name": "P"}]})");
    EXPECT_TRUE(page("top:movie").is_empty());
}

TEST_F(Catalogues, PageFailures) {
    // The part after the colon is required, since it selects movies or series. An unknown prefix
    // is tolerated, as "whatever:movie" shows, but a missing kind is an error.
    auto unknown = page("trending");
    ASSERT_TRUE(unknown.is_failed());
    EXPECT_EQ(unknown.error(), (ServiceError{"Unknown TMDB catalog.", false, ServiceErrorKind::Invalid}));

    // An entry without an id fails the whole page, whereas a person is merely left out.
    tmdb.serve("/3/movie/popular", R"({"page": 1, "results": [{"title": "no id"}]})");
    auto malformed = page("popular:movie");
    ASSERT_TRUE(malformed.is_failed());
    // Only the start is compared, because the rest describes what was wrong with the answer.
    EXPECT_THAT(malformed.error().message, ::testing::StartsWith("unexpected response: "));

    // A key TMDB refuses: pages fail, but the list still shows six catalogues without genres.
    tmdb.serve("/3/genre/movie/list", "{}", 401);
    tmdb.serve("/3/genre/tv/list", "{}", 401);
    tmdb.serve("/3/movie/top_rated", "{}", 401);
    EXPECT_EQ(page("top:movie").error().message, "the server answered with error 401");
    auto listed = harness.run(harness.catalogs()->list(IdentityState::anonymous()));
    ASSERT_TRUE(listed.is_ready());
    ASSERT_EQ(listed.value().size(), 6u);
    // This also shows that the pages above, asked without a genre, fetched no genre list: a good
    // answer from then would still be cached and fill these.
    for (const auto& info : listed.value()) EXPECT_TRUE(info.genres.empty());

    // No key: nothing to show, and nothing asked.
    (void)harness.credentials->remove("tmdb-api-key");
    (void)harness.run(harness.connection()->action(IdentityState::anonymous(), "remove"));
    // Deleting the stored entry is not enough, since the settings read earlier stay cached; the
    // "remove" action is what clears them. The log is emptied afterwards so that the last check
    // covers only the calls made without a key.
    tmdb.clear_log();
    EXPECT_TRUE(harness.run(harness.catalogs()->list(IdentityState::anonymous())).is_empty());
    EXPECT_TRUE(page("popular:movie").is_empty());
    EXPECT_TRUE(tmdb.targets().empty());
}

TEST_F(Catalogues, DiscoverPages) {
    tmdb.serve("/3/discover/tv", std::string(kPage));
    tmdb.serve("/3/discover/movie", R"({"results": []})");
    // number is a page, not a count of entries to skip as in the catalogues. The log is cleared
    // for each call, and the pair owns both the outcome and a copy of the first address, so
    // neither depends on the log afterwards.
    auto discover = [&](MediaKind kind, DiscoverFilters filters, std::uint32_t number) {
        tmdb.clear_log();
        auto outcome = harness.run(harness.discover()->discover_page(IdentityState::anonymous(), kind, std::move(filters), number));
        const auto targets = tmdb.targets();
        return std::pair{std::move(outcome), targets.empty() ? std::string() : targets.front()};
    };
    // Page 0 is raised to 1, and the "|" between the keyword ids has to arrive encoded as %7C.
    auto [series, target] = discover(MediaKind::Series, {{"with_genres", "16"}, {"with_keywords", "210024|287501"}}, 0);
    EXPECT_EQ(target, "/3/discover/tv?page=1&with_genres=16&with_keywords=210024%7C287501&api_key=k");
    ASSERT_TRUE(series.is_ready());
    EXPECT_THAT(ids(series.value()), ElementsAre("tmdb:tv:1", "tmdb:tv:3"));
    // Discovery lowers a page beyond the limit to 500 and still asks, while a catalogue page
    // beyond it asks nothing.
    EXPECT_EQ(discover(MediaKind::Movie, {}, 750).second, "/3/discover/movie?page=500&api_key=k");
    EXPECT_EQ(discover(MediaKind::Movie, {}, 7).second, "/3/discover/movie?page=7&api_key=k");
    EXPECT_TRUE(discover(MediaKind::Movie, {}, 1).first.is_empty());

    tmdb.serve("/3/discover/movie", "{}", 500);
    EXPECT_EQ(discover(MediaKind::Movie, {}, 1).first.error().message, "the server answered with error 500");

    (void)harness.credentials->remove("tmdb-api-key");
    (void)harness.run(harness.connection()->action(IdentityState::anonymous(), "remove"));
    // Here a missing key is a failure with a text for the user, while the catalogues are just
    // empty without one.
    auto no_key = discover(MediaKind::Movie, {}, 1).first;
    ASSERT_TRUE(no_key.is_failed());
    EXPECT_EQ(no_key.error(),
              (ServiceError{"Add a TMDB API key in Settings to see this list.", false, ServiceErrorKind::Invalid}));
}

TEST_F(Catalogues, KeywordIdsAreRememberedExactlyAsAsked) {
    tmdb.serve("/3/search/keyword", R"({"page": 1, "results": [{"id": 1, "name": "isekai world"}, {"id": 2, "name": "isekai"}]})");
    auto keyword = [&](std::string query) {
        return harness.run(harness.discover()->keyword_id(IdentityState::anonymous(), std::move(query)));
    };
    auto found = keyword("Isekai");
    ASSERT_TRUE(found.is_ready());
    // The name has to match as a whole, ignoring case: "isekai world" (1) comes first but only
    // contains the word, so "isekai" (2) is taken.
    EXPECT_EQ(found.value(), 2u);
    EXPECT_EQ(tmdb.targets().front(), "/3/search/keyword?query=Isekai&api_key=k");

    // This answer no longer contains "isekai", so the later 2 for "Isekai" can only come from
    // memory.
    tmdb.serve("/3/search/keyword", R"({"page": 1, "results": [{"id": 1, "name": "mecha anime"}]})");
    // No exact match is a ready answer holding no id, not a failure, and it is remembered like any
    // other: the second call adds no request.
    EXPECT_EQ(keyword("mecha").value(), std::nullopt);
    EXPECT_EQ(keyword("mecha").value(), std::nullopt);
    EXPECT_EQ(keyword("Isekai").value(), 2u);
    // One request for "Isekai" and one for "mecha"; the two repeats cost nothing.
    EXPECT_EQ(tmdb.hits("/3/search/keyword"), 2);
    // Another case is another query.
    (void)keyword("ISEKAI");
    EXPECT_EQ(tmdb.hits("/3/search/keyword"), 3);

    // A failure is not remembered.
    tmdb.serve("/3/search/keyword", "{}", 503);
    EXPECT_TRUE(keyword("slice of life").is_failed());
    tmdb.serve("/3/search/keyword", R"({"results": [{"id": 9, "name": "Slice of Life"}]})");
    // Had the 503 been remembered, this would fail again instead of asking and finding 9.
    EXPECT_EQ(keyword("slice of life").value(), 9u);

    // A new key forgets the remembered answers.
    tmdb.serve("/3/configuration", "{}");
    ASSERT_TRUE(harness.run(harness.connection()->submit(IdentityState::anonymous(), {{"key", "k2"}})));
    EXPECT_EQ(keyword("slice of life").value(), 9u);
    // The id is the same as before, so only the address with k2 proves that it was fetched anew.
    EXPECT_EQ(tmdb.targets().back(), "/3/search/keyword?query=slice%20of%20life&api_key=k2");

    // Without a key a new query fails.
    (void)harness.credentials->remove("tmdb-api-key");
    (void)harness.run(harness.connection()->action(IdentityState::anonymous(), "remove"));
    auto no_key = keyword("new words");
    ASSERT_TRUE(no_key.is_failed());
    EXPECT_EQ(no_key.error(), (ServiceError{"No TMDB API key.", false, ServiceErrorKind::Invalid}));
}

TEST_F(Catalogues, CollectionSourcesAskTheirRequests) {
    EXPECT_EQ(harness.resolver()->kind(), "tmdb");
    struct Case {
        std::map<std::string, std::string> fields;
        // Entries to skip, as in the catalogues. Collections and persons come in a single answer,
        // so any skip above 0, even 1, asks nothing.
        std::uint32_t skip;
        std::string target; // empty: no request
    };
    // The source type is read in any case, and a missing one means plain discovery, where tmdbId
    // is ignored ("not used"). A type that is present but empty or unknown asks nothing. Where an
    // id is needed it must be all digits, since it becomes part of the address: "4x" and
    // "../../account" make no request. Networks always ask for TV. A skip of 9980 gives page 500,
    // and 10000 would give 501.
    const Case cases[] = {
        {{}, 0, "/3/discover/movie?sort_by=popularity.desc&page=1&api_key=k"},
        {{{"tmdbSourceType", "list"}, {"tmdbId", "8136"}}, 20, "/3/list/8136?page=2&api_key=k"},
        {{{"tmdbSourceType", "collection"}, {"tmdbId", "10"}}, 0, "/3/collection/10?api_key=k"},
        {{{"tmdbSourceType", "collection"}, {"tmdbId", "10"}}, 20, ""},
        {{{"tmdbSourceType", "Person"}, {"tmdbId", "287"}}, 0, "/3/person/287/combined_credits?api_key=k"},
        {{{"tmdbSourceType", "DIRECTOR"}, {"tmdbId", "287"}}, 0, "/3/person/287/combined_credits?api_key=k"},
        {{{"tmdbSourceType", "person"}, {"tmdbId", "287"}}, 1, ""},
        {{{"tmdbSourceType", "company"}, {"tmdbId", "4x"}}, 0, ""},
        {{{"tmdbSourceType", "list"}, {"tmdbId", "../../account"}}, 0, ""},
        {{{"tmdbSourceType", "company"}, {"tmdbId", "420"}, {"mediaType", "TV"}, {"sortBy", "vote_average.desc"}}, 0,
         "/3/discover/tv?with_companies=420&sort_by=vote_average.desc&page=1&api_key=k"},
        {{{"tmdbSourceType", "network"}, {"tmdbId", "213"}, {"mediaType", "Show"}}, 0,
         "/3/discover/tv?with_networks=213&sort_by=popularity.desc&page=1&api_key=k"},
        {{{"tmdbSourceType", "network"}, {"tmdbId", "213"}}, 0,
         "/3/discover/tv?with_networks=213&sort_by=popularity.desc&page=1&api_key=k"},
        {{{"tmdbSourceType", "keyword"}, {"tmdbId", "1"}}, 0, ""},
        {{{"tmdbSourceType", ""}}, 0, ""},
        {{{"mediaType", "series"}, {"tmdbId", "not used"}}, 9980, "/3/discover/tv?sort_by=popularity.desc&page=500&api_key=k"},
        {{}, 10000, ""}, // past TMDB's last page
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_request(c.fields, c.skip), c.target) << c.target;
}

TEST_F(Catalogues, CollectionAnswersOfAnyShape) {
    // The bare 7 among the parts is skipped and its neighbours kept, so one odd entry does not
    // spoil a collection. The parts have no media_type and count as movies.
    tmdb.serve("/3/collection/10", R"({"id": 10, "name": "Saga", "parts": [{"id": 11, "title": "Part I"}, 7, {"id": 12, "title": "Part II"}]})");
    auto collection = resolve({{"tmdbSourceType", "COLLECTION"}, {"tmdbId", "10"}});
    ASSERT_TRUE(collection.is_ready());
    EXPECT_THAT(ids(collection.value().items), ElementsAre("tmdb:movie:11", "tmdb:movie:12"));
    EXPECT_FALSE(collection.value().has_more);

    tmdb.serve("/3/person/287/combined_credits",
               R"({"cast": [{"id": 1, "media_type": "tv", "name": "Show"}, {"id": 2, "media_type": "movie", "title": "Film"}], "crew": []})");
    auto person = resolve({{"tmdbSourceType", "PERSON"}, {"tmdbId", "287"}});
    // Cast entries name their own media_type, so one answer can mix series and movies.
    EXPECT_THAT(ids(person.value().items), ElementsAre("tmdb:tv:1", "tmdb:movie:2"));

    tmdb.serve("/3/discover/tv", R"({"page": 1, "total_pages": 2, "results": [{"id": 5, "name": "Net"}]})");
    // Networks exist for series only, so the contradicting mediaType "movie" has to be ignored,
    // both in the address asked and in the kind of the titles.
    auto network = resolve({{"tmdbSourceType", "NETWORK"}, {"tmdbId", "213"}, {"mediaType", "movie"}});
    ASSERT_TRUE(network.is_ready());
    EXPECT_EQ(network.value().items[0].kind, MediaKind::Series);
    EXPECT_TRUE(network.value().has_more);

    tmdb.serve("/3/list/1", R"({"items": [], "page": 2, "total_pages": 2})");
    EXPECT_TRUE(resolve({{"tmdbSourceType", "LIST"}, {"tmdbId", "1"}}).is_empty());
    // 2 of 3 would normally mean another page, but 2.0 is not written as a whole number, so the
    // page is not used and has_more stays false. The titles are still delivered.
    tmdb.serve("/3/list/2", R"({"items": [{"id": 1, "title": "x"}], "page": 2.0, "total_pages": 3})");
    EXPECT_FALSE(resolve({{"tmdbSourceType", "LIST"}, {"tmdbId", "2"}}).value().has_more);
    // The object is complete, but text after it makes the whole answer invalid.
    tmdb.serve("/3/list/3", R"({"items": [{"id": 1, "title": "x"}]} garbage)");
    EXPECT_TRUE(resolve({{"tmdbSourceType", "LIST"}, {"tmdbId", "3"}}).is_failed());
    // List 4 was never served, so this is the path of a list TMDB does not know.
    EXPECT_EQ(resolve({{"tmdbSourceType", "LIST"}, {"tmdbId", "4"}}).error().kind, ServiceErrorKind::NotFound);
}
