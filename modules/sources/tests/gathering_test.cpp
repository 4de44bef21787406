// Stream gathering and subtitles against add-ons on 127.0.0.1 and fake providers.
#include "application/entries.hpp"
#include "nortavine/addons/client.hpp"
#include "nortavine/text/shown_text.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <span>

using namespace nortavine;
using namespace nortavine::testing_support;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using Entries = std::vector<SourceEntry>;
// Compared as a whole below, so the message, the flag and the kind all have to match what the
// service returns.
const ServiceError kUnreachable{"Your source add-ons could not be reached.", true, ServiceErrorKind::Unavailable};

// The seventh field, offered_by, is left at its default, because the service fills it in while
// gathering. The address is a file path: provider entries are not held to the http rule that
// applies to add-on streams.
SourceEntry provided(std::string key, std::string provider) {
    return SourceEntry{std::move(key), std::move(provider), "Downloaded \xC2\xB7 Plays offline", "", "/files/a.mkv", {}};
}

// The shared pointer lets a test hand the provider to the harness and still set its delay or read
// its last request.
std::shared_ptr<FakeProvider> provider_with(Entries entries) {
    return std::make_shared<FakeProvider>(ServiceOutcome<Entries>(std::move(entries)));
}

std::vector<std::string> keys(const Entries& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.key);
    return out;
}

// An add-on serving a manifest and the streams of one request.
void serve_streams(FakeAddon& addon, std::string_view name, std::string_view target, std::vector<std::string> streams,
                   std::string_view resources = R"(["stream"])") {
    // The manifest decides whether the add-on is asked at all, so resources has to contain
    // "stream" for the second path to be used.
    addon.serve("/manifest.json", manifest_json(name, resources));
    // With no streams given, the body is a valid empty reply. The service takes that as an answer,
    // not as a failure.
    std::string body = R"({"streams":[)";
    for (std::size_t i = 0; i < streams.size(); ++i) body += (i > 0 ? "," : "") + streams[i];
    addon.serve(std::string(target), body + "]}");
}

// With no add-ons, none has failed and none has answered. That has to come out as Empty and not as
// the unreachable error, which a plain "failures equal add-ons" test would give for 0 of 0.
TEST(FindStreams, NothingInstalledAndNoProviderIsEmpty) {
    Harness harness;
    auto reply = harness.run(harness.sources()->find_streams(test_account(), movie("tt1"), std::nullopt));
    EXPECT_TRUE(reply.is_empty());
}

TEST(FindStreams, DownloadsFirstThenProvidersInNameOrderThenAddonsInInstallOrder) {
    FakeAddon first, second;
    // The middle stream has no address and is dropped, but it still takes up its index. The keys
    // below are therefore #0 and #2, with no renumbering.
    serve_streams(first, "First", "/stream/movie/tt1.json",
                  {stream_json("a", "", "http://v/a"), R"({"name":"torrent only","infoHash":"abc"})",
                   stream_json("c", "", "HTTPS://v/c")});
    serve_streams(second, "Second", "/stream/movie/tt1.json", {stream_json("x\ny", "t1\nt2", "http://v/x")});
    // A provider whose name sorts before the downloads', and whose entry claims to be a download.
    SourceEntry pretender = provided("aaa#1", "Downloads");
    // Neither this address nor the claim on the next line may win the pretender the downloads'
    // place. The service overwrites offered_by with the name under which the provider is
    // registered.
    pretender.url = "download://0123456789abcdef0000000000001111/7";
    pretender.offered_by = "SourceProviderDownloads";
    HarnessOptions options;
    // Registered out of order: the registry is asked for the family sorted by name.
    options.providers = {
        {"SourceProviderPlex@1", provider_with({provided("plex#1", "Plex"), provided("plex#2", "Plex")})},
        {"SourceProviderDownloads@1", provider_with({provided("download#7", "Downloads")})},
        {"SourceProviderAaa@1", provider_with({pretender})},
        {"SourceProviderIptv@1", std::make_shared<FakeProvider>(ServiceOutcome<Entries>::empty())},
        {"SourceProviderJellyfin@1",
         std::make_shared<FakeProvider>(ServiceOutcome<Entries>(ServiceError{"down", true, ServiceErrorKind::Unavailable}))},
    };
    Harness harness(options);
    harness.install(first.url(), test_account());
    harness.install(second.url(), test_account());

    // The add-ons were installed for test_account but are found when asking as test_profile.
    auto reply = harness.run(harness.sources()->find_streams(test_profile(), movie("tt1"), std::nullopt));
    ASSERT_TRUE(reply.is_ready());
    const Entries& entries = reply.value();
    // The downloads come first although "Aaa" sorts before them. The remaining providers follow by
    // name, where the one with an Empty outcome and the one that failed add nothing and do not
    // spoil the reply. The two add-ons close the list in install order.
    EXPECT_EQ(keys(entries), (std::vector<std::string>{"download#7", "aaa#1", "plex#1", "plex#2", first.url() + "#0",
                                                       first.url() + "#2", second.url() + "#0"}));
    // Who offered each entry is the service's to say, never the entry's own text.
    std::vector<std::string> offerers;
    for (const SourceEntry& entry : entries) offerers.push_back(entry.offered_by);
    // The registered name without its "@1". Entries from add-ons carry an empty string.
    EXPECT_EQ(offerers, (std::vector<std::string>{"SourceProviderDownloads", "SourceProviderAaa", "SourceProviderPlex",
                                                  "SourceProviderPlex", "", "", ""}));
    // Apart from offered_by, a provider's short texts and its file path come through unchanged.
    EXPECT_EQ(entries[3], (SourceEntry{"plex#2", "Plex", "Downloaded \xC2\xB7 Plays offline", "", "/files/a.mkv", {},
                                       "SourceProviderPlex"}));
    EXPECT_EQ(entries[4], (SourceEntry{first.url() + "#0", "First", "First \xC2\xB7 a", "", "http://v/a", {}}));
    EXPECT_EQ(entries[6], (SourceEntry{second.url() + "#0", "Second", "Second \xC2\xB7 x y", "t1 \xC2\xB7 t2",
                                       "http://v/x", {}}));

    // Ranked, the download still takes the first row, the one autoplay plays.
    auto ranked = harness.run(harness.sources()->rank_streams(test_profile(), movie("tt1"), std::nullopt));
    ASSERT_TRUE(ranked.is_ready());
    ASSERT_FALSE(ranked.value().entries.empty());
    // A check on the first row by key and by offerer, since the pretender's own address and claim
    // also say download.
    EXPECT_EQ(ranked.value().entries[0].key, "download#7");
    EXPECT_EQ(ranked.value().entries[0].offered_by, "SourceProviderDownloads");
    EXPECT_EQ(ranked.value().entries[1].offered_by, "SourceProviderAaa");
}

TEST(FindStreams, FailureCountingDecidesBetweenEmptyAndUnreachable) {
    FakeAddon movies_only_catalog, not_found, garbage, serving;
    // Its manifest does not list "stream", so it is not asked for any. It still counts among the
    // installed add-ons as one that did not fail.
    movies_only_catalog.serve("/manifest.json", manifest_json("Catalog", R"(["catalog"])"));
    // The stream path is not served, so the request for it ends in a 404.
    not_found.serve("/manifest.json", manifest_json("Missing", R"(["stream"])"));
    garbage.serve("/manifest.json", manifest_json("Garbage", R"(["stream"])"));
    // Valid JSON with an address of the wrong type. The whole reply is refused, which counts as a
    // failure of the add-on.
    garbage.serve("/stream/movie/tt1.json", R"({"streams": [{"url": 5}]})");
    serve_streams(serving, "Serving", "/stream/movie/tt1.json", {});
    struct Case {
        std::string name;
        std::vector<std::string> addons;
        bool with_downloads;
        std::optional<ServiceError> error; // none: Empty, unless entries are expected
        std::size_t entries;
    };
    const std::string dead = unreachable_url();
    // The unreachable error needs two things at once: every installed add-on failed and there is
    // no entry from anywhere. One dead add-on beside one without streams is 1 of 2, so the outcome
    // is Empty. Two dead ones are 2 of 2 and give the error, unless the downloads supply an entry,
    // in which case the reply is ready and the failures are not reported.
    const std::vector<Case> cases{
        {"one dead, one not serving streams: 1 of 2 failed", {dead, movies_only_catalog.url()}, false, {}, 0},
        {"both dead", {dead, unreachable_url("/other/manifest.json")}, false, kUnreachable, 0},
        {"both dead, downloads have it", {dead, unreachable_url("/other/manifest.json")}, true, {}, 1},
        {"404 and garbage fail like dead ones", {not_found.url(), garbage.url()}, false, kUnreachable, 0},
        {"one answered with no streams", {dead, serving.url()}, false, {}, 0},
    };
    for (const auto& c : cases) {
        HarnessOptions options;
        if (c.with_downloads) options.providers = {{"SourceProviderDownloads@1", provider_with({provided("download#1", "Downloads")})}};
        Harness harness(options);
        // Installed straight into the store: a dead add-on cannot be installed through the service.
        for (const auto& url : c.addons) harness.store_addon(url, test_account());
        auto reply = harness.run(harness.sources()->find_streams(test_account(), movie("tt1"), std::nullopt));
        // Entries are looked at first, because a case that expects some has no error set and would
        // otherwise fall through to the Empty check.
        if (c.entries > 0) {
            ASSERT_TRUE(reply.is_ready()) << c.name;
            EXPECT_EQ(reply.value().size(), c.entries) << c.name;
        } else if (c.error) {
            ASSERT_TRUE(reply.is_failed()) << c.name;
            EXPECT_EQ(reply.error(), *c.error) << c.name;
        } else {
            EXPECT_TRUE(reply.is_empty()) << c.name;
        }
    }
}

TEST(FindStreams, EpisodesAndSeriesAskTheirOwnIds) {
    FakeAddon addon;
    serve_streams(addon, "Shows", "/stream/series/tt9:2:5.json", {stream_json("ep", "", "http://v/e")});
    addon.serve("/stream/series/tt9.json", R"({"streams":[]})");
    // An empty list is enough: this provider is here for the request it records, not for entries.
    auto provider = provider_with({});
    HarnessOptions options;
    options.providers = {{"SourceProviderDownloads@1", provider}};
    Harness harness(options);
    harness.install(addon.url(), test_account());
    const EpisodeRef episode{MediaId{MediaIdKind::Imdb, "tt9"}, 2, 5};
    auto reply = harness.run(harness.sources()->find_streams(test_account(), series("tt9"), episode));
    ASSERT_TRUE(reply.is_ready());
    // The colons of the episode id appear unescaped in the path, and the add-on is asked exactly
    // once.
    EXPECT_EQ(addon.hits("/stream/series/tt9:2:5.json"), 1);
    // A provider receives the title and the episode as the caller gave them, not the type and id
    // strings made for add-ons.
    EXPECT_EQ(provider->last_request(), (std::pair{series("tt9"), std::optional<EpisodeRef>(episode)}));
    // Without an episode the bare series id is asked for. Its reply is valid but has no streams,
    // so the outcome is Empty.
    EXPECT_TRUE(harness.run(harness.sources()->find_streams(test_account(), series("tt9"), std::nullopt)).is_empty());
    EXPECT_EQ(addon.hits("/stream/series/tt9.json"), 1);
}

TEST(FindStreams, ManifestsAreKeptButFailuresAreAskedAgain) {
    FakeAddon addon, flaky;
    serve_streams(addon, "Kept", "/stream/movie/tt1.json", {stream_json("a", "", "http://v/a")});
    // The streams path works from the start, but nothing is gathered from this add-on while its
    // manifest fails.
    flaky.serve("/manifest.json", "{}", 500);
    flaky.serve("/stream/movie/tt1.json", R"({"streams":[)" + stream_json("f", "", "http://v/f") + "]}");
    Harness harness;
    harness.install(addon.url(), test_account());
    // Put into the store directly, since installing through the service needs a manifest that can
    // be read.
    harness.store_addon(flaky.url(), test_account());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(harness.run(harness.sources()->find_streams(test_account(), movie("tt1"), std::nullopt)).value().size(), 1u);
    // Installing does not fill what the gathering keeps, so the first gathering asks for the
    // manifest once more. The second one reuses it.
    EXPECT_EQ(addon.hits("/manifest.json"), 2); // the install, then the first gathering; never again
    // Storing makes no request, so both hits come from the two gatherings: a failed manifest is
    // not remembered.
    EXPECT_EQ(flaky.hits("/manifest.json"), 2);
    flaky.serve("/manifest.json", manifest_json("Flaky", R"(["stream"])"));
    // One entry from each add-on. The repaired manifest is picked up by the next gathering without
    // a new harness or a new install.
    EXPECT_EQ(harness.run(harness.sources()->find_streams(test_account(), movie("tt1"), std::nullopt)).value().size(), 2u);
}

TEST(FindStreams, HostileRepliesAreBoundedAndNeverLeakAddresses) {
    FakeAddon huge, many, fine;
    huge.serve("/manifest.json", manifest_json("Huge", R"(["stream"])"));
    // The JSON would be valid if it were read to the end, so it is the 17 MiB that make this reply
    // fail and not its content.
    huge.serve("/stream/movie/tt1.json", R"({"streams":[)" + std::string(17 * 1024 * 1024, ' ') + "]}");
    std::vector<std::string> streams;
    for (int i = 0; i < 1500; ++i) streams.push_back(stream_json("s", "", "http://v/" + std::to_string(i)));
    serve_streams(many, "Many", "/stream/movie/tt1.json", streams);
    // An address carrying a token in its query: the query goes along with every request.
    fine.serve("/manifest.json?token=secret", manifest_json("Fine", R"(["stream"])"));
    fine.serve("/stream/movie/tt1.json?token=secret", R"({"streams":[)" + stream_json("a", "", "http://v/a") + "]}");
    Harness harness;
    ::testing::internal::CaptureStderr();
    harness.install(huge.url(), test_account());
    harness.install(many.url(), test_account());
    // Here the token sits in the path rather than the query, and the request fails, so an address
    // written into a failure message would show up in the log.
    harness.store_addon(unreachable_url("/secret-token/manifest.json"), test_account());
    harness.install(fine.url("/manifest.json?token=secret"), test_account());
    auto reply = harness.run(harness.sources()->find_streams(test_account(), movie("tt1"), std::nullopt));
    const std::string log = ::testing::internal::GetCapturedStderr();

    // The huge reply and the dead add-on count as failed; the others still give their streams.
    ASSERT_TRUE(reply.is_ready());
    // 1000 streams are left of the 1500, plus the one of the last add-on.
    ASSERT_EQ(reply.value().size(), 1001u);
    EXPECT_EQ(reply.value()[999].key, many.url() + "#999");
    // The key holds the full address, query included. The rule about addresses concerns the log,
    // not the entries.
    EXPECT_EQ(reply.value()[1000].key, fine.url("/manifest.json?token=secret") + "#0");
    // A reply that is too large is not asked for a second time.
    EXPECT_EQ(huge.hits("/stream/movie/tt1.json"), 1);
    // The capture began before the installs, so it covers their log output as well as that of the
    // gathering. The word "token" occurs in both kinds of address, the path and the query.
    EXPECT_THAT(log, Not(HasSubstr("127.0.0.1")));
    EXPECT_THAT(log, Not(HasSubstr("token")));
}

// The answer of asking every add-on at once is the answer of asking them one after another:
// the add-ons here finish in the reverse of their install order, and the providers too.
TEST(FindStreams, AskingAtOnceAnswersAsAskingInTurn) {
    std::vector<std::unique_ptr<FakeAddon>> addons;
    for (int i = 0; i < 4; ++i) {
        auto addon = std::make_unique<FakeAddon>();
        std::vector<std::string> streams;
        // Add-on i has i + 1 streams with an address, so a block of entries in the wrong place
        // cannot go unnoticed.
        for (int s = 0; s <= i; ++s)
            streams.push_back(stream_json("Addon " + std::to_string(i), "Movie.1080p-G" + std::to_string(s),
                                          "http://v/" + std::to_string(i) + "/" + std::to_string(s)));
        // Placed at the front, so that the third add-on's entries start at #1 and a renumbering
        // would show.
        if (i == 2) streams.insert(streams.begin(), R"({"name":"no address"})");
        serve_streams(*addon, "Addon " + std::to_string(i), "/stream/movie/tt1.json", streams);
        // 160, 120, 80 and 40 ms: the add-on installed last answers first. Entries collected in
        // order of arrival would come out reversed.
        addon->delay_replies(std::chrono::milliseconds(40 * (4 - i)));
        addons.push_back(std::move(addon));
    }
    auto slow = provider_with({provided("download#1", "Downloads")});
    // The downloads answer well after the other provider, yet must still stand before it.
    slow->delay = 150ms;
    auto fast = provider_with({provided("plex#1", "Plex")});
    HarnessOptions options;
    options.providers = {{"SourceProviderDownloads@1", slow}, {"SourceProviderPlex@1", fast}};
    Harness harness(options);
    for (auto& addon : addons) harness.install(addon->url(), test_account());
    // A dead add-on among live ones may neither add an entry nor turn the reply into a failure.
    harness.store_addon(unreachable_url(), test_account());

    // In turn, by the rules: the downloads, the other providers by name, then each add-on's
    // streams in reply order.
    Entries expected{provided("download#1", "Downloads"), provided("plex#1", "Plex")};
    expected[0].offered_by = "SourceProviderDownloads";
    expected[1].offered_by = "SourceProviderPlex";
    // The expected list is made without the service, one add-on at a time, but through the same
    // source_entry_from_stream. What is compared is therefore order, indexes and completeness, not
    // the wording of an entry.
    AddonClient client;
    for (auto& addon : addons) {
        auto streams = harness.run(client.fetch_streams(addon->url(), "movie", "tt1"));
        ASSERT_TRUE(streams);
        for (std::size_t n = 0; n < streams->size(); ++n) {
            // addon is a reference into the vector, so the pointer difference is its index, which
            // is also the number in its name.
            const std::string name = "Addon " + std::to_string(&addon - addons.data());
            // The stream without an address gives nothing here, while n moves on and keeps the
            // later keys right.
            if (auto entry = sources::source_entry_from_stream(addon->url(), name, (*streams)[n], n))
                expected.push_back(std::move(*entry));
        }
    }
    auto reply = harness.run(harness.sources()->find_streams(test_account(), movie("tt1"), std::nullopt));
    ASSERT_TRUE(reply.is_ready());
    EXPECT_EQ(reply.value(), expected);
    // Two from the providers, then one to four from the add-ons, 12 in all. The separate count
    // would catch an expected list that came out too short in the same way.
    EXPECT_EQ(reply.value().size(), 2u + 1 + 2 + 3 + 4);
}

TEST(FindStreams, SeveralAddonsOneDeadAnswerInAboutTheSlowestOnesTime) {
    constexpr auto kDelay = 300ms; // per request: the manifest, then the streams
    std::vector<std::unique_ptr<FakeAddon>> addons;
    for (int i = 0; i < 3; ++i) {
        auto addon = std::make_unique<FakeAddon>();
        serve_streams(*addon, "Live " + std::to_string(i), "/stream/movie/tt1.json", {stream_json("a", "", "http://v/a")});
        addons.push_back(std::move(addon));
    }
    auto provider = provider_with({provided("download#1", "Downloads")});
    provider->delay = kDelay;
    HarnessOptions options;
    options.providers = {{"SourceProviderDownloads@1", provider}};
    Harness harness(options);
    // Stored first, so that the dead add-on would hold up the live ones if they were asked in
    // turn.
    harness.store_addon(unreachable_url(), test_account());
    for (auto& addon : addons) {
        harness.install(addon->url(), test_account());
        // Set after the install, which would otherwise be slowed down as well. The manifest is
        // asked for again during the gathering, so the delay counts twice there.
        addon->delay_replies(kDelay);
    }
    const auto start = std::chrono::steady_clock::now();
    auto reply = harness.run(harness.sources()->find_streams(test_account(), movie("tt1"), std::nullopt));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(reply.is_ready());
    EXPECT_EQ(reply.value().size(), 4u);
    // The slowest live add-on needs two requests; asked in turn, they would need six and the
    // provider on top (2.1 s).
    EXPECT_GE(elapsed, 2 * kDelay);
    // At most 1.5 s: 900 ms above the ideal for a busy machine, and still clearly below the 2.1 s
    // of asking in turn.
    EXPECT_LT(elapsed, 5 * kDelay);
}

// ---------------------------------------------------------------------------------------
// Subtitles

std::string subtitles_json(const std::vector<std::pair<std::string, std::string>>& items) {
    // The pairs are address and language. The ids s0, s1 and so on follow the position in the
    // reply, so an entry can be traced back to its item.
    std::string body = R"({"subtitles":[)";
    for (std::size_t i = 0; i < items.size(); ++i)
        body += std::string(i > 0 ? "," : "") + R"({"id":"s)" + std::to_string(i) + R"(","url":")" + items[i].first +
                R"(","lang":")" + items[i].second + "\"}";
    return body + "]}";
}

// An outcome that is not ready gives an empty list, so a comparison with expected addresses fails
// with a readable difference.
std::vector<std::string> subtitle_urls(const ServiceOutcome<std::vector<SubtitleEntry>>& reply) {
    std::vector<std::string> out;
    if (reply.is_ready())
        for (const auto& s : reply.value()) out.push_back(s.url);
    return out;
}

// An add-on whose manifest names it with megabytes: the name is cut once, when the manifest is
// read, so that no stream entry and no subtitle label carries a copy of the whole of it. A
// provider's texts (another device's answers) are cut as they are gathered, as an add-on's are.
TEST(FindStreams, HostileTextsAreCutBeforeAnyEntryCopiesThem) {
    const std::string name(std::size_t{4} << 20, 'n');
    // The expected texts come from shown_text itself, so this test checks where and with which
    // limit a text is cut, not how.
    const std::string cut = shown_text(name, kShownTitleLength);
    const std::string huge(std::size_t{2} << 20, 'x');
    // Two limits apply to a provider's entry: the title length for its provider, name and labels,
    // and the longer overview length for its title.
    const std::string title = shown_text(huge, kShownTitleLength);
    const std::string overview = shown_text(huge, kShownOverviewLength);
    FakeAddon hostile;
    hostile.serve("/manifest.json", manifest_json(name, R"(["stream","subtitles"])"));
    std::vector<std::string> streams;
    for (int i = 0; i < 3; ++i) streams.push_back(stream_json("1080p", "Film", "http://v/" + std::to_string(i)));
    std::string body = R"({"streams":[)";
    for (std::size_t i = 0; i < streams.size(); ++i) body += (i > 0 ? "," : "") + streams[i];
    hostile.serve("/stream/movie/tt1.json", body + "]}");
    hostile.serve("/subtitles/movie/tt1.json", subtitles_json({{"http://s/1", "eng"}, {"http://s/2", "fre"}}));
    HarnessOptions options;
    options.providers = {
        {"SourceProviderPlex@1", provider_with({SourceEntry{"plex#1", huge, huge, huge, "/files/a.mkv", {huge, "HDR"}}})},
    };
    Harness harness(options);
    harness.install(hostile.url(), test_account());

    auto found = harness.run(harness.sources()->find_streams(test_account(), movie("tt1"), std::nullopt));
    ASSERT_TRUE(found.is_ready());
    ASSERT_EQ(found.value().size(), 4u);
    // From here to the end of the test this name hides the helper function provided().
    const SourceEntry& provided = found.value().front();
    // A plain comparison inside EXPECT_TRUE, with the size as the message: EXPECT_EQ would print
    // megabytes if it failed. The key, the address and the short label "HDR" pass through as they
    // are.
    EXPECT_TRUE((provided == SourceEntry{"plex#1", title, title, overview, "/files/a.mkv", {title, "HDR"}, "SourceProviderPlex"}))
        << provided.name.size() << " bytes";
    // The first entry is the provider's; the other three come from the add-on.
    for (const SourceEntry& entry : std::span(found.value()).subspan(1)) {
        EXPECT_TRUE(entry.provider == cut) << entry.provider.size() << " bytes";
        // The name is cut before the entry is put together, so the stream's own " · 1080p" is
        // still there after it. Cutting the finished text would have lost it.
        EXPECT_TRUE(entry.name == cut + " \xC2\xB7 1080p") << entry.name.size() << " bytes";
    }
    auto subtitles = harness.run(harness.subtitles()->find_subtitles(test_account(), movie("tt1"), std::nullopt));
    ASSERT_TRUE(subtitles.is_ready());
    ASSERT_EQ(subtitles.value().size(), 2u);
    // The closing bracket survives for the same reason, and the label may be a little longer than
    // the limit.
    EXPECT_TRUE(subtitles.value()[0].label == "eng (" + cut + ")") << subtitles.value()[0].label.size() << " bytes";
}

TEST(FindSubtitles, ThreePerLanguageAcrossAddonsInAddonOrder) {
    FakeAddon first, second, streams_only, dead_reply;
    first.serve("/manifest.json", manifest_json("Open", R"(["subtitles"])"));
    // The magnet address is dropped without being counted. That leaves "eng" with 1, 2 and 4,
    // drops 5 as the fourth, and gives "fre" 3 and 6.
    first.serve("/subtitles/series/tt5:1:2.json",
                subtitles_json({{"http://s/1", "eng"}, {"magnet:x", "eng"}, {"http://s/2", "eng"}, {"http://s/3", "fre"},
                                {"http://s/4", "eng"}, {"http://s/5", "eng"}, {"http://s/6", "fre"}}));
    second.serve("/manifest.json", manifest_json("Other", R"(["subtitles"])"));
    // The counts go on from the first add-on: 7 would be a fourth "eng" and is dropped, 8 counts
    // as "ENG", 9 is the third "fre", and 10 is one too many.
    second.serve("/subtitles/series/tt5:1:2.json", subtitles_json({{"https://s/7", "eng"}, {"https://s/8", "ENG"},
                                                                 {"https://s/9", "fre"}, {"https://s/10", "fre"}}));
    streams_only.serve("/manifest.json", manifest_json("Streams", R"(["stream"])"));
    dead_reply.serve("/manifest.json", manifest_json("Broken", R"(["subtitles"])"));
    // A reply that cannot be read costs this add-on's subtitles and nothing else.
    dead_reply.serve("/subtitles/series/tt5:1:2.json", "nonsense");
    Harness harness;
    harness.install(first.url(), test_account());
    harness.install(streams_only.url(), test_account());
    harness.install(dead_reply.url(), test_account());
    harness.install(second.url(), test_account());
    harness.store_addon(unreachable_url(), test_account());

    const EpisodeRef episode{MediaId{MediaIdKind::Imdb, "tt5"}, 1, 2};
    auto reply = harness.run(harness.subtitles()->find_subtitles(test_account(), series("tt5"), episode));
    EXPECT_EQ(subtitle_urls(reply), (std::vector<std::string>{"http://s/1", "http://s/2", "http://s/3", "http://s/4",
                                                              "http://s/6", "https://s/8", "https://s/9"}));
    // The id comes from the add-on's reply and the label from the language and the manifest's
    // name.
    EXPECT_EQ(reply.value()[0], (SubtitleEntry{"http://s/1", "eng", "eng (Open)", "s0"}));
    EXPECT_EQ(reply.value()[5].label, "ENG (Other)");
    // An add-on whose manifest does not list "subtitles" is not asked for them.
    EXPECT_EQ(streams_only.hits("/subtitles/series/tt5:1:2.json"), 0);
}

TEST(FindSubtitles, SixtyAtMostAndEmptyWhenNothingCame) {
    FakeAddon addon;
    addon.serve("/manifest.json", manifest_json("Many", R"(["subtitles"])"));
    std::vector<std::pair<std::string, std::string>> items;
    // A language for each item, so that the total of sixty is the limit at work.
    for (int i = 0; i < 70; ++i) items.emplace_back("http://s/" + std::to_string(i), "l" + std::to_string(i));
    addon.serve("/subtitles/movie/tt1.json", subtitles_json(items));
    Harness harness;
    EXPECT_TRUE(harness.run(harness.subtitles()->find_subtitles(test_account(), movie("tt1"), std::nullopt)).is_empty());
    harness.install(addon.url(), test_account());
    auto reply = harness.run(harness.subtitles()->find_subtitles(test_account(), movie("tt1"), std::nullopt));
    ASSERT_EQ(subtitle_urls(reply).size(), 60u);
    EXPECT_EQ(subtitle_urls(reply).back(), "http://s/59");
    // The path for tt2 is not served, so the one add-on asked has failed. Unlike the streams,
    // subtitles then come out as Empty and not as an error.
    EXPECT_TRUE(harness.run(harness.subtitles()->find_subtitles(test_account(), movie("tt2"), std::nullopt)).is_empty());

    // A directory in place of the database file cannot be opened as a database. The add-on itself
    // still works, so the failure below comes from reading the stored data.
    std::filesystem::remove(harness.database(test_account()));
    std::filesystem::create_directories(harness.database(test_account()));
    ::testing::internal::CaptureStderr();
    auto failed = harness.run(harness.subtitles()->find_subtitles(test_account(), movie("tt1"), std::nullopt));
    ::testing::internal::GetCapturedStderr();
    // Here an error is expected: unreadable data must not look like a title without subtitles.
    ASSERT_TRUE(failed.is_failed());
    EXPECT_EQ(failed.error().message, "Your data could not be read or saved.");
}

} // namespace
