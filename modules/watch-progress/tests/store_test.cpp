// The progress table's statements against a real database file in a temporary folder.
#include "adapters/progress_store.hpp"
#include "credential_checks.hpp"

#include "fake_catalog.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nortavine::watch_progress {
namespace {

using namespace std::chrono_literals;
using testing_support::TempFolder;
using testing_support::database_bytes;

// Exercises how watch positions are keyed, written, read back, copied between profiles and
// deleted, and how a migration strips credentials from stored posters. Fixture tests start on an
// empty table opened with the full migration list. Rows go in through write_progress, or by raw
// SQL where a test needs values such as a negative position. Results come back through the typed
// readers, or as raw column text where the stored value itself matters. The migration test manages
// its own folder, because it opens one file twice: first at the older table version, then with the
// full list.
const MediaId kFilm{MediaIdKind::Imdb, "tt0111161"};
const MediaId kShow{MediaIdKind::TmdbTv, "1399"};

// Carries a year and a poster so that later writes can show which stored values they replace,
// clear or leave alone.
MediaRef film(std::string title = "The Film") {
    return MediaRef{kFilm, std::move(title), "1994", "https://img.test/p.jpg", MediaKind::Movie};
}

// Position and duration are milliseconds, and time ends up in updated_unix. The profile is left
// empty, which is the account scope; a test that needs another profile sets the field afterwards.
ProgressWrite write_of(MediaRef media, std::string episode, std::int64_t position, std::optional<std::int64_t> duration,
                       bool finished, std::int64_t time, bool only_if_newer = false) {
    return ProgressWrite{"", std::move(media), std::move(episode), position, duration, finished, time, only_if_newer};
}

// GoogleTest builds a new fixture object for each test, so no rows carry over from one test to the
// next.
class ProgressStore : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the helpers may dereference db_
    // without checking it.
    void SetUp() override {
        auto opened = open_module_database(folder_.path() / "watch-progress.sqlite", progress_migrations());
        ASSERT_TRUE(opened) << opened.error().message;
        db_.emplace(std::move(*opened));
    }

    // A failed ASSERT leaves only this helper, not the calling test. The test is marked as failed
    // but runs on with the row missing.
    void write(const ProgressWrite& w) { ASSERT_TRUE(write_progress(*db_, w)) << "write failed"; }
    void exec(const std::string& sql) { ASSERT_TRUE(db_->exec(sql)) << sql; }
    // The outer result tells whether the read worked, the inner one whether there was an entry.
    // ASSERT cannot be used in a function that returns a value, so both are checked with EXPECT
    // and a default entry is returned on failure.
    ProgressEntry entry(const MediaId& id, const std::string& episode = "") {
        auto read = read_entry(*db_, "", fmt_media_id(id), episode);
        EXPECT_TRUE(read && *read);
        return read && *read ? **read : ProgressEntry{};
    }
    // Gives the first column of the first row as text. SQL NULL becomes the word NULL, so a test
    // can tell it from an empty string.
    std::string row_text(const std::string& sql) {
        auto statement = db_->prepare(sql);
        if (!statement) {
            ADD_FAILURE() << sql;
            return "";
        }
        auto row = statement->step();
        EXPECT_TRUE(row && *row) << sql;
        if (!row || !*row) return "";
        return statement->column_is_null(0) ? "NULL" : std::string(statement->column_text(0));
    }

    // Must stay declared before db_: members are destroyed in reverse order, so the database goes
    // first, while its folder object still exists.
    TempFolder folder_;
    std::optional<Database> db_;
};

// Each half must fit 32 unsigned bits: 4294967295 is the largest accepted, and 4294967296 fails
// the whole key. One leading plus per half is allowed; a minus, a second plus, a space, an empty
// half or a third part is not.
TEST(ProgressTexts, EpisodeKeysParseOnlyTwoUnsignedHalves) {
    struct Case {
        std::string key;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> episode;
    };
    const Case cases[] = {
        {"1:2", std::pair{1u, 2u}},  {"+1:+2", std::pair{1u, 2u}}, {"0:4294967295", std::pair{0u, 4294967295u}},
        {"1:2:3", std::nullopt},     {"-1:2", std::nullopt},       {":2", std::nullopt},
        {"1:", std::nullopt},        {"1", std::nullopt},          {"", std::nullopt},
        {"4294967296:1", std::nullopt}, {"1: 2", std::nullopt},    {"++1:2", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = parse_episode_key(c.key, kShow);
        // Has to be fatal: the block below dereferences c.episode whenever parsed holds a value,
        // which is valid only if the two agree.
        ASSERT_EQ(parsed.has_value(), c.episode.has_value()) << c.key;
        if (parsed) {
            EXPECT_EQ(*parsed, (EpisodeRef{kShow, c.episode->first, c.episode->second})) << c.key;
        }
    }
    EXPECT_EQ(episode_key(EpisodeRef{kShow, 2, 7}), "2:7");
    // The empty string is the episode key that film rows are stored under.
    EXPECT_EQ(episode_key(std::nullopt), "");
}

TEST(ProgressTexts, OnlyLowerCaseMovieReadsAsAFilm) {
    EXPECT_EQ(kind_text(MediaKind::Movie), "movie");
    EXPECT_EQ(kind_text(MediaKind::Series), "series");
    // Other does not survive a round trip: it is stored as "series" and reads back as Series.
    EXPECT_EQ(kind_text(MediaKind::Other), "series");
    EXPECT_EQ(kind_from_text("movie"), MediaKind::Movie);
    for (auto text : {"Movie", "film", "series", "", "movie "}) EXPECT_EQ(kind_from_text(text), MediaKind::Series) << text;
    // Whole milliseconds are cut, not rounded: 1,999,999 ns is nearly 2 ms but gives 1.
    EXPECT_EQ(whole_milliseconds(1999999ns), 1);
    EXPECT_EQ(whole_milliseconds(5s + 250ms), 5250);
}

TEST_F(ProgressStore, FreshDatabaseHasTheTableAtTheLatestVersion) {
    // user_version is the number SQLite keeps in the file header, used here as the migration
    // count. A new migration changes this expectation.
    EXPECT_EQ(row_text("PRAGMA user_version"), "2");
    // Origin 'c' selects indexes made by CREATE INDEX, leaving out those SQLite makes by itself
    // for primary keys and unique constraints.
    EXPECT_EQ(row_text("SELECT group_concat(name, ',') FROM pragma_index_list('progress') WHERE origin = 'c'"),
              "progress_recent");
}

TEST_F(ProgressStore, FinishesAndProgressFollowTheUpdateRules) {
    // A finish for an unknown key inserts position 0, no length, finished.
    write(write_of(film(), "", 0, std::nullopt, true, 100));
    // In SQL, joining text with NULL gives NULL for the whole expression, so the absent length
    // needs ifnull to keep the other two values visible.
    EXPECT_EQ(row_text("SELECT position_ms || '|' || ifnull(duration_ms, 'NULL') || '|' || finished FROM progress"),
              "0|NULL|1");
    // Progress with a length, then a finish without one keeps both.
    write(write_of(film(), "", 60'000, 6'000'000, false, 101));
    write(write_of(film(), "", 0, std::nullopt, true, 102));
    // The finishing write passed position 0, yet 60000 stays. Without ifnull here, a lost length
    // would turn the whole text into NULL and fail the comparison.
    EXPECT_EQ(row_text("SELECT position_ms || '|' || duration_ms || '|' || finished FROM progress"), "60000|6000000|1");
    // A later progress write without length sets finished back and keeps the stored length.
    write(write_of(film(), "", 90'000, std::nullopt, false, 103));
    EXPECT_EQ(row_text("SELECT position_ms || '|' || duration_ms || '|' || finished FROM progress"), "90000|6000000|0");
    // A write without poster clears it; kind and year keep their first values.
    MediaRef renamed{kFilm, "Renamed", "2001", std::nullopt, MediaKind::Series};
    // The row was first written as a movie from 1994, so the Series kind and the year 2001 passed
    // here must not reach it, while the new title must.
    write(write_of(renamed, "", 95'000, std::nullopt, false, 104));
    EXPECT_EQ(row_text("SELECT title || '|' || kind || '|' || year || '|' || ifnull(poster, 'NULL') FROM progress"),
              "Renamed|movie|1994|NULL");
}

TEST_F(ProgressStore, OnlyIfNewerNeedsAStrictlyLaterTime) {
    write(write_of(film(), "", 10'000, 100'000, false, 500));
    // Same time as the stored row, 500, so nothing changes. write() still expects success: a write
    // refused for its age is not an error.
    write(write_of(film(), "", 20'000, 100'000, false, 500, true));
    EXPECT_EQ(entry(kFilm).position, 10s);
    write(write_of(film(), "", 20'000, 100'000, false, 499, true));
    EXPECT_EQ(entry(kFilm).position, 10s);
    write(write_of(film(), "", 30'000, 100'000, false, 501, true));
    EXPECT_EQ(entry(kFilm).position, 30s);
    EXPECT_EQ(entry(kFilm).updated_unix, 501);
}

TEST_F(ProgressStore, RowsReadBackClampedAndTyped) {
    // Raw SQL puts in values to be converted on reading: position -5 must come back as 0, and a
    // finished value of 2 as true.
    exec("INSERT INTO progress VALUES ('', 'imdb:tt1', '', 'movie', 'Neg', NULL, NULL, -5, NULL, 2, 7)");
    exec("INSERT INTO progress VALUES ('', 'imdb:tt2', '', 'film', 'Zero', NULL, NULL, 5, 0, 0, 8)");
    auto neg = entry(MediaId{MediaIdKind::Imdb, "tt1"});
    EXPECT_EQ(neg.position, 0ns);
    EXPECT_FALSE(neg.duration);
    EXPECT_TRUE(neg.finished);
    EXPECT_EQ(neg.title, (MediaRef{MediaId{MediaIdKind::Imdb, "tt1"}, "Neg", std::nullopt, std::nullopt, MediaKind::Movie}));
    auto zero = entry(MediaId{MediaIdKind::Imdb, "tt2"});
    // A stored length of 0 reads as a known length of zero, unlike the NULL of the row above,
    // which reads as no length.
    EXPECT_EQ(zero.duration, 0ns);
    EXPECT_EQ(zero.title.kind, MediaKind::Series);
    EXPECT_FALSE(zero.episode);
    // A wrongly typed column fails the read as a whole.
    exec("UPDATE progress SET position_ms = 'soon' WHERE media_id = 'imdb:tt2'");
    // The other row is still readable, but the list gives an error rather than leaving out just
    // the bad row.
    EXPECT_FALSE(read_latest_entries(*db_, ""));
}

TEST_F(ProgressStore, UnparsableIdsAreSkippedButKeepTheirKey) {
    // At 40 seconds and time 9, this row is long enough to count and newer than the film at time
    // 5. It would head the list if its id could be parsed.
    exec("INSERT INTO progress VALUES ('', 'imdb:bogus', '', 'movie', 'Bad', NULL, NULL, 40000, NULL, 0, 9)");
    write(write_of(film(), "", 40'000, std::nullopt, false, 5));
    auto latest = read_latest_entries(*db_, "");
    ASSERT_TRUE(latest);
    ASSERT_EQ(latest->size(), 1u);
    EXPECT_EQ(latest->front().title.id, kFilm);
    auto bad = read_entry(*db_, "", "imdb:bogus", "");
    // The read itself succeeds and finds no entry; an id that cannot be parsed is not reported as
    // an error.
    ASSERT_TRUE(bad);
    EXPECT_FALSE(*bad);
    // The skipped row still holds its profile, media id and episode, so a second insert with the
    // same three must fail even though its other values differ.
    EXPECT_FALSE(db_->exec("INSERT INTO progress VALUES ('', 'imdb:bogus', '', 'movie', 'x', NULL, NULL, 1, NULL, 0, 1)"));
}

TEST_F(ProgressStore, LatestTakesTheNewestRowPerTitleLaterInsertWinningTies) {
    MediaRef show{kShow, "Show", std::nullopt, std::nullopt, MediaKind::Series};
    write(write_of(show, "1:1", 50'000, std::nullopt, false, 10));
    // Both episodes carry time 10, so only the order of insertion can decide between them, and 1:2
    // went in last.
    write(write_of(show, "1:2", 60'000, std::nullopt, false, 10));
    write(write_of(film(), "", 70'000, std::nullopt, false, 9));
    auto latest = read_latest_entries(*db_, "");
    ASSERT_TRUE(latest);
    ASSERT_EQ(latest->size(), 2u);
    EXPECT_EQ((*latest)[0].episode, (EpisodeRef{kShow, 1, 2}));
    EXPECT_EQ((*latest)[1].title.id, kFilm);
    auto episodes = read_episode_entries(*db_, "", fmt_media_id(kShow));
    ASSERT_TRUE(episodes);
    // Unlike the latest list, the episode list does not reduce a title to a single row.
    ASSERT_EQ(episodes->size(), 2u);
    EXPECT_EQ((*episodes)[0].episode->episode, 2u);
    // Other scopes are not read.
    auto other = read_latest_entries(*db_, "0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->empty());
}

// A few seconds of the next episode do not move a series' place: the row before them is read,
// and the series keeps its turn by its newest change.
TEST_F(ProgressStore, LatestPassesRowsTooShortToMarkAPlace) {
    MediaRef show{kShow, "Show", std::nullopt, std::nullopt, MediaKind::Series};
    const MediaRef other_show{MediaId{MediaIdKind::TmdbTv, "7"}, "Other", std::nullopt, std::nullopt, MediaKind::Series};
    const MediaRef short_film{MediaId{MediaIdKind::Imdb, "tt9"}, "Short", std::nullopt, std::nullopt, MediaKind::Movie};
    write(write_of(show, "1:1", 42'000, 3'000'000, false, 10));
    write(write_of(film(), "", 70'000, std::nullopt, false, 15));
    // Six seconds are too few to mark a place, but time 20 still lifts the show above the film at
    // time 15. The list therefore starts with the show, at episode 1:1.
    write(write_of(show, "1:2", 6'000, 3'000'000, false, 20));
    // Position 0 would be too short by itself; being finished is what makes this row count.
    write(write_of(other_show, "1:1", 0, std::nullopt, true, 11));
    // One millisecond below the 30 second limit, so 1:1 remains the place of this series.
    write(write_of(other_show, "1:2", 29'999, std::nullopt, false, 12));
    // The newest write of them all, at time 30, yet the title must be absent because its single
    // row is neither finished nor long enough.
    write(write_of(short_film, "", 5'000, std::nullopt, false, 30));
    auto latest = read_latest_entries(*db_, "");
    ASSERT_TRUE(latest);
    ASSERT_EQ(latest->size(), 3u) << "a title with no row that marks a place is not read";
    EXPECT_EQ((*latest)[0].episode, (EpisodeRef{kShow, 1, 1})) << "the series just played comes first";
    EXPECT_EQ((*latest)[0].position, 42s);
    EXPECT_EQ((*latest)[1].title.id, kFilm);
    EXPECT_EQ((*latest)[2].episode, (EpisodeRef{other_show.id, 1, 1}));
    EXPECT_TRUE((*latest)[2].finished) << "a watched episode still marks its series' place";

    // Once the next episode's own watch counts, it is the place.
    write(write_of(show, "1:2", 30'000, 3'000'000, false, 21));
    latest = read_latest_entries(*db_, "");
    ASSERT_TRUE(latest);
    ASSERT_FALSE(latest->empty());
    EXPECT_EQ(latest->front().episode, (EpisodeRef{kShow, 1, 2}));
    EXPECT_EQ(latest->front().position, 30s);
}

TEST_F(ProgressStore, LatestStopsAtForty) {
    // Ids tt100 to tt144 get times 1000 to 1044. The forty newest are tt144 down to tt105, and
    // tt100 to tt104 fall off the end. The 40 second position keeps the short-row rule from
    // interfering.
    for (int i = 0; i < 45; ++i)
        write(write_of(MediaRef{MediaId{MediaIdKind::Imdb, "tt" + std::to_string(100 + i)}, "T", std::nullopt,
                                std::nullopt, MediaKind::Movie},
                       "", 40'000, std::nullopt, false, 1000 + i));
    auto latest = read_latest_entries(*db_, "");
    ASSERT_TRUE(latest);
    ASSERT_EQ(latest->size(), 40u);
    EXPECT_EQ(latest->front().title.id.value, "tt144");
    EXPECT_EQ(latest->back().title.id.value, "tt105");
}

TEST_F(ProgressStore, DeletesTouchOnlyTheirRows) {
    MediaRef show{kShow, "Show", std::nullopt, std::nullopt, MediaKind::Series};
    write(write_of(show, "1:1", 50'000, std::nullopt, true, 10));
    write(write_of(show, "1:2", 60'000, std::nullopt, false, 11));
    // A row under the show's own id but with no episode, so delete_movie has to choose by the
    // empty episode key and not by media id alone.
    write(write_of(MediaRef{kShow, "Show", std::nullopt, std::nullopt, MediaKind::Movie}, "", 1, std::nullopt, false, 12));
    ASSERT_TRUE(delete_movie(*db_, "", fmt_media_id(kShow)));
    EXPECT_EQ(row_text("SELECT group_concat(episode, ',') FROM progress"), "1:1,1:2");
    ASSERT_TRUE(delete_unfinished(*db_, "", fmt_media_id(kShow)));
    EXPECT_EQ(row_text("SELECT group_concat(episode, ',') FROM progress"), "1:1");
    auto finished = read_movie_finished(*db_, "", fmt_media_id(kShow));
    ASSERT_TRUE(finished);
    // Episode 1:1 is still stored as finished, but it does not answer for the film row, which is
    // gone. A missing row reads as not finished, without an error.
    EXPECT_FALSE(*finished);
}

// The profile's row has time 50 against 40 in the account, so it wins. Its year replaces the
// stored one, which an ordinary write would not do, while the account row keeps its kind.
TEST_F(ProgressStore, CopyIntoTheAccountScopeTakesNewerRowsOnce) {
    const std::string kid = "0123456789abcdef0123456789abcdef";
    auto in_kid = write_of(film(), "", 80'000, 100'000, false, 50);
    in_kid.profile = kid;
    in_kid.media.year = "2020";
    in_kid.media.kind = MediaKind::Series;
    write(write_of(film(), "", 10'000, std::nullopt, false, 40));
    write(in_kid);
    auto copied = copy_profile_into_account(*db_, kid);
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, 1);
    EXPECT_EQ(row_text("SELECT position_ms || '|' || year || '|' || kind FROM progress WHERE profile = ''"),
              "80000|2020|movie");
    auto again = copy_profile_into_account(*db_, kid);
    ASSERT_TRUE(again);
    // After the first copy both rows have time 50, and an equal time is not newer, so repeating
    // the copy changes nothing.
    EXPECT_EQ(*again, 0);
    // The rows are copied, not moved: the profile keeps its own.
    EXPECT_EQ(row_text("SELECT count(*) FROM progress WHERE profile = '" + kid + "'"), "1");
}

TEST(ProgressMigration, CredentialsLeaveStoredPostersAndNothingElseChanges) {
    TempFolder folder;
    const auto path = folder.path() / "watch-progress.sqlite";
    const std::string token = "PLEXTOKEN-31f0";
    const std::string key = "JFKEY-c07d";
    const std::string password = "XTREAMPASS-a9e4";
    // profile, media id, episode, poster (NULL when absent), position, duration (NULL), finished, time
    const std::vector<std::array<std::string, 8>> rows{
        {"", "imdb:tt1", "", "http://plex.test/library/metadata/1/thumb/9?X-Plex-Token=" + token, "5000", "60000", "0", "100"},
        {"0123456789abcdef0123456789abcdef", "tmdb:tv:2", "1:2", "https://jf.test/Items/2/Images/Primary?tag=t&api_key=" + key,
         "7", "NULL", "1", "200"},
        {"", "tmdb:tv:2", "1:3", "http://iptv.test/series/alice/" + password + "/55.jpg", "9", "90", "0", "300"},
        {"", "imdb:tt4", "", "http://alice:" + password + "@img.test/p.jpg", "0", "0", "0", "400"},
        {"", "imdb:tt5", "", "https://image.tmdb.org/t/p/w500/x.jpg", "1", "2", "0", "500"},
        {"", "imdb:tt6", "", "NULL", "3", "NULL", "0", "600"},
        {"", "not an id", "", "http://h/p?ApiKey=" + key, "4", "NULL", "0", "700"},
    };
    {
        // Written by a build before the cleaning, which left copies in freed space.
        auto db = open_module_database(path, progress_migrations().first(1));
        ASSERT_TRUE(db) << db.error().message;
        // With secure_delete on, SQLite overwrites deleted content with zeros. It has to be off
        // for the deleted posters below to stay in the file.
        ASSERT_TRUE(db->exec("PRAGMA secure_delete = OFF"));
        // Inserting in list order into an empty table gives row ids 1 to 7, which the comparison
        // after the migration relies on.
        for (const auto& row : rows) {
            auto insert = db->prepare("INSERT INTO progress (profile, media_id, episode, kind, title, year, poster, "
                                      "position_ms, duration_ms, finished, updated_unix) VALUES (?1, ?2, ?3, 'series', "
                                      "?2 || ' title', '1999', ?4, ?5, ?6, ?7, ?8)");
            ASSERT_TRUE(insert);
            insert->bind(1, row[0]).bind(2, row[1]).bind(3, row[2]);
            // The word NULL in the test data stands for a real SQL NULL and must be bound as one,
            // not as four letters.
            row[3] == "NULL" ? insert->bind(4, nullptr) : insert->bind(4, row[3]);
            insert->bind(5, std::stoll(row[4]));
            row[5] == "NULL" ? insert->bind(6, nullptr) : insert->bind(6, std::stoll(row[5]));
            insert->bind(7, std::stoll(row[6])).bind(8, std::stoll(row[7]));
            ASSERT_TRUE(insert->run());
        }
        ASSERT_TRUE(db->exec("INSERT INTO progress (profile, media_id, episode, kind, title, poster, position_ms, "
                             "updated_unix) VALUES ('', 'imdb:gone', '', 'movie', 'Gone', 'http://h/p?X-Plex-Token=" +
                             token + "', 1, 1)"));
        ASSERT_TRUE(db->exec("DELETE FROM progress WHERE media_id = 'imdb:gone'"));
        // Enough rows, deleted again, to leave whole pages of them free.
        for (int i = 0; i < 60; ++i)
            ASSERT_TRUE(db->exec("INSERT INTO progress (profile, media_id, episode, kind, title, poster, position_ms, "
                                 "updated_unix) VALUES ('', 'imdb:filler" + std::to_string(i) + "', '', 'movie', 'F', "
                                 "'http://h/p?api_key=" + key + "&pad=" + std::string(300, 'p') + "', 1, 1)"));
        ASSERT_TRUE(db->exec("DELETE FROM progress WHERE title = 'F'"));
        // Puts an ordinary parameter after the token, so the migration must cut the token out of
        // the middle: "9?X-Plex-Token=...&w=300" has to become "9?w=300".
        ASSERT_TRUE(db->exec("UPDATE progress SET poster = poster || '&w=300' WHERE media_id = 'imdb:tt1'"));
    }
    // Read after the block above has destroyed its connection. These checks give the final search
    // its meaning: text that was never in the file would also be absent at the end.
    const std::string before = database_bytes(path);
    ASSERT_NE(before.find(token), std::string::npos);
    ASSERT_NE(before.find(password), std::string::npos);
    // Only the deleted filler rows had "&pad" after the key, so finding it shows that freed space
    // still holds their text.
    ASSERT_NE(before.find(key + "&pad"), std::string::npos);

    const std::string columns = "rowid, profile, media_id, episode, kind, title, year, ifnull(poster, 'NULL'), "
                                "position_ms, ifnull(duration_ms, 'NULL'), finished, updated_unix";
    {
        // The full list on the same file runs the migration that the first opening left out.
        auto db = open_module_database(path, progress_migrations());
        ASSERT_TRUE(db) << db.error().message;
        auto select = db->prepare("SELECT " + columns + " FROM progress ORDER BY rowid");
        ASSERT_TRUE(select);
        // Query credentials and user information are cut out and the rest of the address is kept;
        // a question mark with nothing left after it goes too. The address with the password in
        // its path becomes NULL as a whole. The last row is treated as well, although its media id
        // is not a valid one.
        const std::vector<std::string> expected_posters{
            "http://plex.test/library/metadata/1/thumb/9?w=300", "https://jf.test/Items/2/Images/Primary?tag=t", "NULL",
            "http://img.test/p.jpg", "https://image.tmdb.org/t/p/w500/x.jpg", "NULL", "http://h/p"};
        std::size_t at = 0;
        while (*select->step()) {
            // Stops before an unexpected extra row could index past the end of rows and
            // expected_posters.
            ASSERT_LT(at, rows.size());
            const auto& row = rows[at];
            EXPECT_EQ(select->column_int64(0), static_cast<std::int64_t>(at + 1)); // row ids kept
            EXPECT_EQ(select->column_text(1), row[0]);
            EXPECT_EQ(select->column_text(2), row[1]);
            EXPECT_EQ(select->column_text(3), row[2]);
            EXPECT_EQ(select->column_text(4), "series");
            EXPECT_EQ(select->column_text(5), row[1] + " title");
            EXPECT_EQ(select->column_text(6), "1999");
            EXPECT_EQ(select->column_text(7), expected_posters[at]) << row[1];
            // SQLite converts the integer columns to text on request, so they compare directly
            // with the strings of the test data.
            EXPECT_EQ(select->column_text(8), row[4]);
            EXPECT_EQ(select->column_text(9), row[5]);
            EXPECT_EQ(select->column_text(10), row[6]);
            EXPECT_EQ(select->column_text(11), row[7]);
            ++at;
        }
        // The loop alone would also pass if rows had been lost from the end.
        EXPECT_EQ(at, rows.size());
        // In SQLite an index is dropped together with its table, so a migration that rebuilds the
        // table must create this one again.
        auto index = db->prepare("SELECT COUNT(*) FROM pragma_index_list('progress') WHERE name = 'progress_recent'");
        ASSERT_TRUE(index && *index->step());
        EXPECT_EQ(index->column_int64(0), 1);
    }
    const std::string after = database_bytes(path);
    // Searches the raw bytes rather than the rows, because SQLite can leave old content in free
    // pages where no query would show it.
    for (const auto& secret : {token, key, password}) EXPECT_EQ(after.find(secret), std::string::npos) << secret;
}

} // namespace
} // namespace nortavine::watch_progress
