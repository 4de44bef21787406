#include "playback_rules.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>

#include <unistd.h>

namespace nortavine::media_player {
namespace {

TEST(PlayableAddress, OnlyTheSchemesTheFeaturesUseAndLocalFilesOnlyForTheHousehold) {
    struct Case {
        const char* address;
        bool from_outside;
        bool from_household;
    };
    const Case cases[] = {
        {"https://cdn.example.test/video.mkv", true, true},
        {"HTTP://cdn.example.test/live.m3u8", true, true},
        {"HtTpS://cdn.example.test/live.m3u8", true, true},
        {"rtmp://live.example.test/app/stream", true, true},
        {"rtsp://camera.example.test/stream", true, true},
        {"RTSP://camera.example.test/stream", true, true},
        {"udp://239.0.0.1:1234", true, true},
        // References a module resolves when the file is played.
        {"plex://server-1/library/parts/1/file.mkv", true, true},
        {"JELLYFIN://key/Videos/1/stream", true, true},
        {"iptv://provider/live/7", true, true},
        {"plex:///no-server", false, false},
        // A finished download: the household's own file, whatever offers its reference.
        {"download://0123456789abcdef0000000000001111/7", false, true},
        {"DOWNLOAD://0123456789abcdef0000000000001111/7", false, true},
        {"download:///7", false, false},
        // Local files: only what the household opened itself.
        {"/home/me/Videos/film.mkv", false, true},
        {"file:///home/me/Downloads/film.mp4", false, true},
        {"FILE:///home/me/Downloads/film.mp4", false, true},
        {"file://localhost/home/me/film.mp4", false, true},
        {"file://other-host/share/film.mp4", false, false},
        {"", false, false},
        {"relative/film.mkv", false, false},
        {"-film.mkv", false, false},
        {"javascript:alert(1)", false, false},
        {"ftp://files.example.test/film.mkv", false, false},
        {"edl://%10%/etc/passwd", false, false},
        {"memory://data", false, false},
        {"ytdl://someid", false, false},
        {"av://v4l2:/dev/video0", false, false},
        {"fd://3", false, false},
        {"http:///etc/passwd", false, false},
        {"http:", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_playable_address(c.address, PlayOrigin::Outside), c.from_outside) << c.address;
        EXPECT_EQ(is_playable_address(c.address, PlayOrigin::Household), c.from_household) << c.address;
    }
    EXPECT_TRUE(is_http_address("https://subs.example.test/en.srt"));
    EXPECT_TRUE(is_http_address("HTTPS://subs.example.test/en.srt"));
    EXPECT_FALSE(is_http_address("file:///etc/passwd"));
    EXPECT_FALSE(is_http_address("/etc/passwd"));
}

TEST(PlayableAddress, HiddenCharactersAreRefusedRawOrEncoded) {
    const std::pair<std::string, bool> cases[] = {
        {"https://cdn.example.test/a\nloadfile evil", true},
        {"/tmp/film\x01.mkv", true},
        {"https://cdn.example.test/a\x7f.mkv", true},
        {"https://cdn.example.test/a\xc2\x85.mkv", true},  // U+0085 in UTF-8
        {"https://cdn.example.test/a\xc2\x9f.mkv", true},  // U+009F
        {"https://cdn.example.test/a\x85.mkv", true},      // a C1 byte on its own
        {"https://cdn.example.test/a%C2%85.mkv", true},    // the same, percent-encoded
        {"https://cdn.example.test/a%c2%9b.mkv", true},
        {"https://cdn.example.test/\xe2\x80\xaegnp.exe", true}, // U+202E right-to-left override
        {"https://cdn.example.test/\xe2\x80\xaa.mkv", true},    // U+202A
        {"https://cdn.example.test/\xe2\x81\xa6.mkv", true},    // U+2066
        {"https://cdn.example.test/\xe2\x81\xa9.mkv", true},    // U+2069
        {"https://cdn.example.test/%E2%80%AEgnp.exe", true},
        {"https://cdn.example.test/%e2%81%a7.mkv", true},
        {"/home/me/film%00.mkv", true},
        {"https://cdn.example.test/a.mkv?x=%00", true},
        // Ordinary text stays playable.
        {"https://cdn.example.test/caf\xc3\xa9.mkv", false},           // é
        {"https://cdn.example.test/It%E2%80%99s.mkv", false},          // ’ (bytes 0x80-0x9F inside)
        {"https://cdn.example.test/\xe2\x80\x99s.mkv", false},
        {"https://cdn.example.test/\xe2\x80\xaf.mkv", false},          // U+202F, a space
        {"https://cdn.example.test/a.mkv?q=line%0Abreak", false},     // encoded C0 in a value
        {"https://cdn.example.test/%2", false},
        {"https://cdn.example.test/%", false},
    };
    for (const auto& [address, hidden] : cases) {
        EXPECT_EQ(has_hidden_characters(address), hidden) << address;
        if (hidden) {
            EXPECT_FALSE(is_playable_address(address, PlayOrigin::Household)) << address;
            EXPECT_FALSE(is_http_address(address)) << address;
        }
    }
}

TEST(PlayableAddress, LocalPathsAndFolders) {
    EXPECT_EQ(local_path_of("/home/me/a b.mkv"), "/home/me/a b.mkv");
    EXPECT_EQ(local_path_of("file:///home/me/a%20b.mkv"), "/home/me/a b.mkv");
    EXPECT_EQ(local_path_of("file://localhost/home/me/a.mkv"), "/home/me/a.mkv");
    EXPECT_EQ(local_path_of("file:///home/me/a.mkv?x=1"), std::nullopt);
    EXPECT_EQ(local_path_of("https://cdn.example.test/a.mkv"), std::nullopt);

    const auto folder = std::filesystem::temp_directory_path() / ("nortavine-rules-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "film.mkv") << "x";
    EXPECT_FALSE(is_openable_local_file("/"));
    EXPECT_FALSE(is_openable_local_file(folder.string()));
    EXPECT_FALSE(is_openable_local_file(folder.string() + "/"));
    EXPECT_FALSE(is_openable_local_file("/dev/zero"));
    EXPECT_TRUE(is_openable_local_file((folder / "film.mkv").string()));
    EXPECT_TRUE(is_openable_local_file((folder / "missing.mkv").string())) << "fails later as it opens";
    std::filesystem::remove_all(folder);
}

TEST(PlayableAddress, ADownloadOpensOnlyTheRealPathOfARegularFile) {
    const auto folder = std::filesystem::canonical(std::filesystem::temp_directory_path()) /
                        ("nortavine-download-rules-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "film.mkv") << "x";
    std::filesystem::create_symlink(folder / "film.mkv", folder / "link.mkv");
    const std::string file = (folder / "film.mkv").string();
    const std::pair<std::string, bool> cases[] = {
        {file, true},
        {"file://" + file, false},                               // not what the downloads module answers
        {"FILE://" + file, false},
        {"http://127.0.0.1/film.mkv", false},
        {(folder / "link.mkv").string(), false},                 // a link, even to the file
        {folder.string() + "/sub/../film.mkv", false},           // not its real path
        {folder.string() + "//film.mkv", false},
        {folder.string() + "/./film.mkv", false},
        {folder.string(), false},                                 // a folder
        {(folder / "missing.mkv").string(), false},
        {"/dev/zero", false},
        {"film.mkv", false},
        {"", false},
        {file + "\n", false},
        {folder.string() + "/film%00.mkv", false},
    };
    for (const auto& [path, openable] : cases) EXPECT_EQ(is_openable_download_file(path), openable) << path;
    std::filesystem::remove_all(folder);
}

TEST(PlayableAddress, ADownloadPlaysOnlyAsOneOfTheContainersDownloadsAreSaved) {
    // libmpv's names of what a file opened as.
    const std::pair<const char*, bool> formats[] = {
        {"matroska,webm", true}, {"mov,mp4,m4a,3gp,3g2,mj2", true}, {"mpegts", true}, {"avi", true},
        {"ogg", true},           {"flv", true},                      {"hls", false},   {"concat", false},
        {"edl/mkv", false},      {"edl", false},                     {"playlist", false}, {"m3u", false},
        {"srt", false},          {"webm", false},                    {"", false},      {"matroska webm", false},
        {"image2", false},       {"tty", false},
    };
    for (const auto& [format, plays] : formats) EXPECT_EQ(is_download_container_format(format), plays) << format;

    // The load is read by libavformat alone, which opens nothing from inside the file.
    std::map<std::string, std::string> options;
    for (const auto& [name, value] : download_load_options()) options[name] = value;
    EXPECT_EQ(options["demuxer"], "lavf");
    const std::string& lavf = options["demuxer-lavf-o"];
    EXPECT_NE(lavf.find("protocol_whitelist=[none]"), std::string::npos) << lavf;
    EXPECT_NE(lavf.find("enable_drefs=0"), std::string::npos) << lavf;
    const auto list = lavf.find("format_whitelist=[");
    ASSERT_NE(list, std::string::npos) << lavf;
    const std::string whitelist = "," + lavf.substr(list + 18, lavf.find(']', list) - list - 18) + ",";
    for (const char* allowed : {"matroska", "mov", "mpegts", "avi", "srt", "webvtt"})
        EXPECT_NE(whitelist.find(std::string(",") + allowed + ","), std::string::npos) << allowed;
    for (const char* refused : {"hls", "concat", "dash", "imf", "sdp", "image2", "tee", "lrc"})
        EXPECT_EQ(whitelist.find(std::string(",") + refused + ","), std::string::npos) << refused;
    for (const char* beside : {"sub-auto", "audio-file-auto", "cover-art-auto"}) EXPECT_EQ(options[beside], "no") << beside;
}

TEST(PlayableAddress, SchemesGoToLibmpvInLowerCase) {
    EXPECT_EQ(with_lower_case_scheme("HTTP://Cdn.Example.test/A.mkv"), "http://Cdn.Example.test/A.mkv");
    EXPECT_EQ(with_lower_case_scheme("RTSP://camera.example.test/Stream"), "rtsp://camera.example.test/Stream");
    EXPECT_EQ(with_lower_case_scheme("/Home/Film.mkv"), "/Home/Film.mkv");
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

TEST(PlaybackOptions, ASeekPastTheEndLandsJustBeforeIt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double target;
        std::optional<double> duration;
        std::optional<double> to;
    };
    const Case cases[] = {
        {"well before the end", 60, 100.0, std::nullopt},
        {"just before the lead", 99.7, 100.0, std::nullopt},
        {"within the lead", 99.9, 100.0, 100.0 - kEndSeekLead},
        {"on the end", 100, 100.0, 100.0 - kEndSeekLead},
        {"far past the end", 130, 100.0, 100.0 - kEndSeekLead},
        {"a file shorter than the lead", 5, 0.1, 0.0},
        {"no length known (a live stream)", 130, std::nullopt, std::nullopt},
        {"a length of 0", 10, 0.0, std::nullopt},
        {"a length that is no number", 10, nan, std::nullopt},
        {"an endless length", 10, inf, std::nullopt},
        {"a target that is no number", nan, 100.0, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(end_seek_target(c.target, c.duration), c.to) << c.what;
}

TEST(PlaybackOptions, ASubtitleLiftBecomesTheirPositionRoundedUpwards) {
    const std::pair<double, int> cases[] = {
        {0, 100},          // their own place
        {-5, 100},         // nothing below it
        {std::numeric_limits<double>::quiet_NaN(), 100},
        {26.07, 73},       // 146 of 560: never short of the lift
        {13.52, 86},       // 146 of 1080
        {25, 75},          // a whole lift as it is
        {0.01, 99},
        {99.5, 0},
        {100, 0},
        {250, 0},          // the top at most
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& [lift, position] : cases) EXPECT_EQ(subtitle_position(lift), position) << lift;
}

TEST(TrackLabels, NameLanguageOrNumber) {
    struct Case {
        TrackInfo track;
        const char* label;
    };
    const Case cases[] = {
        {{3, "audio", "Commentary", "eng", false, false}, "Commentary (English)"},
        {{2, "audio", "", "fra", false, false}, "French"},
        {{2, "audio", "", "fre", false, false}, "French"},
        {{6, "sub", "", "ja", false, false}, "Japanese"},
        {{7, "sub", "Forced", "pt-BR", false, false}, "Forced (Brazilian Portuguese)"},
        {{1, "sub", "Signs", "", false, false}, "Signs"},
        {{4, "sub", "", "", false, false}, "Track 4"},
        // A code with no known name stays as it came; the code of no language is no language.
        {{8, "audio", "Director", "qaa", false, false}, "Director (qaa)"},
        {{9, "audio", "", "x-odd", false, false}, "x-odd"},
        {{10, "audio", "Stereo", "und", false, false}, "Stereo"},
        {{11, "audio", "", "und", false, false}, "Track 11"},
        // An external file carries the label it was added with, else its language.
        {{5, "sub", "deu (Subs add-on)", "deu", false, true}, "deu (Subs add-on)"},
        {{12, "sub", "", "ger", false, true}, "German"},
        {{13, "sub", "", "und", false, true}, "External"},
    };
    for (const Case& c : cases) EXPECT_EQ(track_label(c.track), c.label) << c.track.id;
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
