// The readers of Plex replies and of the stored session, and the addresses built from them.
#include "plex_client.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace nortavine::plex {
namespace {

using nlohmann::json;

// The fields are, in order, the account token, the server's name, its address, its token and its
// identifier, as the JSON in ReadsStrictlyAndWritesInOrder shows. The identifier is already in
// lower case, so expectations can be written with it directly.
const Session kSession{"account", "Home", "http://10.0.0.2:32400", "srv-tok", "0f3a9c"};

// Encoding works on bytes, not characters: the two bytes of the accented letter become %C3%A9. Hex
// digits are upper case, a space becomes %20 rather than a plus, and a slash is encoded too,
// because the result is meant to sit inside one query value.
TEST(PlexAddresses, EncodingKeepsUnreservedAndEncodesEveryOtherByte) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"/library/metadata/7/thumb/1", "%2Flibrary%2Fmetadata%2F7%2Fthumb%2F1"},
        {"Tom & Jerry", "Tom%20%26%20Jerry"},
        {"Am\xC3\xA9lie", "Am%C3%A9lie"},
        {"a?b=c#d+e", "a%3Fb%3Dc%23d%2Be"},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(percent_encode(text), encoded) << text;
}

// The separator depends on whether the path already has a query: "/library/sections" gets a
// question mark, while a path that already carries "?sort=addedAt:desc" gets an ampersand.
TEST(PlexAddresses, ServerAddressAppendsIncludeGuidsAfterTheRightSeparator) {
    EXPECT_EQ(plex_server_address(kSession, "/library/sections"),
              "http://10.0.0.2:32400/library/sections?includeGuids=1");
    EXPECT_EQ(plex_server_address(kSession, "/library/sections/1/all?sort=addedAt:desc"),
              "http://10.0.0.2:32400/library/sections/1/all?sort=addedAt:desc&includeGuids=1");
}

// What leaves the module names the server and the path, never the server's address or token.
TEST(PlexAddresses, PostersAndSourcesAreReferencesWithoutTheToken) {
    // The picture's path is itself a query value of the transcode path, so its slashes appear as
    // %2F. The session's server_id stands where a host would, and the resolving test below turns
    // it back into an address.
    EXPECT_EQ(plex_poster_url(kSession, "/library/metadata/7/thumb/99"),
              "plex://0f3a9c/photo/:/transcode?width=300&height=450&url=%2Flibrary%2Fmetadata%2F7%2Fthumb%2F99");
    // A part key is the path of the reference, not a value inside it, so it is expected unencoded.
    const json item = json::parse(R"({"ratingKey":"42","Media":[{"Part":[{"key":"/library/parts/7/f.mkv"}]}]})");
    EXPECT_EQ(plex_source_entry(kSession, item)->url, "plex://0f3a9c/library/parts/7/f.mkv");
}

// The token is added only when a reference is resolved, after the right separator, and a token
// with characters that mean something in an address stays one query value.
TEST(PlexAddresses, ResolvingAddsTheServerAndItsTokenOnlyToOurOwnReferences) {
    // The token holds the characters that would split or cut a query if added raw: an ampersand
    // starts another parameter and a hash ends the query. Encoded, a&b#c+d=e must come out as
    // a%26b%23c%2Bd%3De.
    const Session odd{"account", "Home", "http://10.0.0.2:32400", "a&b#c+d=e", "0f3a9c"};
    // Most refusals are Invalid, so that is the default and only the row for another server names
    // its own kind.
    struct Case {
        std::string reference;
        std::optional<std::string> address; // none: refused with `kind`
        ServiceErrorKind kind = ServiceErrorKind::Invalid;
    };
    const std::vector<Case> cases = {
        {"plex://0f3a9c/library/parts/7/f.mkv", "http://10.0.0.2:32400/library/parts/7/f.mkv?X-Plex-Token=a%26b%23c%2Bd%3De"},
        {"plex://0f3a9c/photo/:/transcode?width=300&url=%2Ft",
         "http://10.0.0.2:32400/photo/:/transcode?width=300&url=%2Ft&X-Plex-Token=a%26b%23c%2Bd%3De"},
        {"PLEX://0F3A9C/a", "http://10.0.0.2:32400/a?X-Plex-Token=a%26b%23c%2Bd%3De"},
        {"plex://ffff00/library/parts/7/f.mkv", std::nullopt, ServiceErrorKind::NotFound}, // another server
        {"plex://0f3a9c", std::nullopt},
        {"plex://0f3a9c?x=1", std::nullopt},
        {"plex://0f3a9c//attacker.example/x", std::nullopt},
        {"plex://0f3a9c@attacker.example/x", std::nullopt},
        {"plex://attacker.example:80/x", std::nullopt},
        {"plex:///library/parts/7/f.mkv", std::nullopt},
        {"plex:0f3a9c/x", std::nullopt},
        {"plex://0f3a9c/a b", std::nullopt},
        {"plex://0f3a9c/a\\b", std::nullopt},
        {"plex://0f3a9c/a#b", std::nullopt},
        {"plex://0f3a9c/a\nb", std::nullopt},
        {"http://10.0.0.2:32400/library/parts/7/f.mkv", std::nullopt},
        {"jellyfin://0f3a9c/x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto resolved = plex_resolved_address(odd, c.reference);
        // Rows with an address finish here. Comparing the whole result with the text also fails
        // the row when resolving returned an error.
        if (c.address) {
            EXPECT_EQ(resolved, *c.address) << c.reference;
            continue;
        }
        // This must be an ASSERT, because the lines after it read error(), which is valid only on
        // a refusal.
        ASSERT_FALSE(resolved) << c.reference;
        EXPECT_EQ(resolved.error().kind, c.kind) << c.reference;
        // A refusal is final: asking again with the same reference would give the same answer, so
        // callers must not be told to retry.
        EXPECT_FALSE(resolved.error().transient) << c.reference;
        EXPECT_EQ(resolved.error().message.find("0f3a9c"), std::string::npos);
    }
}

// Each step relies on the variable left by the one before it, so the order matters. It is cleared
// first so that a value from the surrounding shell cannot decide the default case, and cleared
// last so that it does not reach other tests in the process.
TEST(PlexAddresses, AccountServiceComesFromOptionThenEnvironmentThenDefault) {
    ::unsetenv(std::string(kAccountAddressVariable).c_str());
    EXPECT_EQ(endpoints_from(std::nullopt).account_base, "https://plex.tv/api/v2");
    EXPECT_EQ(without_scheme(endpoints_from(std::nullopt).link_page), "plex.tv/link");
    ::setenv(std::string(kAccountAddressVariable).c_str(), "accounts.example:8443/", 1);
    EXPECT_EQ(endpoints_from(std::nullopt).account_base, "https://accounts.example:8443/api/v2");
    // The variable is still set here, so this shows that the option wins. An explicit http scheme
    // is kept.
    EXPECT_EQ(endpoints_from(std::string("http://127.0.0.1:9")).link_page, "http://127.0.0.1:9/link");
    ::setenv(std::string(kAccountAddressVariable).c_str(), "", 1);
    // An empty option and an empty variable both count as not given, so the default applies again.
    EXPECT_EQ(endpoints_from(std::string()).account_base, "https://plex.tv/api/v2");
    ::unsetenv(std::string(kAccountAddressVariable).c_str());
}

// The comparison covers the order of the headers as well as their values, so a token placed
// anywhere but at the end fails.
TEST(PlexAddresses, HeadersCarryTheTokenLastAndOnlyWhenGiven) {
    const Headers plain = {{"Accept", "application/json"},
                           {"X-Plex-Product", "Nortavine"},
                           {"X-Plex-Client-Identifier", "cid"}};
    EXPECT_EQ(plex_request_headers("cid", std::nullopt), plain);
    Headers with = plain;
    with.emplace_back("X-Plex-Token", "tok");
    EXPECT_EQ(plex_request_headers("cid", std::string_view("tok")), with);
}

TEST(PlexAddresses, ClientIdentifierIsAVersionFourUuid) {
    const std::string first = new_client_id();
    // The fixed positions read below need all 36 characters, 32 hex digits and four hyphens, so a
    // wrong length stops the test here.
    ASSERT_EQ(first.size(), 36u);
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) EXPECT_EQ(first[i], '-') << first;
        else EXPECT_NE(std::string_view("0123456789abcdef").find(first[i]), std::string_view::npos) << first;
    }
    // Position 14 holds the version digit. Position 19 holds the variant, whose top two bits are
    // 10, which leaves only 8, 9, a or b.
    EXPECT_EQ(first[14], '4');
    EXPECT_NE(std::string_view("89ab").find(first[19]), std::string_view::npos);
    EXPECT_NE(first, new_client_id());
}

TEST(PlexSession, ReadsStrictlyAndWritesInOrder) {
    const std::string written = write_session(kSession);
    // The text is compared exactly, so a changed field order or added white space fails even
    // though the JSON would mean the same.
    EXPECT_EQ(written, R"({"token":"account","server_name":"Home","server":"http://10.0.0.2:32400",)"
                       R"("server_token":"srv-tok","server_id":"0f3a9c"})");
    EXPECT_EQ(read_session(written), kSession);
    // Unknown fields are skipped whatever their shape, here an array with a nested object, and the
    // order of fields is free. The identifier 0F3A9C is read in lower case, which makes the result
    // equal to kSession.
    EXPECT_EQ(read_session(R"({"extra":[1,{"x":2}],"token":"account","server_name":"Home",)"
                           R"("server":"http://10.0.0.2:32400","server_token":"srv-tok","server_id":"0F3A9C"})"),
              kSession);
    // One bad field refuses the whole session. A server_id of the wrong type is refused as well,
    // unlike one that is absent or merely unusable as a host, which the next test covers.
    const std::vector<std::string> refused = {
        "",
        "not json",
        "[]",
        R"({"token":"a","server_name":"b","server":"c"})",                                 // server_token missing
        R"({"token":"a","server_name":"b","server":"c","server_token":5})",               // not a string
        R"({"token":"a","server_name":"b","server":"c","server_token":"d","token":"e"})", // given twice
        R"({"token":"a","server_name":"b","server":"c","server_token":"d"} x)",          // trailing text
        R"({"token":"a","server_name":"b","server":"c","server_token":"d","server_id":1})",
    };
    for (const auto& text : refused) EXPECT_FALSE(read_session(text).has_value()) << text;
}

// Sessions stored before the server's identifier was kept, or with one that could not name a
// host, get a key made from their server address: stable, and nothing secret in it.
TEST(PlexSession, WithoutAUsableServerIdTheKeyComesFromTheAddress) {
    // The text has no server_id at all, as an older stored session would.
    const auto old = read_session(R"({"token":"account","server_name":"Home","server":"http://10.0.0.2:32400",)"
                                  R"("server_token":"srv-tok"})");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->server_id, plex_server_key("http://10.0.0.2:32400"));
    EXPECT_EQ(old->server_id.size(), 16u);
    EXPECT_NE(old->server_id, plex_server_key("http://10.0.0.3:32400"));
    // This identifier is a string but has characters that could not stand in the host position, so
    // reading succeeds and the address key replaces it.
    const auto odd = read_session(R"({"token":"account","server_name":"Home","server":"http://10.0.0.2:32400",)"
                                  R"("server_token":"srv-tok","server_id":"a.b/c@d"})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->server_id, old->server_id);
    // The derived key has to work in references just as a real identifier does.
    EXPECT_EQ(plex_source_entry(*old, json::parse(R"({"Media":[{"Part":[{"key":"/p"}]}]})"))->url,
              "plex://" + old->server_id + "/p");
    // Length is limited too: 65 otherwise acceptable characters are refused. Accepted identifiers
    // are lowered, so later comparisons need not care about case.
    EXPECT_EQ(usable_server_id(std::string(65, 'a')), std::nullopt);
    EXPECT_EQ(usable_server_id("Ab-9"), "ab-9");
}

// An entry whose Guid list holds these ids.
json guids(std::initializer_list<const char*> ids) {
    // The JSON is built as text: a comma goes before each id except the first, which is recognised
    // by the opening bracket still being last. Two ids "a" and "b" give
    // {"Guid":[{"id":"a"},{"id":"b"}]}. Ids are not escaped, so they must not contain quotes or
    // backslashes.
    std::string text = R"({"Guid":[)";
    for (const char* id : ids) text += std::string(text.back() == '[' ? "" : ",") + R"({"id":")" + id + R"("})";
    return json::parse(text + "]}");
}

TEST(PlexReaders, GuidIdPrefersImdbAndNeverFallsBackFromAMalformedOne) {
    struct Case {
        json entry;
        bool series;
        std::optional<MediaId> id;
    };
    // An IMDb id wins wherever it stands in the list, and the first one decides: if it is
    // malformed the answer is none, even when a good TMDB or second IMDb id follows. A TMDB number
    // says nothing about its type, so the series flag chooses between TmdbTv and TmdbMovie. TVDB
    // ids are passed over, as are list members that are not objects with a text id.
    const std::vector<Case> cases = {
        {guids({"tmdb://603", "imdb://tt0133093"}), false, MediaId{MediaIdKind::Imdb, "tt0133093"}},
        {guids({"imdb://tt0133093", "tmdb://603"}), false, MediaId{MediaIdKind::Imdb, "tt0133093"}},
        {guids({"imdb://nm123", "tmdb://603"}), false, std::nullopt},
        {guids({"imdb://tt", "imdb://tt0133093"}), false, std::nullopt},
        {guids({"tvdb://1", "tmdb://1399"}), true, MediaId{MediaIdKind::TmdbTv, "1399"}},
        {guids({"tmdb://1399"}), false, MediaId{MediaIdKind::TmdbMovie, "1399"}},
        {guids({"tmdb://13a"}), false, std::nullopt},
        {guids({"tvdb://1"}), false, std::nullopt},
        {json::parse(R"({"Guid":[5,{"id":7},{"id":"imdb://tt1"}]})"), false, MediaId{MediaIdKind::Imdb, "tt1"}},
        {json::parse(R"({"Guid":"imdb://tt1"})"), false, std::nullopt},
        {json::object(), false, std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(plex_guid_media_id(cases[i].entry, cases[i].series), cases[i].id) << "case " << i;
}

TEST(PlexReaders, MetadataEntryBecomesATitleOnlyWhenComplete) {
    // The film is complete, and the refusals at the end of the test each change one field of a
    // copy, so only that field can be the cause.
    json film = guids({"imdb://tt0133093"});
    film["type"] = "movie";
    film["title"] = "The Matrix";
    film["year"] = 1999;
    film["thumb"] = "/library/metadata/7/thumb/1";
    auto ref = plex_metadata_ref(kSession, film);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->id, (MediaId{MediaIdKind::Imdb, "tt0133093"}));
    EXPECT_EQ(ref->title, "The Matrix");
    EXPECT_EQ(ref->year, "1999");
    EXPECT_EQ(ref->poster, plex_poster_url(kSession, "/library/metadata/7/thumb/1"));
    EXPECT_EQ(ref->kind, MediaKind::Movie);

    json show = guids({"tmdb://1399"});
    show["type"] = "show";
    show["title"] = "Thrones";
    // A year that is not a whole number is dropped without losing the title. The same holds for
    // the missing thumb, which leaves the poster empty.
    show["year"] = 2011.5;
    ref = plex_metadata_ref(kSession, show);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->id, (MediaId{MediaIdKind::TmdbTv, "1399"}));
    EXPECT_EQ(ref->kind, MediaKind::Series);
    EXPECT_FALSE(ref->year);
    EXPECT_FALSE(ref->poster);

    // Negative years are whole numbers and keep their sign, while a year given as text is ignored.
    show["year"] = -44;
    EXPECT_EQ(plex_metadata_ref(kSession, show)->year, "-44");
    show["year"] = "2011";
    EXPECT_FALSE(plex_metadata_ref(kSession, show)->year);

    for (const char* type : {"episode", "season", "artist"}) {
        json other = film;
        other["type"] = type;
        EXPECT_FALSE(plex_metadata_ref(kSession, other)) << type;
    }
    json untitled = film;
    untitled.erase("title");
    EXPECT_FALSE(plex_metadata_ref(kSession, untitled));
    // An empty Guid list gives no id, and an entry without an id cannot become a title.
    json unknown = film;
    unknown["Guid"] = json::array();
    EXPECT_FALSE(plex_metadata_ref(kSession, unknown));
}

TEST(PlexReaders, SectionsOfMoviesAndShowsBecomeCatalogues) {
    // The server's name is put before the section's title, so equal titles on two servers stay
    // apart. The key must be a text: the number 1 is refused, not converted.
    const auto section = [](const char* text) { return plex_section_catalog("Home", json::parse(text)); };
    EXPECT_EQ(section(R"({"type":"movie","key":"1","title":"Films"})"),
              (CatalogInfo{"1", "Home: Films", {}, MediaKind::Movie}));
    EXPECT_EQ(section(R"({"type":"show","key":"2","title":"Series"})"),
              (CatalogInfo{"2", "Home: Series", {}, MediaKind::Series}));
    EXPECT_FALSE(section(R"({"type":"artist","key":"3","title":"Music"})"));
    EXPECT_FALSE(section(R"({"type":"movie","key":1,"title":"Films"})"));
    EXPECT_FALSE(section(R"({"type":"movie","key":"1"})"));
}

TEST(PlexReaders, PinAndTokenReplies) {
    EXPECT_EQ(read_pin(json::parse(R"({"id":42,"code":"ABCD"})"))->id, 42u);
    // Each row breaks one rule: the id must be a whole number that is not negative, the code must
    // be there and be a text, and the reply must be an object.
    for (const char* bad : {R"({"id":"42","code":"ABCD"})", R"({"id":-1,"code":"ABCD"})",
                            R"({"id":4.5,"code":"ABCD"})", R"({"id":42})", R"({"id":42,"code":1})", "[]"})
        EXPECT_FALSE(read_pin(json::parse(bad))) << bad;
    EXPECT_EQ(read_auth_token(json::parse(R"({"authToken":"tok"})")), "tok");
    // A null, empty, absent or wrongly typed token all read as no token yet, so polling code needs
    // only one test.
    for (const char* waiting : {R"({"authToken":null})", R"({"authToken":""})", "{}", R"({"authToken":5})"})
        EXPECT_FALSE(read_auth_token(json::parse(waiting))) << waiting;
}

TEST(PlexReaders, ServersKeepReplyOrderAndProbeDirectLocalFirst) {
    // Roles are a comma-separated list, so "client,server" counts as a server, while a player and
    // an entry with no roles are dropped. In the connections, a missing relay flag means direct,
    // and entries without a uri or with one that is not http are left out.
    const json resources = json::parse(R"([
        {"provides":"player","name":"Phone","connections":[{"uri":"http://phone"}]},
        {"provides":"client,server","clientIdentifier":"ABC-123","name":"Home","accessToken":"home-tok","connections":[
            {"uri":"http://relay-remote","relay":true,"local":false},
            {"uri":"http://direct-remote","relay":false,"local":false},
            {"uri":"http://direct-local","local":true},
            {"uri":"http://relay-local","relay":true,"local":true},
            {"local":true},
            {"uri":"file:///etc/passwd","local":true}]},
        {"name":"No roles","connections":[{"uri":"http://x"}]},
        {"provides":"server","clientIdentifier":"x.y","accessToken":7,"connections":"none"}
    ])");
    auto servers = read_servers(resources, "account-tok");
    ASSERT_TRUE(servers);
    ASSERT_EQ(servers->size(), 2u);
    EXPECT_EQ((*servers)[0].id, "abc-123");
    // The second server is kept although almost nothing in it is usable: "x.y" gives an empty id,
    // the missing name becomes "Plex", the numeric token is replaced by the account's, and a
    // connections field that is no list gives no addresses.
    EXPECT_EQ((*servers)[1].id, "");
    EXPECT_EQ((*servers)[0].name, "Home");
    EXPECT_EQ((*servers)[0].token, "home-tok");
    // Being direct weighs more than being local: the remote direct address comes before the local
    // relay.
    EXPECT_EQ((*servers)[0].uris, (std::vector<std::string>{"http://direct-local", "http://direct-remote",
                                                            "http://relay-local", "http://relay-remote"}));
    EXPECT_EQ((*servers)[1].name, "Plex");
    EXPECT_EQ((*servers)[1].token, "account-tok");
    EXPECT_TRUE((*servers)[1].uris.empty());
    EXPECT_FALSE(read_servers(json::object(), "t"));
}

TEST(PlexReaders, EpisodesAndItemsAreFoundByTheirIds) {
    const json listing = json::parse(R"([
        {"ratingKey":"10","parentIndex":2,"index":4},
        {"ratingKey":"11","parentIndex":"2","index":5},
        {"ratingKey":"12","parentIndex":2,"index":5},
        {"ratingKey":"13","parentIndex":2,"index":5}
    ])");
    // Entry 11 has its season as text and does not match. Entries 12 and 13 both match season 2,
    // episode 5, and the first one is taken.
    EXPECT_EQ(plex_episode_rating_key(listing, 2, 5), "12");
    EXPECT_FALSE(plex_episode_rating_key(listing, 3, 5));

    json both = guids({"tmdb://603", "imdb://tt0133093"});
    both["ratingKey"] = "42";
    json items = json::array();
    items.push_back(guids({"imdb://tt1"}));
    items.push_back(both);
    // The result points into the list that was passed in, so it is valid only while that list
    // lives unchanged.
    EXPECT_EQ(plex_find_item(items, MediaId{MediaIdKind::Imdb, "tt0133093"}, false), &items[1]);
    EXPECT_EQ(plex_find_item(items, MediaId{MediaIdKind::TmdbMovie, "603"}, false), nullptr);
    EXPECT_EQ(plex_find_item(items, MediaId{MediaIdKind::Imdb, "TT0133093"}, false), nullptr);
}

TEST(PlexReaders, SourceNeedsAPartKeyThatIsAPathOnTheServer) {
    json item = json::parse(R"({"ratingKey":"42","Media":[{"Part":[{"key":"/library/parts/7/file.mkv"}]}]})");
    auto entry = plex_source_entry(kSession, item);
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry, (SourceEntry{"plex#42", "Home", "Home \u00B7 Direct play", "From your Plex server",
                                   "plex://0f3a9c/library/parts/7/file.mkv", {}}));
    // The rating key only serves to build the entry's key, so without it the source is still
    // offered, under the bare "plex#".
    item.erase("ratingKey");
    EXPECT_EQ(plex_source_entry(kSession, item)->key, "plex#");
    // The token must never travel to a host the part key names.
    for (const char* key : {"@attacker.example/x", "//attacker.example/x", "/a b"}) {
        item["Media"][0]["Part"][0]["key"] = key;
        EXPECT_FALSE(plex_source_entry(kSession, item)) << key;
    }
    EXPECT_FALSE(plex_source_entry(kSession, json::parse(R"({"ratingKey":"42"})")));
}

} // namespace
} // namespace nortavine::plex
