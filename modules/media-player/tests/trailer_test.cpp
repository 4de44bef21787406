#include "trailer.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nortavine::media_player {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kId = "dQw4w9WgXcQ";

TEST(TrailerVideoId, AcceptsTheYoutubeVideoForms) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", kId},
        {"https://www.youtube.com/watch?feature=share&v=dQw4w9WgXcQ&t=10s", kId},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&v=a_b-C1d2E3f", kId},
        {"http://youtube.com/watch?v=dQw4w9WgXcQ", kId},
        {"https://m.youtube.com/watch?v=dQw4w9WgXcQ#t=5", kId},
        {"HTTPS://WWW.YouTube.COM/watch?v=dQw4w9WgXcQ", kId},
        {"https://youtu.be/dQw4w9WgXcQ", kId},
        {"https://youtu.be/dQw4w9WgXcQ?si=abc", kId},
        {"https://www.youtube.com/embed/dQw4w9WgXcQ", kId},
        {"https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ?autoplay=1", kId},
        {"https://www.youtube.com/shorts/a_b-C1d2E3f", "a_b-C1d2E3f"},
    };
    for (const auto& [address, id] : cases) {
        EXPECT_EQ(youtube_video_id(address), std::optional<std::string>(id)) << address;
    }
}

TEST(TrailerVideoId, RefusesEverythingElse) {
    const std::vector<std::string_view> cases = {
        // other hosts, and tricks that make one look like ours
        "https://youtube.com.evil.test/watch?v=dQw4w9WgXcQ",
        "https://evilyoutube.com/watch?v=dQw4w9WgXcQ",
        "https://evil.test/www.youtube.com/watch?v=dQw4w9WgXcQ",
        "https://evil.test/?u=https://www.youtube.com/watch?v=dQw4w9WgXcQ",
        "https://www.youtube.com@evil.test/watch?v=dQw4w9WgXcQ",
        "https://user:pass@www.youtube.com/watch?v=dQw4w9WgXcQ",
        "https://www.youtube.com\\@evil.test/watch?v=dQw4w9WgXcQ",
        "https://www.youtube.com:8080/watch?v=dQw4w9WgXcQ",
        "https://www.youtube.com./watch?v=dQw4w9WgXcQ",
        "https://music.youtube.com/watch?v=dQw4w9WgXcQ",
        // other schemes, or none
        "javascript:alert(1)//www.youtube.com/watch?v=dQw4w9WgXcQ",
        "ftp://www.youtube.com/watch?v=dQw4w9WgXcQ",
        "//www.youtube.com/watch?v=dQw4w9WgXcQ",
        "www.youtube.com/watch?v=dQw4w9WgXcQ",
        " https://www.youtube.com/watch?v=dQw4w9WgXcQ",
        "",
        // a missing id, or one of the wrong length or characters
        "https://www.youtube.com/watch",
        "https://www.youtube.com/watch?v=",
        "https://www.youtube.com/watch?vv=dQw4w9WgXcQ",
        "https://www.youtube.com/watch/?v=dQw4w9WgXcQ",
        "https://www.youtube.com/watch?v=dQw4w9WgXc",
        "https://www.youtube.com/watch?v=dQw4w9WgXcQQ",
        "https://www.youtube.com/watch?v=dQw4w9WgX%51",
        "https://www.youtube.com/watch?v=dQw4w9WgX.Q",
        "https://www.youtube.com/watch?v=dQw4w9WgXc;",
        "https://www.youtube.com/watch?v=dQw4w9WgXcQ\n",
        "https://youtu.be/",
        "https://youtu.be/dQw4w9WgXcQ/extra",
        "https://www.youtube.com/embed/",
        "https://www.youtube.com/channel/dQw4w9WgXcQ",
        "https://www.youtube-nocookie.com/watch?v=dQw4w9WgXcQ",
    };
    for (const auto address : cases) {
        EXPECT_EQ(youtube_video_id(address), std::nullopt) << address;
    }
}

// Fake tools: small shell scripts in a folder of the test's own.
class TrailerResolve : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("nortavine-trailer-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path tool(const std::string& name, const std::string& body) const {
        const auto path = folder_ / name;
        {
            std::ofstream out(path);
            out << "#!/bin/sh\n" << body << "\n";
        }
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    std::filesystem::path folder_;
};

TEST_F(TrailerResolve, ReadsOneOrTwoStreamAddresses) {
    auto split = resolve_trailer("https://youtu.be/dQw4w9WgXcQ",
                                 tool("split", "echo https://video.test/v?sig=1\necho https://audio.test/a"), 10s);
    ASSERT_TRUE(split) << split.error();
    EXPECT_EQ(split->video, "https://video.test/v?sig=1");
    EXPECT_EQ(split->audio, std::optional<std::string>("https://audio.test/a"));

    auto single = resolve_trailer("https://youtu.be/dQw4w9WgXcQ", tool("single", "printf 'http://both.test/f\\r\\n'"), 10s);
    ASSERT_TRUE(single) << single.error();
    EXPECT_EQ(single->video, "http://both.test/f");
    EXPECT_EQ(single->audio, std::nullopt);
}

TEST_F(TrailerResolve, RefusesWhatTheToolGivesWhenItIsNotStreamAddresses) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"echo file:///etc/passwd", "yt-dlp gave something other than a stream address"},
        {"echo https://video.test/v\necho 'NA'", "yt-dlp gave something other than a stream address"},
        {"echo 'https://video.test/v --script=x'", "yt-dlp gave something other than a stream address"},
        {"echo https://a.test/1\necho https://a.test/2\necho https://a.test/3", "yt-dlp gave more than two stream addresses"},
        {"true", "yt-dlp gave no stream address"},
        {"echo https://video.test/v\nexit 1", "yt-dlp failed with exit code 1"},
        {"head -c 100000 /dev/zero | tr '\\0' 'a'", "yt-dlp gave too much output"},
    };
    int n = 0;
    for (const auto& [body, error] : cases) {
        auto resolved = resolve_trailer("https://youtu.be/dQw4w9WgXcQ", tool("tool" + std::to_string(n++), body), 10s);
        ASSERT_FALSE(resolved) << body;
        EXPECT_EQ(resolved.error(), error) << body;
    }
}

TEST_F(TrailerResolve, PassesOnlyTheCanonicalAddressToTheTool) {
    const auto recorded = folder_ / "arguments";
    const auto recorder = tool("recorder", "printf '%s\\0' \"$@\" > '" + recorded.string() + "'\necho https://video.test/v");
    const std::string hostile = "https://m.youtube.com/watch?v=dQw4w9WgXcQ&list=PLx;touch%20pwned&exec=--exec";

    auto resolved = resolve_trailer(hostile, recorder, 10s);
    ASSERT_TRUE(resolved) << resolved.error();

    std::ifstream in(recorded, std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');) arguments.push_back(argument);
    const std::vector<std::string> expected = {"--ignore-config", "--no-playlist", "--no-warnings", "--quiet", "-f",
                                               "bv*[height<=1080][vcodec^=avc1]+ba[ext=m4a]/b[height<=1080]/b",
                                               "--get-url", "--", "https://www.youtube.com/watch?v=dQw4w9WgXcQ"};
    EXPECT_EQ(arguments, expected);
    for (const auto& argument : arguments) {
        for (std::string_view caller_only : {"m.youtube", "PLx", "pwned", "exec"}) {
            EXPECT_EQ(argument.find(caller_only), std::string::npos) << argument;
        }
    }

    // An address that is not a YouTube video never reaches the tool.
    std::filesystem::remove(recorded);
    auto refused = resolve_trailer("https://evil.test/watch?v=dQw4w9WgXcQ", recorder, 10s);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "not a YouTube address");
    EXPECT_FALSE(std::filesystem::exists(recorded));
}

TEST_F(TrailerResolve, IsBoundedInTimeAndStoppable) {
    const auto sleeper = tool("sleeper", "sleep 30");
    const auto start = std::chrono::steady_clock::now();
    auto slow = resolve_trailer("https://youtu.be/dQw4w9WgXcQ", sleeper, 300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    ASSERT_FALSE(slow);
    EXPECT_EQ(slow.error(), "yt-dlp took too long");

    std::stop_source stop;
    stop.request_stop();
    auto stopped = resolve_trailer("https://youtu.be/dQw4w9WgXcQ", sleeper, 10s, stop.get_token());
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), "yt-dlp was stopped");
}

TEST_F(TrailerResolve, ReportsAToolThatCannotStart) {
    auto missing = resolve_trailer("https://youtu.be/dQw4w9WgXcQ", folder_ / "yt-dlp", 10s);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("yt-dlp could not be started: ")) << missing.error();
}

} // namespace
} // namespace nortavine::media_player
