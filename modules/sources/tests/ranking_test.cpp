// rank_streams against the stored history and the household's preferences, and remembering
// the played stream.
#include "adapters/source_store.hpp"
#include "test_support.hpp"

#include "nortavine/storage/storage.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nortavine;
using namespace nortavine::testing_support;
using ::testing::HasSubstr;

namespace {

using Entries = std::vector<SourceEntry>;

// Reduces a ranking to its display names in ranked order, so one vector comparison checks both
// which entries came back and where they stand. The best-match flag and index are lost here and
// need their own checks.
std::vector<std::string> names(const RankedSources& ranked) {
    std::vector<std::string> out;
    for (const auto& e : ranked.entries) out.push_back(e.name);
    return out;
}

// One add-on named "A" serving the given (stream name, title) pairs for tt1 and for tt9's episodes.
struct RankingFixture {
    explicit RankingFixture(std::vector<std::pair<std::string, std::string>> streams, HarnessOptions options = {})
        : harness(std::move(options)) {
        addon.serve("/manifest.json", manifest_json("A", R"(["stream"])"));
        std::string body = R"({"streams":[)";
        // The comma goes in front of all entries but the first, so an empty list still gives valid
        // JSON with an empty "streams" array.
        for (std::size_t i = 0; i < streams.size(); ++i)
            body += (i > 0 ? "," : "") + stream_json(streams[i].first, streams[i].second, "http://v/" + std::to_string(i));
        body += "]}";
        addon.serve("/stream/movie/tt1.json", body);
        addon.serve("/stream/series/tt9:1:1.json", body);
        addon.serve("/stream/series/tt9:1:2.json", body);
        harness.install(addon.url(), test_account());
    }

    // Ranks tt1 for the identity, by default the test account. A reply that is not ready marks the
    // test as failed but does not stop it; the empty ranking returned then makes a comparison of
    // names fail too.
    RankedSources rank(IdentityState identity = test_account()) {
        auto reply = harness.run(harness.sources()->rank_streams(identity, movie("tt1"), std::nullopt));
        EXPECT_TRUE(reply.is_ready());
        return reply.is_ready() ? reply.value() : RankedSources{};
    }

    // Declared before the harness on purpose: members are destroyed in reverse order, so the
    // add-on's server outlives the harness that holds its address.
    FakeAddon addon;
    Harness harness;
};

TEST(RankStreams, ProviderEntriesStayFirstAndUnranked) {
    // Number 2 is listed before number 1, so the expected result shows that the provider's own
    // order is kept and entries are not sorted by key.
    Entries downloads{{"download#2", "Downloads", "Downloaded \xC2\xB7 Plays offline", "", "/f/b.mkv", {}},
                      {"download#1", "Downloads", "Downloaded \xC2\xB7 Plays offline", "", "/f/a.mkv", {}}};
    HarnessOptions options;
    options.providers = {{"SourceProviderDownloads@1", std::make_shared<FakeProvider>(ServiceOutcome<Entries>(downloads))}};
    Harness only_providers(options);
    auto reply = only_providers.run(only_providers.sources()->rank_streams(test_account(), movie("tt1"), std::nullopt));
    ASSERT_TRUE(reply.is_ready());
    // Each entry says who offered it.
    for (SourceEntry& entry : downloads) entry.offered_by = "SourceProviderDownloads";
    // With nothing to rank there is no best match, yet the index is still 2: it is the position
    // just after the two provider entries. The expected offered_by is the provider's registered
    // name without its "@1".
    EXPECT_EQ(reply.value(), (RankedSources{false, 2, downloads}));

    // Now two add-on streams join the two downloads. The add-on lists 720p first, so finding 2160p
    // at index 2 shows that ranking reorders the add-on's part and leaves the downloads at 0 and
    // 1.
    RankingFixture fixture({{"720p", ""}, {"2160p", ""}}, options);
    auto ranked = fixture.rank();
    EXPECT_TRUE(ranked.has_best_match);
    EXPECT_EQ(ranked.best_match_index, 2u);
    EXPECT_EQ(names(ranked), (std::vector<std::string>{"Downloaded \xC2\xB7 Plays offline", "Downloaded \xC2\xB7 Plays offline",
                                                       "A \xC2\xB7 2160p", "A \xC2\xB7 720p"}));
}

// An empty and a failed answer from gathering both come back as they are. No installed add-on
// gives empty; one add-on that cannot be reached gives a failure.
TEST(RankStreams, PassesOnWhatGatheringAnswersWithoutReadingAnything) {
    Harness harness;
    auto empty = harness.run(harness.sources()->rank_streams(test_account(), movie("tt1"), std::nullopt));
    EXPECT_TRUE(empty.is_empty());
    harness.store_addon(unreachable_url(), test_account());
    auto failed = harness.run(harness.sources()->rank_streams(test_account(), movie("tt1"), std::nullopt));
    ASSERT_TRUE(failed.is_failed());
    EXPECT_EQ(failed.error(), (ServiceError{"Your source add-ons could not be reached.", true, ServiceErrorKind::Unavailable}));
    // The counters cover both calls above, so zero means that neither the empty nor the failed
    // path got as far as the preferences or the anime index.
    EXPECT_EQ(harness.preferences->reads, 0);
    EXPECT_EQ(harness.anime->lookups, 0);
}

TEST(RankStreams, StreamLanguagePreference) {
    // The French stream has the best resolution and source, so language order and score order
    // disagree and the result shows which one was applied. The 720p stream names no language,
    // which does not count against it.
    RankingFixture fixture({{"2160p REMUX", "Movie.FRENCH"}, {"720p", "Movie"}, {"1080p", "Movie ENG"}});
    // Not set: English first; a French-only stream follows every other one, whatever its score.
    EXPECT_EQ(names(fixture.rank()), (std::vector<std::string>{"A \xC2\xB7 1080p", "A \xC2\xB7 720p", "A \xC2\xB7 2160p REMUX"}));
    // None of these values switches English first off: "ANY" differs from "any" by case, and "fr"
    // does not bring French forward. Just the last place is checked, as that is where the French
    // stream must stay.
    for (std::string value : {"en", "fr", "ANY", ""}) {
        fixture.harness.preferences->set("playback.stream-language", value);
        EXPECT_EQ(names(fixture.rank()).back(), "A \xC2\xB7 2160p REMUX") << value;
    }
    // With "any" the score alone decides, so the French 2160p stream moves from last to first and
    // the other two keep their order by resolution.
    fixture.harness.preferences->set("playback.stream-language", "any");
    EXPECT_EQ(names(fixture.rank()), (std::vector<std::string>{"A \xC2\xB7 2160p REMUX", "A \xC2\xB7 1080p", "A \xC2\xB7 720p"}));
    // Preferences that fail count as not set.
    fixture.harness.preferences->failing = true;
    // The stored value is still "any" at this point, which would put the French stream first.
    // Finding it last shows that the failed read fell back to the default.
    EXPECT_EQ(names(fixture.rank()).back(), "A \xC2\xB7 2160p REMUX");
}

TEST(RankStreams, DubsFirstForAnimeOnly) {
    // Resolution falls as the dub mark gets stronger: subtitled at 2160p, multi audio at 1080p,
    // dual audio at 480p. The dubbed order is therefore the exact reverse of the plain one.
    const std::vector<std::pair<std::string, std::string>> streams{
        {"2160p", "Show.S01E01 Subbed"}, {"1080p", "Show Multi Audio"}, {"480p", "Show Dual Audio"}};
    const std::vector<std::string> dubbed{"A \xC2\xB7 480p", "A \xC2\xB7 1080p", "A \xC2\xB7 2160p"};
    const std::vector<std::string> plain{"A \xC2\xB7 2160p", "A \xC2\xB7 1080p", "A \xC2\xB7 480p"};
    RankingFixture fixture(streams);
    EXPECT_EQ(names(fixture.rank()), plain); // not an anime
    EXPECT_EQ(fixture.harness.anime->lookups, 1);
    // No preference has been stored yet, so this first dubbed result comes from the default;
    // storing "on" below must not change it.
    fixture.harness.anime->anime = true;
    EXPECT_EQ(names(fixture.rank()), dubbed);
    fixture.harness.preferences->set("playback.anime-dub-first", "on");
    EXPECT_EQ(names(fixture.rank()), dubbed);
    fixture.harness.preferences->set("playback.anime-dub-first", "off");
    EXPECT_EQ(names(fixture.rank()), plain);
    // Four rankings have run by now, but the last one had the preference "off", so the count stops
    // at three. The preference must be read before the index is asked.
    EXPECT_EQ(fixture.harness.anime->lookups, 3); // "off" does not ask the index

    HarnessOptions without_index;
    without_index.with_anime_index = false;
    RankingFixture no_index(streams, without_index);
    // The fake would answer yes, but this harness was built without an index, so the title is
    // treated as not being an anime and the plain order stays.
    no_index.harness.anime->anime = true;
    EXPECT_EQ(names(no_index.rank()), plain);
}

TEST(RankStreams, SizeLimitPreference) {
    // The default limit is 5120 MB, or 5 GB. The 30 GB stream is over it and drops behind even the
    // 720p one, while 4 GB and 150 MB fit and are ordered by resolution.
    RankingFixture fixture({{"2160p", "Movie 30 GB"}, {"1080p", "Movie 4 GB"}, {"720p", "Movie 150 MB"}});
    const std::vector<std::string> by_default{"A \xC2\xB7 1080p", "A \xC2\xB7 720p", "A \xC2\xB7 2160p"};
    EXPECT_EQ(names(fixture.rank()), by_default);
    // A leading plus sign is accepted. Under 200 MB just the 150 MB stream fits; the other two
    // lose the same points for size, so 2160p still comes before 1080p.
    fixture.harness.preferences->set("playback.best-match-max-mb", "+200");
    EXPECT_EQ(names(fixture.rank()), (std::vector<std::string>{"A \xC2\xB7 720p", "A \xC2\xB7 2160p", "A \xC2\xB7 1080p"}));
    // 65536 MB is 64 GB, so all three sizes fit and resolution alone sets the order.
    fixture.harness.preferences->set("playback.best-match-max-mb", "65536");
    EXPECT_EQ(names(fixture.rank()), (std::vector<std::string>{"A \xC2\xB7 2160p", "A \xC2\xB7 1080p", "A \xC2\xB7 720p"}));
    // "99" and "1048577" lie one outside the accepted range of 100 to 1048576, and the other two
    // are not whole numbers. Each must act like the default limit, neither clamped to the nearest
    // bound nor read as no limit.
    for (std::string bad : {"99", "1048577", "5 GB", ""}) {
        fixture.harness.preferences->set("playback.best-match-max-mb", bad);
        EXPECT_EQ(names(fixture.rank()), by_default) << bad;
    }
}

TEST(RankStreams, RememberedChoicesFavourSimilarStreams) {
    // The three share resolution, source and codec but differ in name and release group, and the
    // first also carries the word "Cached". Without history the reply order comes out.
    RankingFixture fixture({{"Cached 1080p", "Movie.1080p.WEB-DL.x264-AAA"},
                            {"Other 1080p", "Movie.1080p.WEB-DL.x264-BBB"},
                            {"Third 1080p", "Movie.1080p.WEB-DL.x264-CCC"}});
    auto first = fixture.rank();
    EXPECT_EQ(names(first), (std::vector<std::string>{"A \xC2\xB7 Cached 1080p", "A \xC2\xB7 Other 1080p", "A \xC2\xB7 Third 1080p"}));
    // The choice is stored under a profile, while rank() asks for the account, so the next ranking
    // finds it only if both lead to the same history.
    fixture.harness.run(fixture.harness.sources()->remember_stream_choice(test_profile(), movie("tt1"), first.entries[2]));
    // The profile's pick counts for the whole account.
    auto second = fixture.rank();
    EXPECT_EQ(second.entries[0].name, "A \xC2\xB7 Third 1080p");
}

TEST(RankStreams, AnUnreadableHistoryIsLeftOut) {
    RankingFixture fixture(std::vector<std::pair<std::string, std::string>>{{"First 1080p", "x264-AAA"}, {"Second 1080p", "x264-BBB"}});
    auto first = fixture.rank();
    fixture.harness.run(fixture.harness.sources()->remember_stream_choice(test_account(), movie("tt1"), first.entries[1]));
    // The stored pick lifts the second stream. This check is needed so that the return to reply
    // order at the end can be put down to the damaged row.
    EXPECT_EQ(fixture.rank().entries[0].name, "A \xC2\xB7 Second 1080p");
    {
        // The inner scope closes this connection before the next ranking opens the store. A
        // resolution of -1 is not one a stream can have, which makes the stored row unreadable.
        auto db = open_module_database(fixture.harness.database(test_account()), sources::source_store_migrations());
        ASSERT_TRUE(db->exec("UPDATE last_source SET resolution = -1;"));
    }
    // The ranking still succeeds. Without the last pick the two streams score the same, so the
    // first in the reply leads again.
    EXPECT_EQ(fixture.rank().entries[0].name, "A \xC2\xB7 First 1080p");
}

// Reads the counts through its own connection, which closes on return. Sorting by tag gives a
// fixed order to compare with, whatever order the rows were written in.
std::vector<std::pair<std::string, std::int64_t>> tag_counts(const std::filesystem::path& path) {
    auto db = open_module_database(path, sources::source_store_migrations());
    auto statement = db->prepare("SELECT tag, count FROM tag_picks ORDER BY tag");
    std::vector<std::pair<std::string, std::int64_t>> out;
    while (*statement->step()) out.emplace_back(std::string(statement->column_text(0)), statement->column_int64(1));
    return out;
}

std::vector<std::tuple<std::string, std::string, std::optional<std::string>, std::int64_t>>
last_sources(const std::filesystem::path& path) {
    auto db = open_module_database(path, sources::source_store_migrations());
    auto statement = db->prepare("SELECT media_id, name, release_group, resolution FROM last_source ORDER BY media_id");
    std::vector<std::tuple<std::string, std::string, std::optional<std::string>, std::int64_t>> out;
    // Dereferencing the step result tells whether there is a row. The texts are copied into
    // strings before the next step moves on to another row.
    while (*statement->step()) {
        std::optional<std::string> group;
        // The NULL check keeps a pick without a release group apart from one whose group is an
        // empty text.
        if (!statement->column_is_null(2)) group = std::string(statement->column_text(2));
        out.emplace_back(std::string(statement->column_text(0)), std::string(statement->column_text(1)), group,
                         statement->column_int64(3));
    }
    return out;
}

TEST(RememberStreamChoice, WritesTheLastPickAndCountsItsTags) {
    Harness harness;
    auto& sources = *harness.sources();
    const auto path = harness.database(test_account());
    // The marks are spread over both texts: the name gives [RD+], 2160p and HDR, the description
    // gives x265 and the group GRP. The expected row and tags need both to be parsed.
    const SourceEntry picked{"https://addon/manifest.json#3", "A", "A \xC2\xB7 [RD+] 2160p HDR",
                             "Movie.2160p.x265-GRP.mkv \xC2\xB7 \xF0\x9F\x91\xA4 5", "https://v/1", {}};
    const SourceEntry download{"download#1", "Downloads", "Downloaded", "", "/f/a.mkv", {}};
    const SourceEntry plain{"http://addon/manifest.json#0", "A", "A \xC2\xB7 plain", "no marks", "https://v/2", {}};

    // This must run before the other picks, since they create the file. A download leaves no trace
    // at all: not even an empty database appears.
    harness.run(sources.remember_stream_choice(test_account(), movie("tt1"), download));
    EXPECT_FALSE(std::filesystem::exists(path));

    harness.run(sources.remember_stream_choice(test_account(), movie("tt1"), picked));
    harness.run(sources.remember_stream_choice(test_account(), movie("tt1"), picked));
    // Two equal picks leave one row, because a title has a single last pick, while each of the
    // four tag counts below goes up to 2.
    EXPECT_EQ(last_sources(path), (decltype(last_sources(path)){{"tt1", picked.name, "GRP", 2160}}));
    EXPECT_EQ(tag_counts(path), (std::vector<std::pair<std::string, std::int64_t>>{
                                    {"4K", 2}, {"CACHED", 2}, {"HDR", 2}, {"HEVC", 2}}));

    // Episodes of a series are remembered under the series; a pick without marks stores NULL and 0.
    harness.run(sources.remember_stream_choice(test_account(), series("tt9"), picked));
    // The second pick for tt9 replaces the first one's row, including its group and resolution,
    // and leaves the row of tt1 alone.
    harness.run(sources.remember_stream_choice(test_account(), series("tt9"), plain));
    EXPECT_EQ(last_sources(path), (decltype(last_sources(path)){{"tt1", picked.name, "GRP", 2160},
                                                              {"tt9", plain.name, std::nullopt, 0}}));
}

TEST(RememberStreamChoice, AFailingTagKeepsWhatWasWrittenBeforeIt) {
    Harness harness;
    const auto path = harness.database(test_account());
    ASSERT_TRUE(harness.run(harness.addons()->list_source_addons(test_account())).is_empty());
    {
        auto db = open_module_database(path, sources::source_store_migrations());
        // RAISE(ABORT) undoes just the statement that fired the trigger, so rows written by
        // earlier statements stay. The condition lets all other tags through.
        ASSERT_TRUE(db->exec("CREATE TRIGGER no_hdr BEFORE INSERT ON tag_picks WHEN NEW.tag = 'HDR' "
                             "BEGIN SELECT RAISE(ABORT, 'HDR refused'); END;"));
    }
    // Its tags, in the order they are written, are 4K, DV, HDR and HEVC. The refused one has tags
    // on both sides, which shows what happens before and after the failure.
    const SourceEntry picked{"https://addon/manifest.json#0", "A", "A \xC2\xB7 2160p DV HDR", "x265", "https://v", {}};
    ::testing::internal::CaptureStderr();
    harness.run(harness.sources()->remember_stream_choice(test_account(), movie("tt1"), picked));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("[sources] choice not remembered: storage error: HDR refused\n"));
    EXPECT_EQ(last_sources(path).size(), 1u);
    // 4K and DV were counted before the refusal and stay; HEVC was never reached. The last pick is
    // kept as well, so it is written ahead of the tags.
    EXPECT_EQ(tag_counts(path), (std::vector<std::pair<std::string, std::int64_t>>{{"4K", 1}, {"DV", 1}}));
}

TEST(RememberStreamChoice, AnUnopenableStoreIsOnlyLogged) {
    Harness harness;
    // A directory now sits at the path where the database file belongs, so opening the store
    // fails.
    std::filesystem::create_directories(harness.database(test_account()));
    const SourceEntry picked{"https://addon/manifest.json#0", "A", "A \xC2\xB7 1080p", "", "https://v", {}};
    ::testing::internal::CaptureStderr();
    harness.run(harness.sources()->remember_stream_choice(test_account(), movie("tt1"), picked));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("[sources] choice not remembered: storage error: "));
    // The failure is reported once, by the sources module; the storage layer must not add a line
    // of its own.
    EXPECT_THAT(log, ::testing::Not(HasSubstr("[storage]")));
}

} // namespace
