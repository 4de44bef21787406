// The mapping table, the dub list, the saved copy and staleness: pure rules, as tables.
#include "index/anime_index.hpp"
#include "index/anime_lists.hpp"

#include "heap_count.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The bytes held on the heap while a test watches, as malloc gave them: what was held when it
// started is not counted (testing_support::HeapCount, whose operator new and delete count every
// block).
struct AllocationWatch : nortavine::testing_support::HeapCount {
    AllocationWatch() : HeapCount(nortavine::testing_support::HeapBytes::given) {}
};

namespace nortavine::anime {
namespace {

constexpr std::string_view kHeader = "title\tmyanimelist\timdb\tthemoviedb\tthemoviedb_type\n";
constexpr std::string_view kDubs = R"({"dubbed":[1, 20]})";

AnimeInfo info(const AnimeKeys& keys, std::string_view key) { return keys.find(key); }

TEST(AnimeLists, TableRowsGiveTheirKeys) {
    const std::string table = std::string(kHeader) +
                              "Dubbed\t1\ttt0001\t100\ttv\n"        // both keys, dubbed
                              "Plain\t2\ttt0002\t200\tmovie\n"      // both keys
                              "No imdb\t20\t\t300\ttv\n"           // only TMDB, dubbed
                              "Odd type\t3\ttt0004\t400\tova\n"     // only IMDb
                              "Short imdb\t4\tt\t500\ttv\n"         // "t" is no IMDb id
                              "Not tt\t5\tnm0006\t600\ttv\n"        // nor is anything not starting "tt"
                              "Bad tmdb\t6\ttt0007\t12a\ttv\n"      // a TMDB number must be digits
                              "Plus tmdb\t7\ttt0008\t+800\tmovie\n" // one leading '+' is allowed, kept as written
                              "Too few\t1\ttt0009\t900\n"           // fewer fields than the header
                              "Too many\t1\ttt0010\t1000\ttv\textra\n"
                              "Big mal\t18446744073709551617\ttt0011\t1100\ttv\n"; // overflow: not dubbed
    auto keys = parse_anime_lists(table, kDubs);
    ASSERT_TRUE(keys) << keys.error();

    struct Case {
        std::string_view key;
        AnimeInfo expected;
    };
    const std::vector<Case> cases{
        {"imdb:tt0001", {true, true}},   {"tmdb:tv:100", {true, true}},   {"imdb:tt0002", {true, false}},
        {"tmdb:movie:200", {true, false}}, {"tmdb:tv:300", {true, true}},  {"imdb:tt0004", {true, false}},
        {"tmdb:ova:400", {false, false}}, {"tmdb:tv:400", {false, false}}, {"tmdb:tv:500", {true, false}},
        {"imdb:t", {false, false}},      {"imdb:nm0006", {false, false}}, {"tmdb:tv:600", {true, false}},
        {"imdb:tt0007", {true, false}},  {"tmdb:tv:12a", {false, false}}, {"tmdb:movie:+800", {true, false}},
        {"imdb:tt0009", {false, false}}, {"imdb:tt0010", {false, false}}, {"imdb:tt0011", {true, false}},
        {"imdb:tt9999", {false, false}}, {"tmdb:movie:100", {false, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(info(*keys, c.key), c.expected) << c.key;
    EXPECT_EQ(keys->dubbed_count(), 3U);
}

TEST(AnimeLists, LineEndsAndColumnOrder) {
    // Columns in another order, a repeated column (the first counts), CRLF lines, no final line feed.
    const std::string crlf = "imdb\tthemoviedb_type\tthemoviedb\tmyanimelist\timdb\r\n"
                             "tt1\ttv\t10\t1\ttt2\r\n"
                             "tt3\tmovie\t30\t9\ttt4";
    auto keys = parse_anime_lists(crlf, kDubs);
    ASSERT_TRUE(keys) << keys.error();
    EXPECT_EQ(info(*keys, "imdb:tt1"), (AnimeInfo{true, true}));
    EXPECT_EQ(info(*keys, "tmdb:tv:10"), (AnimeInfo{true, true}));
    EXPECT_EQ(info(*keys, "imdb:tt2"), (AnimeInfo{false, false}));
    EXPECT_EQ(info(*keys, "tmdb:movie:30"), (AnimeInfo{true, false}));
    // The same table with LF alone reads the same.
    std::string lf = crlf;
    std::erase(lf, '\r');
    EXPECT_EQ(parse_anime_lists(lf, kDubs), keys);
    // A carriage return not before a line feed belongs to the field.
    auto trailing = parse_anime_lists(std::string(kHeader) + "x\t1\ttt5\t50\ttv\r", kDubs);
    ASSERT_TRUE(trailing);
    EXPECT_EQ(info(*trailing, "tmdb:tv:50"), (AnimeInfo{false, false}));
    EXPECT_EQ(info(*trailing, "imdb:tt5"), (AnimeInfo{true, true}));
}

TEST(AnimeLists, LinesWithoutRowsCostLittleMemory) {
    // A header and then lines that give no key: the lines are walked, not kept, and the key
    // table grows only with the keys it is given.
    struct Case {
        std::string_view what;
        std::string_view line;
        std::size_t bytes;
    };
    const std::vector<Case> cases{
        {"line feeds", "\n", std::size_t{16} << 20},
        {"CRLF", "\r\n", std::size_t{4} << 20},
        {"rows of empty fields", "\t\t\t\t\n", std::size_t{4} << 20},
        {"one line of tabs", "\t", std::size_t{4} << 20},
    };
    for (const auto& c : cases) {
        std::string lines(c.line);
        while (lines.size() < c.bytes) lines += lines;
        lines.resize(c.bytes - c.bytes % c.line.size());
        const std::string table = std::string(kHeader) + lines;
        lines = std::string();
        std::size_t most = 0;
        {
            AllocationWatch watch;
            const auto keys = parse_anime_lists(table, kDubs);
            most = watch.most_bytes();
            ASSERT_FALSE(keys) << c.what;
        }
        EXPECT_LT(most, 4 * table.size()) << c.what;
        EXPECT_LT(most, std::size_t{1} << 20) << c.what << ": nothing there is kept";
    }

    // 10,000 rows of two keys each, every one followed by a hundred empty lines.
    std::string sparse(kHeader);
    for (int row = 0; row < 10'000; ++row) {
        sparse += "T\t" + std::to_string(row) + "\ttt" + std::to_string(row) + "\t" + std::to_string(row) + "\ttv\n";
        sparse.append(100, '\n');
    }
    std::size_t most = 0;
    {
        AllocationWatch watch;
        const auto keys = parse_anime_lists(sparse, kDubs);
        most = watch.most_bytes();
        ASSERT_TRUE(keys) << keys.error();
        EXPECT_EQ(keys->anime_count(), 20'000U);
        EXPECT_EQ(keys->find("imdb:tt9999"), (AnimeInfo{true, false}));
        EXPECT_EQ(keys->find("tmdb:tv:20"), (AnimeInfo{true, true}));
    }
    EXPECT_LT(most, 4 * sparse.size());
}

// A hostile or broken list server sending long lists (2 MiB each, a quarter of what a download
// may be: a set of every id the dub list names would already hold many times the slack): reading
// them holds a small multiple of the keys the index keeps, never such a set, and writing the
// saved copy holds a piece of it, never its whole text.
TEST(AnimeLists, HostileListsHoldASmallMultipleOfWhatIsKept) {
    constexpr std::size_t kLong = kMostListBytes / 4;
    // As many `line(i)` as fit in `bytes`, after `head` and before `tail`.
    const auto text_of = [](std::string head, const std::function<std::string(std::size_t)>& line,
                            std::string_view tail, std::size_t bytes) {
        for (std::size_t i = 0; head.size() < bytes; ++i) head += line(i);
        return head + std::string(tail);
    };
    const std::string ids = text_of(R"({"dubbed":[0)", [](std::size_t i) { return "," + std::to_string(i + 1); },
                                    "]}", kLong);
    const auto row = [](std::size_t i) {
        const std::string n = std::to_string(i);
        return "T\t" + n + "\ttt" + n + "\t" + n + "\ttv\n";
    };
    std::string ten_rows(kHeader);
    for (std::size_t i = 0; i < 10; ++i) ten_rows += row(i);
    struct Case {
        const char* what;
        std::string table;
        std::string dubs;
        std::size_t keys;
    };
    const Case cases[] = {
        {"2 MiB of dub ids beside a table of ten rows", ten_rows, ids, 20},
        {"2 MiB of rows, each named by 2 MiB of dub ids", text_of(std::string(kHeader), row, "", kLong), ids, 0},
        {"2 MiB of one row", text_of(std::string(kHeader), [&row](std::size_t) { return row(7); }, "", kLong), ids, 2},
    };
    constexpr std::size_t kSlack = std::size_t{256} * 1024;
    for (const Case& c : cases) {
        std::optional<AllocationWatch> watch(std::in_place);
        auto keys = parse_anime_lists(c.table, c.dubs);
        const std::size_t most = watch->most_bytes();
        watch.reset();
        ASSERT_TRUE(keys) << c.what << ": " << keys.error();
        if (c.keys > 0) {
            EXPECT_EQ(keys->anime_count(), c.keys) << c.what;
        }
        EXPECT_EQ(keys->dubbed_count(), keys->anime_count()) << c.what;
        EXPECT_LE(most, 3 * keys->held_bytes() + kSlack) << c.what << ": " << keys->anime_count() << " keys";

        SavedLists saved{1, std::move(*keys)};
        std::size_t written = 0;
        watch.emplace();
        EXPECT_TRUE(write_saved_lists(saved, [&written](std::string_view piece) {
            written += piece.size();
            return true;
        }));
        EXPECT_LE(watch->most_bytes(), kSlack) << c.what << ": a saved copy of " << written << " bytes";
    }
}

TEST(AnimeLists, WholeListsThatFail) {
    const std::string good_table = std::string(kHeader) + "A\t1\ttt1\t1\ttv\n";
    struct Case {
        std::string_view what;
        std::string table;
        std::string dubs;
    };
    const std::vector<Case> cases{
        {"no themoviedb_type", "title\tmyanimelist\timdb\tthemoviedb\nA\t1\ttt1\t1\n", std::string(kDubs)},
        {"no myanimelist", "imdb\tthemoviedb\tthemoviedb_type\ntt1\t1\ttv\n", std::string(kDubs)},
        {"column names are case-sensitive", "MyAnimeList\timdb\tthemoviedb\tthemoviedb_type\n1\ttt1\t1\ttv\n",
         std::string(kDubs)},
        {"empty table", "", std::string(kDubs)},
        {"header only", std::string(kHeader), std::string(kDubs)},
        {"no row gives a key", std::string(kHeader) + "A\t1\t\t\t\n", std::string(kDubs)},
        {"dubbed holds only strings", good_table, R"({"dubbed":["1","20"]})"},
        {"dubbed is empty", good_table, R"({"dubbed":[]})"},
        {"only negative and fractional ids", good_table, R"({"dubbed":[-1, 2.5, 1e3]})"},
        {"no dubbed member", good_table, R"({"others":[1]})"},
        {"dubbed is not an array", good_table, R"({"dubbed":1})"},
        {"root is an array", good_table, "[1,2]"},
        {"not JSON", good_table, "dubbed: 1"},
        {"dubbed given twice", good_table, R"({"dubbed":[1],"dubbed":[2]})"},
    };
    for (const auto& c : cases) EXPECT_FALSE(parse_anime_lists(c.table, c.dubs)) << c.what;
    // Other elements are skipped as long as one id is usable.
    auto mixed = parse_anime_lists(good_table, R"({"meta":{"v":1},"dubbed":["x",-3,0.5,null,{},1]})");
    ASSERT_TRUE(mixed);
    EXPECT_TRUE(mixed->find("imdb:tt1").english_dub);
}

TEST(AnimeLists, KeyTableGrowsAndAnswersEveryKey) {
    AnimeKeys forward;
    AnimeKeys backward;
    constexpr int kKeys = 5000;
    for (int i = 0; i < kKeys; ++i) {
        forward.add_anime("imdb:tt" + std::to_string(i));
        if (i % 3 == 0) forward.add_dubbed("imdb:tt" + std::to_string(i));
        forward.add_anime("imdb:tt" + std::to_string(i)); // again: counted once
    }
    for (int i = kKeys - 1; i >= 0; --i) {
        if (i % 3 == 0) backward.add_dubbed("imdb:tt" + std::to_string(i));
        backward.add_anime("imdb:tt" + std::to_string(i));
    }
    EXPECT_EQ(forward.anime_count(), std::size_t{kKeys});
    EXPECT_EQ(forward.dubbed_count(), std::size_t{(kKeys + 2) / 3});
    for (int i = 0; i < kKeys; ++i)
        ASSERT_EQ(forward.find("imdb:tt" + std::to_string(i)), (AnimeInfo{true, i % 3 == 0})) << i;
    for (std::string_view missing : {"imdb:tt5000", "imdb:tt", "", "imdb:tt01", "tmdb:tv:1"})
        EXPECT_EQ(forward.find(missing), (AnimeInfo{})) << missing;
    EXPECT_EQ(forward, backward);
    backward.add_dubbed("imdb:tt1");
    EXPECT_FALSE(forward == backward);
    // A key only on the dub list answers as the saved copy says: dubbed, not anime.
    AnimeKeys odd;
    odd.add_dubbed("imdb:tt7");
    EXPECT_EQ(odd.find("imdb:tt7"), (AnimeInfo{false, true}));
    EXPECT_EQ(AnimeKeys{}.find("imdb:tt7"), (AnimeInfo{}));
}

TEST(AnimeLists, DecimalNumbers) {
    struct Case {
        std::string_view text;
        std::optional<std::uint64_t> value;
    };
    const std::vector<Case> cases{{"0", 0},    {"+42", 42},  {"007", 7},        {"", std::nullopt},
                                  {"+", std::nullopt},     {"++1", std::nullopt}, {"-1", std::nullopt},
                                  {" 1", std::nullopt},    {"1.0", std::nullopt},
                                  {"18446744073709551615", UINT64_MAX}, {"18446744073709551616", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(parse_decimal_u64(c.text), c.value) << c.text;
}

TEST(AnimeLists, SavedCopyRoundTripAndRefusals) {
    SavedLists saved;
    saved.updated_unix = 1700000000;
    saved.keys.add_anime("imdb:tt1");
    saved.keys.add_anime("tmdb:tv:2");
    saved.keys.add_dubbed("tmdb:tv:2");
    saved.keys.add_anime("imdb:tt\"odd\\\n");
    const std::string text = write_saved_lists(saved);
    EXPECT_EQ(text.find_first_of(" \n"), std::string::npos) << text; // compact
    EXPECT_TRUE(text.starts_with(R"({"updated_unix":1700000000,"anime":[)")) << text;
    EXPECT_EQ(read_saved_lists(text), saved);

    const std::vector<std::string_view> unreadable{
        R"({"anime":[],"dubbed":[]})",
        R"({"updated_unix":1,"dubbed":[]})",
        R"({"updated_unix":1,"anime":[]})",
        R"({"updated_unix":1,"updated_unix":2,"anime":[],"dubbed":[]})",
        R"({"updated_unix":1,"anime":[],"anime":[],"dubbed":[]})",
        R"({"updated_unix":-1,"anime":[],"dubbed":[]})",
        R"({"updated_unix":1.5,"anime":[],"dubbed":[]})",
        R"({"updated_unix":"1","anime":[],"dubbed":[]})",
        R"({"updated_unix":1,"anime":[1],"dubbed":[]})",
        R"({"updated_unix":1,"anime":"imdb:tt1","dubbed":[]})",
        R"([1])",
        R"({"updated_unix":1,"anime":[],"dubbed":[]} x)",
        "",
    };
    for (auto text_case : unreadable) EXPECT_FALSE(read_saved_lists(text_case)) << text_case;
    EXPECT_TRUE(read_saved_lists(R"({"dubbed":[],"extra":true,"anime":["imdb:tt1"],"updated_unix":0})"));
}

TEST(AnimeLists, Staleness) {
    struct Case {
        std::int64_t now;
        std::uint64_t updated;
        bool stale;
    };
    const std::vector<Case> cases{
        {1'000'000, 1'000'000 - 86'399, false}, {1'000'000, 1'000'000 - 86'400, false},
        {1'000'000, 1'000'000 - 86'401, true},  {1'000'000, 0, true},
        {1'000'000, 2'000'000, false},          // from the future
        {-5, 0, false},                         // a clock before 1970
        {0, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(anime_index_is_stale(c.now, c.updated), c.stale) << c.now << " " << c.updated;
}

TEST(AnimeLists, Utf8Check) {
    EXPECT_TRUE(is_valid_utf8("plain \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
    EXPECT_FALSE(is_valid_utf8("cut \xC3"));
    EXPECT_FALSE(is_valid_utf8("latin-1 \xE9t\xE9"));
    EXPECT_FALSE(is_valid_utf8("surrogate \xED\xA0\x80"));
}

} // namespace
} // namespace nortavine::anime
