// Title and episode ratings through the host, against the catalogue add-on's metadata and the
// batch ratings API on 127.0.0.1, with the season's episodes from a fake EpisodeIds@1.
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/metadata.hpp"
#include "nortavine/contracts/services/ratings.hpp"
#include "nortavine/modules/imdb.hpp"
#include "nortavine/runtime/wait.hpp"

#include "function_module.hpp"
#include "hosted_module.hpp"
#include "module_start.hpp"
#include "scripted_server.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>

namespace nortavine::imdb_testing {
namespace {

using json = nlohmann::json;
using testing_support::ScriptedReply;
using testing_support::ScriptedServer;

// These two ids appear literally in the scripted metadata paths and in the expected batch targets,
// so changing one means changing those strings too.
const MediaId kMatrix{MediaIdKind::Imdb, "tt0133093"};
const MediaId kSeries{MediaIdKind::Imdb, "tt0944947"};

// The season's episodes as EpisodeIds@1 gives them, and how often it was asked.
class FakeEpisodeIds final : public EpisodeIdsService {
public:
    // The call is counted before the answer is looked at, so empty and failing answers count too.
    // The answer is copied out under the lock and stays in place for the next call.
    Task<ServiceOutcome<std::vector<EpisodeImdbId>>> episode_imdb_ids(IdentityState, MediaId, std::uint32_t) override {
        ++calls;
        std::lock_guard lock(mutex);
        co_return answer;
    }
    std::atomic<int> calls{0};
    // Guards answer, which a test may replace between calls; give_episodes and the tests that set
    // answer directly take it as well.
    std::mutex mutex;
    ServiceOutcome<std::vector<EpisodeImdbId>> answer = ServiceOutcome<std::vector<EpisodeImdbId>>::empty();
};

// Runs the real module in a host against two scripted servers, with a clock the test moves by
// hand. The clock's lambda holds this, so a Harness must stay where it was built; each test makes
// its own and therefore starts with empty caches and request lists.
class Harness {
public:
    explicit Harness(bool with_episode_ids = true, bool metadata_from_builtin_addon = false) {
        ImdbOptions options;
        // When left unset, the address is worked out from the environment while new_imdb_module
        // runs, so a test must set its variables before it creates the Harness.
        if (!metadata_from_builtin_addon) options.metadata_url = metadata.address();
        options.ratings_url = ratings.address();
        // Time stands still unless a test sets seconds, so expiry can be tested to the second
        // without waiting.
        options.clock = [this] { return start_ + std::chrono::seconds(seconds.load()); };
        LinkedModules modules;
        modules.emplace_back("imdb", new_imdb_module(std::move(options)));
        // Without this second module nothing provides EpisodeIds@1, which is the case the episode
        // ratings must survive with an empty list.
        if (with_episode_ids) modules.emplace_back("tmdb", testing_support::module_of(capability_episode_ids(), episode_ids));
        hosted = std::make_unique<testing_support::HostedModule>("imdb", std::move(modules), "nortavine-imdb");
        // The module registers the bare names RatingsImdb and EpisodeRatingsImdb; they are looked
        // up here with their version.
        titles = hosted->service<RatingsService>("RatingsImdb@1");
        episodes = hosted->service<EpisodeRatingsService>("EpisodeRatingsImdb@1");
    }

    // Blocks until the task has finished, so request counts read afterwards include what this call
    // asked for.
    ServiceOutcome<std::vector<TitleRating>> title(const MediaId& id, MediaKind kind = MediaKind::Movie) {
        return wait_for_task(hosted->runtime(), titles->title_ratings(IdentityState::anonymous(), id, kind));
    }
    // An error here would break the service's promise, so it becomes an exception that ends the
    // test, and callers can compare plain lists.
    std::vector<EpisodeRating> season(const MediaId& id, std::uint32_t number) {
        auto answer = wait_for_task(hosted->runtime(), episodes->episode_ratings(IdentityState::anonymous(), id, number));
        if (!answer) throw std::runtime_error("episode ratings never fail: " + answer.error().message);
        return *answer;
    }
    void give_episodes(std::vector<EpisodeImdbId> list) {
        std::lock_guard lock(episode_ids->mutex);
        episode_ids->answer = std::move(list);
    }

    // Members are destroyed in reverse order, so the services and the host go first, and the
    // servers and seconds that they use go last. Keep hosted below them.
    ScriptedServer metadata;
    ScriptedServer ratings;
    std::shared_ptr<FakeEpisodeIds> episode_ids = std::make_shared<FakeEpisodeIds>();
    // Seconds since start_, read by the module's clock. Atomic because the module may read it from
    // another thread than the test's.
    std::atomic<int> seconds{0};
    std::unique_ptr<testing_support::HostedModule> hosted;
    std::shared_ptr<RatingsService> titles;
    std::shared_ptr<EpisodeRatingsService> episodes;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The expected answer for a rated title: a list of exactly one rating with IMDb as its source.
std::vector<TitleRating> imdb(std::string value) { return {TitleRating{"IMDb", std::move(value)}}; }

// A batch reply rating every id tt<first>..tt<last> as <n mod 9 + 1>.5.
std::string batch_reply(int first, int last) {
    json reply = json::array();
    // The values run from 1.5 to 9.5, inside the accepted range, so no id drops out because of its
    // rating.
    for (int n = first; n <= last; ++n) reply.push_back({{"imdbId", "tt" + std::to_string(n)}, {"rating", n % 9 + 1.5}});
    return reply.dump();
}

// The ids of one batch request's target ("/api/ratings?id=tt1&id=tt2").
std::vector<std::string> batch_ids(const std::string& target) {
    std::vector<std::string> ids;
    std::string_view rest(target);
    // Without a '?' find gives npos, and adding 1 wraps to 0: the whole target stays and the check
    // for "id=" below reports it.
    rest.remove_prefix(rest.find('?') + 1);
    while (!rest.empty()) {
        const auto cut = rest.find('&');
        // For the last part cut is npos, and substr then takes everything that is left.
        std::string_view part = rest.substr(0, cut);
        EXPECT_TRUE(part.starts_with("id=")) << target;
        ids.emplace_back(part.substr(3));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return ids;
}

// Covers both forms a rating takes in the metadata, a text with a decimal comma and a number.
// Since the metadata answers, the batch API must not be asked at all.
TEST(ImdbTitleRating, FromTheAddonsMetadata) {
    Harness h;
    h.metadata.serve("GET /meta/movie/tt0133093.json", R"({"meta": {"id": "tt0133093", "imdbRating": "8,7"}})");
    h.metadata.serve("GET /meta/series/tt0944947.json", R"({"meta": {"imdbRating": 9.2}})");
    EXPECT_EQ(h.title(kMatrix).value(), imdb("8.7"));
    EXPECT_EQ(h.title(kSeries, MediaKind::Series).value(), imdb("9.2"));
    EXPECT_TRUE(h.ratings.requests().empty());

    // Not an IMDb title, or not a movie or series: nothing, and nothing is asked.
    EXPECT_TRUE(h.title(MediaId{MediaIdKind::TmdbTv, "1399"}, MediaKind::Series).is_empty());
    // The id must be "tt" followed by digits. Otherwise "tt1/../x" would end up inside the
    // request's path and change which resource is asked for.
    EXPECT_TRUE(h.title(MediaId{MediaIdKind::Imdb, "tt"}).is_empty());
    EXPECT_TRUE(h.title(MediaId{MediaIdKind::Imdb, "tt1/../x"}).is_empty());
    EXPECT_TRUE(h.title(kMatrix, MediaKind::Other).is_empty());
    // Still the two requests from the start of the test, which shows that the four refused titles
    // sent none.
    EXPECT_EQ(h.metadata.requests().size(), 2U);
}

// Without an address of its own, the metadata comes from the built-in catalogue add-on the
// installation is pointed at, not from the public one.
TEST(ImdbTitleRating, FromTheBuiltinAddonTheInstallationNames) {
    ScriptedServer addon;
    addon.serve("GET /meta/movie/tt0133093.json", R"({"meta": {"imdbRating": "8.7"}})");
    ::unsetenv("NORTAVINE_IMDB_METADATA_URL");
    ::setenv("NORTAVINE_BUILTIN_CATALOG_ADDON", (addon.address() + "/manifest.json").c_str(), 1);
    // The module takes the address while it is built here, so the variable can be cleared right
    // after. The manifest's name is cut off its end, and "/meta/movie/..." is then asked of what
    // remains.
    Harness h(true, true);
    ::unsetenv("NORTAVINE_BUILTIN_CATALOG_ADDON");
    EXPECT_EQ(h.title(kMatrix).value(), imdb("8.7"));
    EXPECT_EQ(addon.requests().size(), 1U);
}

// Each case gives a metadata reply that yields no usable rating, then the batch reply that decides
// the outcome. No rating is an empty answer, not an error, even with both sources down.
TEST(ImdbTitleRating, FallsBackToTheBatchApi) {
    struct Case {
        const char* name;
        ScriptedReply meta;
        ScriptedReply batch;
        std::optional<std::string> rating;
    };
    const std::vector<Case> cases = {
        {"no rating in the metadata", {200, R"({"meta": {"name": "x"}})"},
         {200, R"([{"imdbId": "tt0133093", "rating": 5.5}])"}, "5.5"},
        {"an unusable rating", {200, R"({"meta": {"imdbRating": "N/A"}})"},
         {200, R"([{"imdbId": "tt0133093", "rating": "6,1"}])"}, "6.1"},
        {"metadata not found", {404, "{}"}, {200, R"([{"imdbId": "tt0133093", "rating": 7}])"}, "7.0"},
        {"metadata not JSON", {200, "<html>", "text/html"}, {200, R"([{"imdbId": "tt0133093", "rating": 7}])"}, "7.0"},
        {"the second of two answers wins", {500, "{}"},
         {200, R"([{"imdbId": "tt0133093", "rating": 3}, {"imdbId": "tt0133093", "rating": 4}])"}, "4.0"},
        {"an answer for another id", {500, "{}"}, {200, R"([{"imdbId": "tt1", "rating": 3}])"}, std::nullopt},
        {"a batch answer that is no array", {500, "{}"}, {200, R"({"tt0133093": 7})"}, std::nullopt},
        {"both down", {500, "{}"}, {503, "{}"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Harness for each case: all of them ask for the same id, and a kept result from one
        // case would answer the next without a request.
        Harness h;
        h.metadata.serve("GET /meta/movie/tt0133093.json", c.meta);
        h.ratings.serve("GET /api/ratings", c.batch);
        const auto answer = h.title(kMatrix);
        if (c.rating) EXPECT_EQ(answer.value(), imdb(*c.rating));
        else EXPECT_TRUE(answer.is_empty());
        // One batch request with the one id in every case, so a failing batch reply is not asked
        // for again.
        EXPECT_EQ(h.ratings.targets(), std::vector<std::string>{"/api/ratings?id=tt0133093"});
    }
}

// tt0133093 stands for a rating that was found, and tt2 for one that neither source has. Both
// results must be kept equally long.
TEST(ImdbTitleRating, KeptForSixHoursFoundOrNot) {
    Harness h;
    h.metadata.serve("GET /meta/movie/tt0133093.json", R"({"meta": {"imdbRating": "7.1"}})");
    h.metadata.serve("GET /meta/movie/tt2.json", R"({"meta": {}})");
    h.ratings.serve("GET /api/ratings", "[]");
    EXPECT_EQ(h.title(kMatrix).value(), imdb("7.1"));
    EXPECT_TRUE(h.title(MediaId{MediaIdKind::Imdb, "tt2"}).is_empty());

    // Both sources now say something else, so an old answer below can come from the cache alone.
    h.metadata.serve("GET /meta/movie/tt0133093.json", R"({"meta": {"imdbRating": "7.9"}})");
    h.metadata.serve("GET /meta/movie/tt2.json", R"({"meta": {"imdbRating": 5}})");
    // The limit is inclusive: an entry 21599 seconds old is still fresh, and one second later it
    // is fetched again.
    h.seconds = 21599;
    EXPECT_EQ(h.title(kMatrix, MediaKind::Series).value(), imdb("7.1")) << "the cache is by id alone";
    EXPECT_TRUE(h.title(MediaId{MediaIdKind::Imdb, "tt2"}).is_empty()) << "no rating is remembered too";
    EXPECT_EQ(h.metadata.requests().size(), 2U);
    // The single batch request was for tt2, whose metadata had no rating; tt0133093 did not need
    // one.
    EXPECT_EQ(h.ratings.requests().size(), 1U);

    h.seconds = 21600;
    EXPECT_EQ(h.title(kMatrix).value(), imdb("7.9"));
    EXPECT_EQ(h.title(MediaId{MediaIdKind::Imdb, "tt2"}).value(), imdb("5.0"));
    EXPECT_EQ(h.metadata.requests().size(), 4U);
}

TEST(ImdbEpisodeRatings, BatchesOfAHundredOneAfterAnother) {
    Harness h;
    std::vector<EpisodeImdbId> list;
    // Episode n has the id tt(1000 + n), so the ids run from tt1001 to tt1250 and an episode's
    // rating can be worked out from its number.
    for (std::uint32_t n = 1; n <= 250; ++n) list.push_back(EpisodeImdbId{n, MediaId{MediaIdKind::Imdb, "tt" + std::to_string(1000 + n)}});
    h.give_episodes(list);
    // The second batch fails: the others still count.
    h.ratings.script("GET /api/ratings", {ScriptedReply{200, batch_reply(1001, 1100)}, ScriptedReply{500, "{}"},
                                          ScriptedReply{200, batch_reply(1201, 1250)}});
    // Replies are held back so that batches sent side by side would overlap and show up in
    // most_in_flight.
    h.ratings.delay_replies(std::chrono::milliseconds(20));

    const auto rated = h.season(kSeries, 3);
    const auto targets = h.ratings.targets();
    ASSERT_EQ(targets.size(), 3U);
    std::vector<std::string> asked;
    std::vector<std::size_t> sizes;
    for (const auto& target : targets) {
        const auto ids = batch_ids(target);
        sizes.push_back(ids.size());
        asked.insert(asked.end(), ids.begin(), ids.end());
    }
    // 250 ids in batches of at most 100 make two full ones and a rest of 50.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50}));
    for (std::size_t i = 0; i < asked.size(); ++i) ASSERT_EQ(asked[i], "tt" + std::to_string(1001 + i)) << "in episode order";
    EXPECT_EQ(h.ratings.most_in_flight(), 1) << "never two batches at once";

    // The 100 episodes of the failed batch are left out rather than listed without a rating, which
    // leaves 100 + 50.
    ASSERT_EQ(rated.size(), 150U);
    EXPECT_EQ(rated.front(), (EpisodeRating{"IMDb", "3.5", 1}));   // tt1001: 1001 % 9 + 1.5
    EXPECT_EQ(rated[99], (EpisodeRating{"IMDb", "3.5", 100}));
    // Index 100 is already episode 201, because 101 to 200 are missing. Its rating is 1201 % 9 +
    // 1.5 = 5.5.
    EXPECT_EQ(rated[100], (EpisodeRating{"IMDb", "5.5", 201}));
    EXPECT_EQ(rated.back(), (EpisodeRating{"IMDb", "9.5", 250}));

    // Kept, partial as it is, for six hours less one second.
    h.seconds = 21599;
    // The failed batch is not made up for while the entry is fresh: neither the episode list nor a
    // batch is asked for again.
    EXPECT_EQ(h.season(kSeries, 3), rated);
    EXPECT_EQ(h.episode_ids->calls.load(), 1);
    EXPECT_EQ(h.ratings.requests().size(), 3U);
}

TEST(ImdbEpisodeRatings, ListOrderAndEpisodesWithoutRatings) {
    Harness h;
    // The numbers are out of order on purpose. Episodes 4 and 5 have no usable IMDb id, one being
    // a TMDB id and the other starting with "nm", so they must not reach the request.
    h.give_episodes({EpisodeImdbId{3, MediaId{MediaIdKind::Imdb, "tt30"}}, EpisodeImdbId{1, MediaId{MediaIdKind::Imdb, "tt10"}},
                     EpisodeImdbId{2, MediaId{MediaIdKind::Imdb, "tt20"}}, EpisodeImdbId{4, MediaId{MediaIdKind::TmdbTv, "40"}},
                     EpisodeImdbId{5, MediaId{MediaIdKind::Imdb, "nm50"}}});
    // Episode 2 ends up without a rating: its first answer, 11, is above 10, and its second has no
    // rating field.
    h.ratings.serve("GET /api/ratings", R"([{"imdbId": "tt10", "rating": "8,4"}, {"imdbId": "tt30", "rating": 7},
        {"imdbId": "tt20", "rating": 11}, {"imdbId": "tt20"}])");
    // The order is that of the episode list, 3 before 1, not that of the numbers or of the reply.
    EXPECT_EQ(h.season(kSeries, 1), (std::vector<EpisodeRating>{{"IMDb", "7.0", 3}, {"IMDb", "8.4", 1}}));
    EXPECT_EQ(h.ratings.targets(), std::vector<std::string>{"/api/ratings?id=tt30&id=tt10&id=tt20"});
}

TEST(ImdbEpisodeRatings, NothingWhenEpisodesAreMissing) {
    Harness h;
    // A season without one usable IMDb id asks nothing and keeps its empty list.
    h.give_episodes({EpisodeImdbId{1, MediaId{MediaIdKind::TmdbTv, "10"}}, EpisodeImdbId{2, MediaId{MediaIdKind::Imdb, "x"}}});
    EXPECT_TRUE(h.season(kSeries, 1).empty());
    EXPECT_TRUE(h.season(kSeries, 1).empty());
    // One call for two questions: the empty result of the first was kept, since the episode list
    // itself had been answered.
    EXPECT_EQ(h.episode_ids->calls.load(), 1);
    EXPECT_TRUE(h.ratings.requests().empty());

    // No list, or a failing EpisodeIds@1: nothing, and nothing kept.
    {
        // The lock is released at the end of this block, before season runs; the fake takes the
        // same mutex and would otherwise wait for it forever.
        std::lock_guard lock(h.episode_ids->mutex);
        h.episode_ids->answer = ServiceOutcome<std::vector<EpisodeImdbId>>::empty();
    }
    EXPECT_TRUE(h.season(kSeries, 2).empty());
    {
        std::lock_guard lock(h.episode_ids->mutex);
        h.episode_ids->answer = ServiceError{"TMDB is down", true, ServiceErrorKind::Unavailable};
    }
    EXPECT_TRUE(h.season(kSeries, 2).empty());
    h.give_episodes({EpisodeImdbId{1, MediaId{MediaIdKind::Imdb, "tt7"}}});
    h.ratings.serve("GET /api/ratings", R"([{"imdbId": "tt7", "rating": 6}])");
    // The same season that was empty twice now has a rating, which would be impossible if either
    // of those results had been kept.
    EXPECT_EQ(h.season(kSeries, 2), (std::vector<EpisodeRating>{{"IMDb", "6.0", 1}}));
    // One call for season 1, whose second question came from the cache, and three for season 2: no
    // list, the error, and this list.
    EXPECT_EQ(h.episode_ids->calls.load(), 4);

    // Not an IMDb series: nothing asked.
    EXPECT_TRUE(h.season(MediaId{MediaIdKind::TmdbTv, "1399"}, 1).empty());
    EXPECT_EQ(h.episode_ids->calls.load(), 4);

    Harness alone(false);
    EXPECT_TRUE(alone.season(kSeries, 1).empty()) << "without EpisodeIds@1";
    EXPECT_TRUE(alone.ratings.requests().empty());
}

} // namespace
} // namespace nortavine::imdb_testing

namespace nortavine::imdb_testing {
namespace {

// The entry names RatingsImdb@1 but not EpisodeRatingsImdb@1, which the module also provides. The
// start must fail with a reason naming the latter, and the title ratings registered before it must
// not remain available.
TEST(ImdbModule, ProvidesBothServicesOrNone) {
    const CompositionEntry entry{"imdb", "IMDb", "0.1.0", {"RatingsImdb@1"}, {"EpisodeIds@1"}, {}, {}};
    const auto failure = testing_support::start_with_only(entry, new_imdb_module(), {"RatingsImdb@1"});
    EXPECT_NE(failure.reason.find("EpisodeRatingsImdb@1"), std::string::npos) << failure.reason;
    EXPECT_FALSE(failure.anything_provided);
}

} // namespace
} // namespace nortavine::imdb_testing
