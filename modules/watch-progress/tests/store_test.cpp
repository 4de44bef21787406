// The progress table's statements against a real database file in a temporary folder.
#include "adapters/progress_store.hpp"

#include "fake_catalog.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nortavine::watch_progress {
namespace {

using namespace std::chrono_literals;
using testing_support::TempFolder;

const MediaId kFilm{MediaIdKind::Imdb, "tt0111161"};
const MediaId kShow{MediaIdKind::TmdbTv, "1399"};

MediaRef film(std::string title = "The Film") {
    return MediaRef{kFilm, std::move(title), "1994", "https://img.test/p.jpg", MediaKind::Movie};
}

ProgressWrite write_of(MediaRef media, std::string episode, std::int64_t position, std::optional<std::int64_t> duration,
                       bool finished, std::int64_t time, bool only_if_newer = false) {
    return ProgressWrite{"", std::move(media), std::move(episode), position, duration, finished, time, only_if_newer};
}

class ProgressStore : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = open_module_database(folder_.path() / "watch-progress.sqlite", progress_migrations());
        ASSERT_TRUE(opened) << opened.error().message;
        db_.emplace(std::move(*opened));
    }

    void write(const ProgressWrite& w) { ASSERT_TRUE(write_progress(*db_, w)) << "write failed"; }
    void exec(const std::string& sql) { ASSERT_TRUE(db_->exec(sql)) << sql; }
    ProgressEntry entry(const MediaId& id, const std::string& episode = "") {
        auto read = read_entry(*db_, "", fmt_media_id(id), episode);
        EXPECT_TRUE(read && *read);
        return read && *read ? **read : ProgressEntry{};
    }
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

    TempFolder folder_;
    std::optional<Database> db_;
};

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
        ASSERT_EQ(parsed.has_value(), c.episode.has_value()) << c.key;
        if (parsed) {
            EXPECT_EQ(*parsed, (EpisodeRef{kShow, c.episode->first, c.episode->second})) << c.key;
        }
    }
    EXPECT_EQ(episode_key(EpisodeRef{kShow, 2, 7}), "2:7");
    EXPECT_EQ(episode_key(std::nullopt), "");
}

TEST(ProgressTexts, OnlyLowerCaseMovieReadsAsAFilm) {
    EXPECT_EQ(kind_text(MediaKind::Movie), "movie");
    EXPECT_EQ(kind_text(MediaKind::Series), "series");
    EXPECT_EQ(kind_text(MediaKind::Other), "series");
    EXPECT_EQ(kind_from_text("movie"), MediaKind::Movie);
    for (auto text : {"Movie", "film", "series", "", "movie "}) EXPECT_EQ(kind_from_text(text), MediaKind::Series) << text;
    EXPECT_EQ(whole_milliseconds(1999999ns), 1);
    EXPECT_EQ(whole_milliseconds(5s + 250ms), 5250);
}

TEST_F(ProgressStore, FreshDatabaseHasTheTableAtVersionOne) {
    EXPECT_EQ(row_text("PRAGMA user_version"), "1");
    EXPECT_EQ(row_text("SELECT group_concat(name, ',') FROM pragma_index_list('progress') WHERE origin = 'c'"),
              "progress_recent");
}

TEST_F(ProgressStore, FinishesAndProgressFollowTheUpdateRules) {
    // A finish for an unknown key inserts position 0, no length, finished.
    write(write_of(film(), "", 0, std::nullopt, true, 100));
    EXPECT_EQ(row_text("SELECT position_ms || '|' || ifnull(duration_ms, 'NULL') || '|' || finished FROM progress"),
              "0|NULL|1");
    // Progress with a length, then a finish without one keeps both.
    write(write_of(film(), "", 60'000, 6'000'000, false, 101));
    write(write_of(film(), "", 0, std::nullopt, true, 102));
    EXPECT_EQ(row_text("SELECT position_ms || '|' || duration_ms || '|' || finished FROM progress"), "60000|6000000|1");
    // A later progress write without length sets finished back and keeps the stored length.
    write(write_of(film(), "", 90'000, std::nullopt, false, 103));
    EXPECT_EQ(row_text("SELECT position_ms || '|' || duration_ms || '|' || finished FROM progress"), "90000|6000000|0");
    // A write without poster clears it; kind and year keep their first values.
    MediaRef renamed{kFilm, "Renamed", "2001", std::nullopt, MediaKind::Series};
    write(write_of(renamed, "", 95'000, std::nullopt, false, 104));
    EXPECT_EQ(row_text("SELECT title || '|' || kind || '|' || year || '|' || ifnull(poster, 'NULL') FROM progress"),
              "Renamed|movie|1994|NULL");
}

TEST_F(ProgressStore, OnlyIfNewerNeedsAStrictlyLaterTime) {
    write(write_of(film(), "", 10'000, 100'000, false, 500));
    write(write_of(film(), "", 20'000, 100'000, false, 500, true));
    EXPECT_EQ(entry(kFilm).position, 10s);
    write(write_of(film(), "", 20'000, 100'000, false, 499, true));
    EXPECT_EQ(entry(kFilm).position, 10s);
    write(write_of(film(), "", 30'000, 100'000, false, 501, true));
    EXPECT_EQ(entry(kFilm).position, 30s);
    EXPECT_EQ(entry(kFilm).updated_unix, 501);
}

TEST_F(ProgressStore, RowsReadBackClampedAndTyped) {
    exec("INSERT INTO progress VALUES ('', 'imdb:tt1', '', 'movie', 'Neg', NULL, NULL, -5, NULL, 2, 7)");
    exec("INSERT INTO progress VALUES ('', 'imdb:tt2', '', 'film', 'Zero', NULL, NULL, 5, 0, 0, 8)");
    auto neg = entry(MediaId{MediaIdKind::Imdb, "tt1"});
    EXPECT_EQ(neg.position, 0ns);
    EXPECT_FALSE(neg.duration);
    EXPECT_TRUE(neg.finished);
    EXPECT_EQ(neg.title, (MediaRef{MediaId{MediaIdKind::Imdb, "tt1"}, "Neg", std::nullopt, std::nullopt, MediaKind::Movie}));
    auto zero = entry(MediaId{MediaIdKind::Imdb, "tt2"});
    EXPECT_EQ(zero.duration, 0ns);
    EXPECT_EQ(zero.title.kind, MediaKind::Series);
    EXPECT_FALSE(zero.episode);
    // A wrongly typed column fails the read as a whole.
    exec("UPDATE progress SET position_ms = 'soon' WHERE media_id = 'imdb:tt2'");
    EXPECT_FALSE(read_latest_entries(*db_, ""));
}

TEST_F(ProgressStore, UnparsableIdsAreSkippedButKeepTheirKey) {
    exec("INSERT INTO progress VALUES ('', 'imdb:bogus', '', 'movie', 'Bad', NULL, NULL, 40000, NULL, 0, 9)");
    write(write_of(film(), "", 40'000, std::nullopt, false, 5));
    auto latest = read_latest_entries(*db_, "");
    ASSERT_TRUE(latest);
    ASSERT_EQ(latest->size(), 1u);
    EXPECT_EQ(latest->front().title.id, kFilm);
    auto bad = read_entry(*db_, "", "imdb:bogus", "");
    ASSERT_TRUE(bad);
    EXPECT_FALSE(*bad);
    EXPECT_FALSE(db_->exec("INSERT INTO progress VALUES ('', 'imdb:bogus', '', 'movie', 'x', NULL, NULL, 1, NULL, 0, 1)"));
}

TEST_F(ProgressStore, LatestTakesTheNewestRowPerTitleLaterInsertWinningTies) {
    MediaRef show{kShow, "Show", std::nullopt, std::nullopt, MediaKind::Series};
    write(write_of(show, "1:1", 50'000, std::nullopt, false, 10));
    write(write_of(show, "1:2", 60'000, std::nullopt, false, 10));
    write(write_of(film(), "", 70'000, std::nullopt, false, 9));
    auto latest = read_latest_entries(*db_, "");
    ASSERT_TRUE(latest);
    ASSERT_EQ(latest->size(), 2u);
    EXPECT_EQ((*latest)[0].episode, (EpisodeRef{kShow, 1, 2}));
    EXPECT_EQ((*latest)[1].title.id, kFilm);
    auto episodes = read_episode_entries(*db_, "", fmt_media_id(kShow));
    ASSERT_TRUE(episodes);
    ASSERT_EQ(episodes->size(), 2u);
    EXPECT_EQ((*episodes)[0].episode->episode, 2u);
    // Other scopes are not read.
    auto other = read_latest_entries(*db_, "0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->empty());
}

TEST_F(ProgressStore, LatestStopsAtForty) {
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
    write(write_of(MediaRef{kShow, "Show", std::nullopt, std::nullopt, MediaKind::Movie}, "", 1, std::nullopt, false, 12));
    ASSERT_TRUE(delete_movie(*db_, "", fmt_media_id(kShow)));
    EXPECT_EQ(row_text("SELECT group_concat(episode, ',') FROM progress"), "1:1,1:2");
    ASSERT_TRUE(delete_unfinished(*db_, "", fmt_media_id(kShow)));
    EXPECT_EQ(row_text("SELECT group_concat(episode, ',') FROM progress"), "1:1");
    auto finished = read_movie_finished(*db_, "", fmt_media_id(kShow));
    ASSERT_TRUE(finished);
    EXPECT_FALSE(*finished);
}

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
    EXPECT_EQ(*again, 0);
    EXPECT_EQ(row_text("SELECT count(*) FROM progress WHERE profile = '" + kid + "'"), "1");
}

} // namespace
} // namespace nortavine::watch_progress
