// The sources module against a real source add-on made with the official add-on SDK, run by
// Node.js on 127.0.0.1, beside an add-on that is down and one that answers garbage: install,
// gather, rank, remember, subtitles and remove.
//
// The SDK's node_modules live outside the sources, in NORTAVINE_ADDON_SDK_DIR (default
// /var/cache/nortavine/addon-sdk), put there by modules/catalogs/tests/addon-server/install.sh
// (scripts/deps runs it). Without Node.js or the SDK the test fails, unless
// NORTAVINE_SKIP_NODE_TESTS=1.
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <thread>

extern char** environ;

using namespace nortavine;
using namespace nortavine::testing_support;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string sdk_folder() {
    const char* dir = std::getenv("NORTAVINE_ADDON_SDK_DIR");
    return dir != nullptr && *dir != '\0' ? dir : "/var/cache/nortavine/addon-sdk";
}

int free_port() {
    auto url = unreachable_url("");
    return std::stoi(url.substr(url.rfind(':') + 1));
}

// `node addon.js <port>` with the SDK on NODE_PATH. Its standard input is a pipe held by this
// process: the server exits when the pipe closes, so it never outlives the test, and the
// destructor also stops it and reaps it.
class SdkAddonServer {
public:
    static std::expected<std::unique_ptr<SdkAddonServer>, std::string> start(std::chrono::milliseconds ready_within) {
        const std::string sdk = sdk_folder();
        if (!std::filesystem::exists(std::filesystem::path(sdk) / "node_modules" / "stremio-addon-sdk"))
            return std::unexpected("the add-on SDK is not installed in " + sdk +
                                   ": run modules/catalogs/tests/addon-server/install.sh " + sdk +
                                   " (or set NORTAVINE_SKIP_NODE_TESTS=1 to skip this test)");
        std::string last_failure;
        for (int attempt = 0; attempt < 3; ++attempt) {
            auto server = std::unique_ptr<SdkAddonServer>(new SdkAddonServer(free_port()));
            auto started = server->spawn(sdk);
            if (!started) return std::unexpected(started.error());
            auto ready = server->wait_ready(ready_within);
            if (ready) return server;
            last_failure = ready.error(); // for example the port was taken meanwhile: try another
        }
        return std::unexpected(last_failure);
    }

    ~SdkAddonServer() {
        if (stdin_fd_ >= 0) ::close(stdin_fd_);
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(10ms);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    std::string manifest_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/manifest.json"; }
    std::string play_url(int n) const { return "http://127.0.0.1:" + std::to_string(port_) + "/play/" + std::to_string(n) + ".mkv"; }

private:
    explicit SdkAddonServer(int port) : port_(port) {}

    std::expected<void, std::string> spawn(const std::string& sdk) {
        int pipe_fds[2];
        if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::unexpected(std::string("no pipe for the add-on server"));
        stdin_fd_ = pipe_fds[1];

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

        std::vector<std::string> env_strings;
        for (char** e = environ; *e != nullptr; ++e)
            if (!std::string_view(*e).starts_with("NODE_PATH=")) env_strings.emplace_back(*e);
        env_strings.push_back("NODE_PATH=" + sdk + "/node_modules");
        std::vector<char*> env;
        for (auto& text : env_strings) env.push_back(text.data());
        env.push_back(nullptr);

        std::string node = "node", script = NORTAVINE_SOURCE_ADDON_SCRIPT, port = std::to_string(port_);
        char* argv[] = {node.data(), script.data(), port.data(), nullptr};
        int rc = ::posix_spawnp(&pid_, "node", &actions, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_fds[0]);
        if (rc != 0) {
            pid_ = 0;
            return std::unexpected("Node.js (node) could not be started: " + std::string(std::strerror(rc)) +
                                   " (install it with scripts/deps, or set NORTAVINE_SKIP_NODE_TESTS=1)");
        }
        return {};
    }

    std::expected<void, std::string> wait_ready(std::chrono::milliseconds ready_within) {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(1);
        const auto deadline = std::chrono::steady_clock::now() + ready_within;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return std::unexpected("the add-on server exited early (wait status " + std::to_string(status) + ")");
            }
            if (auto reply = client.Get("/manifest.json"); reply && reply->status == 200) return {};
            std::this_thread::sleep_for(50ms);
        }
        return std::unexpected(std::string("the add-on server did not answer in time"));
    }

    int port_;
    pid_t pid_ = 0;
    int stdin_fd_ = -1;
};

std::vector<std::string> keys(const std::vector<SourceEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.key);
    return out;
}

} // namespace

TEST(SourceAddonSdk, GatherRankRememberSubtitlesAndRemove) {
    if (const char* skip = std::getenv("NORTAVINE_SKIP_NODE_TESTS"); skip != nullptr && std::string_view(skip) == "1")
        GTEST_SKIP() << "NORTAVINE_SKIP_NODE_TESTS=1";
    auto started = SdkAddonServer::start(15s);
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
                           server.play_url(0), {"Multi audio"}}));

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
    EXPECT_EQ(episode_streams.value()[0].url, server.play_url(100));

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
