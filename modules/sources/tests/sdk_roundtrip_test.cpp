// The sources module against a real source add-on made with the official add-on SDK, run by
// Node.js on 127.0.0.1, beside an add-on that is down and one that answers garbage: install,
// gather, rank, remember, subtitles and remove.
//
// The SDK's node_modules live outside the sources, in NORTAVINE_ADDON_SDK_DIR (default
// /var/cache/nortavine/addon-sdk), put there by modules/catalogs/tests/addon-server/install.sh
// (scripts/deps runs it). Without Node.js or the SDK the test fails, unless
// NORTAVINE_SKIP_NODE_TESTS=1.
#include "sdk_addon_server.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>

using namespace nortavine;
using namespace nortavine::testing_support;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The address the source add-on gives for its stream `n`.
std::string play_url(const SdkAddonServer& server, int n) {
    return "http://127.0.0.1:" + std::to_string(server.port()) + "/play/" + std::to_string(n) + ".mkv";
}

std::vector<std::string> keys(const std::vector<SourceEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.key);
    return out;
}

} // namespace

TEST(SourceAddonSdk, GatherRankRememberSubtitlesAndRemove) {
    if (node_tests_skipped()) GTEST_SKIP() << "NORTAVINE_SKIP_NODE_TESTS=1";
    auto started = SdkAddonServer::start(NORTAVINE_SOURCE_ADDON_SCRIPT, 15s);
    ASSERT_TRUE(started) << started.error();
    auto& server = **started;
    const std::string url = server.manifest_url();
    const std::string base = url.substr(0, url.size() - std::string_view("/manifest.json").size());

    FakeAddon garbage;
    garbage.serve("/manifest.json", manifest_json("Garbage"));
    garbage.serve("/stream/movie/tt0133093.json", "<html>\x01\xff not json");
    garbage.serve("/subtitles/movie/tt0133093.json", R"({"subtitles":{"url":"http://s"}})");

    Harness harness;
    auto& addons = *harness.addons();
    auto& sources = *harness.sources();
    ::testing::internal::CaptureStderr();

    // Installed as a user would type it; the dead add-on went down after it was installed.
    harness.store_addon(unreachable_url("/token-abc/manifest.json"), test_account());
    auto added = harness.run(addons.add_source_addon(test_account(), " " + base + "/ "));
    ASSERT_TRUE(added) << added.error().message;
    EXPECT_EQ(added->url, url);
    EXPECT_EQ(added->name, "Test Sources");
    EXPECT_EQ(added->description, "Streams and subtitles for the sources tests.");
    harness.install(garbage.url(), test_account());

    // Gathering: the SDK add-on's streams with web addresses, in reply order.
    const MediaRef matrix = movie("tt0133093");
    auto found = harness.run(sources.find_streams(test_account(), matrix, std::nullopt));
    ASSERT_TRUE(found.is_ready());
    EXPECT_EQ(keys(found.value()), (std::vector<std::string>{url + "#0", url + "#1", url + "#2", url + "#3", url + "#4",
                                                             url + "#6", url + "#7"}));
    EXPECT_EQ(found.value()[0],
              (SourceEntry{url + "#0", "Test Sources", "Test Sources \xC2\xB7 Torrentio 4k DV | HDR",
                           "The.Matrix.1999.2160p.UHD.BluRay.REMUX.DV.HDR.HEVC.TrueHD.Atmos.7.1-FGT \xC2\xB7 "
                           "\xF0\x9F\x91\xA4 312 \xF0\x9F\x92\xBE 58.3 GB \xE2\x9A\x99\xEF\xB8\x8F ThePirateBay \xC2\xB7 "
                           "Multi Audio / \xF0\x9F\x87\xAC\xF0\x9F\x87\xA7 / \xF0\x9F\x87\xAE\xF0\x9F\x87\xB9",
                           play_url(server, 0), {"Multi audio"}}));

    // Ranking by the defaults: English first, 5 GB at most for the best match.
    auto ranked = harness.run(sources.rank_streams(test_account(), matrix, std::nullopt));
    ASSERT_TRUE(ranked.is_ready());
    EXPECT_TRUE(ranked.value().has_best_match);
    EXPECT_EQ(ranked.value().best_match_index, 0u);
    EXPECT_EQ(keys(ranked.value().entries), (std::vector<std::string>{url + "#2", url + "#3", url + "#6", url + "#4",
                                                                      url + "#0", url + "#1", url + "#7"}));

    harness.preferences->set("playback.best-match-max-mb", "65536");
    harness.preferences->set("playback.stream-language", "any");
    auto roomy = harness.run(sources.rank_streams(test_account(), matrix, std::nullopt));
    ASSERT_TRUE(roomy.is_ready());
    EXPECT_EQ(keys(roomy.value().entries), (std::vector<std::string>{url + "#0", url + "#1", url + "#2", url + "#7",
                                                                     url + "#3", url + "#6", url + "#4"}));

    // Playing the 720p stream makes it the best match next time.
    harness.preferences->set("playback.best-match-max-mb", "5120");
    harness.preferences->set("playback.stream-language", "en");
    harness.run(sources.remember_stream_choice(test_account(), matrix, ranked.value().entries[1]));
    auto again = harness.run(sources.rank_streams(test_account(), matrix, std::nullopt));
    ASSERT_TRUE(again.is_ready());
    EXPECT_EQ(again.value().entries[0].key, url + "#3");

    // An episode.
    const EpisodeRef episode{MediaId{MediaIdKind::Imdb, "tt0903747"}, 1, 2};
    auto episode_streams = harness.run(sources.find_streams(test_account(), series("tt0903747"), episode));
    ASSERT_TRUE(episode_streams.is_ready());
    EXPECT_EQ(episode_streams.value()[0].url, play_url(server, 100));

    // Subtitles: web addresses only, three per language.
    auto subtitles = harness.run(harness.subtitles()->find_subtitles(test_account(), matrix, std::nullopt));
    ASSERT_TRUE(subtitles.is_ready());
    std::vector<std::string> ids;
    for (const auto& s : subtitles.value()) ids.push_back(s.id.value_or(""));
    EXPECT_EQ(ids, (std::vector<std::string>{"s1", "s2", "s4", "s5"}));
    EXPECT_EQ(subtitles.value()[2].label, "fre (Test Sources)");

    // Without the SDK add-on, only the dead and the garbage one are left.
    ASSERT_TRUE(harness.run(addons.remove_source_addon(test_account(), url)));
    auto unreachable = harness.run(sources.find_streams(test_account(), matrix, std::nullopt));
    ASSERT_TRUE(unreachable.is_failed());
    EXPECT_EQ(unreachable.error().message, "Your source add-ons could not be reached.");
    EXPECT_TRUE(harness.run(harness.subtitles()->find_subtitles(test_account(), matrix, std::nullopt)).is_empty());

    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, Not(HasSubstr("127.0.0.1")));
    EXPECT_THAT(log, Not(HasSubstr("token")));
}
