// AnimeIndex@1 through the host: the saved copy, freshness, the background refresh, the one
// refresh that every caller without a saved copy waits for, what a failed refresh keeps, and the
// pause before a failed refresh is tried again.
#include "anime_fixture.hpp"

#include "index/anime_lists.hpp"
#include "log_capture.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <future>
#include <thread>

namespace nortavine::anime {
namespace {

using testing_support::LogCapture;

int kept_lines(const LogCapture& log) {
    const auto lines = log.lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), "[anime] " + std::string(kListsKeptText)));
}

// Waits until `done` holds, or about ten seconds.
template <class F>
bool eventually(F&& done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

TEST(AnimeIndex, FreshSavedCopyAnswersWithoutAsking) {
    AnimeFixture fixture;
    // Nearly a day old: still fresh.
    fixture.save_copy(std::int64_t(system_unix_now()) - 86'400 + 300, {"imdb:tt1", "tmdb:tv:7"}, {"tmdb:tv:7"});
    EXPECT_EQ(fixture.lookup("imdb:tt1"), (AnimeInfo{true, false}));
    EXPECT_EQ(fixture.lookup("tmdb:tv:7"), (AnimeInfo{true, true}));
    EXPECT_EQ(fixture.lookup("tmdb:movie:7"), (AnimeInfo{false, false}));
    EXPECT_TRUE(fixture.lists.requests().empty());
}

TEST(AnimeIndex, StaleSavedCopyAnswersAtOnceAndRefreshesOnceBehind) {
    AnimeFixture fixture;
    fixture.serve_lists();
    fixture.save_copy(std::int64_t(system_unix_now()) - 86'400 - 300, {"imdb:tt9"}, {"imdb:tt9"});
    fixture.lists.hold(std::string(kTableRoute));
    // Answered from the old copy while the download waits.
    EXPECT_EQ(fixture.lookup("imdb:tt9"), (AnimeInfo{true, true}));
    ASSERT_TRUE(fixture.lists.wait_for(kTableRoute));
    EXPECT_EQ(fixture.lookup("imdb:tt1"), (AnimeInfo{false, false}));
    fixture.lists.release();
    ASSERT_TRUE(eventually([&] { return fixture.lookup("imdb:tt1").is_anime; }));
    EXPECT_EQ(fixture.lists.hits(kTableRoute), 1); // the second lookup started no second refresh
    EXPECT_EQ(fixture.lists.hits(kDubsRoute), 1);
    EXPECT_EQ(fixture.lookup("imdb:tt1"), (AnimeInfo{true, true}));
    EXPECT_EQ(fixture.lookup("imdb:tt9"), (AnimeInfo{false, false}));

    // The new copy is saved, private, and fresh for the next run; no temporary file is left.
    const auto saved = read_saved_lists(fixture.cache_text());
    ASSERT_TRUE(saved);
    EXPECT_GE(saved->updated_unix + 60, static_cast<std::uint64_t>(system_unix_now()));
    EXPECT_EQ(saved->keys.find("tmdb:tv:100"), (AnimeInfo{true, true}));
    struct stat info {};
    ASSERT_EQ(::stat(fixture.cache_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    EXPECT_FALSE(std::filesystem::exists(fixture.cache_path().parent_path() / "anime-english-dubs.part"));
}

TEST(AnimeIndex, NoSavedCopyAndNoNetwork) {
    LogCapture log;
    AnimeOptions unreachable;
    unreachable.mapping_table_url = testing_support::unreachable_address() + "/table.tsv";
    unreachable.dub_list_url = testing_support::unreachable_address() + "/dubs.json";
    AnimeFixture fixture(unreachable);
    EXPECT_EQ(fixture.lookup("imdb:tt1"), (AnimeInfo{false, false}));
    EXPECT_EQ(kept_lines(log), 1);
    EXPECT_EQ(fixture.lookup("imdb:tt1"), (AnimeInfo{false, false})); // from nothing, without asking
    EXPECT_EQ(kept_lines(log), 1);
    fixture.move_clock(kRefreshRetryPause.count() + 1);
    EXPECT_EQ(fixture.lookup("imdb:tt1"), (AnimeInfo{false, false})); // tries again
    EXPECT_EQ(kept_lines(log), 2);
    EXPECT_FALSE(std::filesystem::exists(fixture.cache_path()));
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("127.0.0.1"), std::string::npos) << line;
}

TEST(AnimeIndex, ConcurrentFirstLookupsAllWaitForTheOneDownload) {
    AnimeFixture fixture;
    fixture.serve_lists();
    fixture.lists.hold(std::string(kTableRoute));
    std::vector<std::future<AnimeInfo>> answers;
    for (std::string key : {"imdb:tt1", "tmdb:tv:100", "imdb:tt2", "tmdb:movie:200", "imdb:tt1", "imdb:tt3"})
        answers.push_back(std::async(std::launch::async, [&fixture, key] { return fixture.lookup(key); }));
    ASSERT_TRUE(fixture.lists.wait_for(kTableRoute));
    // Nobody answers while the first download is under way.
    for (auto& answer : answers)
        EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(150)), std::future_status::timeout);
    fixture.lists.release();
    const std::vector<AnimeInfo> expected{{true, true}, {true, true}, {true, false}, {true, false}, {true, true}, {false, false}};
    for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i].get(), expected[i]) << i;
    EXPECT_EQ(fixture.lists.hits(kTableRoute), 1);
    EXPECT_EQ(fixture.lists.hits(kDubsRoute), 1);
}

TEST(AnimeIndex, LookupsAfterAFailedRefreshAnswerFromWhatIsStoredUntilThePauseIsOver) {
    // The table fails; the dub list is there. Several lookups at once, then several more at once
    // once the refresh has failed: one download of each list for all of them, with or without a
    // saved copy to answer from.
    struct Case {
        std::string_view what;
        bool saved;
    };
    for (const Case c : {Case{"no saved copy", false}, Case{"a stale saved copy", true}}) {
        LogCapture log;
        AnimeFixture fixture;
        fixture.lists.serve(std::string(kTableRoute), "oops", 500);
        fixture.lists.serve(std::string(kDubsRoute), std::string(kDubList));
        if (c.saved) fixture.save_copy(system_unix_now() - 2 * 86'400, {"imdb:tt9"}, {"imdb:tt9"});
        const AnimeInfo stored = c.saved ? AnimeInfo{true, true} : AnimeInfo{false, false};
        const std::vector<AnimeInfo> five(5, stored);

        EXPECT_EQ(fixture.lookups_at_once({"imdb:tt9", "imdb:tt9", "imdb:tt9", "imdb:tt9", "imdb:tt9"}), five) << c.what;
        ASSERT_TRUE(eventually([&] { return kept_lines(log) == 1; })) << c.what;
        EXPECT_EQ(fixture.lookups_at_once({"imdb:tt9", "imdb:tt9", "imdb:tt9", "imdb:tt9", "imdb:tt9"}), five) << c.what;
        EXPECT_EQ(fixture.lookup("imdb:tt1"), (AnimeInfo{false, false})) << c.what;
        // No refresh starts behind them either.
        EXPECT_FALSE(fixture.lists.wait_for(kTableRoute, 2, std::chrono::milliseconds(300))) << c.what;
        EXPECT_EQ(fixture.lists.hits(kTableRoute), 1) << c.what;
        EXPECT_EQ(fixture.lists.hits(kDubsRoute), 1) << c.what;
        EXPECT_EQ(kept_lines(log), 1) << c.what;

        // Once the pause is over, the next lookup refreshes again, and now the lists are there.
        fixture.serve_lists();
        fixture.move_clock(kRefreshRetryPause.count() + 1);
        fixture.lookup("imdb:tt1");
        ASSERT_TRUE(eventually([&] { return fixture.lookup("imdb:tt1").is_anime; })) << c.what;
        EXPECT_EQ(fixture.lookup("imdb:tt9"), (AnimeInfo{false, false})) << c.what;
        EXPECT_EQ(fixture.lists.hits(kTableRoute), 2) << c.what;
        EXPECT_EQ(fixture.lists.hits(kDubsRoute), 2) << c.what;
    }
}

TEST(AnimeIndex, CopyWithoutDateWaitsForARefreshAndKeepsItsSetsWhenItFails) {
    LogCapture log;
    AnimeFixture fixture;
    fixture.lists.serve(std::string(kTableRoute), "no\tcolumns\there\n"); // an unusable table
    fixture.lists.serve(std::string(kDubsRoute), std::string(kDubList));
    fixture.save_copy(0, {"imdb:tt5"}, {});
    EXPECT_EQ(fixture.lookup("imdb:tt5"), (AnimeInfo{true, false}));
    EXPECT_EQ(fixture.lists.hits(kTableRoute), 1); // it waited for the refresh
    EXPECT_EQ(fixture.lists.hits(kDubsRoute), 1);  // the second list is asked for all the same
    EXPECT_EQ(kept_lines(log), 1);
    // The file is as it was.
    EXPECT_EQ(read_saved_lists(fixture.cache_text())->updated_unix, 0U);
}

TEST(AnimeIndex, RefreshThatFailsKeepsTheSavedCopy) {
    struct Case {
        std::string_view what;
        testing_support::ScriptedReply table;
        testing_support::ScriptedReply dubs;
    };
    const std::vector<Case> cases{
        {"table lacks themoviedb_type", {200, "myanimelist\timdb\tthemoviedb\n1\ttt1\t100\n", ""},
         {200, std::string(kDubList), "application/json"}},
        {"table answers 500", {500, "oops", ""}, {200, std::string(kDubList), "application/json"}},
        {"dub list answers 404", {200, std::string(kTable), ""}, {404, "{}", "application/json"}},
        {"dub list without dubbed", {200, std::string(kTable), ""}, {200, R"({"list":[1]})", "application/json"}},
        {"table is not UTF-8", {200, std::string(kTable) + "\xFF\n", ""}, {200, std::string(kDubList), "application/json"}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        AnimeFixture fixture;
        fixture.lists.serve(std::string(kTableRoute), c.table);
        fixture.lists.serve(std::string(kDubsRoute), c.dubs);
        const std::int64_t old = system_unix_now() - 2 * 86'400;
        fixture.save_copy(old, {"imdb:tt9"}, {"imdb:tt9"});
        const std::string before = fixture.cache_text();
        EXPECT_EQ(fixture.lookup("imdb:tt9"), (AnimeInfo{true, true})) << c.what;
        ASSERT_TRUE(eventually([&] { return kept_lines(log) == 1; })) << c.what;
        EXPECT_EQ(fixture.lookup("imdb:tt9"), (AnimeInfo{true, true})) << c.what;
        EXPECT_EQ(fixture.lookup("imdb:tt1"), (AnimeInfo{false, false})) << c.what;
        EXPECT_EQ(fixture.cache_text(), before) << c.what;
    }
}

TEST(AnimeIndex, ListOverTheDownloadCapIsRefusedAndTheSavedCopyKept) {
    // A list may be 8 MiB (padded with spaces, which the table reads as a last line of one field
    // and the dub list as white space); a byte more is refused, from either list.
    constexpr std::size_t kCap = std::size_t{8} << 20;
    auto padded = [](std::string_view text, std::size_t size) {
        std::string out(text);
        out.resize(size, ' ');
        return out;
    };
    struct Case {
        std::string_view what;
        std::string table;
        std::string dubs;
        bool refreshed;
    };
    const std::vector<Case> cases{
        {"table at the cap", padded(kTable, kCap), std::string(kDubList), true},
        {"table one byte over", padded(kTable, kCap + 1), std::string(kDubList), false},
        {"dub list one byte over", std::string(kTable), padded(kDubList, kCap + 1), false},
    };
    for (const auto& c : cases) {
        LogCapture log;
        AnimeFixture fixture;
        // Without a type the server sends the bytes as they are, not compressed.
        fixture.lists.serve(std::string(kTableRoute), testing_support::ScriptedReply{200, c.table, ""});
        fixture.lists.serve(std::string(kDubsRoute), testing_support::ScriptedReply{200, c.dubs, ""});
        fixture.save_copy(0, {"imdb:tt9"}, {"imdb:tt9"}); // undated: the lookup waits for the refresh
        const std::string before = fixture.cache_text();
        if (c.refreshed) {
            EXPECT_EQ(fixture.lookup("imdb:tt1"), (AnimeInfo{true, true})) << c.what;
            EXPECT_EQ(fixture.lookup("imdb:tt9"), (AnimeInfo{false, false})) << c.what;
            EXPECT_EQ(kept_lines(log), 0) << c.what;
        } else {
            // Answered once the refresh has ended: from the sets it kept.
            EXPECT_EQ(fixture.lookup("imdb:tt9"), (AnimeInfo{true, true})) << c.what;
            EXPECT_EQ(kept_lines(log), 1) << c.what;
            EXPECT_EQ(fixture.cache_text(), before) << c.what;
        }
        EXPECT_EQ(fixture.lists.hits(kTableRoute), 1) << c.what;
        EXPECT_EQ(fixture.lists.hits(kDubsRoute), 1) << c.what;
    }
}

TEST(AnimeIndex, UnreadableSavedCopyCountsAsNone) {
    AnimeFixture fixture;
    fixture.serve_lists();
    fixture.write_cache(R"({"updated_unix":1,"anime":["imdb:tt9"]})"); // lacks dubbed
    EXPECT_EQ(fixture.lookup("imdb:tt9"), (AnimeInfo{false, false}));
    EXPECT_EQ(fixture.lookup("imdb:tt1"), (AnimeInfo{true, true}));
    EXPECT_TRUE(read_saved_lists(fixture.cache_text())); // overwritten by the refresh
}

TEST(AnimeIndex, ChannelsAndGamesAreNeverAnime) {
    AnimeFixture fixture;
    fixture.save_copy(system_unix_now(), {"imdb:tt1", "tmdb:tv:1"}, {"imdb:tt1"});
    for (auto kind : {MediaIdKind::Channel, MediaIdKind::Game}) {
        auto id = make_media_id(kind, "tt1");
        ASSERT_TRUE(id);
        EXPECT_EQ(fixture.lookup(*id), (AnimeInfo{false, false}));
    }
}

} // namespace
} // namespace nortavine::anime
