// The clips and their server, which the end-to-end test and the player benchmark stand on: the
// movie has the tracks the player's menus list, and the server answers range requests as a video
// host does, so that a player can seek.
#include "clip_server.hpp"
#include "test_clips.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace nortavine::desktop::e2e {
namespace {

using testing_support::ClipServer;

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What ffprobe reads in a file: one line per stream ("video", "audio eng", "subtitle eng"), then
// the duration rounded to seconds.
std::string probe(const std::filesystem::path& clip) {
    const std::string ffprobe = std::filesystem::path(NORTAVINE_FFMPEG).parent_path() / "ffprobe";
    const std::string command = ffprobe + " -v error -show_entries stream=codec_type:stream_tags=language "
                                          "-show_entries format=duration -of default=noprint_wrappers=1:nokey=1 '" +
                                clip.string() + "'";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        ::pclose(pipe);
    }
    return text;
}

// The colour of the picture at `seconds`, as ffmpeg decodes it and shrinks it to one pixel.
std::string colour_at(const std::filesystem::path& clip, double seconds) {
    const std::string command = std::string(NORTAVINE_FFMPEG) + " -v error -nostdin -ss " + std::to_string(seconds) + " -i '" +
                                clip.string() + "' -frames:v 1 -vf scale=1:1 -f rawvideo -pix_fmt rgb24 -";
    std::string rgb;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        int c = 0;
        while ((c = std::fgetc(pipe)) != EOF) rgb.push_back(static_cast<char>(c));
        ::pclose(pipe);
    }
    if (rgb.size() != 3) return "no picture";
    auto level = [](char value) { return static_cast<unsigned char>(value) > 128 ? "1" : "0"; };
    return std::string(level(rgb[0])) + level(rgb[1]) + level(rgb[2]);
}

TEST(ClipFixture, MovieHasTwoAudioLanguagesASubtitleAndChangesColourAt40Seconds) {
    auto clip = testing_support::cached_clip(NORTAVINE_E2E_CLIP_DIR, testing_support::red_then_blue_movie(), NORTAVINE_FFMPEG);
    ASSERT_TRUE(clip) << clip.error();
    const std::string probed = probe(*clip);
    EXPECT_EQ(probed.substr(0, probed.rfind('\n', probed.size() - 2) + 1), "video\naudio\neng\naudio\nfre\nsubtitle\neng\n");
    EXPECT_EQ(std::lround(std::stod(probed.substr(probed.rfind('\n', probed.size() - 2) + 1))), 90) << probed;
    EXPECT_EQ(colour_at(*clip, 1), "100") << "red";
    EXPECT_EQ(colour_at(*clip, 39.5), "100") << "red";
    EXPECT_EQ(colour_at(*clip, 40.5), "001") << "blue";
    EXPECT_EQ(colour_at(*clip, 89), "001") << "blue";
    // Made once: asked again, the same file is there and is not made anew.
    const auto written = std::filesystem::last_write_time(*clip);
    auto again = testing_support::cached_clip(NORTAVINE_E2E_CLIP_DIR, testing_support::red_then_blue_movie(), "/nonexistent/ffmpeg");
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, *clip);
    EXPECT_EQ(std::filesystem::last_write_time(*again), written);
}

TEST(ClipFixture, ServerAnswersRangesWithThoseBytes) {
    auto clip = testing_support::cached_clip(NORTAVINE_E2E_CLIP_DIR, testing_support::episode_clip("episode1", "0x00ff00"),
                                             NORTAVINE_FFMPEG);
    ASSERT_TRUE(clip) << clip.error();
    const std::string bytes = file_bytes(*clip);
    ASSERT_GT(bytes.size(), 20000U);
    ClipServer server(clip->parent_path());
    httplib::Client client("127.0.0.1", server.port());
    const std::string path = "/clips/" + clip->filename().string();

    const auto whole = client.Get(path);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, bytes);
    EXPECT_EQ(server.later_ranges(), 0);

    struct Case {
        std::string range;
        std::size_t from;
        std::size_t length;
    };
    const std::size_t size = bytes.size();
    const Case cases[] = {
        {"bytes=0-99", 0, 100},
        {"bytes=10000-19999", 10000, 10000},
        {"bytes=" + std::to_string(size - 10) + "-", size - 10, 10},
        {"bytes=-25", size - 25, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const auto part = client.Get(path, {{"Range", c.range}});
        ASSERT_TRUE(part);
        EXPECT_EQ(part->status, 206);
        EXPECT_EQ(part->body, bytes.substr(c.from, c.length));
        EXPECT_EQ(part->get_header_value("Content-Range"),
                  "bytes " + std::to_string(c.from) + "-" + std::to_string(c.from + c.length - 1) + "/" + std::to_string(size));
    }
    EXPECT_GE(server.later_ranges(), 2) << "ranges from past the first byte are counted";

    const auto past_end = client.Get(path, {{"Range", "bytes=" + std::to_string(size + 10) + "-"}});
    ASSERT_TRUE(past_end);
    EXPECT_EQ(past_end->status, 416);
    const auto missing = client.Get("/clips/none.mkv");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

} // namespace
} // namespace nortavine::desktop::e2e
