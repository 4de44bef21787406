// The user's lists, list pages, public collections and ratings, through the host against
// MDBList's API and website on 127.0.0.1.
#include "mdblist_harness.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace nortavine::mdblist_testing {
namespace {

using json = nlohmann::json;

// `count` items, each {"imdb_id": "tt<first + i>", "title": "T<first + i>"}.
json numbered_items(int first, int count, const char* mediatype = nullptr) {
    // Starting from an explicit array makes a count of 0 dump as [] and not as null.
    json items = json::array();
    for (int i = first; i < first + count; ++i) {
        json item = {{"imdb_id", "tt" + std::to_string(i)}, {"title", "T" + std::to_string(i)}};
        // Items pages leave this out because their group gives the kind; the website's flat export
        // needs it on the item.
        if (mediatype != nullptr) item["mediatype"] = mediatype;
        items.push_back(std::move(item));
    }
    return items;
}

// Keeps page order, so one comparison checks which titles came and in what sequence.
std::vector<std::string> ids_of(const CatalogPage& page) {
    std::vector<std::string> ids;
    for (const auto& item : page.items) ids.push_back(item.id.value);
    return ids;
}

// Having no key is a normal state: the services answer empty, not failed, and neither the API nor
// the website is contacted.
TEST(MdblistLists, NothingWithoutAKey) {
    Harness h;
    EXPECT_TRUE(h.run(h.catalogs->list(IdentityState::anonymous())).is_empty());
    // The same kind of id is refused as an error once a key is saved, so this row shows that the
    // key is looked for before the id is examined.
    CatalogPageRequest bad{"not-a-number", std::nullopt, 0};
    EXPECT_TRUE(h.run(h.catalogs->page(IdentityState::anonymous(), bad)).is_empty()) << "no key: the id is not checked";
    EXPECT_TRUE(h.run(h.ratings->title_ratings(IdentityState::anonymous(), MediaId{MediaIdKind::Imdb, "tt1"},
                                               MediaKind::Movie))
                    .is_empty());
    // An unreadable store counts as no key.
    h.save_key("k");
    // A key is already saved at this point, so the empty answer below must come from the store
    // failing to read.
    h.store->failing = true;
    EXPECT_TRUE(h.run(h.catalogs->list(IdentityState::anonymous())).is_empty());
    // Checked at the end to cover the calls with no key as well as the one with the unreadable
    // store.
    EXPECT_TRUE(h.api.requests().empty());
    EXPECT_TRUE(h.website.requests().empty());
}

// The saved key contains & and +, which would change the query if sent raw. The list with the
// fractional id is left out, and the good one beside it is still returned.
TEST(MdblistLists, UsersListsWithTheKeyEncoded) {
    Harness h;
    h.save_key("a&b+c");
    // Answers are registered by method and path alone; the query shows up only in the recorded
    // targets.
    h.api.serve("GET /lists/user", R"([{"id": 12, "name": "Later", "mediatype": "show"}, {"id": 1.5, "name": "x"}])");
    const auto lists = h.run(h.catalogs->list(testing_support::user()));
    ASSERT_TRUE(lists.is_ready());
    EXPECT_EQ(lists.value(), (std::vector<CatalogInfo>{{"12", "MDBList: Later", {}, MediaKind::Series}}));
    // One list call makes exactly one request, and the key travels in it as "a%26b%2Bc".
    EXPECT_EQ(h.api.targets(), std::vector<std::string>{"/lists/user?apikey=a%26b%2Bc"});

    // Serving the same route again replaces its answer, so each step below sees only the latest
    // reply.
    h.api.serve("GET /lists/user", R"({"error": "nope"})");
    EXPECT_TRUE(h.run(h.catalogs->list(testing_support::user())).is_empty()) << "a reply that is no array";
    h.api.serve("GET /lists/user", "[]");
    EXPECT_TRUE(h.run(h.catalogs->list(testing_support::user())).is_empty());
    // The body is valid JSON, but the status decides: a 503 is a failure, unlike the empty answers
    // above for replies with status 200.
    h.api.serve("GET /lists/user", "{}", 503);
    const auto failed = h.run(h.catalogs->list(testing_support::user()));
    ASSERT_TRUE(failed.is_failed());
    EXPECT_EQ(failed.error(), (ServiceError{"the server answered with error 503", true, ServiceErrorKind::Unavailable}));
}

// With a key saved, the list id must be a number. The page size is fixed at 50, and the request's
// last value is sent on as the offset.
TEST(MdblistLists, PagesOfFiftyFromTheApi) {
    Harness h;
    h.save_key("k");
    // A number followed by a letter is refused as a whole; the leading 12 is not used by itself.
    CatalogPageRequest letter{"12a", std::nullopt, 0};
    EXPECT_EQ(h.run(h.catalogs->page(IdentityState::anonymous(), letter)).error(),
              make_request_error("Unknown MDBList list."));
    CatalogPageRequest empty_id{"", std::nullopt, 0};
    EXPECT_TRUE(h.run(h.catalogs->page(IdentityState::anonymous(), empty_id)).is_failed());
    EXPECT_TRUE(h.api.requests().empty()) << "a bad id is refused before any request";

    struct Case {
        json reply;
        std::size_t titles;
        // Follows the number of titles that could be read from the reply: 30 movies and 20 shows
        // make 50 and report more, while 49 or 3 do not.
        bool more;
    };
    // A full reply of 50 items in which the eighth has lost its id, leaving 49 titles.
    json with_one_bad = numbered_items(1, 50);
    with_one_bad[7].erase("imdb_id");
    const Case cases[] = {
        {{{"movies", numbered_items(1, 30)}, {"shows", numbered_items(100, 20)}}, 50, true},
        {{{"movies", with_one_bad}}, 49, false},
        {{{"shows", numbered_items(1, 3)}}, 3, false},
    };
    for (const Case& c : cases) {
        h.api.serve("GET /lists/12/items", c.reply.dump());
        // The text in the middle field has no effect on the request, as the target checked after
        // the loop shows.
        CatalogPageRequest request{"12", std::string("ignored"), 100};
        const auto page = h.run(h.catalogs->page(IdentityState::anonymous(), request));
        ASSERT_TRUE(page.is_ready());
        EXPECT_EQ(page.value().items.size(), c.titles);
        EXPECT_EQ(page.value().has_more, c.more);
    }
    // Only the newest target is compared, since each row sends the same request.
    EXPECT_EQ(h.api.targets().back(), "/lists/12/items?apikey=k&limit=50&offset=100");

    // The reply has an item but no usable title, and that gives an empty answer, not a ready page
    // with nothing on it.
    h.api.serve("GET /lists/12/items", R"({"movies": [], "shows": [{"title": "no id"}]})");
    CatalogPageRequest request{"12", std::nullopt, 0};
    EXPECT_TRUE(h.run(h.catalogs->page(IdentityState::anonymous(), request)).is_empty());
    // A body that cannot be parsed is a failure of kind Invalid, kept apart from a valid reply
    // without titles.
    h.api.serve("GET /lists/12/items", "not json");
    EXPECT_EQ(h.run(h.catalogs->page(IdentityState::anonymous(), request)).error().kind, ServiceErrorKind::Invalid);
}

// The website hands over a whole list at once and the resolver cuts pages of 50 from it. Since the
// kept copy belongs to the list key, differently written references to one list share it.
TEST(MdblistCollections, PagedFromOneFetchThatReferencesShare) {
    Harness h; // no key: collections need none
    h.website.serve("GET /lists/gary/top/json", numbered_items(1, 120, "show").dump());
    ASSERT_EQ(h.collections->kind(), "mdblist");

    struct Case {
        std::map<std::string, std::string> fields;
        std::uint32_t skip;
        std::size_t first; // number of the first title; 0 for nothing
        std::size_t count;
        bool more;
    };
    // The export holds tt1 to tt120. Skipping 50 gives tt51 to tt100 with more to come; skipping
    // 100 gives the last 20 and no more; skipping 119 gives just tt120. At 120 and beyond nothing
    // is left, including a skip of 4000000000, which fits an unsigned 32-bit number but not a
    // signed one.
    const Case cases[] = {
        {{{"slug", "gary/top"}}, 0, 1, 50, true},
        {{{"url", "https://mdblist.com/lists/gary/top"}}, 50, 51, 50, true},
        {{{"mdblistUrl", "mdblist.com/lists/gary/top/json"}}, 100, 101, 20, false},
        {{{"mdblistSlug", "gary/top"}}, 119, 120, 1, false},
        {{{"slug", "gary/top"}}, 120, 0, 0, false},
        {{{"slug", "gary/top"}}, 4000000000U, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skip);
        // The source's kind is spelled differently here from what kind() returns, and the list
        // still resolves.
        CollectionSource source{"MDBList", c.fields};
        const auto page = h.run(h.collections->resolve(IdentityState::anonymous(), source, c.skip));
        // A skip past the end is an empty answer, so there is no page to look into.
        if (c.first == 0) {
            EXPECT_TRUE(page.is_empty());
            continue;
        }
        ASSERT_TRUE(page.is_ready());
        ASSERT_EQ(page.value().items.size(), c.count);
        EXPECT_EQ(page.value().items.front().id.value, "tt" + std::to_string(c.first));
        // The kind comes from the "show" mediatype that every exported item carries.
        EXPECT_EQ(page.value().items.front().kind, MediaKind::Series);
        EXPECT_EQ(page.value().items.front().poster, "http://posters.test/poster/small/tt" + std::to_string(c.first) + "/img");
        EXPECT_EQ(page.value().has_more, c.more);
    }
    EXPECT_EQ(h.website.hits("GET /lists/gary/top/json"), 1) << "one fetch serves every reference for 299 s";
    EXPECT_TRUE(h.api.requests().empty());

    // slug is present and so decides, although it is unusable. The good url is not tried, and the
    // hit count below stays at 1.
    CollectionSource unusable{"mdblist", {{"slug", "gary/json"}, {"url", "gary/top"}}};
    EXPECT_TRUE(h.run(h.collections->resolve(IdentityState::anonymous(), unusable, 0)).is_empty());
    EXPECT_EQ(h.website.hits("GET /lists/gary/top/json"), 1);
}

// The kept copy is served up to an age of 299 s and fetched anew at 300 s. The clock is h.seconds,
// set by hand, so the test never waits.
TEST(MdblistCollections, FetchedAgainOnlyOnceStale) {
    Harness h;
    h.website.serve("GET /lists/u/l/json", numbered_items(1, 2).dump());
    CollectionSource source{"mdblist", {{"slug", "u/l"}}};
    // Captures by reference, so each call sees the clock and the website's answer as they stand at
    // that moment.
    auto resolve = [&] { return h.run(h.collections->resolve(IdentityState::anonymous(), source, 0)); };
    ASSERT_EQ(ids_of(resolve().value()), (std::vector<std::string>{"tt1", "tt2"}));

    // The list changes on the website, which makes an old copy (tt1, tt2) easy to tell from a new
    // fetch (tt5).
    h.website.serve("GET /lists/u/l/json", numbered_items(5, 1).dump());
    h.seconds = 299;
    EXPECT_EQ(ids_of(resolve().value()), (std::vector<std::string>{"tt1", "tt2"}));
    h.seconds = 300;
    EXPECT_EQ(ids_of(resolve().value()), (std::vector<std::string>{"tt5"}));
    EXPECT_EQ(h.website.hits("GET /lists/u/l/json"), 2);

    // A failed fetch keeps nothing; an empty export is kept as it is.
    h.seconds = 700;
    // The copy fetched at 300 is 400 s old by now, so a fetch is due. It fails, and the failure is
    // reported instead of serving the stale titles.
    h.website.serve("GET /lists/u/l/json", "{}", 404);
    const auto failed = resolve();
    ASSERT_TRUE(failed.is_failed());
    EXPECT_EQ(failed.error(), (ServiceError{"the server answered with error 404", false, ServiceErrorKind::NotFound}));
    // The clock has not moved since the failure, yet this answer is seen: a failed fetch does not
    // hold back the next one.
    h.website.serve("GET /lists/u/l/json", R"({"not": "a list"})");
    EXPECT_TRUE(resolve().is_empty());
    h.website.serve("GET /lists/u/l/json", numbered_items(1, 3).dump());
    EXPECT_TRUE(resolve().is_empty()) << "the empty list is fresh for 299 s too";
    // The four are the first fetch, the one at 300, the failed one and the one that gave the empty
    // list. The last resolve added none.
    EXPECT_EQ(h.website.hits("GET /lists/u/l/json"), 4);
}

// Ratings come from the website, not the API, and only for well-formed IMDb ids. The id is checked
// before the key is read, so other titles cost neither a store read nor a request.
TEST(MdblistRatings, FromTheWebsiteForImdbTitlesOnly) {
    auto counting = std::make_shared<CountingStore>();
    Harness h(counting);
    counting->inner.put(kEntry, "k y");
    h.website.serve("GET /api/", R"({"title": "x", "ratings": [
        {"source": "imdb", "value": 7.84}, {"source": "metacritic", "value": 0}, {"source": "trakt", "value": 81}]})");

    // The last id has the right kind but the wrong form; put into the query as it is, it would add
    // a parameter named x.
    for (const MediaId& other : {MediaId{MediaIdKind::TmdbMovie, "603"}, MediaId{MediaIdKind::TmdbTv, "1399"},
                                 MediaId{MediaIdKind::Channel, "c1"}, MediaId{MediaIdKind::Imdb, "tt1&x=1"}})
        EXPECT_TRUE(h.run(h.ratings->title_ratings(IdentityState::anonymous(), other, MediaKind::Movie)).is_empty());
    EXPECT_EQ(counting->reads.load(), 0) << "no key is read for a title MDBList cannot rate";
    EXPECT_TRUE(h.website.requests().empty());

    const auto rated =
        h.run(h.ratings->title_ratings(IdentityState::anonymous(), MediaId{MediaIdKind::Imdb, "tt0133093"}, MediaKind::Series));
    ASSERT_TRUE(rated.is_ready());
    // The Metacritic value of 0 means no rating and is left out; the two around it keep their
    // order.
    EXPECT_EQ(rated.value(), (std::vector<TitleRating>{{"IMDb", "7.8"}, {"Trakt", "81%"}}));
    // The space in the key is sent as %20. The title was asked for as a series, but the target
    // carries only the key and the id.
    EXPECT_EQ(h.website.targets(), std::vector<std::string>{"/api/?apikey=k%20y&i=tt0133093"});

    h.website.serve("GET /api/", R"({"ratings": []})");
    EXPECT_TRUE(h.run(h.ratings->title_ratings(IdentityState::anonymous(), MediaId{MediaIdKind::Imdb, "tt1"}, MediaKind::Movie))
                    .is_empty());
    // The message is built from the status; the error text in the reply's body is not passed on.
    h.website.serve("GET /api/", R"({"error": "Invalid API key!"})", 401);
    const auto refused =
        h.run(h.ratings->title_ratings(IdentityState::anonymous(), MediaId{MediaIdKind::Imdb, "tt1"}, MediaKind::Movie));
    ASSERT_TRUE(refused.is_failed());
    EXPECT_EQ(refused.error().message, "the server answered with error 401");
}

// Ten ratings come in. The first five lie outside their scales and are dropped, and the other five
// are returned in reply order. IMDb, Letterboxd and Metacritic each appear twice, which shows that
// a dropped value does not block a later good one from the same source.
TEST(MdblistRatings, ValuesOffTheirScaleLeaveTheTitlesOtherRatings) {
    Harness h;
    h.save_key("k");
    h.website.serve("GET /api/", R"({"ratings": [
        {"source": "imdb", "value": 1e300}, {"source": "metacritic", "value": -1},
        {"source": "tomatoes", "value": 100.5}, {"source": "letterboxd", "value": 7.8},
        {"source": "trakt", "value": 1e300}, {"source": "tmdb", "value": 100},
        {"source": "imdb", "value": 7.84}, {"source": "letterboxd", "value": 3.86},
        {"source": "metacritic", "value": 61}, {"source": "popcorn", "value": 91}]})");
    const auto rated =
        h.run(h.ratings->title_ratings(IdentityState::anonymous(), MediaId{MediaIdKind::Imdb, "tt1"}, MediaKind::Movie));
    ASSERT_TRUE(rated.is_ready());
    EXPECT_EQ(rated.value(), (std::vector<TitleRating>{
                                 {"TMDB", "100%"}, {"IMDb", "7.8"}, {"Letterboxd", "3.9"}, {"Metacritic", "61"}, {"RT Audience", "91%"}}));

    // Nothing on the scale: the title has no MDBList ratings.
    h.website.serve("GET /api/", R"({"ratings": [{"source": "imdb", "value": 1e300}, {"source": "tmdb", "value": -1}]})");
    // When every rating is dropped the answer is empty, the same as for a title with no ratings at
    // all.
    EXPECT_TRUE(h.run(h.ratings->title_ratings(IdentityState::anonymous(), MediaId{MediaIdKind::Imdb, "tt1"}, MediaKind::Movie))
                    .is_empty());
}

} // namespace
} // namespace nortavine::mdblist_testing

namespace nortavine::mdblist_testing {
namespace {

// The services come as a set: a composition must list all four, or none of them is offered.
TEST(MdblistModule, ProvidesItsFourServicesOrNone) {
    Harness h;
    for (const char* key : {"CatalogSourceMdblist@1", "RatingsMdblist@1", "CollectionResolverMdblist@1", "ConnectionMdblist@1"})
        EXPECT_TRUE(h.hosted->provides(key)) << key;

    // A composition that lacks one of them: registration stops there and nothing is served.
    const CompositionEntry entry{"mdblist", "MDBList", "0.1.0", {"CatalogSourceMdblist@1", "RatingsMdblist@1"}, {}, {}, {}};
    // The composition names two of the four. Those two could be provided, but the collection
    // resolver is not listed, and the reason must name it so that the missing entry can be found.
    const auto failure = testing_support::start_with_only(entry, new_mdblist_module(nullptr),
                                                          {"CatalogSourceMdblist@1", "RatingsMdblist@1"});
    EXPECT_NE(failure.reason.find("CollectionResolverMdblist@1"), std::string::npos) << failure.reason;
    // Holds even for the two services that were listed: a failed registration leaves nothing half
    // provided.
    EXPECT_FALSE(failure.anything_provided);
}

} // namespace
} // namespace nortavine::mdblist_testing
