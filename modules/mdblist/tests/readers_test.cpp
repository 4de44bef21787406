// The pure readers: list keys from what users paste, titles, catalogues and rating entries from
// MDBList's replies.
#include "application/readers.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::mdblist {
namespace {

using json = nlohmann::json;

TEST(MdblistListKey, FromReferences) {
    struct Case {
        std::string reference;
        // Empty when the text names no list, so a reader can tell unusable input from a key
        // without comparing strings.
        std::optional<std::string> key;
    };
    // Empty segments are skipped, so "//a//b//" still gives "a/b". The word json cannot be a list
    // name, even with more text behind it, and a query, a space or a non-ASCII letter makes the
    // whole reference unusable instead of being cut off.
    const Case cases[] = {
        {"garycrawfordgc/latest-tv-shows", "garycrawfordgc/latest-tv-shows"},
        {"https://mdblist.com/lists/garycrawfordgc/latest-tv-shows", "garycrawfordgc/latest-tv-shows"},
        {"mdblist.com/lists/garycrawfordgc/latest-tv-shows/", "garycrawfordgc/latest-tv-shows"},
        {"https://www.mdblist.com/lists/Gary.C/Top_100-x/json", "Gary.C/Top_100-x"},
        {"//a//b//", "a/b"},
        {"https://mdblist.com/lists/x/mdblist.com/lists/u2/l2", "u2/l2"}, // the last marker counts
        {"https://mdblist.com/lists/user/json", std::nullopt},
        {"user/json/extra", std::nullopt},
        {"https://mdblist.com/lists/user", std::nullopt},
        {"just-one", std::nullopt},
        {"", std::nullopt},
        {"https://example.com/u/l", std::nullopt}, // "https:" is no user
        {"user/list?x=1", std::nullopt},
        {"us er/list", std::nullopt},
        {"user/l\xC3\xA9st", std::nullopt},
    };
    // The rows have no names, so the reference itself labels a failure; EXPECT lets the remaining
    // rows run after one fails.
    for (const Case& c : cases) EXPECT_EQ(list_key_from_reference(c.reference), c.key) << c.reference;
}

// The first field that is present decides, even when its value is unusable. With slug "unusable"
// and a good url the answer is no key at all, not the key of the url.
TEST(MdblistListKey, FirstPresentFieldDecides) {
    struct Case {
        // A map orders its fields by name, which puts mdblistSlug before slug. The row with an
        // empty slug and a good mdblistSlug expects no key, so precedence belongs to the reader
        // and cannot be left to the map's own order.
        std::map<std::string, std::string> fields;
        std::optional<std::string> key;
    };
    const Case cases[] = {
        {{{"slug", "a/b"}, {"url", "https://mdblist.com/lists/c/d"}}, "a/b"},
        {{{"slug", "unusable"}, {"url", "https://mdblist.com/lists/c/d"}}, std::nullopt},
        {{{"slug", ""}, {"mdblistSlug", "c/d"}}, std::nullopt},
        {{{"mdblistSlug", "c/d"}, {"url", "e/f"}}, "c/d"},
        {{{"mdblistUrl", "mdblist.com/lists/g/h"}}, "g/h"},
        {{{"name", "a/b"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        CollectionSource source{"mdblist", c.fields};
        // The fields are printed as JSON so that a failing row shows which names and values were
        // in play.
        EXPECT_EQ(mdblist_list_key(source), c.key) << json(c.fields).dump();
    }
}

// An item stands or falls by its IMDb id. A bad title or year only blanks that one field, while an
// id that is not "tt" followed by digits alone loses the whole item.
TEST(MdblistItems, TitleFromItem) {
    struct Case {
        std::string item;
        std::optional<std::string> id;
        // Stays empty when the item's title is missing or is not a string, as with the number 5.
        std::string title;
        std::optional<std::string> year;
    };
    // A year must be a JSON integer that fits a signed 64-bit number: 9223372036854775807 is kept
    // as text and one more is dropped. A fraction, a quoted "1999" and null are dropped too, while
    // -44 passes, since no range is applied to years.
    const Case cases[] = {
        {R"({"imdb_id": "tt0133093", "title": "The Matrix", "release_year": 1999})", "tt0133093", "The Matrix", "1999"},
        {R"({"imdb_id": "tt1", "release_year": -44})", "tt1", "", "-44"},
        {R"({"imdb_id": "tt1", "title": 5, "release_year": 1999.5})", "tt1", "", std::nullopt},
        {R"({"imdb_id": "tt1", "release_year": "1999"})", "tt1", "", std::nullopt},
        {R"({"imdb_id": "tt1", "release_year": 9223372036854775807})", "tt1", "", "9223372036854775807"},
        {R"({"imdb_id": "tt1", "release_year": 9223372036854775808})", "tt1", "", std::nullopt},
        {R"({"imdb_id": "tt1", "release_year": null})", "tt1", "", std::nullopt},
        {R"({"imdb_id": "tt", "title": "x"})", std::nullopt, "", std::nullopt},
        {R"({"imdb_id": "tt12a"})", std::nullopt, "", std::nullopt},
        {R"({"imdb_id": "nm0000206"})", std::nullopt, "", std::nullopt},
        {R"({"imdb_id": 133093})", std::nullopt, "", std::nullopt},
        {R"({"title": "no id"})", std::nullopt, "", std::nullopt},
        {R"(["tt1"])", std::nullopt, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The kind comes from the caller because these items carry none; the last check of the
        // loop makes sure it reaches the title unchanged.
        const auto title = mdblist_item_title(json::parse(c.item), MediaKind::Series, "http://p");
        // This has to be an ASSERT: the lines below dereference both optionals, which is only
        // valid when they agree.
        ASSERT_EQ(title.has_value(), c.id.has_value());
        // Rows that expect no title have nothing further to compare.
        if (!title) continue;
        EXPECT_EQ(title->id, (MediaId{MediaIdKind::Imdb, *c.id}));
        EXPECT_EQ(title->title, c.title);
        EXPECT_EQ(title->year, c.year);
        // The poster address is built from the given base and the id, not read from the item.
        EXPECT_EQ(title->poster, "http://p/poster/small/" + *c.id + "/img");
        EXPECT_EQ(title->kind, MediaKind::Series);
    }
}

// Two reply shapes are covered. An items page groups titles under "movies" and "shows", so the
// group sets the kind; an export is one flat array, where each item's own mediatype sets it.
TEST(MdblistItems, PagesReadMoviesThenShows) {
    const json reply = json::parse(R"({
        "shows": [{"imdb_id": "tt3"}, {"imdb_id": "bad"}],
        "movies": [{"imdb_id": "tt1"}, {"imdb_id": "tt2"}],
        "people": [{"imdb_id": "tt9"}]})");
    const auto titles = mdblist_items_page(reply, "http://p");
    // Two movies and one show remain: the item with id "bad" is dropped, and the "people" group is
    // not read at all.
    ASSERT_EQ(titles.size(), 3U);
    EXPECT_EQ(titles[0].id.value, "tt1");
    EXPECT_EQ(titles[0].kind, MediaKind::Movie);
    // The show comes last although the reply text lists "shows" first.
    EXPECT_EQ(titles[2].id.value, "tt3");
    EXPECT_EQ(titles[2].kind, MediaKind::Series);
    // A group that is an object or a string counts as having no items, and so does a reply that is
    // itself an array.
    EXPECT_TRUE(mdblist_items_page(json::parse(R"({"movies": {"imdb_id": "tt1"}, "shows": "x"})"), "").empty());
    EXPECT_TRUE(mdblist_items_page(json::parse("[]"), "").empty());

    // Only the exact text "show" makes a series. "Show" and a missing mediatype both fall back to
    // a movie, and the item with id "x" is dropped whatever its mediatype.
    const auto exported = mdblist_export_titles(json::parse(R"([
        {"imdb_id": "tt1", "mediatype": "show"}, {"imdb_id": "tt2", "mediatype": "Show"},
        {"imdb_id": "tt3"}, {"imdb_id": "x", "mediatype": "show"}])"), "");
    ASSERT_EQ(exported.size(), 3U);
    EXPECT_EQ(exported[0].kind, MediaKind::Series);
    EXPECT_EQ(exported[1].kind, MediaKind::Movie);
    EXPECT_EQ(exported[2].kind, MediaKind::Movie);
    // An export wrapped in an object is not searched for an inner array.
    EXPECT_TRUE(mdblist_export_titles(json::parse(R"({"items": []})"), "").empty());
}

// Lists become catalogues in reply order, each name prefixed with "MDBList: ". A list needs an
// integer id and a text name; its mediatype may be missing or odd without losing the list.
TEST(MdblistLists, CataloguesFromTheUsersLists) {
    // Half of these ten must go: a fractional id, a quoted id, an id one above the signed 64-bit
    // maximum, a null name and a missing id.
    const json reply = json::parse(R"([
        {"id": 42, "name": "Weekend", "mediatype": "show"},
        {"id": 7, "name": "Films", "mediatype": "movie"},
        {"id": 8, "name": "No type"},
        {"id": 9, "name": "Odd type", "mediatype": "SHOW"},
        {"id": 1.5, "name": "Fractional"},
        {"id": "10", "name": "Text id"},
        {"id": 9223372036854775808, "name": "Too big"},
        {"id": -3, "name": "Negative"},
        {"id": 11, "name": null},
        {"name": "No id"}])");
    // Ids are held as text, so 42 becomes "42" and a negative id keeps its sign. The mediatype
    // match is exact here as well, which is why "SHOW" yields a movie catalogue.
    const std::vector<CatalogInfo> expected = {
        {"42", "MDBList: Weekend", {}, MediaKind::Series},
        {"7", "MDBList: Films", {}, MediaKind::Movie},
        {"8", "MDBList: No type", {}, MediaKind::Movie},
        {"9", "MDBList: Odd type", {}, MediaKind::Movie},
        {"-3", "MDBList: Negative", {}, MediaKind::Movie},
    };
    EXPECT_EQ(mdblist_user_catalogs(reply), expected);
    EXPECT_TRUE(mdblist_user_catalogs(json::parse(R"({"lists": []})")).empty());
}

// Each source has its own label and number format, and a rating whose source or value cannot be
// used gives no entry instead of an error.
TEST(MdblistRatings, EntriesFromTheSourceTable) {
    struct Case {
        std::string rating;
        std::optional<TitleRating> entry;
    };
    // IMDb and Letterboxd show one decimal, so 7.84 becomes "7.8" and 10 becomes "10.0".
    // Metacritic shows a whole number and the others a whole percentage, 81.6 becoming "82%". Zero
    // is treated as no rating, and source names match by exact case, so "IMDb" is unknown as a
    // source.
    const Case cases[] = {
        {R"({"source": "tomatoes", "value": 78})", TitleRating{"Rotten Tomatoes", "78%"}},
        {R"({"source": "imdb", "value": 7.84})", TitleRating{"IMDb", "7.8"}},
        {R"({"source": "letterboxd", "value": 3.86})", TitleRating{"Letterboxd", "3.9"}},
        {R"({"source": "metacritic", "value": 61.0})", TitleRating{"Metacritic", "61"}},
        {R"({"source": "tmdb", "value": 81.6})", TitleRating{"TMDB", "82%"}},
        {R"({"source": "trakt", "value": 9223372036854775808})", std::nullopt}, // far above 100
        {R"({"source": "popcorn", "value": 91})", TitleRating{"RT Audience", "91%"}},
        {R"({"source": "tomatoesaudience", "value": 90})", TitleRating{"RT Audience", "90%"}},
        {R"({"source": "imdb", "value": 10})", TitleRating{"IMDb", "10.0"}},
        {R"({"source": "trakt", "value": 0})", std::nullopt},
        {R"({"source": "imdb", "value": -1.5})", std::nullopt},
        {R"({"source": "imdb", "value": "7.8"})", std::nullopt},
        {R"({"source": "imdb", "value": null})", std::nullopt},
        {R"({"source": "imdb"})", std::nullopt},
        {R"({"source": "IMDb", "value": 7.8})", std::nullopt},
        {R"({"source": "rogerebert", "value": 3})", std::nullopt},
        {R"({"source": 1, "value": 3})", std::nullopt},
    };
    for (const Case& c : cases) {
        // Each rating is tested alone in an array; json::array states that shape outright instead
        // of leaving nested braces to be read as an object or a list.
        const json reply = {{"ratings", json::array({json::parse(c.rating)})}};
        const auto entries = mdblist_rating_entries(reply);
        if (c.entry) EXPECT_EQ(entries, std::vector<TitleRating>{*c.entry}) << c.rating;
        else EXPECT_TRUE(entries.empty()) << c.rating;
    }
}

TEST(MdblistRatings, ValuesOutsideTheSourcesScaleAreDropped) {
    // IMDb rates 0-10, Letterboxd 0-5, Metacritic 0-100 and the percentages 0-100; a value is
    // kept above 0 up to the top, and only that rating goes: the one after it stays.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // JSON text has no way to write NaN or infinity, so this test builds its values from doubles.
    // NaN needs its own rows because every ordered comparison with it is false: a check written
    // only as "above the top" would let it through.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string_view source;
        double value;
        // The limit applies to the raw value, before rounding. 9.96 is within ten and shows as
        // "10.0", while 10.04 is refused although it would round to the same text.
        std::optional<std::string_view> text;
    };
    const Case cases[] = {
        {"imdb", 1e300, std::nullopt},
        {"imdb", -1, std::nullopt},
        {"imdb", kInf, std::nullopt},
        {"imdb", -kInf, std::nullopt},
        {"imdb", kNaN, std::nullopt},
        {"imdb", 10.04, std::nullopt}, // would show as 10.0
        {"imdb", 10.5, std::nullopt},
        {"imdb", 10, "10.0"},
        {"imdb", 9.96, "10.0"},
        {"imdb", 0.1, "0.1"},
        {"letterboxd", 5, "5.0"},
        {"letterboxd", 5.01, std::nullopt},
        {"letterboxd", 7.8, std::nullopt}, // a value out of ten
        {"letterboxd", 0.5, "0.5"},
        {"metacritic", 100, "100"},
        {"metacritic", 100.4, std::nullopt}, // would show as 100
        {"metacritic", 1e300, std::nullopt},
        {"metacritic", 1, "1"},
        {"tmdb", 100, "100%"},
        {"tmdb", 99.6, "100%"},
        {"tmdb", 100.5, std::nullopt},
        {"trakt", 101, std::nullopt},
        {"tomatoes", 1e300, std::nullopt},
        {"tomatoes", -1, std::nullopt},
        {"tomatoes", kNaN, std::nullopt},
        {"popcorn", kInf, std::nullopt},
        {"popcorn", 1, "1%"},
        {"tomatoesaudience", 100.000001, std::nullopt},
        {"tomatoesaudience", 100, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.source, c.value));
        // The row is checked twice, first on the single-value reader and then inside a whole
        // reply, so both must agree on what is dropped.
        const auto entry = mdblist_rating_entry(c.source, c.value);
        ASSERT_EQ(entry.has_value(), c.text.has_value());
        if (entry) {
            EXPECT_EQ(entry->value, *c.text);
        }

        // A good IMDb rating follows the tested one in every row, which proves that a dropped
        // value does not end the reading.
        const json reply = {{"ratings", json::array({{{"source", c.source}, {"value", c.value}},
                                                     {{"source", "imdb"}, {"value", 7.84}}})}};
        // For an accepted IMDb row two IMDb entries are expected, such as "10.0" and then "7.8":
        // this reader does not merge entries of one source.
        std::vector<TitleRating> expected;
        if (entry) expected.push_back(*entry);
        expected.push_back({"IMDb", "7.8"});
        EXPECT_EQ(mdblist_rating_entries(reply), expected);
    }
}

// Entries keep the order of the reply. popcorn and tomatoesaudience share the label "RT Audience"
// and both stay, at 80% and 82%, while the bare string between the ratings is skipped.
TEST(MdblistRatings, ReplyOrderAndShapes) {
    const json reply = json::parse(R"({"ratings": [
        {"source": "tomatoesaudience", "value": 80}, {"source": "imdb", "value": 7.1},
        {"source": "popcorn", "value": 82}, "junk", {"source": "letterboxd", "value": 3.0}]})");
    const std::vector<TitleRating> expected = {
        {"RT Audience", "80%"}, {"IMDb", "7.1"}, {"RT Audience", "82%"}, {"Letterboxd", "3.0"}};
    EXPECT_EQ(mdblist_rating_entries(reply), expected);
    // A missing list, a list of the wrong type and a reply that is no object all read as no
    // ratings, without an exception.
    for (const char* shape : {R"({"ratings": []})", R"({})", R"({"ratings": {"imdb": 7}})", "[]", "null"})
        EXPECT_TRUE(mdblist_rating_entries(json::parse(shape)).empty()) << shape;
}

// The characters & and + must be escaped, or they would split the key or turn into a space in the
// query. A space becomes %20, not a plus sign, and letters, digits and -._~ pass unchanged.
TEST(MdblistQuery, KeysArePercentEncoded) {
    EXPECT_EQ(percent_encode_query_value("a&b+c d/=?"), "a%26b%2Bc%20d%2F%3D%3F");
    EXPECT_EQ(percent_encode_query_value("AZaz09-._~"), "AZaz09-._~");
    // Encoding works byte by byte, so one accented letter in UTF-8 becomes two escapes.
    EXPECT_EQ(percent_encode_query_value("\xC3\xA9"), "%C3%A9");
}

} // namespace
} // namespace nortavine::mdblist
