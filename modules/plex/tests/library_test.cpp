// Catalogues, sources and watched marking against a scripted Plex server on 127.0.0.1.
#include "test_support.hpp"

#include "heap_count.hpp"
#include "plex_client.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace nortavine::plex_testing {
namespace {

using namespace std::chrono_literals;

// The token SetUp stores with the session. Tests expect it in request headers and resolved
// addresses, and search log lines and error texts for it.
constexpr const char* kToken = "server-token-1";
constexpr const char* kScrobble = "/:/scrobble";

// The search reply is the same whatever title or type is asked for, so the module has to choose by
// IMDb id. The Matrix isn't the first entry, and its IMDb id comes after a TMDB one: taking the
// first entry or the first Guid would miss it. Marker is there for settle_with_marker().
const char* kSearch = R"({"MediaContainer":{"Metadata":[
    {"type":"movie","title":"Other","ratingKey":"7","Guid":[{"id":"imdb://tt0000001"}]},
    {"type":"movie","title":"The Matrix","ratingKey":"42","Guid":[{"id":"tmdb://603"},{"id":"imdb://tt0133093"}]},
    {"type":"show","title":"Thrones","ratingKey":"50","Guid":[{"id":"imdb://tt0944947"}]},
    {"type":"movie","title":"Marker","ratingKey":"60","Guid":[{"id":"imdb://tt0000002"}]}]}})";

class PlexLibrary : public ::testing::Test {
protected:
    // Writes a session straight into the credentials, so these tests start connected without a
    // sign-in. The replies are defaults: a test that serves the same path again replaces them.
    void SetUp() override {
        (void)harness.credentials->write(session_entry(), session_text(plex.address(), "Home", kToken));
        plex.serve("/library/all", kSearch);
        plex.serve("/library/metadata/42",
                   R"({"MediaContainer":{"Metadata":[{"ratingKey":"42","Media":[{"Part":[{"key":"/library/parts/7/file.mkv"}]}]}]}})");
        // The show's own entry has no Media, so asking for the sources of a series without an
        // episode has no file to find.
        plex.serve("/library/metadata/50",
                   R"({"MediaContainer":{"Metadata":[{"ratingKey":"50","type":"show"}]}})");
        // All three episodes have index 5, so the season has to match too. Season 2 episode 5 is
        // there twice, as 525 and 526; the tests expect the first one alone.
        plex.serve("/library/metadata/50/allLeaves", R"({"MediaContainer":{"Metadata":[
            {"ratingKey":"501","parentIndex":1,"index":5,"Media":[{"Part":[{"key":"/library/parts/501/a.mkv"}]}]},
            {"ratingKey":"525","parentIndex":2,"index":5,"Media":[{"Part":[{"key":"/library/parts/525/b.mkv"}]}]},
            {"ratingKey":"526","parentIndex":2,"index":5,"Media":[{"Part":[{"key":"/library/parts/526/c.mkv"}]}]}]}})");
        plex.serve(kScrobble, "{}");
    }

    // The form in which the module hands out `path` on this server: a reference without the token,
    // which harness.resolve() turns into an address that can be fetched.
    std::string reference(const std::string& path) const { return reference_to(plex.address(), path); }

    // `skip` is the number of entries to pass over, not a page number: 100 is sent as
    // X-Plex-Container-Start=100.
    ServiceOutcome<CatalogPage> page(std::string key, std::uint32_t skip, IdentityState who = account_scope()) {
        CatalogPageRequest request{std::move(key), std::nullopt, skip};
        return harness.run(harness.catalogs()->page(std::move(who), std::move(request)));
    }

    ServiceOutcome<std::vector<SourceEntry>> sources(MediaRef title, std::optional<EpisodeRef> episode = {},
                                                     IdentityState who = account_scope()) {
        return harness.run(harness.sources()->sources(std::move(who), std::move(title), std::move(episode)));
    }

    // With the default length of 1000 s, each 10 s of `position` is one percent: 900 s is exactly
    // 90%, 899.9 s is 89.99%.
    PlaybackProgress progress(IdentityState who, MediaRef title, std::chrono::nanoseconds position,
                              std::optional<std::chrono::nanoseconds> duration = 1000s) {
        return PlaybackProgress{std::move(who), std::move(title), position, duration, std::nullopt};
    }

    // Publishes a finished event of a title nobody else uses and waits for its scrobble, so
    // that a marking wrongly started before it has had time to arrive too.
    void settle_with_marker() {
        // Counted before publishing, so the wait is for one scrobble more than the server has seen
        // so far. Each call therefore adds one scrobble, which callers include in their totals.
        const int before = plex.hits(kScrobble);
        // A new profile for each marker, 1000, then 1001 and so on, because a title is marked once
        // per profile: a second marker under the same one would send nothing and the wait would
        // fail.
        harness.publish(PlaybackFinished{profile_scope(1000 + markers_++), movie("tt0000002", "Marker"), std::nullopt});
        ASSERT_TRUE(plex.wait_for(kScrobble, before + 1));
    }

    // The whole targets, query included, not just the rating keys, so comparisons also cover the
    // identifier the module sends along.
    std::vector<std::string> scrobbled_keys() const {
        std::vector<std::string> keys;
        for (const auto& seen : plex.requests_to(kScrobble)) keys.push_back(seen.target);
        return keys;
    }

    // Declared before the harness, which is built from it. Members are destroyed in reverse order,
    // so the server outlives the harness and whatever it still has running.
    FakePlex plex;
    Harness harness{plex};
    std::uint64_t markers_ = 0;
};

TEST_F(PlexLibrary, MovieAndShowSectionsAreListedUnderTheServerName) {
    // Music and photo sections stand between and after the wanted ones, so the list has to be
    // filtered by type while keeping the server's order.
    plex.serve("/library/sections", R"({"MediaContainer":{"Directory":[
        {"type":"movie","key":"1","title":"Films"},
        {"type":"artist","key":"3","title":"Music"},
        {"type":"show","key":"2","title":"Series"},
        {"type":"photo","key":"4","title":"Photos"}]}})");
    // Asked for by a profile, and further down by the account itself: the one stored session
    // serves both.
    auto listed = harness.run(harness.catalogs()->list(profile_scope(1)));
    ASSERT_TRUE(listed.is_ready());
    // The id is the section's key, which page() later takes, and the name is the server's name
    // from the session before the section's title.
    EXPECT_EQ(listed.value(), (std::vector<CatalogInfo>{{"1", "Home: Films", {}, MediaKind::Movie},
                                                        {"2", "Home: Series", {}, MediaKind::Series}}));
    const auto seen = plex.requests_to("/library/sections");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/library/sections?includeGuids=1");
    // The token travels in a header; the target compared above has none.
    EXPECT_EQ(seen[0].header("X-Plex-Token"), kToken);
    EXPECT_EQ(seen[0].header("Accept"), "application/json");

    // A server with nothing but music gives the empty outcome, not a ready one holding an empty
    // list.
    plex.serve("/library/sections", R"({"MediaContainer":{"Directory":[{"type":"artist","key":"3","title":"M"}]}})");
    EXPECT_TRUE(harness.run(harness.catalogs()->list(account_scope())).is_empty());
    // An error status has to stay distinct from having no libraries: it gives a failure of kind
    // Unavailable that names the status.
    plex.serve("/library/sections", "{}", 500);
    auto failed = harness.run(harness.catalogs()->list(account_scope()));
    ASSERT_TRUE(failed.is_failed());
    EXPECT_EQ(failed.error().message, "the server answered with error 500");
    EXPECT_EQ(failed.error().kind, ServiceErrorKind::Unavailable);
}

TEST_F(PlexLibrary, NobodyConnectedGetsNothingAndNoRequestIsMade) {
    // A session is stored, but for another identity than these two. They get the empty outcome,
    // not an error.
    for (const auto& who : {IdentityState::anonymous(), other_account()}) {
        EXPECT_TRUE(harness.run(harness.catalogs()->list(who)).is_empty());
        EXPECT_TRUE(page("1", 0, who).is_empty());
        EXPECT_TRUE(sources(movie("tt0133093", "The Matrix"), std::nullopt, who).is_empty());
    }
    // Checked after all the calls, so it covers both identities and all three kinds of question.
    EXPECT_TRUE(plex.requests().empty());
}

TEST_F(PlexLibrary, PagesAskForFiftyNewestAndTellWhetherMoreFollow) {
    std::string entries;
    for (int i = 0; i < 50; ++i) {
        if (i > 0) entries += ",";
        entries += R"({"type":"movie","title":"T)" + std::to_string(i) + R"(","year":2000,"thumb":"/t/)" +
                   std::to_string(i) + R"(","Guid":[{"id":"imdb://tt)" + std::to_string(1000 + i) + R"("}]})";
    }
    // An episode among them is dropped, but still counts towards what the server has sent.
    entries += R"(,{"type":"episode","title":"E","Guid":[{"id":"imdb://tt9"}]})";
    // The server has sent 100 skipped entries and 51 on this page, 151 in all. With a total of 151
    // nothing follows; with 152 one more does. Counting the 50 titles kept instead would reach 150
    // and wrongly promise more for a total of 151.
    for (const auto& [total, more] : std::vector<std::pair<int, bool>>{{151, false}, {152, true}}) {
        plex.serve("/library/sections/1/all",
                   R"({"MediaContainer":{"totalSize":)" + std::to_string(total) + R"(,"Metadata":[)" + entries + "]}}");
        auto got = page("1", 100);
        ASSERT_TRUE(got.is_ready());
        EXPECT_EQ(got.value().items.size(), 50u);
        EXPECT_EQ(got.value().has_more, more) << total;
        // The thumb /t/3 goes inside the url parameter of the picture request, so its slashes are
        // encoded as %2F.
        EXPECT_EQ(got.value().items[3].poster, reference("/photo/:/transcode?width=300&height=450&url=%2Ft%2F3"));
        EXPECT_EQ(got.value().items[3].year, "2000");
    }
    // The first request stands for both, as the total in the reply changes nothing in the
    // question. The page size asked for is 50, though the fake answers with 51 entries.
    EXPECT_EQ(plex.requests_to("/library/sections/1/all").at(0).target,
              "/library/sections/1/all?sort=addedAt:desc&X-Plex-Container-Start=100&X-Plex-Container-Size=50"
              "&includeGuids=1");

    // Each entry lacks one thing a catalogue item needs: an id, a title, or a type that is a movie
    // or show. With none left the page is empty, even though the total of 500 says more follow.
    plex.serve("/library/sections/1/all",
               R"({"MediaContainer":{"totalSize":500,"Metadata":[{"type":"movie","title":"No id"},
                  {"type":"movie","Guid":[{"id":"imdb://tt1"}]},{"type":"clip","title":"C","Guid":[{"id":"imdb://tt2"}]}]}})");
    EXPECT_TRUE(page("1", 0).is_empty());
    // A reply that can't be read is Invalid, unlike the Unavailable of an error status.
    plex.serve("/library/sections/1/all", "not json");
    auto unreadable = page("1", 0);
    ASSERT_TRUE(unreadable.is_failed());
    EXPECT_EQ(unreadable.error().kind, ServiceErrorKind::Invalid);
}

// A hostile or broken server answering with as much as a reply may hold (16 MiB): a page keeps
// a listing's worth of titles and a series' episodes as many as a series has, the cut is told in
// the log, and reading holds a few copies of the reply (the server's, the client's), never a
// value for each of its entries.
TEST_F(PlexLibrary, HostileListingsKeepWhatTheirKindReads) {
    constexpr std::size_t kReply = std::size_t{16} << 20;
    // Builds one reply close to kReply bytes and leaves the number of its entries in `count`,
    // which the log expectations need. The totalSize of 1 contradicts the list, so what is read
    // can't be bounded by trusting it.
    const auto listing_of = [&](const std::function<std::string(std::size_t)>& entry, std::size_t& count) {
        std::string list = R"({"MediaContainer":{"totalSize":1,"Metadata":[)";
        // Stops 4096 bytes short of the limit, which leaves room for the last entry added and for
        // the closing brackets.
        for (count = 0; list.size() < kReply - 4096; ++count) list += (count ? "," : "") + entry(count);
        // Sent as it is: a type the server would compress costs it a minute.
        return testing_support::ScriptedReply{200, list + "]}}", ""};
    };
    std::size_t titles = 0;
    plex.serve("/library/sections/1/all", listing_of([](std::size_t i) {
        return R"({"type":"movie","title":"T)" + std::to_string(i) + R"(","Guid":[{"id":"imdb://tt)" +
               std::to_string(1'000'000 + i) + R"("}]})";
    }, titles));
    // The episode asked for comes after a listing's worth of others, well within a series' worth.
    std::size_t episodes = 0;
    plex.serve("/library/metadata/50/allLeaves", listing_of([](std::size_t i) {
        // Entry 2000 alone is in season 2; the others are all season 1 episode 5. Finding
        // /library/parts/2000/a.mkv thus proves that reading went at least that far.
        const std::size_t season = i == 2'000 ? 2 : 1;
        return R"({"ratingKey":")" + std::to_string(1'000 + i) + R"(","parentIndex":)" + std::to_string(season) +
               R"(,"index":5,"Media":[{"Part":[{"key":"/library/parts/)" + std::to_string(i) + R"(/a.mkv"}]}]})";
    }, episodes));

    testing_support::LogCapture log;
    // Counting starts once both big replies are built. It is held in an optional so that reset()
    // can end it before the expectations below allocate strings of their own; the peak has to be
    // read before that.
    std::optional<testing_support::HeapCount> heap(std::in_place, testing_support::HeapBytes::given);
    auto got = page("1", 0);
    const MediaRef show = series("tt0944947", "Thrones");
    auto episode = sources(show, EpisodeRef{show.id, 2, 5});
    const std::size_t most = heap->most_bytes();
    heap.reset();
    ASSERT_TRUE(got.is_ready());
    // Every entry here is a usable movie, so none is dropped and the page holds exactly as many as
    // the reading limit lets through.
    EXPECT_EQ(got.value().items.size(), nortavine::plex::kPlexListing.most_elements);
    ASSERT_TRUE(episode.is_ready());
    ASSERT_EQ(episode.value().size(), 1u);
    EXPECT_EQ(episode.value()[0].url, reference("/library/parts/2000/a.mkv"));
    // The peak over both calls together, at most 4 × 16 MiB = 64 MiB. The entry counts are printed
    // to judge a failure by.
    EXPECT_LE(most, 4 * kReply) << titles << " titles and " << episodes << " episodes";
    // The second number is how many entries the server sent, not how many were kept, so the rest
    // of the list is still counted past the cut.
    EXPECT_THAT(log.lines(), ::testing::Contains(fmt::format(
                                 "[network] a Plex server's listing lists more than is read of it: only the first {} "
                                 "of {} were read", nortavine::plex::kPlexListing.most_elements, titles)));
    EXPECT_THAT(log.lines(), ::testing::Contains(fmt::format(
                                 "[network] a Plex series' episodes lists more than is read of it: only the first {} "
                                 "of {} were read", nortavine::plex::kPlexEpisodes.most_elements, episodes)));
}

TEST_F(PlexLibrary, CatalogueIdsOtherThanDigitsAreRefusedWithoutARequest) {
    // The id becomes part of the path /library/sections/<id>/all. A slash, a question mark or dots
    // in it would ask the server for something else, so even one character that isn't a digit
    // refuses the whole id.
    for (const char* id : {"1a", "1/2", "1?x=1", "../1", " 1"}) {
        auto refused = page(id, 0);
        ASSERT_TRUE(refused.is_failed()) << id;
        EXPECT_EQ(refused.error(), make_request_error("Unknown library.")) << id;
    }
    EXPECT_TRUE(plex.requests().empty());
}

TEST_F(PlexLibrary, MovieSourceIsAReferenceToTheServerFile) {
    // The title matches nothing in the search reply; the source is found by tt0133093 alone. The
    // odd title is there for its encoding: a space, an ampersand and the two UTF-8 bytes of é.
    auto found = sources(movie("tt0133093", "Tom & Jerry Am\xC3\xA9lie"));
    ASSERT_TRUE(found.is_ready());
    EXPECT_EQ(found.value(),
              (std::vector<SourceEntry>{{"plex#42", "Home", "Home \u00B7 Direct play", "From your Plex server",
                                         reference("/library/parts/7/file.mkv"), {}}}));
    // Type 1 asks for movies. The ampersand has to be sent as %26, as a bare one would end the
    // title and begin another parameter.
    EXPECT_EQ(plex.requests_to("/library/all").at(0).target,
              "/library/all?type=1&title=Tom%20%26%20Jerry%20Am%C3%A9lie&includeGuids=1");
    // A session stored before the server's identifier was kept resolves all the same.
    EXPECT_EQ(harness.resolve(profile_scope(4), found.value()[0].url),
              plex.address() + "/library/parts/7/file.mkv?X-Plex-Token=" + kToken);
    // The file comes from a second request, made with the ratingKey of the entry the search
    // matched.
    EXPECT_EQ(plex.requests_to("/library/metadata/42").at(0).target, "/library/metadata/42?includeGuids=1");

    // The item's id is its IMDb one, so asking by the TMDB id finds nothing.
    MediaRef by_tmdb = movie("x", "The Matrix");
    by_tmdb.id = MediaId{MediaIdKind::TmdbMovie, "603"};
    EXPECT_TRUE(sources(by_tmdb).is_empty());
    // The server still answers with its four entries; none has this id, so the outcome is empty
    // instead of the nearest title.
    EXPECT_TRUE(sources(movie("tt0999999", "Unknown")).is_empty());
}

TEST_F(PlexLibrary, EpisodeSourceComesFromTheSeriesLeaves) {
    const MediaRef show = series("tt0944947", "Thrones");
    auto found = sources(show, EpisodeRef{show.id, 2, 5});
    ASSERT_TRUE(found.is_ready());
    // Two leaves are season 2 episode 5, yet one source comes back, that of the first.
    ASSERT_EQ(found.value().size(), 1u);
    EXPECT_EQ(found.value()[0].key, "plex#525");
    EXPECT_EQ(found.value()[0].url, reference("/library/parts/525/b.mkv"));
    // A series is searched for with type 2, where a movie uses type 1.
    EXPECT_EQ(plex.requests_to("/library/all").at(0).target, "/library/all?type=2&title=Thrones&includeGuids=1");

    EXPECT_TRUE(sources(show, EpisodeRef{show.id, 3, 1}).is_empty());
    // The show itself has no file.
    EXPECT_TRUE(sources(show).is_empty());
    // The search still succeeds here and only the episode list fails. For sources that means
    // nothing found, whereas a catalogue reports the same status as a failure.
    plex.serve("/library/metadata/50/allLeaves", "{}", 500);
    EXPECT_TRUE(sources(show, EpisodeRef{show.id, 2, 5}).is_empty());
}

TEST_F(PlexLibrary, TitleIsMarkedWatchedOnceAtNinetyPercent) {
    const MediaRef film = movie("tt0133093", "The Matrix");
    // 899.9 s of 1000 s is 89.99%, just under the limit, so this must send nothing.
    harness.publish(progress(account_scope(), film, 899'900ms));
    settle_with_marker();
    EXPECT_EQ(scrobbled_keys().size(), 1u); // the marker only

    // Exactly 90%, so the limit itself counts. The wait is for two scrobbles: the marker's and
    // this one.
    harness.publish(progress(account_scope(), film, 900s));
    ASSERT_TRUE(plex.wait_for(kScrobble, 2));
    // Once marked, neither further progress nor the finish marks the film again for the same
    // identity.
    harness.publish(progress(account_scope(), film, 950s));
    harness.publish(PlaybackFinished{account_scope(), film, std::nullopt});
    // Profile 5 hasn't marked this film yet, so being marked before can't explain its silence: a
    // MarkedWatched event by itself sends nothing to the server.
    harness.publish(MarkedWatched{profile_scope(5), film, std::nullopt});
    settle_with_marker();
    const auto keys = scrobbled_keys();
    EXPECT_EQ(std::ranges::count(keys, "/:/scrobble?key=42&identifier=com.plexapp.plugins.library&includeGuids=1"),
              1);
    // Index 0 is the first marker, so index 1 is the film's own scrobble.
    EXPECT_EQ(plex.requests_to(kScrobble).at(1).header("X-Plex-Token"), kToken);
}

TEST_F(PlexLibrary, FinishedMarksAndEachProfileAndEpisodeCountsApart) {
    const MediaRef film = movie("tt0133093", "The Matrix");
    const MediaRef show = series("tt0944947", "Thrones");
    // Profiles 1 and 2 each mark the same film, and profile 1 marks two episodes of one show: four
    // scrobbles, with key 42 twice. Remembering by title alone would lose one of each pair.
    harness.publish(PlaybackFinished{profile_scope(1), film, std::nullopt});
    harness.publish(PlaybackFinished{profile_scope(2), film, std::nullopt});
    harness.publish(PlaybackFinished{profile_scope(1), show, EpisodeRef{show.id, 2, 5}});
    harness.publish(PlaybackFinished{profile_scope(1), show, EpisodeRef{show.id, 1, 5}});
    ASSERT_TRUE(plex.wait_for(kScrobble, 4));
    auto keys = scrobbled_keys();
    // Sorted because the test doesn't rely on the order in which the four markings reach the
    // server.
    std::ranges::sort(keys);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "/:/scrobble?key=42&identifier=com.plexapp.plugins.library&includeGuids=1",
                        "/:/scrobble?key=42&identifier=com.plexapp.plugins.library&includeGuids=1",
                        "/:/scrobble?key=501&identifier=com.plexapp.plugins.library&includeGuids=1",
                        "/:/scrobble?key=525&identifier=com.plexapp.plugins.library&includeGuids=1"}));
}

TEST_F(PlexLibrary, LiveChannelsUnknownLengthsAndAnonymousNeverMark) {
    MediaRef channel = movie("tt0133093", "The Matrix");
    // The id is still that of a film the server has, so the kind alone has to keep the channel
    // from being marked.
    channel.kind = MediaKind::Other;
    harness.publish(progress(account_scope(), channel, 999s));
    harness.publish(PlaybackFinished{account_scope(), channel, std::nullopt});
    harness.publish(progress(account_scope(), movie("tt0133093", "The Matrix"), 999s, std::nullopt));
    // A length of zero allows no percentage, so it is treated like an unknown one, not as being
    // past the end.
    harness.publish(progress(account_scope(), movie("tt0133093", "The Matrix"), 999s, 0s));
    harness.publish(PlaybackFinished{IdentityState::anonymous(), movie("tt0133093", "The Matrix"), std::nullopt});
    settle_with_marker();
    EXPECT_EQ(scrobbled_keys().size(), 1u);
    // Marking starts with a search for the title's ratingKey. The single search is the marker's,
    // so the ignored events didn't even get that far.
    EXPECT_EQ(plex.hits("/library/all"), 1);
}

TEST_F(PlexLibrary, FailedMarkingLogsOnlyTheErrorNeverTheTokenOrAddress) {
    LogCapture log;
    plex.serve(kScrobble, "");
    harness.publish(PlaybackFinished{account_scope(), movie("tt0133093", "The Matrix"), std::nullopt});
    ASSERT_TRUE(plex.wait_for(kScrobble, 1));
    settle_with_marker();
    EXPECT_TRUE(log.lines().empty()); // a reply that is not JSON counts as done

    // From here on the server refuses each scrobble. Profiles 7 and 8 are new ones because the
    // account has already marked this film and would send nothing more.
    plex.serve(kScrobble, "{}", 401);
    harness.publish(PlaybackFinished{profile_scope(7), movie("tt0133093", "The Matrix"), std::nullopt});
    // The third scrobble: the film's and the marker's came before it.
    ASSERT_TRUE(plex.wait_for(kScrobble, 3));
    harness.publish(PlaybackFinished{profile_scope(8), movie("tt0133093", "The Matrix"), std::nullopt});
    ASSERT_TRUE(plex.wait_for(kScrobble, 4));
    // The server sees a request before the module has read the answer and logged it, so waiting
    // for the scrobble isn't enough. The card is ignored here; the condition is just that both log
    // lines have arrived.
    ASSERT_TRUE(harness.card_becomes(account_scope(), [&](const ConnectionCard&) { return log.lines().size() >= 2; }));
    const auto lines = log.lines();
    for (const auto& line : lines) {
        // The whole line is compared, so nothing can be added to it unnoticed; the two searches
        // below name what must stay out.
        EXPECT_EQ(line, "[plex] couldn't mark as watched: the server answered with error 401");
        EXPECT_EQ(line.find(kToken), std::string::npos);
        EXPECT_EQ(line.find("127.0.0.1"), std::string::npos);
    }

    // A server that has gone away: the error text names neither its address nor the token.
    (void)harness.credentials->write(session_entry(), session_text(unreachable_address(), "Home", kToken));
    auto failed = harness.run(harness.catalogs()->list(account_scope()));
    ASSERT_TRUE(failed.is_failed());
    EXPECT_EQ(failed.error().kind, ServiceErrorKind::Unavailable);
    EXPECT_EQ(failed.error().message.find("127.0.0.1"), std::string::npos);
    EXPECT_EQ(failed.error().message.find(kToken), std::string::npos);
}

} // namespace
} // namespace nortavine::plex_testing

namespace nortavine::plex_testing {
namespace {

// Signs in to the fake Plex, browses, looks up the sources, fetches what the module handed out
// through AddressAccessPlex@1, marks a title watched and disconnects, all in the running host.
// Nothing that leaves the module carries a token; the resolved addresses carry the server
// token to the server and nowhere else.
TEST(PlexEndToEnd, RecordsCarryReferencesThatResolveToAddressesTheServerAccepts) {
    using Fake = FakePlexServer;
    // No session is written beforehand, unlike in the fixture above: the token has to come from
    // the sign-in itself.
    Fake plex;
    Harness harness(plex);
    LogCapture log;
    std::vector<std::string> texts; // every record and error text that left the module

    // Profile 1 connects, while profile 2 and the account are asked afterwards: the connection
    // belongs to the account, not to the profile that made it. An empty answer means there is no
    // message to show.
    ASSERT_EQ(harness.act(profile_scope(1), "connect"), std::string());
    // The sign-in goes on after act() returns, so browsing has to wait until the card says
    // connected.
    ASSERT_TRUE(harness.card_becomes(profile_scope(2), is_connected));
    EXPECT_EQ(harness.card(account_scope()).status, "Connected to Den");

    auto listed = harness.run(harness.catalogs()->list(profile_scope(2)));
    ASSERT_TRUE(listed.is_ready());
    EXPECT_EQ(listed.value().at(0).name, "Den: Films");
    CatalogPageRequest films{"1", std::nullopt, 0};
    auto page = harness.run(harness.catalogs()->page(profile_scope(2), films));
    ASSERT_TRUE(page.is_ready());
    const MediaRef matrix = page.value().items.at(0);
    // References name the server by its machine identifier, so they hold neither its address nor a
    // token, and need resolving before use.
    const std::string base = "plex://" + std::string(Fake::kServerId);
    EXPECT_EQ(matrix.poster, base + Fake::poster_path(Fake::kMovieThumb));
    texts.push_back(record_text(matrix));

    auto film = harness.run(harness.sources()->sources(profile_scope(2), matrix, std::nullopt));
    ASSERT_TRUE(film.is_ready());
    EXPECT_EQ(film.value().at(0).url, base + std::string(Fake::kMoviePart));
    const MediaRef thrones = series(std::string(Fake::kSeriesImdb), std::string(Fake::kSeriesTitle));
    auto episode = harness.run(harness.sources()->sources(profile_scope(2), thrones, EpisodeRef{thrones.id, 2, 5}));
    ASSERT_TRUE(episode.is_ready());
    EXPECT_EQ(episode.value().at(0).url, base + std::string(Fake::kEpisodePart));
    texts.push_back(record_text(film.value().at(0)));
    texts.push_back(record_text(episode.value().at(0)));

    // The picture and the files, fetched as the picture loader, the player and the downloads
    // worker would: the server sees its token, and answers nothing without it.
    const std::vector<std::pair<std::string, std::string_view>> wanted = {
        {*matrix.poster, Fake::kPictureBytes},
        {film.value().at(0).url, Fake::kFileBytes},
        {episode.value().at(0).url, Fake::kFileBytes}};
    for (const auto& [reference, bytes] : wanted) {
        auto address = harness.resolve(profile_scope(3), reference);
        ASSERT_TRUE(address) << address.error().message;
        // The slash is part of the check: without it, an address whose port merely begins with the
        // same digits would pass.
        EXPECT_TRUE(address->starts_with(plex.address() + "/")) << *address;
        EXPECT_EQ(fetch(harness, *address), std::string(bytes));
        const std::string bare = plex.address() + reference.substr(base.size());
        EXPECT_FALSE(fetch(harness, bare)) << "the fake must refuse an address without the token";
    }
    const auto files = plex.requests_to(std::string(Fake::kMoviePart));
    // One request with the token and one without, both from the loop above; the first is the
    // resolved one, with the token as its query.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].target, std::string(Fake::kMoviePart) + "?X-Plex-Token=" + std::string(Fake::kServerToken));

    harness.publish(PlaybackFinished{profile_scope(2), matrix, std::nullopt});
    ASSERT_TRUE(plex.wait_for(kScrobble, 1));
    // The server token, not the account token that the sign-in also obtained.
    EXPECT_EQ(plex.requests_to(kScrobble).at(0).header("X-Plex-Token"), Fake::kServerToken);

    // Only references of this server, only paths on it, only while connected.
    auto other = harness.resolve(account_scope(), "plex://0123abcd" + std::string(Fake::kMoviePart));
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error(), make_service_error(ServiceErrorKind::NotFound, "That Plex server isn't connected."));
    for (const std::string& odd : {base, base + "@127.0.0.1:1/x", plex.address() + std::string(Fake::kMoviePart)}) {
        auto refused = harness.resolve(account_scope(), odd);
        ASSERT_FALSE(refused) << odd;
        EXPECT_EQ(refused.error(), make_request_error("Unknown Plex address.")) << odd;
        texts.push_back(refused.error().message);
    }
    // The reference is a good one; it is the identity that has no connection, and the message
    // differs from the one for a foreign server.
    for (const auto& who : {IdentityState::anonymous(), other_account()}) {
        auto nobody = harness.resolve(who, film.value().at(0).url);
        ASSERT_FALSE(nobody);
        EXPECT_EQ(nobody.error(), make_service_error(ServiceErrorKind::NotFound, "Plex isn't connected."));
    }
    EXPECT_EQ(harness.act(account_scope(), "disconnect"), "Plex disconnected.");
    // This reference resolved before the disconnect. It has to stop working at once, for a profile
    // too, though the account was the one to disconnect.
    auto gone = harness.resolve(profile_scope(2), film.value().at(0).url);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().kind, ServiceErrorKind::NotFound);
    texts.push_back(gone.error().message);
    EXPECT_TRUE(harness.run(harness.catalogs()->list(profile_scope(2))).is_empty());

    // Read at the very end, so that lines logged while disconnecting are searched too.
    const auto lines = log.lines();
    texts.insert(texts.end(), lines.begin(), lines.end());
    // The resolved addresses are left out of `texts`, since they have to carry the server token.
    // Comparing with an empty list makes a failure show which secret was found, and in which text.
    for (const auto& text : texts) EXPECT_EQ(secrets_in(text, Fake::secrets()), std::vector<std::string>()) << text;
}

} // namespace
} // namespace nortavine::plex_testing
