// Requests to TMDB: addresses, the key in the query or as a bearer token, failures as the user
// sees them (never with the key), image addresses and list entries as titles.
#include "adapters/tmdb_client.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nortavine;
using namespace nortavine::tmdb;
using namespace nortavine::tmdb_testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Used only to build addresses as text; nothing is sent to it.
constexpr std::string_view kBase = "https://api.example/3";
// The leading "eyJ" is what makes this a read access token rather than an API key, so it must
// never show up in an address.
constexpr std::string_view kToken = "eyJhbGciOiJIUzI1NiJ9.secret-token";

// Has a title but no dates, poster or media_type, so each test adds just the field it is about.
ListItem item(std::uint64_t id) {
    ListItem entry;
    entry.id = id;
    entry.title = "Title " + std::to_string(id);
    return entry;
}

} // namespace

TEST(TmdbClient, AddressesPutPairsThenLanguageThenKey) {
    struct Case {
        TmdbSettings settings;
        std::string_view path;
        QueryPairs pairs;
        std::string_view address;
    };
    // A token is left out of the address, which then ends in a bare "?" if there are no pairs and
    // no language either. An API key always comes last, so the fixed order of pairs, language and
    // key can be compared as plain text.
    const Case cases[] = {
        {{std::string(kToken), ""}, "/configuration", {}, "https://api.example/3/configuration?"},
        {{"abc123", "de-DE"}, "/movie/603", {}, "https://api.example/3/movie/603?language=de-DE&api_key=abc123"},
        {{"abc123", ""}, "/find/tt1", {{"external_source", "imdb_id"}, {"page", "2"}},
         "https://api.example/3/find/tt1?external_source=imdb_id&page=2&api_key=abc123"},
        {{std::string(kToken), "en-US"}, "/x", {{"q", "a b,c/d"}}, "https://api.example/3/x?q=a%20b,c%2Fd&language=en-US"},
        // Short keys and keys starting with eyj in another case are API keys.
        {{"ey", ""}, "/x", {}, "https://api.example/3/x?api_key=ey"},
        {{"EYJabc", ""}, "/x", {}, "https://api.example/3/x?api_key=EYJabc"},
        // A key or language with odd characters is encoded, never breaking the address.
        {{"k&admin=1 +", "x y"}, "/x", {}, "https://api.example/3/x?language=x%20y&api_key=k%26admin%3D1%20%2B"},
        // A stray name cannot add parameters.
        {{"k", ""}, "/x", {{"a&b", "1"}}, "https://api.example/3/x?a%26b=1&api_key=k"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tmdb_request_address(kBase, c.settings, c.path, c.pairs), c.address) << c.address;

    // "é" becomes its two UTF-8 bytes, %C3%A9. The comma stays as it is, which keeps lists such as
    // the one below readable, while "/" and ":" are encoded.
    EXPECT_EQ(tmdb_query_encode("é+/:~-._,"), "%C3%A9%2B%2F%3A~-._,");
    EXPECT_EQ(tmdb_query_encode("credits,videos,recommendations,images"), "credits,videos,recommendations,images");
    // The three characters alone are enough, and their case counts.
    EXPECT_TRUE(is_read_access_token("eyJ"));
    EXPECT_FALSE(is_read_access_token("eY"));
}

TEST(TmdbClient, ImageAddressesNeedARootedPath) {
    // The base ends with a slash and the path brings its own, so the size fits between them
    // without any added separator. A path without a leading slash would run into the size, hence
    // no address at all for it. A full address fails the same rule.
    const std::string base = "https://img.example/t/p/";
    EXPECT_EQ(tmdb_image_url(base, "w342", std::string("/kq9.jpg")), "https://img.example/t/p/w342/kq9.jpg");
    EXPECT_FALSE(tmdb_image_url(base, "w342", std::nullopt));
    EXPECT_FALSE(tmdb_image_url(base, "w342", std::string()));
    EXPECT_FALSE(tmdb_image_url(base, "w342", std::string("kq9.jpg")));
    EXPECT_FALSE(tmdb_image_url(base, "w342", std::string("https://elsewhere/kq9.jpg")));
}

TEST(TmdbClient, ListEntriesBecomeTitles) {
    const std::string base = "https://img.example/t/p/";
    ListItem movie = item(603);
    // Only the first four characters are used, giving the year "1999".
    movie.release_date = "1999-03-31";
    movie.poster_path = "/p.jpg";
    EXPECT_EQ(list_item_to_media_ref(base, movie, MediaKind::Movie),
              (MediaRef{MediaId{MediaIdKind::TmdbMovie, "603"}, "Title 603", "1999", "https://img.example/t/p/w342/p.jpg",
                        MediaKind::Movie}));

    ListItem series;
    series.id = 1399;
    series.name = "Thrones";
    series.release_date = "";           // a present, empty date wins over the air date
    series.first_air_date = "2011-04-17";
    auto ref = list_item_to_media_ref(base, series, MediaKind::Series);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->id, (MediaId{MediaIdKind::TmdbTv, "1399"}));
    EXPECT_EQ(ref->title, "Thrones");
    // The empty release date hides the air date, so the year is missing although 2011 is
    // available.
    EXPECT_FALSE(ref->year);

    ListItem mixed = item(5);
    mixed.media_type = "tv";
    mixed.title = "";                    // present and empty is still the title
    mixed.name = "Name";
    // With no release date the air date is used, but three characters are too short for a year.
    mixed.first_air_date = "201";
    ref = list_item_to_media_ref(base, mixed, MediaKind::Movie);
    ASSERT_TRUE(ref);
    // The entry's own media_type wins over the Movie passed in, which is only the default.
    EXPECT_EQ(ref->kind, MediaKind::Series);
    EXPECT_EQ(ref->title, "");
    EXPECT_FALSE(ref->year);

    ListItem person = item(6);
    person.media_type = "person";
    EXPECT_FALSE(list_item_to_media_ref(base, person, MediaKind::Movie));
    // Neither title nor name is set. An empty title would be accepted, as above, but a missing one
    // gives no result.
    ListItem untitled;
    untitled.id = 7;
    EXPECT_FALSE(list_item_to_media_ref(base, untitled, MediaKind::Movie));

    // 25 entries with 3 persons among the first 20: the limit counts titles only.
    std::vector<ListItem> items;
    // Persons at 2, 9 and 17 leave 22 titles. The twentieth is entry 23, since 23 - 3 = 20.
    // Cutting the input to 20 entries first would yield only 17 titles.
    for (std::uint64_t i = 1; i <= 25; ++i) {
        items.push_back(item(i));
        if (i == 2 || i == 9 || i == 17) items.back().media_type = "person";
    }
    auto refs = list_items_to_media_refs(base, items, MediaKind::Movie, 20);
    ASSERT_EQ(refs.size(), 20u);
    EXPECT_EQ(refs.back().id.value, "23");
}

// Requests against a local TMDB, through the TMDB operations.
class TmdbRequests : public ::testing::Test {
protected:
    // Declared before the harness, which is built from it and has to be destroyed first.
    FakeTmdb tmdb;
    Harness harness{tmdb};
};

TEST_F(TmdbRequests, ApiKeysTravelInTheQueryAndTokensAsBearer) {
    tmdb.serve("/3/movie/603/external_ids", R"({"imdb_id": "tt0133093"})");
    harness.store_key("tmdb-api-key", "plainkey");
    auto id = harness.run(harness.enrichment()->imdb_id_of(IdentityState::anonymous(),
                                                           MediaId{MediaIdKind::TmdbMovie, "603"}, MediaKind::Movie));
    ASSERT_TRUE(id.is_ready());
    EXPECT_EQ(id.value(), (MediaId{MediaIdKind::Imdb, "tt0133093"}));

    // An account's own entry is the shared name, a colon and the account id. The shared key is
    // still stored, so a bearer token in the second request shows that the own entry is preferred
    // for this caller.
    harness.store_key("tmdb-api-key:" + fmt_account_id(master_account()), std::string(kToken));
    id = harness.run(harness.enrichment()->imdb_id_of(master(), MediaId{MediaIdKind::TmdbMovie, "603"}, MediaKind::Movie));
    ASSERT_TRUE(id.is_ready());

    const auto seen = tmdb.requests();
    // Stops the test before the indexing below if a request is missing.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, "/3/movie/603/external_ids?api_key=plainkey");
    // A key in the query must not travel in the header as well.
    EXPECT_EQ(seen[0].header("Authorization"), "");
    // The address ends with a bare "?", which the client does not send.
    EXPECT_EQ(seen[1].target, "/3/movie/603/external_ids");
    EXPECT_EQ(seen[1].header("Authorization"), "Bearer " + std::string(kToken));
}

TEST_F(TmdbRequests, FailuresAreTheNetworkTextsAndNeverHoldTheKey) {
    // A text that occurs nowhere else, so finding it in a message or log line can only mean that
    // the key leaked.
    const std::string key = "sekrit-key-4711";
    harness.store_key("tmdb-api-key", key);
    struct Case {
        std::string path;
        int status;
        std::string body;
        std::string message;
        bool transient;
        ServiceErrorKind kind;
    };
    // A refused key (401) and too many requests (429) count as transient, a 404 does not. A 200
    // with an unusable body is Invalid: empty, not JSON, a name given twice, or a number where
    // text belongs. Case 5 puts the key into the body itself, so an error text that quoted the
    // answer would reveal it.
    const Case cases[] = {
        {"/movie/1/external_ids", 401, R"({"status_message": "Invalid API key"})", "the server answered with error 401",
         true, ServiceErrorKind::Unavailable},
        {"/movie/2/external_ids", 404, "{}", "the server answered with error 404", false, ServiceErrorKind::NotFound},
        {"/movie/3/external_ids", 429, "{}", "the server answered with error 429", true, ServiceErrorKind::Unavailable},
        {"/movie/4/external_ids", 200, "", "unexpected response: ", false, ServiceErrorKind::Invalid},
        {"/movie/5/external_ids", 200, "<html>" + key + "</html>", "unexpected response: ", false,
         ServiceErrorKind::Invalid},
        {"/movie/6/external_ids", 200, R"({"imdb_id": "tt1", "imdb_id": "tt2"})", "unexpected response: ", false,
         ServiceErrorKind::Invalid},
        {"/movie/7/external_ids", 200, R"({"imdb_id": 7})", "unexpected response: ", false, ServiceErrorKind::Invalid},
    };
    // Has to exist before the first request, and lives to the end so that it also covers the
    // offline case.
    LogCapture log;
    for (const auto& c : cases) {
        tmdb.serve("/3" + c.path, c.body, c.status);
        // "/movie/" is 7 characters long, so position 7 is the id: "/movie/3/external_ids" gives
        // "3". This takes one character, so the ids in the table must stay single digits.
        const std::string number = c.path.substr(7, 1);
        auto id = harness.run(harness.enrichment()->imdb_id_of(IdentityState::anonymous(),
                                                               MediaId{MediaIdKind::TmdbMovie, number}, MediaKind::Movie));
        ASSERT_TRUE(id.is_failed()) << c.path;
        EXPECT_THAT(id.error().message, ::testing::StartsWith(c.message)) << c.path;
        EXPECT_EQ(id.error().transient, c.transient) << c.path;
        EXPECT_EQ(id.error().kind, c.kind) << c.path;
        EXPECT_THAT(id.error().message, Not(HasSubstr(key)));
        // The address of the local server must not reach the user either.
        EXPECT_THAT(id.error().message, Not(HasSubstr("127.0.0.1")));
    }

    // Nobody listening: a connection failure, without the address or the key.
    Harness offline(unreachable_address());
    // This harness has its own credential store; without a key the call would not get as far as
    // connecting.
    offline.store_key("tmdb-api-key", key);
    auto id = offline.run(offline.enrichment()->imdb_id_of(IdentityState::anonymous(),
                                                           MediaId{MediaIdKind::TmdbMovie, "8"}, MediaKind::Movie));
    ASSERT_TRUE(id.is_failed());
    EXPECT_THAT(id.error().message, ::testing::StartsWith("could not connect: "));
    EXPECT_EQ(id.error().kind, ServiceErrorKind::Unavailable);
    EXPECT_THAT(id.error().message, Not(HasSubstr(key)));
    EXPECT_THAT(id.error().message, Not(HasSubstr("127.0.0.1")));
    // Messages were checked one by one above; this covers what was logged along the way, for the
    // served cases and the failed connection together.
    for (const auto& line : log.lines()) EXPECT_THAT(line, Not(HasSubstr(key)));
}
