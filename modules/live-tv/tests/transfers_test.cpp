// Long transfers and the files they go into: a playlist or a guide that trickles ends at the
// module's limit and the page and the card answer with what is stored; every download goes into
// a file only its owner can read, created exclusively, never through a link planted beside it.
#include "adapters/requests.hpp"
#include "nortavine/modules/live_tv.hpp"
#include "test_support.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <map>

namespace nortavine::live_tv_testing {
namespace {

using namespace std::chrono_literals;
std::string guide_with(std::string_view title, std::size_t padding = 0) {
    return fmt::format("<tv><programme start=\"{}\" stop=\"{}\" channel=\"ch0.us\"><title>{}</title></programme>"
                       "<!--{}--></tv>",
                       stamp(kNow - 600), stamp(kNow + 20000), title, std::string(padding, 'x'));
}

std::string one_channel_playlist(const std::string& guide_address, std::size_t padding = 0) {
    return "#EXTM3U url-tvg=\"" + guide_address + "\"\n#" + std::string(padding, 'x') +
           "\n#EXTINF:-1 tvg-id=\"ch0.us\" group-title=\"News\",Channel 0\nhttp://stream/0\n";
}

std::vector<std::string> titles(const GuideRegion& region) {
    std::vector<std::string> out;
    for (const auto& row : region.channels)
        for (const auto& cell : row.programmes) out.push_back(cell.title);
    return out;
}

bool logged(const LogCapture& log, std::string_view line) {
    return std::ranges::any_of(log.lines(), [&](const std::string& seen) { return seen == line; });
}

auto limit(std::chrono::milliseconds overall) {
    return [overall](LiveTvOptions& options) { options.download_limit = overall; };
}

// A trickle that would take minutes; the limit is a second and a half, so every bound below
// leaves a loaded machine ample room and still tells the two apart.
constexpr auto kPause = 100ms;
constexpr std::size_t kTrickleBytes = 3000; // 300 s at a byte per pause
constexpr auto kAnsweredWithin = 30s;

TEST(TransferBoundsTest, ATricklingProviderGuideEndsAndThePageShowsTheStoredGuide) {
    Harness harness(limit(1500ms));
    harness.now = kNow;
    TrickleServer guide(guide_with("Stored show"));
    FakeProvider server;
    server.serve("/list.m3u", one_channel_playlist(guide.address() + "/guide.xml"), 200, "text/plain");
    ASSERT_EQ(submit(harness, {{"m3u", server.address() + "/list.m3u"}}), "Live TV connected: 1 channels.");
    ASSERT_EQ(titles(harness.guide(signed_in())), std::vector<std::string>{"Stored show"});

    // Three hours on, the guide is due again and its server sends a byte now and then.
    harness.now = kNow + 10800;
    harness.monotonic_seconds += 700;
    guide.set_body(guide_with("New show", kTrickleBytes));
    guide.trickle(kPause);
    LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    const GuideRegion region = harness.guide(signed_in());
    EXPECT_LT(std::chrono::steady_clock::now() - started, kAnsweredWithin);
    EXPECT_EQ(titles(region), std::vector<std::string>{"Stored show"});
    EXPECT_TRUE(logged(log, "[live-tv] guide unavailable: the server took too long to respond"));
    EXPECT_EQ(guide.requests(), 2);
}

TEST(TransferBoundsTest, ATricklingPlaylistEndsTheSaveAndKeepsWhatWasStored) {
    Harness harness(limit(1500ms));
    FakeProvider server;
    server.serve("/list.m3u", one_channel_playlist(server.address() + "/guide.xml"), 200, "text/plain");
    ASSERT_EQ(submit(harness, {{"m3u", server.address() + "/list.m3u"}}), "Live TV connected: 1 channels.");

    TrickleServer slow(one_channel_playlist(server.address() + "/guide.xml", kTrickleBytes));
    slow.trickle(kPause);
    const auto started = std::chrono::steady_clock::now();
    auto answer = harness.run(harness.connection()->submit(
        signed_in(), Fields{{"countries", "ca"}, {"m3u", slow.address() + "/other.m3u"}}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, kAnsweredWithin);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, "the server took too long to respond");
    EXPECT_EQ(answer.error().kind, ServiceErrorKind::TimedOut);

    // The options of the same save are stored, the providers are as they were, and the page
    // still shows the provider saved before.
    auto card = harness.run(harness.connection()->card(signed_in()));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->fields.at(0).value, "CA");
    EXPECT_EQ(std::ranges::count_if(card->actions, [](const CardAction& a) { return a.id.starts_with("remove:"); }), 1);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(harness.data_folder()))
        EXPECT_EQ(entry.path().filename().string().find("playlist"), std::string::npos) << entry.path();
}

TEST(TransferBoundsTest, TheRateFloorAndTheOverallLimit) {
    using live_tv::transfer_too_slow;
    const live_tv::TransferBounds bounds; // ten minutes, 1 KiB/s after the first minute
    struct Case {
        std::chrono::seconds elapsed;
        std::uint64_t received;
        bool too_slow;
    };
    const std::vector<Case> cases{
        {0s, 0, false},          {59s, 0, false},          // the first minute is not judged
        {60s, 61'440, false},    {60s, 61'439, true},      // 1 KiB/s on average from the start
        {300s, 10'000'000, false}, {599s, 1'000'000'000, false},
        {600s, 1'000'000'000, true},                        // ten minutes in all, however fast
    };
    for (const auto& c : cases)
        EXPECT_EQ(transfer_too_slow(bounds, c.elapsed, c.received), c.too_slow) << c.elapsed.count() << " s, "
                                                                                << c.received << " bytes";
    live_tv::TransferBounds no_floor;
    no_floor.min_average_rate = 0;
    EXPECT_FALSE(transfer_too_slow(no_floor, 120s, 0));
}

class Umask {
public:
    explicit Umask(mode_t mask) : before_(::umask(mask)) {}
    ~Umask() { ::umask(before_); }

private:
    mode_t before_;
};

TEST(DownloadFilesTest, DownloadsGoIntoOwnerOnlyFilesAndNeverThroughAPlantedLink) {
    Umask usual(022);
    Harness harness;
    harness.now = kNow;
    TempDir outside;
    const auto victim = outside.path() / "victim";
    std::ofstream(victim) << "untouched";
    const auto folder = harness.database().parent_path();
    std::filesystem::create_directories(folder);
    // Links at the names downloads were written under before, and at their partial files.
    const std::vector<std::string> planted{"live-tv-guide-0.download",        "live-tv-guide-0.part",
                                           "live-tv-guide-0.download.part",   "live-tv-provider-guide-0-0.download",
                                           "live-tv-provider-guide-0-1.download", "live-tv-playlist.download"};
    for (const auto& name : planted) std::filesystem::create_symlink(victim, folder / name);

    FakeProvider server;
    server.serve("/guide.xml", guide_with("Provider show"), 200, "application/xml");
    const std::string extra = "<tv><channel id=\"Other.us\"><display-name>Other</display-name></channel></tv>";
    server.serve("/extra.xml", extra, 200, "application/xml");
    // About a second of a playlist several times the size of the file's write buffer, so that
    // its file fills while the body arrives (a short one would reach the file only at its end).
    TrickleServer slow(one_channel_playlist(server.address() + "/guide.xml", 20'000));
    slow.trickle(20ms, 400);

    std::string answer;
    std::atomic<bool> saved{false};
    std::thread saver([&] {
        answer = submit(harness, {{"m3u", slow.address() + "/list.m3u"}});
        saved = true;
    });
    // Looked at while the body arrives: every file the download has made then. On a busy
    // machine the download may start late, so the looking lasts until the save has answered.
    std::vector<std::string> seen;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (seen.empty() && !saved && std::chrono::steady_clock::now() < give_up) {
        std::map<std::string, struct stat> files;
        bool arriving = false;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
            const std::string name = entry.path().filename().string();
            struct stat info{};
            if (!name.starts_with("live-tv-") || ::lstat(entry.path().c_str(), &info) != 0 || S_ISLNK(info.st_mode))
                continue;
            files[name] = info;
            arriving = arriving || info.st_size > 0;
        }
        if (!arriving) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        for (const auto& [name, info] : files) {
            seen.push_back(name);
            EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
        }
    }
    saver.join();
    EXPECT_FALSE(seen.empty()) << "the playlist's file was never seen while it downloaded";
    EXPECT_EQ(answer, "Live TV connected: 1 channels.");

    // The provider's guide and an extra guide go through files of their own as well.
    ASSERT_EQ(submit(harness, {{"guides", server.address() + "/extra.xml"}}),
              "1 extra guide(s) will load in the background when you open Live TV.");
    LogCapture log;
    EXPECT_EQ(titles(harness.guide(signed_in())), std::vector<std::string>{"Provider show"});
    // The extra guide loads in the background: on a busy machine (the sanitizer build, every test
    // at once) that can take well over a few seconds.
    for (int i = 0; i < 3000 && !logged(log, "[live-tv] extra guide 1: matched 0 channels"); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(logged(log, "[live-tv] extra guide 1: matched 0 channels"));

    std::ifstream read(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(read), {}), "untouched");
    for (const auto& name : planted) EXPECT_TRUE(std::filesystem::is_symlink(folder / name)) << name;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (!entry.is_symlink()) {
            EXPECT_NE(entry.path().extension(), ".download") << entry.path();
        }
}

} // namespace
} // namespace nortavine::live_tv_testing
