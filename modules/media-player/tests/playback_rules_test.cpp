#include "playback_rules.hpp"

#include <gtest/gtest.h>

#include <map>

namespace nortavine::media_player {
namespace {

TEST(PlayableAddress, OnlyTheSchemesTheFeaturesUse) {
    const std::pair<const char*, bool> cases[] = {
        {"https://cdn.example.test/video.mkv", true},
        {"HTTP://cdn.example.test/live.m3u8", true},
        {"/home/me/Videos/film.mkv", true},
        {"file:///home/me/Downloads/film.mp4", true},
        {"rtmp://live.example.test/app/stream", true},
        {"rtsp://camera.example.test/stream", true},
        {"udp://239.0.0.1:1234", true},
        {"", false},
        {"relative/film.mkv", false},
        {"-film.mkv", false},
        {"javascript:alert(1)", false},
        {"ftp://files.example.test/film.mkv", false},
        {"edl://%10%/etc/passwd", false},
        {"memory://data", false},
        {"ytdl://someid", false},
        {"av://v4l2:/dev/video0", false},
        {"fd://3", false},
        {"http:///etc/passwd", false},
        {"http:", false},
        {"https://cdn.example.test/a\nloadfile evil", false},
        {"/tmp/film\x01.mkv", false},
    };
    for (const auto& [address, allowed] : cases) EXPECT_EQ(is_playable_address(address), allowed) << address;
    EXPECT_TRUE(is_http_address("https://subs.example.test/en.srt"));
    EXPECT_FALSE(is_http_address("file:///etc/passwd"));
    EXPECT_FALSE(is_http_address("/etc/passwd"));
}

std::map<std::string, std::string> as_map(const std::vector<MpvOption>& options) {
    std::map<std::string, std::string> map;
    for (const auto& option : options) map[option.name] = option.value;
    return map;
}

TEST(PlaybackOptions, SettingsBecomeMpvOptions) {
    PlaybackSettings settings;
    settings.audio_languages = "ja,en";
    settings.subtitle_languages = "en";
    settings.subtitle_size = "small";
    settings.volume = 255;
    settings.subtitle_background = true;
    auto options = as_map(options_for(settings));
    EXPECT_EQ(options["alang"], "ja,en"); // passed on unchanged
    EXPECT_EQ(options["slang"], "en");
    EXPECT_EQ(options["sub-scale"], "0.8");
    EXPECT_EQ(options["sub-back-color"], "#B0000000");
    EXPECT_EQ(options["sub-border-style"], "opaque-box");
    EXPECT_EQ(options["volume"], "100"); // capped

    const std::pair<const char*, const char*> sizes[] = {{"large", "1.35"}, {"medium", "1.0"}, {"", "1.0"}, {"LARGE", "1.0"}};
    for (const auto& [size, scale] : sizes) {
        settings.subtitle_size = size;
        EXPECT_EQ(as_map(options_for(settings))["sub-scale"], scale) << size;
    }

    settings.subtitle_background = false;
    settings.volume.reset();
    options = as_map(options_for(settings));
    EXPECT_EQ(options["sub-border-style"], "outline-and-shadow");
    EXPECT_EQ(options["sub-back-color"], "#00000000");
    EXPECT_FALSE(options.contains("volume")); // the player keeps its volume
}

TEST(TrackLabels, NameLanguageOrNumber) {
    EXPECT_EQ(track_label({3, "audio", "Commentary", "eng", false, false}), "Commentary (eng)");
    EXPECT_EQ(track_label({2, "audio", "", "fra", false, false}), "fra");
    EXPECT_EQ(track_label({1, "sub", "Signs", "", false, false}), "Signs");
    EXPECT_EQ(track_label({4, "sub", "", "", false, false}), "Track 4");
    // An external file carries the label it was added with.
    EXPECT_EQ(track_label({5, "sub", "deu (Subs add-on)", "deu", false, true}), "deu (Subs add-on)");
}

TEST(ProgressReporter, ProgressThenFinishedOnce) {
    ProgressReporter reporter;
    EXPECT_FALSE(reporter.report(5.0, 60.0, false)) << "nothing plays yet";

    const IdentityState identity = IdentityState::profile(AccountId{0x12, 0x34}, ProfileId{0x5, 0x6});
    MediaRef title{MediaId{MediaIdKind::Imdb, "tt1"}, "Film", std::nullopt, std::nullopt, MediaKind::Movie};
    EpisodeRef episode{MediaId{MediaIdKind::Imdb, "tt1"}, 1, 2};
    reporter.begin(identity, title, episode);
    EXPECT_FALSE(reporter.report(std::nullopt, std::nullopt, false)) << "no position known yet";

    auto first = reporter.report(12.5, 60.0, false);
    ASSERT_TRUE(first);
    const auto& progress = std::get<PlaybackProgress>(*first);
    EXPECT_EQ(progress.identity, identity);
    EXPECT_EQ(progress.title, title);
    EXPECT_EQ(progress.episode, episode);
    EXPECT_EQ(progress.position, std::chrono::milliseconds(12'500));
    EXPECT_EQ(progress.duration, std::chrono::seconds(60));

    // Unknown now: the last values read stand in.
    auto second = reporter.report(std::nullopt, std::nullopt, false);
    ASSERT_TRUE(second);
    EXPECT_EQ(std::get<PlaybackProgress>(*second).position, std::chrono::milliseconds(12'500));
    EXPECT_EQ(std::get<PlaybackProgress>(*second).duration, std::chrono::seconds(60));

    auto finished = reporter.report(60.0, 60.0, true);
    ASSERT_TRUE(finished);
    EXPECT_EQ(std::get<PlaybackFinished>(*finished).episode, episode);
    EXPECT_FALSE(reporter.report(60.0, 60.0, true)) << "finished is published once";
    EXPECT_FALSE(reporter.report(10.0, 60.0, false)) << "and no progress afterwards";

    reporter.begin(identity, title, std::nullopt);
    auto fresh = reporter.report(1.0, std::nullopt, false);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(std::get<PlaybackProgress>(*fresh).duration) << "no duration from the item before";
    reporter.end();
    EXPECT_FALSE(reporter.report(2.0, 10.0, false));
}

} // namespace
} // namespace nortavine::media_player
