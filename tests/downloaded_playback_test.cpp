// A download from a server on 127.0.0.1 to the picture: the downloads module and the media
// player with the real libmpv in one host, on clips ffmpeg makes when the test starts. Bodies that
// name other files (playlists, edit lists) never play as a film, and never open those files.
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/downloads.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/modules/downloads.hpp"
#include "nortavine/modules/media_player.hpp"
#include "nortavine/runtime/wait.hpp"

#include "hosted_module.hpp"
#include "local_server.hpp"
#include "opened_files.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nortavine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const IdentityState kHousehold = IdentityState::account(AccountId{0xD0D0, 0x2});

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int run_command(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

MediaRef film(const std::string& title, const std::string& imdb) {
    return MediaRef{MediaId{MediaIdKind::Imdb, imdb}, title, std::nullopt, std::nullopt, MediaKind::Movie};
}

// The bodies the server hands out, by path.
class BodyServer {
public:
    BodyServer() {
        http_.server().Get(R"(/files/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            const auto found = bodies_.find(request.matches[1]);
            if (found == bodies_.end()) {
                response.status = 404;
                return;
            }
            response.set_content(found->second, "video/x-matroska");
        });
        http_.start();
    }
    std::string serve(const std::string& name, std::string body) {
        std::lock_guard lock(mutex_);
        bodies_[name] = std::move(body);
        return http_.url("/files/" + name);
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> bodies_;
    testing_support::LocalServer http_;
};

class DownloadedPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "nortavine-no-such-driver", 1);
        // Four seconds of a test picture with sound, as Matroska and as a transport stream.
        const std::string make = std::string(NORTAVINE_FFMPEG) +
                                 " -hide_banner -loglevel error -y -f lavfi -i testsrc=duration=4:size=160x120:rate=25"
                                 " -f lavfi -i sine=frequency=440:duration=4 -c:v mpeg4 -c:a aac ";
        ASSERT_EQ(run_command(make + "'" + (clips_.path() / "clip.mkv").string() + "'"), 0);
        ASSERT_EQ(run_command(make + "-f mpegts '" + (clips_.path() / "clip.ts").string() + "'"), 0);
        clip_ = read_bytes(clips_.path() / "clip.mkv");
        // What the household keeps elsewhere on the machine.
        private_file_ = fs::canonical(elsewhere_.path()) / "home-video.mkv";
        fs::copy_file(clips_.path() / "clip.mkv", private_file_);

        DownloadsOptions downloads;
        downloads.on_download_ended = [this](std::int64_t, std::string_view status) {
            std::lock_guard lock(mutex_);
            endings_.emplace_back(status);
            ended_.notify_all();
        };
        MediaPlayerOptions player;
        player.video_output = "null";
        player.audio_output = "null";
        player.hardware_decoding = "no";
        LinkedModules modules;
        modules.emplace_back("downloads", new_downloads_module(std::move(downloads)));
        modules.emplace_back("media-player", new_media_player_module(std::move(player)));
        hosted_ = std::make_unique<testing_support::HostedModule>("downloads", std::move(modules),
                                                                  "nortavine-downloaded-playback");
        downloads_ = hosted_->service<DownloadsService>("Downloads@1");
        offline_ = hosted_->service<SourceProviderService>("SourceProviderDownloads@1");
        player_ = hosted_->service<PlayerService>("Player@1");
        ASSERT_TRUE(downloads_ && offline_ && player_);
    }
    void TearDown() override {
        if (player_) player_->command(player_command::Stop{});
        hosted_.reset();
    }

    // Downloads `body` as the film `title` and answers how the download ended.
    std::string download(const std::string& title, const std::string& name, std::string body) {
        const std::string url = server_.serve(name, std::move(body));
        const auto started = wait_for_task(hosted_->runtime(), downloads_->start_download(kHousehold, film(title, imdb(title)),
                                                                                          std::nullopt, url));
        if (!started) return "refused: " + started.error().message;
        std::unique_lock lock(mutex_);
        const std::size_t before = seen_++;
        if (!ended_.wait_for(lock, 30s, [&] { return endings_.size() > before; })) return "never ended";
        return endings_[before];
    }
    // What the play menu offers of the film: its download's reference, when it is ready offline.
    std::optional<std::string> offered(const std::string& title) {
        auto sources = wait_for_task(hosted_->runtime(), offline_->sources(kHousehold, film(title, imdb(title)), std::nullopt));
        if (!sources.is_ready() || sources.value().empty()) return std::nullopt;
        return sources.value().front().url;
    }
    // The film's downloaded file, wherever the module keeps it.
    std::optional<fs::path> file_of(const std::string& title) const {
        for (const auto& entry : fs::recursive_directory_iterator(hosted_->data_folder()))
            if (entry.is_regular_file() && entry.path().stem() == title) return fs::canonical(entry.path());
        return std::nullopt;
    }
    std::vector<fs::path> files_named(const std::string& title) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(hosted_->data_folder()))
            if (entry.path().stem() == title) found.push_back(entry.path());
        return found;
    }
    // Plays the download's reference as the household does.
    ::testing::AssertionResult play(const std::string& reference, const std::string& title) {
        PlayRequest request;
        request.origin = PlayOrigin::Household;
        request.title = film(title, imdb(title));
        request.url = reference;
        if (auto played = player_->play(kHousehold, std::move(request)); !played)
            return ::testing::AssertionFailure() << "refused at once: " << played.error();
        return ::testing::AssertionSuccess();
    }
    bool settles_in(PlayerState state) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (player_->status().state != state) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    static std::string imdb(const std::string& title) { return "tt" + std::to_string(std::hash<std::string>{}(title) % 10'000'000); }

    // The bodies that name other files: the private one elsewhere, or another download beside it.
    struct Body {
        const char* name;
        std::string bytes;
    };
    std::vector<Body> naming_bodies() const {
        const std::string hidden = private_file_.string();
        return {
            {"M3U naming a local path", "#EXTM3U\n#EXTINF:-1,Film\n" + hidden + "\n"},
            {"M3U naming a file: address", "#EXTM3U\nfile://" + hidden + "\n"},
            {"PLS", "[playlist]\nNumberOfEntries=1\nFile1=" + hidden + "\n"},
            {"edit list", "# mpv EDL v0\n" + hidden + "\n"},
            {"M3U naming an edl: address", "#EXTM3U\nedl://" + hidden + "\n"},
            {"HLS naming a segment beside it",
             "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:5\n#EXTINF:4.0,\nSegment.ts\n#EXT-X-ENDLIST\n"},
            {"ffconcat naming a download beside it", "ffconcat version 1.0\nfile 'Beside.mkv'\n"},
        };
    }
    // Another finished download, in the same folder as the film's, as a film and as a segment.
    std::vector<fs::path> downloads_beside() {
        EXPECT_EQ(download("Beside", "beside.mkv", clip_), "done");
        EXPECT_EQ(download("Segment", "segment.ts", read_bytes(clips_.path() / "clip.ts")), "done");
        std::vector<fs::path> files;
        for (const char* title : {"Beside", "Segment"}) {
            const auto file = file_of(title);
            EXPECT_TRUE(file) << title;
            if (file) files.push_back(*file);
        }
        return files;
    }

    testing_support::TempDir clips_{"nortavine-downloaded-clips"};
    testing_support::TempDir elsewhere_{"nortavine-downloaded-private"};
    std::string clip_;
    fs::path private_file_;
    BodyServer server_;
    std::mutex mutex_;
    std::condition_variable ended_;
    std::vector<std::string> endings_;
    std::size_t seen_ = 0;
    std::unique_ptr<testing_support::HostedModule> hosted_;
    std::shared_ptr<DownloadsService> downloads_;
    std::shared_ptr<SourceProviderService> offline_;
    std::shared_ptr<PlayerService> player_;
};

// Downloaded now: a body that names other files fails and is not kept, so the play menu never
// offers it; the clip is ready offline and plays from its download.
TEST_F(DownloadedPlayback, OnlyAMediaContainerIsReadyOfflineAndPlays) {
    downloads_beside();
    int number = 0;
    for (const Body& body : naming_bodies()) {
        SCOPED_TRACE(body.name);
        const std::string title = "Text " + std::to_string(++number);
        EXPECT_EQ(download(title, "text-" + std::to_string(number) + ".mkv", body.bytes), "failed");
        EXPECT_FALSE(offered(title)) << "offered to play offline";
        EXPECT_TRUE(files_named(title).empty()) << "its file was kept";
    }

    ASSERT_EQ(download("The Lantern Keeper", "lantern.mkv", clip_), "done");
    const auto reference = offered("The Lantern Keeper");
    ASSERT_TRUE(reference);
    ASSERT_TRUE(play(*reference, "The Lantern Keeper"));
    ASSERT_TRUE(settles_in(PlayerState::Playing)) << player_->status().error;
    EXPECT_EQ(player_->status().title, "The Lantern Keeper");
}

// A file kept as a finished download whatever it held (as downloads were before their bytes were
// checked, or a file changed since) plays only as the media container it is: one that names other
// files opens none of them, neither the private file elsewhere nor the download beside it, and the
// player says why.
TEST_F(DownloadedPlayback, AFinishedDownloadThatIsNoContainerOpensNoOtherFile) {
    std::vector<fs::path> watched = downloads_beside();
    watched.push_back(private_file_);
    testing_support::OpenedFiles opened(watched);
    int number = 0;
    for (const Body& body : naming_bodies()) {
        SCOPED_TRACE(body.name);
        const std::string title = "Kept " + std::to_string(++number);
        ASSERT_EQ(download(title, "kept-" + std::to_string(number) + ".mkv", clip_), "done");
        const auto reference = offered(title);
        const auto file = file_of(title);
        ASSERT_TRUE(reference && file);
        write_bytes(*file, body.bytes);
        ASSERT_TRUE(play(*reference, title));
        EXPECT_TRUE(settles_in(PlayerState::Error)) << "state " << static_cast<int>(player_->status().state);
        EXPECT_EQ(player_->status().error, "This downloaded file can't be played.");
        EXPECT_FALSE(opened.any()) << "another file was opened";
    }

    // The clip, kept the same way, plays.
    ASSERT_EQ(download("The Lantern Keeper", "lantern.mkv", clip_), "done");
    ASSERT_TRUE(play(*offered("The Lantern Keeper"), "The Lantern Keeper"));
    ASSERT_TRUE(settles_in(PlayerState::Playing)) << player_->status().error;
    EXPECT_FALSE(opened.any()) << "another file was opened";
}

} // namespace
} // namespace nortavine
