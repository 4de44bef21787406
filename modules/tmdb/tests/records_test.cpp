// The strict reading of TMDB answers: presence rules, kinds, repeated keys, trailing text, and
// the answers of any shape that collection sources read.
#include "adapters/tmdb_records.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace nortavine;
using namespace nortavine::tmdb;
using ::testing::HasSubstr;

namespace {

// Tells only whether the body is accepted; the record and the error are dropped. The record type
// can't be deduced from the argument, so each call has to name it.
template <class Record>
bool reads(std::string_view body) {
    Record record{};
    return read_answer(body, record).has_value();
}

// For bodies that are expected to be good. A failure is reported with the body and the error text,
// and the caller still gets a record, with its default values.
template <class Record>
Record read(std::string_view body) {
    Record record{};
    auto done = read_answer(body, record);
    EXPECT_TRUE(done) << body << ": " << (done ? "" : json_error_text(done.error()));
    return record;
}

} // namespace

TEST(TmdbRecords, EmptyObjectsFollowThePresenceRules) {
    EXPECT_TRUE(reads<Paged<ListItem>>("{}"));
    EXPECT_TRUE(reads<Find>("{}"));
    EXPECT_TRUE(reads<ExternalIds>("{}"));
    EXPECT_TRUE(reads<Season>("{}"));
    EXPECT_TRUE(reads<Genres>("{}"));
    EXPECT_TRUE(reads<Details>("{}"));
    EXPECT_TRUE(reads<Configuration>("{}"));
    const auto empty = read<Paged<ListItem>>("{}");
    // Zero stands for "not given" in both counters, so a reply without paging can be told from one
    // that names page 1.
    EXPECT_EQ(empty.page, 0u);
    EXPECT_EQ(empty.total_pages, 0u);
    EXPECT_TRUE(empty.results.empty());

    // Records with a required key fail when they come empty, wherever they sit.
    EXPECT_FALSE(reads<Paged<ListItem>>(R"({"results": [{}]})"));
    EXPECT_FALSE(reads<Paged<Keyword>>(R"({"results": [{}]})"));
    EXPECT_FALSE(reads<Season>(R"({"episodes": [{}]})"));
    // This genre has an id and still fails because its name is missing. One bad entry fails the
    // whole answer; it isn't dropped from the list.
    EXPECT_FALSE(reads<Genres>(R"({"genres": [{"id": 1}]})"));
    EXPECT_FALSE(reads<Details>(R"({"credits": {"cast": [{}]}})"));

    // A video, a role, an image file and credits may come empty.
    const auto details = read<Details>(
        R"({"videos": {"results": [{}]}, "images": {"logos": [{}]}, "aggregate_credits": {"cast": [{"name": "A", "roles": [{}]}]}})");
    // The optional parts are checked with ASSERT before they are dereferenced, since going on
    // without them would read an empty optional.
    ASSERT_TRUE(details.videos);
    // Equal to a default Video: missing keys leave the defaults in place.
    EXPECT_EQ(details.videos->results.front(), Video{});
    ASSERT_TRUE(details.images);
    EXPECT_FALSE(details.images->logos.front().file_path);
    ASSERT_TRUE(details.aggregate_credits);
    EXPECT_FALSE(details.aggregate_credits->cast.front().roles.front().character);
}

TEST(TmdbRecords, KindsAndNullsAreChecked) {
    struct Case {
        std::string_view body;
        bool good;
    };
    // 4294967296 is 2^32: it fits an id but not a page number, which has 32 bits.
    // 18446744073709551616 is 2^64, one too many even for an id. A number written with a fraction
    // is no integer, even 1.0. Null is accepted for the optional title but not for page or
    // results, and a key the record doesn't know is skipped whatever its value looks like.
    const Case cases[] = {
        {R"({"results": [{"id": 4294967296}]})", true}, // ids are 64-bit
        {R"({"results": [{"id": 18446744073709551616}]})", false},
        {R"({"results": [{"id": -1}]})", false},
        {R"({"results": [{"id": 1.0}]})", false},
        {R"({"results": [{"id": "1"}]})", false},
        {R"({"page": 2.0})", false},
        {R"({"page": 4294967296})", false},
        {R"({"page": null})", false},
        {R"({"results": null})", false},
        {R"({"results": {}})", false},
        {R"({"results": [{"id": 1, "title": null, "name": "Kept"}]})", true},
        {R"({"results": [{"id": 1, "title": 5}]})", false},
        {R"({"results": [{"id": 1, "adult": {"deep": [1, {"x": null}]}, "popularity": 9.5}]})", true},
    };
    for (const auto& c : cases) EXPECT_EQ(reads<Paged<ListItem>>(c.body), c.good) << c.body;

    const auto page = read<Paged<ListItem>>(R"({"results": [{"id": 1, "title": null, "name": "Kept"}]})");
    // The null title is read as absent, and the name beside it is kept.
    EXPECT_FALSE(page.results.front().title);
    EXPECT_EQ(page.results.front().name, "Kept");

    EXPECT_FALSE(reads<Season>(R"({"episodes": [{"episode_number": -1}]})"));
    // A keyword may come without a name, which then stays empty, while a genre may not.
    EXPECT_EQ(read<Paged<Keyword>>(R"({"results": [{"id": 7}]})").results.front().name, "");

    // The rule for numbers works one way only: a whole number is accepted where a fraction is
    // expected.
    EXPECT_EQ(read<Details>(R"({"vote_average": 7})").vote_average, 7.0);
    EXPECT_FALSE(read<Details>(R"({"vote_average": null})").vote_average);
    EXPECT_FALSE(read<Details>(R"({"credits": null})").credits);
    // Leaving out "official" or "name" is fine, but giving them as null is not: they have a
    // default value and no absent state, unlike vote_average and credits above.
    EXPECT_FALSE(reads<Details>(R"({"videos": {"results": [{"official": null}]}})"));
    EXPECT_FALSE(reads<Details>(R"({"videos": {"results": [{"name": null}]}})"));
    // The strict rules reach into nested lists too: one recommendation without an id fails the
    // whole details answer.
    EXPECT_FALSE(reads<Details>(R"({"recommendations": {"results": [{"title": "no id"}]}})"));
}

TEST(TmdbRecords, DocumentRulesApplyToEveryAnswer) {
    // A repeated key fails, also deep inside.
    EXPECT_FALSE(reads<ExternalIds>(R"({"imdb_id": "tt1", "imdb_id": "tt2"})"));
    // The repeated key fails even though it is the entry, not the answer itself, that holds it.
    EXPECT_FALSE(reads<Paged<ListItem>>(R"({"results": [{"id": 1, "id": 2}]})"));
    // Only whitespace may follow the value.
    EXPECT_TRUE(reads<ExternalIds>("{\"imdb_id\": \"tt1\"} \n\t\r"));
    EXPECT_FALSE(reads<ExternalIds>(R"({"imdb_id": "tt1"} x)"));
    // The second object is valid JSON by itself but counts as text after the value.
    EXPECT_FALSE(reads<ExternalIds>(R"({} {})"));
    // Not JSON, or not an object.
    EXPECT_FALSE(reads<ExternalIds>(""));
    EXPECT_FALSE(reads<ExternalIds>("<html>502</html>"));
    // This and the number below are valid JSON, but a record can only be read from an object.
    EXPECT_FALSE(reads<Configuration>(R"("text")"));
    EXPECT_FALSE(reads<Configuration>("42"));
    // Unknown keys are skipped at the top and inside known objects alike.
    EXPECT_TRUE(reads<Configuration>(R"({"images": {"base_url": "x", "sizes": [1, 2]}, "change_keys": []})"));
    // The error says where, never what.
    ExternalIds ids;
    auto failed = read_answer("{\n  \"imdb_id\": 12345678\n}", ids);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().line, 2u);
    EXPECT_THAT(json_error_text(failed.error()), HasSubstr("imdb_id"));
    // The error text names the key but doesn't repeat the value from the answer.
    EXPECT_THAT(json_error_text(failed.error()), ::testing::Not(HasSubstr("12345678")));
}

TEST(TmdbRecords, FailedReadLeavesTheRecordUntouched) {
    Paged<ListItem> page;
    // 9 differs from the default 0 and from the 1 in the body, so both a reset and a half-finished
    // write would show. The body fails only at its second entry, after a page number and a good
    // title have been passed.
    page.page = 9;
    EXPECT_FALSE(read_answer(R"({"page": 1, "results": [{"id": 1}, {}]})", page));
    EXPECT_EQ(page.page, 9u);
    EXPECT_TRUE(page.results.empty());
}

TEST(TmdbRecords, ItemListsTakeTheFirstItemArrayAndSkipBadEntries) {
    struct Case {
        std::string_view body;
        std::vector<std::uint64_t> ids;
        bool has_more;
    };
    // In the first case the number, the entry without an id and the one with a repeated id are
    // dropped, leaving 1 and 4. Of several lists only one is used: results before items, items
    // before parts, parts before cast; crew isn't looked at. has_more needs two whole numbers with
    // page below total_pages: 1 of 2 gives true, while 2 of 2, 2.0 of 3, -1 of 3 or a missing
    // total give false.
    const Case cases[] = {
        {R"({"results": [{"id": 1}, 5, {"name": "no id"}, {"id": 2, "id": 3}, {"id": 4}], "page": 1, "total_pages": 2})",
         {1, 4}, true},
        {R"({"items": [{"id": 1}], "parts": [{"id": 2}]})", {1}, false},
        {R"({"parts": [{"id": 2}], "cast": [{"id": 3}]})", {2}, false},
        {R"({"results": {"id": 9}, "cast": [{"id": 3}]})", {3}, false}, // not an array: the next key
        {R"({"crew": [{"id": 3}]})", {}, false},
        {R"([{"id": 1}])", {}, false},
        {R"("anything")", {}, false},
        {R"({"results": [], "page": 2, "total_pages": 2})", {}, false},
        {R"({"results": [], "page": 2.0, "total_pages": 3})", {}, false},
        {R"({"results": [], "page": -1, "total_pages": 3})", {}, false},
        {R"({"results": [], "page": 1})", {}, false},
        // A repeated key in an answer of any shape keeps its last value.
        {R"({"results": [{"id": 1}], "results": [{"id": 2}]})", {2}, false},
    };
    for (const auto& c : cases) {
        const auto list = read<ItemList>(c.body);
        std::vector<std::uint64_t> ids;
        for (const auto& item : list.items) ids.push_back(item.id);
        EXPECT_EQ(ids, c.ids) << c.body;
        EXPECT_EQ(list.has_more, c.has_more) << c.body;
    }
    // Leniency covers the shape of the answer, not its syntax: broken JSON and trailing text fail
    // here as well.
    EXPECT_FALSE(reads<ItemList>(R"({"results": [}])"));
    EXPECT_FALSE(reads<ItemList>(R"({"results": []} trailing)"));
}

// A hostile or broken TMDB answering with lists of hundreds of thousands (2 MiB): every list keeps
// what is read of it (a page of titles, the cast the details show, a season's episodes), the rest
// skipped but still checked, so the records hold a small part of what millions of entries would.
TEST(TmdbRecords, HostileListsAreCutWhereTheyAreRead) {
    constexpr std::size_t kAnswer = std::size_t{2} << 20;
    // `wrap` around as many `entry` as fit in an answer, and how many that was.
    const auto answer_of = [](std::string_view before, std::string_view entry, std::string_view after,
                              std::size_t& count) {
        std::string text(before);
        // Stops at the first entry that reaches the size, so the text goes past it by a part of
        // one entry plus `after`. With {"id":1} and its comma taking 9 bytes, 2097152 bytes hold
        // about 233,000 entries.
        for (count = 0; text.size() < kAnswer; ++count) {
            if (count > 0) text += ',';
            text += entry;
        }
        return text + std::string(after);
    };
    struct Case {
        const char* what;
        std::string before;
        std::string entry;
        std::string after;
        // Reads the body into the record under test and returns the length of the list in
        // question. std::function gives the lambdas, each of a different type, one type that the
        // table can hold.
        std::function<std::size_t(std::string_view)> kept;
        // The limit for that list, which the kept length must meet exactly.
        std::size_t most;
    };
    const Case cases[] = {
        {"a page of titles", R"({"page":1,"total_pages":9,"results":[)", R"({"id":1})", "]}",
         [](std::string_view body) { return read<Paged<ListItem>>(body).results.size(); }, kMostPageResults},
        {"a page of keywords", R"({"results":[)", R"({"id":1,"name":""})", "]}",
         [](std::string_view body) { return read<Paged<Keyword>>(body).results.size(); }, kMostPageResults},
        {"found titles", R"({"tv_results":[)", R"({"id":1})", "]}",
         [](std::string_view body) { return read<Find>(body).tv_results.size(); }, kMostPageResults},
        {"a season", R"({"episodes":[)", R"({"episode_number":1})", "]}",
         [](std::string_view body) { return read<Season>(body).episodes.size(); }, kMostEpisodes},
        {"genres", R"({"genres":[)", R"({"id":1,"name":""})", "]}",
         [](std::string_view body) { return read<Genres>(body).genres.size(); }, kMostGenres},
        {"the cast", R"({"credits":{"cast":[)", R"({"name":""})", "]}}",
         [](std::string_view body) { return read<Details>(body).credits->cast.size(); }, kMostCast},
        {"one member's roles", R"({"aggregate_credits":{"cast":[{"name":"","roles":[)", "{}", "]}]}}",
         [](std::string_view body) { return read<Details>(body).aggregate_credits->cast.at(0).roles.size(); },
         kMostRoles},
        {"videos", R"({"videos":{"results":[)", R"({"name":"","key":"","site":"","type":""})", "]}}",
         [](std::string_view body) { return read<Details>(body).videos->results.size(); }, kMostVideos},
        {"logos", R"({"images":{"logos":[)", "{}", "]}}",
         [](std::string_view body) { return read<Details>(body).images->logos.size(); }, kMostImages},
        {"recommendations", R"({"recommendations":{"results":[)", R"({"id":1})", "]}}",
         [](std::string_view body) { return read<Details>(body).recommendations->results.size(); }, kMostPageResults},
        {"an answer of any shape", R"({"items":[)", R"({"id":1,"title":"T"})", "]}",
         [](std::string_view body) { return read<ItemList>(body).items.size(); }, kMostListedItems},
    };
    for (const Case& c : cases) {
        std::size_t count = 0;
        const std::string body = answer_of(c.before, c.entry, c.after, count);
        // Guards the check below: with no more entries than the limit, a reader that cuts nothing
        // could pass.
        ASSERT_GT(count, c.most) << c.what;
        EXPECT_EQ(c.kept(body), c.most) << c.what << ": " << count << " in the answer";
    }
    // What is skipped is still read: a fault after the cut fails the answer.
    std::size_t count = 0;
    // The closing part adds one more entry with a misspelt literal, far behind the point where the
    // list is cut. The count is filled in again but not used here.
    const std::string page = answer_of(R"({"results":[)", R"({"id":1})", R"(,{"id":tru}]})", count);
    EXPECT_FALSE(reads<Paged<ListItem>>(page));
    const std::string listed = answer_of(R"({"items":[)", R"({"id":1})", R"(,{"id":tru}]})", count);
    // The lenient list drops unusable entries, but each of them must still be valid JSON.
    EXPECT_FALSE(reads<ItemList>(listed));
}
