// The account's Live TV database on an open connection: schema and seeds, favourites and
// recents, settings, the two kinds of guide rows and their replacement, the window and search.
#include "adapters/store.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace nortavine::live_tv {
namespace {

using live_tv_testing::TempDir;

// Each test gets its own fixture and so its own temporary directory. The Database a test holds is
// a local of the test body, so it closes before dir goes away. A database that does not open ends
// the test with the error's message as an exception.
class StoreTest : public ::testing::Test {
protected:
    Database open() {
        auto db = open_module_database(dir.path() / "live-tv.sqlite", live_tv_migrations());
        if (!db) throw std::runtime_error(db.error().message);
        return std::move(*db);
    }
    TempDir dir;
};

Programme p(std::string channel, std::int64_t start, std::int64_t stop, std::string title,
            std::optional<std::string> description = {}, std::optional<std::string> category = {}) {
    return Programme{std::move(channel), start, stop, std::move(title), std::move(description), std::move(category)};
}

// Sorted so that a comparison does not depend on row order. Expected lists must therefore be
// written in byte order, which puts "T50" after "T350".
std::vector<std::string> titles(const std::vector<Programme>& list) {
    std::vector<std::string> out;
    for (const auto& programme : list) out.push_back(programme.title);
    std::sort(out.begin(), out.end());
    return out;
}

std::int64_t count(Database& db, std::string_view sql) {
    auto statement = db.prepare(sql);
    EXPECT_TRUE(statement);
    EXPECT_TRUE(statement->step().value_or(false));
    return statement->column_int64(0);
}

TEST_F(StoreTest, FreshDatabaseIsSeededAndOlderChoicesStay) {
    Database db = open();
    EXPECT_EQ(count(db, "PRAGMA user_version"), 6);
    EXPECT_EQ(read_setting_in(db, "countries").value(), "US, CA");
    EXPECT_EQ(read_setting_in(db, "hide-languages").value(), "French");
    // A setting that was not written reads as a success holding nullopt. That differs from one
    // stored as an empty string, which the upgraded database below returns as "".
    EXPECT_EQ(read_setting_in(db, "pin-live").value(), std::nullopt);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM settings"), 2);

    // A database made before the seeds, whose countries were emptied on purpose.
    const auto older = dir.path() / "older.sqlite";
    {
        // Only the first four migrations run here, and the inner scope closes this connection
        // before the file is opened again. On the second open the stored empty countries value
        // must survive, while hide-languages, which has no row yet, receives its seed.
        auto four = open_module_database(older, live_tv_migrations().first(4));
        ASSERT_TRUE(four);
        ASSERT_TRUE(write_setting_in(*four, "countries", ""));
    }
    auto upgraded = open_module_database(older, live_tv_migrations());
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(read_setting_in(*upgraded, "countries").value(), "");
    EXPECT_EQ(read_setting_in(*upgraded, "hide-languages").value(), "French");
}

TEST_F(StoreTest, FavouritesToggleAndRecentsKeepTheirOrder) {
    Database db = open();
    ASSERT_TRUE(toggle_favorite_in(db, "", "x1", 10));
    ASSERT_TRUE(toggle_favorite_in(db, "", "x2", 20));
    // The second toggle of x1 removes it, so x2 alone is left. The third, at 40, adds it again
    // with the new time, and it is listed ahead of x2 from 20: newest first.
    ASSERT_TRUE(toggle_favorite_in(db, "", "x1", 30));
    EXPECT_EQ(load_favorites_and_recents_in(db, "")->favorites, std::vector<std::string>{"x2"});
    ASSERT_TRUE(toggle_favorite_in(db, "", "x1", 40));
    EXPECT_EQ(load_favorites_and_recents_in(db, "")->favorites, (std::vector<std::string>{"x1", "x2"}));
    EXPECT_TRUE(load_favorites_and_recents_in(db, "other")->favorites.empty());

    // Channels c0 to c30 are recorded at times 100 to 130. Thirty are kept, so the oldest, c0,
    // falls out and c1 becomes the last.
    for (int i = 0; i < 31; ++i) ASSERT_TRUE(record_recent_in(db, "p", "c" + std::to_string(i), 100 + i));
    auto recents = load_favorites_and_recents_in(db, "p")->recents;
    ASSERT_EQ(recents.size(), 30u);
    EXPECT_EQ(recents.front(), "c30");
    EXPECT_EQ(recents.back(), "c1");
    // Recording c0 again at 500 brings it back at the front.
    ASSERT_TRUE(record_recent_in(db, "p", "c0", 500));
    EXPECT_EQ(load_favorites_and_recents_in(db, "p")->recents.front(), "c0");
    EXPECT_TRUE(load_favorites_and_recents_in(db, "")->recents.empty());

    // The recursion yields 0 to 2000, which is 2001 rows. Loading returns the newest 2000, from
    // f2000 down to f1, and leaves out f0. Plain SQL fills the table here without 2001 toggles.
    ASSERT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                        "INSERT INTO favorites SELECT 'many', 'f' || i, i FROM n"));
    auto many = load_favorites_and_recents_in(db, "many")->favorites;
    ASSERT_EQ(many.size(), 2000u);
    EXPECT_EQ(many.front(), "f2000");
    EXPECT_EQ(many.back(), "f1");
}

TEST_F(StoreTest, ReplacementsKeepTheOtherKindAndTheProvidersThatFailed) {
    Database db = open();
    EXPECT_EQ(read_guide_fetched_unix_in(db).value(), std::nullopt);
    // The keys 0 and 3 are provider slots, and the last argument is the fetch time. The extra
    // guide in the next call keeps its own time in the guides-fetched setting, so 100 and 200 must
    // not overwrite each other.
    ASSERT_TRUE(replace_provider_guide_in(db, {{0, {p("a", 0, 10, "A0")}}, {3, {p("b", 0, 10, "B3")}}}, 100));
    ASSERT_TRUE(replace_extra_guide_in(db, {p("+0:x", 0, 10, "X")}, {{"m1", "+0:x"}}, 200));
    EXPECT_EQ(read_guide_fetched_unix_in(db).value(), 100);
    EXPECT_EQ(read_setting_in(db, "guides-fetched").value(), "200");

    // Slot 3 did not answer this time: its programmes stay, slot 0's are replaced.
    ASSERT_TRUE(replace_provider_guide_in(db, {{0, {p("a", 0, 10, "A0 again")}}}, 300));
    auto all = programmes_in_window_in(db, {"a", "b", "+0:x"}, -100, 100).value();
    EXPECT_EQ(titles(all["a"]), std::vector<std::string>{"A0 again"});
    EXPECT_EQ(titles(all["b"]), std::vector<std::string>{"B3"});
    EXPECT_EQ(titles(all["+0:x"]), std::vector<std::string>{"X"});
    EXPECT_EQ(load_guide_aliases_in(db).value(), (AliasMap{{"m1", "+0:x"}}));

    // Replacing the extra guide with nothing removes its programmes and aliases, yet the time is
    // still stored, as "0" and not as an absent setting. The two rows left are "A0 again" and
    // "B3".
    ASSERT_TRUE(replace_extra_guide_in(db, {}, {}, 0));
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM programmes WHERE channel LIKE '+%'"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM programmes"), 2);
    EXPECT_TRUE(load_guide_aliases_in(db)->empty());
    EXPECT_EQ(read_setting_in(db, "guides-fetched").value(), "0");

    // A failing insert leaves everything as it was.
    ASSERT_TRUE(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON programmes WHEN NEW.title = 'boom' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger lets the first two rows through and refuses the third, so the replacement fails
    // partway. The old programme and the old fetch time of 300 must both still be there, which
    // holds only if rows and time change together or not at all.
    EXPECT_FALSE(replace_provider_guide_in(db, {{0, {p("a", 0, 10, "new"), p("a", 0, 10, "new"), p("a", 0, 10, "boom")}}}, 900));
    EXPECT_EQ(read_guide_fetched_unix_in(db).value(), 300);
    EXPECT_EQ(titles(programmes_in_window_in(db, {"a"}, -100, 100).value()["a"]), std::vector<std::string>{"A0 again"});

    // Resetting makes both fetch times read as absent, not zero, and leaves the programmes in
    // place.
    ASSERT_TRUE(reset_guide_fetch_times_in(db));
    EXPECT_EQ(read_guide_fetched_unix_in(db).value(), std::nullopt);
    EXPECT_EQ(read_setting_in(db, "guides-fetched").value(), std::nullopt);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM programmes"), 2);
}

TEST_F(StoreTest, WindowSearchAndSports) {
    Database db = open();
    std::vector<Programme> list;
    std::vector<std::string> keys;
    for (int i = 0; i < 401; ++i) {
        keys.push_back("k" + std::to_string(i));
        list.push_back(p(keys.back(), 100, 200, "T" + std::to_string(i)));
    }
    // These two touch the window 100 to 200 from outside. A stop equal to the window's start and a
    // start equal to its end both count as outside, so k0 yields T0 alone.
    list.push_back(p("k0", 50, 100, "ends at the window"));
    list.push_back(p("k0", 200, 300, "starts at its end"));
    list.push_back(p("s", 0, 1000, "NHL: Bruins - Leafs", {}, "Ice Hockey"));
    list.push_back(p("s", 150, 160, "Later game", {}, "Sports"));
    list.push_back(p("t", 120, 130, "Match", {}, "Football"));
    list.push_back(p("u", 90, 110, "A title with 500 in it", std::string("and a description")));
    ASSERT_TRUE(replace_provider_guide_in(db, {{0, list}}, 1));
    ASSERT_TRUE(replace_extra_guide_in(db, {p("+0:e", 100, 200, "extra")}, {}, 1));

    auto window = programmes_in_window_in(db, keys, 100, 200).value();
    EXPECT_EQ(window.size(), 401u);
    EXPECT_EQ(titles(window["k0"]), std::vector<std::string>{"T0"});
    // Asking for no channels is a valid request with an empty answer, unlike a search without
    // words, which is an error further down.
    EXPECT_TRUE(programmes_in_window_in(db, {}, 0, 1).value().empty());

    // A percent sign in a word acts as a wildcard: "50%" finds every title holding "50".
    EXPECT_EQ(titles(search_programmes_in(db, {"50%"}, 100).value()),
              (std::vector<std::string>{"A title with 500 in it", "T150", "T250", "T350", "T50"}));
    // Matching ignores case and looks in the description too, since this word is not in the title.
    EXPECT_EQ(titles(search_programmes_in(db, {"DESCRIPTION"}, 100).value()),
              std::vector<std::string>{"A title with 500 in it"});
    // The programme stops at 100, exactly the time given, so it counts as over. The next search
    // shows that one starting exactly at the given time is found.
    EXPECT_EQ(titles(search_programmes_in(db, {"ends at"}, 100).value()), std::vector<std::string>{});
    EXPECT_EQ(titles(search_programmes_in(db, {"starts at"}, 200).value()), std::vector<std::string>{"starts at its end"});
    EXPECT_FALSE(search_programmes_in(db, {}, 100));

    // At 150 the channel t has no programme left, as its match ran from 120 to 130. The extra
    // guide's channel counts like a provider's.
    const auto with_guide = channels_with_guide_in(db, 150, 151).value();
    EXPECT_TRUE(with_guide.contains("+0:e"));
    EXPECT_TRUE(with_guide.contains("s"));
    EXPECT_FALSE(with_guide.contains("t"));
    // Channel s has two sports programmes overlapping 140 to 400, and the result holds one pair
    // with the earlier start. That start, 0, lies before the window and is not clipped to 140. The
    // match on t ended at 130 and is left out.
    const auto sports = first_sport_starts_in(db, 140, 400).value();
    EXPECT_EQ(sports, (std::vector<std::pair<std::string, std::int64_t>>{{"s", 0}}));
}

} // namespace
} // namespace nortavine::live_tv
