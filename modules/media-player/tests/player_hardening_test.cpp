// The player driven with hostile and ordinary requests: certificates over https, where local
// files may come from, references that a module resolves, floods of commands, playlists from
// the network, and what reaches the log.
#include "player_fixture.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/host/host.hpp"

#include "function_module.hpp"
#include "hosted_module.hpp"
#include "log_capture.hpp"
#include "opened_files.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <httplib.h>

#include <csignal>
#include <cmath>
#include <limits>
#include <iterator>
#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace nortavine {
namespace {

using namespace player_testing;

// ---------------------------------------------------------------- https

// A test certificate authority, the server certificate it signed for 127.0.0.1, one it signed
// for another name, and a self-signed impostor for 127.0.0.1, made with the openssl command.
struct Certificates {
    fs::path folder;
    Certificates() {
        folder = g_folder / "tls";
        fs::create_directories(folder);
        const std::string in = "cd '" + folder.string() + "' && ";
        const std::string quiet = " >/dev/null 2>&1";
        auto signed_by_ca = [&](const std::string& name, const std::string& subject, const std::string& alt) {
            write_file(folder / (name + ".ext"), "subjectAltName=" + alt + "\n");
            EXPECT_EQ(run(in + "openssl req -newkey rsa:2048 -nodes -keyout " + name + ".key -out " + name +
                          ".csr -subj '/CN=" + subject + "'" + quiet),
                      0);
            EXPECT_EQ(run(in + "openssl x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -out " +
                          name + ".pem -days 2 -extfile " + name + ".ext" + quiet),
                      0);
        };
        EXPECT_EQ(run(in + "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2"
                           " -subj '/CN=Nortavine Test CA'" + quiet),
                  0);
        signed_by_ca("server", "127.0.0.1", "IP:127.0.0.1");
        signed_by_ca("other", "other.test", "DNS:other.test");
        EXPECT_EQ(run(in + "openssl req -x509 -newkey rsa:2048 -nodes -keyout impostor.key -out impostor.pem -days 2"
                           " -subj '/CN=127.0.0.1' -addext 'subjectAltName=IP:127.0.0.1'" + quiet),
                  0);
    }
    ~Certificates() { fs::remove_all(folder); }
};

// `openssl s_server -WWW` serving the clips' folder over https on 127.0.0.1 with one of the
// certificates above.
class HttpsServer {
public:
    HttpsServer(const fs::path& certificates, const std::string& name) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDERR_FILENO);
            if (::chdir(g_folder.c_str()) != 0) ::_exit(127);
            const std::string cert = (certificates / (name + ".pem")).string();
            const std::string key = (certificates / (name + ".key")).string();
            ::execlp("openssl", "openssl", "s_server", "-WWW", "-accept", "127.0.0.1:0", "-cert", cert.c_str(), "-key",
                     key.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // It names its port once it listens: "ACCEPT 127.0.0.1:<port>".
        std::string seen;
        char buffer[256];
        while (port_ == 0) {
            const ssize_t got = ::read(out[0], buffer, sizeof buffer);
            if (got <= 0) break;
            seen.append(buffer, static_cast<std::size_t>(got));
            if (const auto at = seen.find("ACCEPT 127.0.0.1:"); at != std::string::npos) {
                const auto end = seen.find('\n', at);
                if (end != std::string::npos) port_ = std::stoi(seen.substr(at + 17, end - at - 17));
            }
        }
        output_ = out[0]; // kept open: the server writes a line per request
    }
    ~HttpsServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(output_);
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    int output_ = -1;
};

TEST_F(PlayerTest, HttpsPlaysOnlyFromServersWhoseCertificateItsAuthoritiesSigned) {
    Certificates certificates;
    HttpsServer trusted(certificates.folder, "server");
    HttpsServer impostor(certificates.folder, "impostor");
    HttpsServer other_name(certificates.folder, "other");
    ASSERT_TRUE(trusted.port() && impostor.port() && other_name.port()) << "openssl s_server did not start";

    auto options = headless();
    options.certificate_authorities = certificates.folder / "ca.pem";
    start(options);
    struct Case {
        const char* name;
        std::string url;
        bool plays;
    };
    const Case cases[] = {
        {"signed by the authority", trusted.url("/clip.mkv"), true},
        {"self-signed", impostor.url("/clip.mkv"), false},
        {"signed for another name", other_name.url("/clip.mkv"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(player_->play(kViewer, request_for(c.url, c.name, PlayOrigin::Outside)));
        if (c.plays) {
            ASSERT_TRUE(wait_state(PlayerState::Playing)) << player_->status().error;
            EXPECT_NEAR(seconds(player_->status().duration), 4.0, 0.1);
        } else {
            ASSERT_TRUE(wait_state(PlayerState::Error));
            EXPECT_EQ(player_->status().error, "This video couldn't be opened.");
        }
    }

    // Without the test's authority the system's bundle decides, which does not know it.
    start(headless());
    ASSERT_TRUE(player_->play(kViewer, request_for(trusted.url("/clip.mkv"), "Trusted", PlayOrigin::Outside)));
    ASSERT_TRUE(wait_state(PlayerState::Error));
    EXPECT_EQ(player_->status().error, "This video couldn't be opened.");
}

// ---------------------------------------------------------------- local files and playlists

// The clips' folder over plain http, with playlists that point at what the test asks.
class MediaServer {
public:
    explicit MediaServer(const std::function<void(httplib::Server&)>& setup = {}) {
        if (setup) setup(server_);
        server_.set_mount_point("/media", g_folder.string());
        server_.Get(R"(/lists/(\d+)\.m3u)", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            const auto found = lists_.find(std::stoi(request.matches[1]));
            if (found == lists_.end()) {
                response.status = 404;
                return;
            }
            response.set_content(found->second, "audio/x-mpegurl");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~MediaServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Serves `text` as a playlist and answers its address.
    std::string playlist(const std::string& text) {
        std::lock_guard lock(mutex_);
        const int id = static_cast<int>(lists_.size());
        lists_[id] = text;
        return url("/lists/" + std::to_string(id) + ".m3u");
    }
private:
    httplib::Server server_;
    std::mutex mutex_;
    std::map<int, std::string> lists_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(PlayerTest, LocalFilesOpenOnlyForTheHouseholdsOwnRequests) {
    const std::string path = clip();
    for (const std::string& address : {path, "file://" + path, "FILE://" + path}) {
        auto refused = player_->play(kViewer, request_for(address, "From outside", PlayOrigin::Outside));
        ASSERT_FALSE(refused) << address;
        EXPECT_EQ(refused.error(), "This address can't be played.");
    }
    EXPECT_EQ(player_->status().state, PlayerState::Idle);

    // Folders are never played: "/" would have the player walk the whole file system.
    for (const std::string& folder : {std::string("/"), g_folder.string(), std::string("file:///"), "file://" + g_folder.string()}) {
        auto refused = player_->play(kViewer, request_for(folder));
        ASSERT_FALSE(refused) << folder;
        EXPECT_EQ(refused.error(), "This address can't be played.");
    }

    ASSERT_TRUE(player_->play(kViewer, request_for("file://" + path)));
    ASSERT_TRUE(wait_state(PlayerState::Playing));
}

TEST_F(PlayerTest, NetworkPlaylistsPlayTheirEntryButNeverALocalFile) {
    MediaServer server;
    ASSERT_TRUE(player_->play(
        kViewer, request_for(server.playlist(server.url("/media/clip.mkv") + "\n"), "Channel", PlayOrigin::Outside)));
    ASSERT_TRUE(wait_state(PlayerState::Playing)) << "state " << static_cast<int>(player_->status().state);
    EXPECT_EQ(player_->status().title, "Channel");
    ASSERT_TRUE(wait_until([&] { return player_->status().duration.has_value(); }));
    EXPECT_NEAR(seconds(player_->status().duration), 4.0, 0.1);
    ASSERT_TRUE(events_.wait_for<PlaybackProgress>(1)) << "the entry's progress is the request's";
    ASSERT_TRUE(wait_state(PlayerState::Ended));

    // Entries that lead into this machine's files are not followed, nor segments of a stream.
    const std::string segments = "#EXTM3U\n#EXT-X-TARGETDURATION:5\n#EXTINF:4.0,\nfile://" + clip() + "\n#EXT-X-ENDLIST\n";
    for (const std::string& list : {clip() + "\n", "file://" + clip() + "\n", std::string("/\n"), segments}) {
        ASSERT_TRUE(player_->play(kViewer, request_for(server.playlist(list), list, PlayOrigin::Outside)));
        ASSERT_TRUE(wait_state(PlayerState::Error)) << list;
        EXPECT_FALSE(player_->status().error.empty());
    }
}

// A file the household opened itself plays as libmpv reads it: a playlist it chose plays its
// entry, a local file included.
TEST_F(PlayerTest, APlaylistTheHouseholdOpensItselfPlaysItsEntry) {
    const fs::path list = g_folder / "chosen.m3u";
    write_file(list, "#EXTM3U\n#EXTINF:4,Clip\n" + clip() + "\n");
    ASSERT_TRUE(player_->play(kViewer, request_for(list.string(), "Chosen list")));
    ASSERT_TRUE(wait_state(PlayerState::Playing)) << player_->status().error;
    ASSERT_TRUE(wait_until([&] { return player_->status().duration.has_value(); }));
    EXPECT_NEAR(seconds(player_->status().duration), 4.0, 0.1);
    EXPECT_EQ(player_->status().title, "Chosen list");
    fs::remove(list);
}

TEST_F(PlayerTest, SchemesAreReadWithoutRegardToCase) {
    MediaServer server;
    auto request = request_for("HTTP" + server.url("/media/clip.mkv").substr(4), "Upper case", PlayOrigin::Outside);
    write_file(g_folder / "upper.srt", "1\n00:00:00,000 --> 00:00:04,000\nGross\n");
    request.subtitles.push_back({"HTTP" + server.url("/media/upper.srt").substr(4), "deu", "deu (upper)"});
    ASSERT_TRUE(player_->play(kViewer, request));
    ASSERT_TRUE(wait_state(PlayerState::Playing)) << player_->status().error;
    ASSERT_TRUE(wait_until([&] { return player_->subtitle_tracks().size() == 2; }));
}

// ---------------------------------------------------------------- each request afresh

TEST_F(PlayerTest, ANewRequestStartsUnpausedAtItsOwnPosition) {
    const std::optional<double> starts[] = {std::numeric_limits<double>::infinity(),
                                            std::numeric_limits<double>::quiet_NaN(), -5.0, std::nullopt};
    for (const auto& start : starts) {
        SCOPED_TRACE(start ? std::to_string(*start) : std::string("none"));
        auto first = request_for(clip(), "First");
        first.start_seconds = 2.0;
        ASSERT_TRUE(player_->play(kViewer, first));
        ASSERT_TRUE(wait_until([&] {
            return player_->status().title == "First" && player_->status().state == PlayerState::Playing &&
                   seconds(player_->status().position) >= 1.9;
        }));
        player_->command(player_command::SetPaused{true});
        ASSERT_TRUE(wait_state(PlayerState::Paused));

        auto second = request_for(clip(), "Second");
        second.start_seconds = start;
        ASSERT_TRUE(player_->play(kViewer, second));
        ASSERT_TRUE(wait_until([&] {
            const auto now = player_->status();
            return now.title == "Second" && now.state == PlayerState::Playing && now.position;
        })) << "state " << static_cast<int>(player_->status().state);
        EXPECT_LT(seconds(player_->status().position), 1.0) << "from the start, not from the first file's position";
        const double at = seconds(player_->status().position);
        ASSERT_TRUE(wait_until([&] { return seconds(player_->status().position) > at + 0.3; })) << "and it plays on";
    }
}

// ---------------------------------------------------------------- floods of commands

TEST_F(PlayerTest, AFloodOfCommandsNeverHoldsUpTheNextFile) {
    using clock = std::chrono::steady_clock;
    auto time_to_play = [&](const std::function<void()>& before) -> std::optional<clock::duration> {
        if (!player_->play(kViewer, request_for(clip(), "Old"))) return std::nullopt;
        if (!wait_state(PlayerState::Playing)) {
            ADD_FAILURE() << "the old file did not play";
            return std::nullopt;
        }
        before();
        const auto started = clock::now();
        if (!player_->play(kViewer, request_for(clip(), "New"))) return std::nullopt;
        if (!wait_until([&] { return player_->status().state == PlayerState::Playing; }, 30s)) {
            const auto status = player_->status();
            ADD_FAILURE() << "the new file did not play: state " << static_cast<int>(status.state) << ", title "
                          << status.title << ", error " << status.error << ", position " << seconds(status.position);
            return std::nullopt;
        }
        return clock::now() - started;
    };
    // The same switch without commands, measured here, on this machine's load.
    const auto reference = time_to_play([] {});
    ASSERT_TRUE(reference);

    const auto flooded = time_to_play([&] {
        for (int i = 0; i < 80'000; ++i) {
            switch (i % 6) {
            case 0: player_->command(player_command::TogglePause{}); break;
            case 1: player_->command(player_command::CycleAudio{}); break;
            case 2: player_->command(player_command::SetNightMode{i % 12 == 2}); break;
            case 3: player_->command(player_command::CycleSubtitles{}); break;
            case 4: player_->command(player_command::SeekRelative{0.5}); break;
            default: player_->command(player_command::SetVolume{static_cast<std::uint8_t>(i % 100)}); break;
            }
        }
    });
    ASSERT_TRUE(flooded);
    // Some room for the load of a shared machine and for the night filter the flood left on;
    // without the mend the switch waits for every command, a minute or more.
    EXPECT_LT(*flooded, *reference * 4 + 5s)
        << "flooded " << std::chrono::duration<double>(*flooded).count() << " s, without "
        << std::chrono::duration<double>(*reference).count() << " s";
    EXPECT_EQ(player_->status().title, "New");

    // The player's settings sent before the new file hold for it (the last night mode sent was
    // on); what is sent for it happens.
    ASSERT_TRUE(wait_until([&] { return player_->status().night_mode; }));
    player_->command(player_command::SetVolume{30});
    ASSERT_TRUE(wait_until([&] { return player_->status().volume == 30; }));
}

TEST_F(PlayerTest, RepeatedSeeksVolumeStepsAndSubtitleLiftsFoldIntoFewCommands) {
    ASSERT_TRUE(player_->play(kViewer, request_for(clip())));
    ASSERT_TRUE(wait_state(PlayerState::Playing));
    player_->command(player_command::SetPaused{true});
    player_->command(player_command::SeekAbsolute{0.5});
    ASSERT_TRUE(wait_until([&] {
        return player_->status().state == PlayerState::Paused && std::abs(seconds(player_->status().position) - 0.5) < 0.1;
    }));
    // The player reports before each command it carries out: the reports count them.
    const auto before = events_.of<PlaybackProgress>().size();
    for (int i = 0; i < 2000; ++i) {
        player_->command(player_command::SeekRelative{0.001});
        player_->command(player_command::SetVolume{static_cast<std::uint8_t>(i % 90)});
        player_->command(player_command::SetSubtitleLift{i % 2 == 0 ? 26.07 : 0.0});
        player_->command(player_command::SeekRelative{std::numeric_limits<double>::quiet_NaN()});
    }
    ASSERT_TRUE(wait_until([&] { return player_->status().volume == 1999 % 90; }));
    ASSERT_TRUE(wait_until([&] { return seconds(player_->status().position) > 2.3; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(seconds(player_->status().position), 2.3) << "0.5 s and 2000 steps of a millisecond";
    // Each folded seek lands on a key frame, so where the clip ends up depends on how many
    // groups a loaded machine cut the steps into; the reports count the commands carried out.
    // How many groups depends on how fast the commands come against how fast the player carries
    // them out (a sanitizer slows the sending loop as much as the player): one in ten of those
    // sent is far below what carrying each out would report, and far above what a loaded machine
    // was seen to leave (226).
    EXPECT_LT(events_.of<PlaybackProgress>().size() - before, 800u) << "8000 commands sent";

    player_->command(player_command::SeekAbsolute{1.0});
    player_->command(player_command::SeekAbsolute{0.2});
    ASSERT_TRUE(wait_until([&] { return std::abs(seconds(player_->status().position) - 0.2) < 0.1; }));
}

// ---------------------------------------------------------------- the log

TEST_F(PlayerTest, LibmpvLinesAndRefusalsAreCutAndBounded) {
    testing_support::LogCapture log;
    // An address of a megabyte, with the characters the log's cutting used to stop at.
    std::string path;
    while (path.size() < (1u << 20)) path += "/a,b;c)d]e\"f'g<h>i";
    auto refused = player_->play(kViewer, request_for("ftp://files.example.test" + path, "Refused", PlayOrigin::Outside));
    ASSERT_FALSE(refused);
    ASSERT_TRUE(player_->play(kViewer, request_for("http://127.0.0.1:9" + path + "?password=hunter22", "Unreachable",
                                                   PlayOrigin::Outside)));
    ASSERT_TRUE(wait_state(PlayerState::Error));
    // libmpv's own lines about the failure can come a moment after the error state.
    const auto from_libmpv = [](const std::string& line) { return line.starts_with("[media-player] mpv "); };
    EXPECT_TRUE(log.wait_for([&](const std::vector<std::string>& lines) {
        return std::ranges::any_of(lines, from_libmpv);
    })) << "libmpv said why it could not open the address";

    std::size_t mpv_lines = 0, written = 0;
    for (const std::string& line : log.lines()) {
        if (!line.starts_with("[media-player]")) continue;
        mpv_lines += line.starts_with("[media-player] mpv ");
        written += line.size();
        EXPECT_LE(line.size(), 1100u) << line.substr(0, 200);
        EXPECT_EQ(line.find("hunter22"), std::string::npos) << line.substr(0, 200);
    }
    EXPECT_GT(mpv_lines, 0u) << "libmpv said why it could not open the address";
    EXPECT_LT(written, 16'384u);

    // Addresses of every shape with a user, a password and a query that goes on past a space:
    // the refused ones in the player's own line, the others in libmpv's, which writes them as
    // it was given them.
    const std::pair<std::string, std::string> shapes[] = {
        {"http:user:secret@127.0.0.1:9/clip.mkv?q=1 querytext", "refused to play http:127.0.0.1:9/…"},
        {"http:/user:secret@127.0.0.1:9/clip.mkv?q=1 querytext", "refused to play http:/127.0.0.1:9/…"},
        {"http:\\\\user:secret@127.0.0.1:9\\clip.mkv?q=1 querytext", "refused to play http:\\\\127.0.0.1:9/…"},
        {"ftp://user:secret@127.0.0.1:9/clip.mkv?q=1 querytext", "refused to play ftp://127.0.0.1:9/…"},
        {"http://user:secret@127.0.0.1:9/clip.mkv?q=1 querytext", ""},
        {"HTTP://user:secret@127.0.0.1:9/clip%20one.mkv?q=a%20b querytext", ""},
    };
    for (const auto& [address, refusal] : shapes) {
        const std::size_t before = log.lines().size();
        const auto played = player_->play(kViewer, request_for(address, "Shape", PlayOrigin::Outside));
        ASSERT_EQ(played.has_value(), refusal.empty()) << address;
        if (played) {
            ASSERT_TRUE(wait_state(PlayerState::Error)) << address;
            // libmpv's line about this address can come a moment after the error state.
            EXPECT_TRUE(log.wait_for([&](const std::vector<std::string>& lines) {
                return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(), from_libmpv);
            })) << address;
        }
        const auto lines = log.lines();
        std::vector<std::string> said(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
        for (const std::string& line : said) {
            for (const char* part : {"user", "secret", "querytext"})
                EXPECT_EQ(line.find(part), std::string::npos) << address << "\n" << line;
        }
        if (!refusal.empty()) {
            EXPECT_NE(std::ranges::find(said, "[media-player] " + refusal), said.end()) << address;
        } else {
            EXPECT_TRUE(std::ranges::any_of(said, from_libmpv)) << address;
        }
    }
}

// ---------------------------------------------------------------- references

// A module's AddressAccess service as the player sees it: references it hands out, resolved to
// an address on the test's server with the secret the server wants.
class FakeAddressAccess final : public AddressAccessService {
public:
    struct Answer {
        ServiceResult<std::string> address;
        std::chrono::milliseconds delay{0};
    };
    void set(std::string reference, Answer answer) {
        std::lock_guard lock(mutex_);
        answers_.insert_or_assign(std::move(reference), std::move(answer));
    }
    std::vector<std::pair<IdentityState, std::string>> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    Task<ServiceResult<std::string>> resolve(IdentityState identity, std::string reference) override {
        Answer answer{std::unexpected(make_request_error("Unknown reference."))};
        {
            std::lock_guard lock(mutex_);
            asked_.emplace_back(identity, reference);
            if (auto found = answers_.find(reference); found != answers_.end()) answer = found->second;
        }
        if (answer.delay.count() > 0) {
            asio::steady_timer timer(co_await asio::this_coro::executor, answer.delay);
            co_await timer.async_wait(asio::use_awaitable);
        }
        co_return answer.address;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::pair<IdentityState, std::string>> asked_;
};

constexpr const char* kSecret = "S3cr3t-T0ken-xyzzy";

struct ReferencesTest : ::testing::Test {
    ReferencesTest() {
        // The server wants the secret, as a Plex server wants its token.
        auto guarded = [](const fs::path& file, const char* type) {
            return [file, type](const httplib::Request& request, httplib::Response& response) {
                if (request.get_param_value("X-Plex-Token") != kSecret) {
                    response.status = 401;
                    return;
                }
                std::ifstream in(file, std::ios::binary);
                response.set_content(std::string(std::istreambuf_iterator<char>(in), {}), type);
            };
        };
        write_file(g_folder / "ref.srt", "1\n00:00:00,000 --> 00:00:04,000\nVerweis\n");
        server = std::make_unique<MediaServer>([&](httplib::Server& http) {
            http.Get("/secure/clip.mkv", guarded(g_folder / "clip.mkv", "video/x-matroska"));
            http.Get("/secure/de.srt", guarded(g_folder / "ref.srt", "application/x-subrip"));
        });
        const std::string token = std::string("?X-Plex-Token=") + kSecret;
        access->set("plex://server-1/library/parts/1/file.mkv", {server->url("/secure/clip.mkv" + token)});
        access->set("plex://server-1/library/streams/2", {server->url("/secure/de.srt" + token)});
        access->set("plex://server-1/library/parts/404/file.mkv", {server->url("/secure/gone.mkv" + token)});
        access->set("plex://server-1/signed-out",
                    {std::unexpected(make_service_error(ServiceErrorKind::NotFound,
                                                        "This Plex server is no longer signed in."))});

        LinkedModules modules;
        modules.emplace_back("media-player", new_media_player_module(headless()));
        modules.emplace_back("plex", std::make_unique<testing_support::FunctionModule>([this](ModuleContext& context) {
            return context.provide(*address_access_capability("plex://x/y"), access);
        }));
        hosted = std::make_unique<testing_support::HostedModule>("media-player", std::move(modules), "nortavine-player");
        player = hosted->service<PlayerService>("Player@1");
        hosted->host().event_bus()->subscribe([this](const HostEvent& event) {
            std::lock_guard lock(mutex);
            events.push_back(event);
        });
    }
    template <class F> bool wait_until(F condition, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    bool wait_state(PlayerState state) {
        return wait_until([&] { return player->status().state == state; });
    }

    testing_support::LogCapture log;
    std::unique_ptr<MediaServer> server;
    std::shared_ptr<FakeAddressAccess> access = std::make_shared<FakeAddressAccess>();
    std::mutex mutex;
    std::vector<HostEvent> events; // what the host's bus carried; outlives the host
    std::unique_ptr<testing_support::HostedModule> hosted;
    std::shared_ptr<PlayerService> player;
};

TEST_F(ReferencesTest, AReferencePlaysThroughItsModuleAndItsSecretGoesNowhere) {
    auto request = request_for("plex://server-1/library/parts/1/file.mkv", "From Plex", PlayOrigin::Outside);
    request.subtitles.push_back({"plex://server-1/library/streams/2", "deu", "deu (Plex)"});
    request.subtitle_choice = "plex://server-1/library/streams/2";
    ASSERT_TRUE(player->play(kViewer, request));
    ASSERT_TRUE(wait_state(PlayerState::Playing)) << player->status().error;
    ASSERT_TRUE(wait_until([&] { return player->subtitle_tracks().size() == 2; }));
    EXPECT_EQ(player->subtitle_tracks()[1].label, "deu (Plex)");
    EXPECT_TRUE(player->subtitle_tracks()[1].selected);
    const auto asked = access->asked();
    ASSERT_EQ(asked.size(), 2u) << "the file and its subtitle";
    EXPECT_EQ(asked[0].first, kViewer);
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard lock(mutex);
        return !events.empty();
    }));

    // A resolved address that fails shows in libmpv's lines, without its secret.
    ASSERT_TRUE(player->play(
        kViewer, request_for("plex://server-1/library/parts/404/file.mkv", "Gone", PlayOrigin::Outside)));
    ASSERT_TRUE(wait_state(PlayerState::Error));
    EXPECT_EQ(player->status().error, "This video couldn't be opened.");

    const auto status = player->status();
    EXPECT_EQ(status.title, "Gone");
    {
        std::lock_guard lock(mutex);
        for (const HostEvent& event : events) {
            if (const auto* progress = std::get_if<PlaybackProgress>(&event)) {
                EXPECT_EQ(progress->title.title, "From Plex");
            }
        }
    }
    // libmpv's own lines about the failure can come a moment after the error state.
    EXPECT_TRUE(log.wait_for([](const std::vector<std::string>& lines) {
        return std::ranges::any_of(lines, [](const std::string& line) { return line.starts_with("[media-player] mpv "); });
    })) << "libmpv said why it could not open the address";
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
        EXPECT_EQ(line.find("/secure/"), std::string::npos) << line;
    }
}

TEST_F(ReferencesTest, AReferenceThatCannotBeResolvedEndsInItsSentence) {
    const std::pair<const char*, const char*> cases[] = {
        {"plex://server-1/signed-out", "This Plex server is no longer signed in."},
        {"jellyfin://nobody/Videos/1/stream", "This video's source isn't available, so it can't be played."},
    };
    for (const auto& [reference, sentence] : cases) {
        ASSERT_TRUE(player->play(kViewer, request_for(reference, "Unresolved", PlayOrigin::Outside)));
        ASSERT_TRUE(wait_state(PlayerState::Error)) << reference;
        EXPECT_EQ(player->status().error, sentence);
    }
}

TEST_F(ReferencesTest, AResolvedAddressArrivingAfterANewerRequestIsDropped) {
    access->set("plex://server-1/slow", {server->url("/secure/clip.mkv?X-Plex-Token=" + std::string(kSecret)), 600ms});
    ASSERT_TRUE(player->play(kViewer, request_for("plex://server-1/slow", "Slow", PlayOrigin::Outside)));
    ASSERT_TRUE(wait_until([&] { return access->asked().size() == 1; })) << "the slow answer is on its way";
    ASSERT_TRUE(player->play(kViewer, request_for((g_folder / "clip.mkv").string(), "Newer")));
    ASSERT_TRUE(wait_state(PlayerState::Playing));
    // Well past the slow answer (1.2 s, for one of 600 ms) and a second into the newer file, however
    // slowly a loaded machine plays it; a restart by the late answer would send the position back.
    const auto started = std::chrono::steady_clock::now();
    std::chrono::nanoseconds furthest{0};
    bool went_back = false;
    ASSERT_TRUE(wait_until(
        [&] {
            const auto position = player->status().position.value_or(std::chrono::nanoseconds{0});
            went_back = went_back || position + 250ms < furthest;
            furthest = std::max(furthest, position);
            return furthest > 1s && std::chrono::steady_clock::now() - started > 1200ms;
        },
        30s))
        << "the newer file plays on";
    EXPECT_FALSE(went_back) << "not restarted by the late answer";
    const auto status = player->status();
    EXPECT_EQ(status.title, "Newer");
    EXPECT_EQ(status.state, PlayerState::Playing);
}

// ---------------------------------------------------------------- downloads

// A finished download plays by its reference, which the downloads module answers with its file's
// real path; here a fake module stands in for it, and one for Plex beside it.
struct DownloadPlaybackTest : ::testing::Test {
    DownloadPlaybackTest() {
        LinkedModules modules;
        modules.emplace_back("media-player", new_media_player_module(headless()));
        modules.emplace_back("downloads", std::make_unique<testing_support::FunctionModule>([this](ModuleContext& context) {
            return context.provide(*address_access_capability(kDownload), files);
        }));
        modules.emplace_back("plex", std::make_unique<testing_support::FunctionModule>([this](ModuleContext& context) {
            return context.provide(*address_access_capability("plex://x/y"), plex);
        }));
        hosted = std::make_unique<testing_support::HostedModule>("media-player", std::move(modules), "nortavine-player");
        player = hosted->service<PlayerService>("Player@1");
        hosted->host().event_bus()->subscribe([this](const HostEvent& event) {
            std::lock_guard lock(mutex);
            if (const auto* progress = std::get_if<PlaybackProgress>(&event)) progressed.push_back(progress->title.title);
        });
    }
    bool wait_state(PlayerState state) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (player->status().state != state) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    static constexpr const char* kDownload = "download://0123456789abcdef0000000000001111/7";
    std::shared_ptr<FakeAddressAccess> files = std::make_shared<FakeAddressAccess>();
    std::shared_ptr<FakeAddressAccess> plex = std::make_shared<FakeAddressAccess>();
    std::mutex mutex;
    std::vector<std::string> progressed;
    std::unique_ptr<testing_support::HostedModule> hosted;
    std::shared_ptr<PlayerService> player;
};

TEST_F(DownloadPlaybackTest, TheDownloadsOwnFilePlaysAndNoOtherLocalFileDoes) {
    const std::string clip = fs::canonical(g_folder / "clip.mkv").string();
    files->set(kDownload, {clip});
    ASSERT_TRUE(player->play(kViewer, request_for(kDownload, "Harbor Lights")));
    ASSERT_TRUE(wait_state(PlayerState::Playing)) << player->status().error;
    EXPECT_EQ(files->asked().size(), 1u);
    ASSERT_TRUE(wait_state(PlayerState::Playing));
    // Its progress counts for the title it was played as.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (!progressed.empty()) break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no progress was reported";
        std::this_thread::sleep_for(5ms);
    }
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(progressed.front(), "Harbor Lights");
    }

    // The reference from outside (an add-on, a playlist) is refused before anyone is asked.
    auto refused = player->play(kViewer, request_for(kDownload, "From outside", PlayOrigin::Outside));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "This address can't be played.");
    EXPECT_EQ(files->asked().size(), 1u);

    // What the download's module answered must be the real path of a regular file.
    fs::create_symlink(clip, g_folder / "download-link.mkv");
    const std::pair<std::string, std::string> answers[] = {
        {"file://" + clip, "This address can't be played."},
        {(g_folder / "download-link.mkv").string(), "This address can't be played."},
        {fs::path(clip).parent_path().string() + "/./clip.mkv", "This address can't be played."},
        {fs::path(clip).parent_path().string(), "This address can't be played."},
        {"https://127.0.0.1:9/clip.mkv", "This address can't be played."},
    };
    for (const auto& [answer, sentence] : answers) {
        files->set(kDownload, {answer});
        ASSERT_TRUE(player->play(kViewer, request_for(kDownload, "Odd answer")));
        ASSERT_TRUE(wait_state(PlayerState::Error)) << answer;
        EXPECT_EQ(player->status().error, sentence) << answer;
    }
    // A refusal of the module is its own sentence.
    files->set(kDownload, {std::unexpected(make_service_error(ServiceErrorKind::NotFound, "The downloaded file is missing."))});
    ASSERT_TRUE(player->play(kViewer, request_for(kDownload, "Gone")));
    ASSERT_TRUE(wait_state(PlayerState::Error));
    EXPECT_EQ(player->status().error, "The downloaded file is missing.");
    // Another module's reference never leads to a local file, even the same one.
    plex->set("plex://server-1/library/parts/1/file.mkv", {clip});
    ASSERT_TRUE(player->play(kViewer, request_for("plex://server-1/library/parts/1/file.mkv", "Plex", PlayOrigin::Outside)));
    ASSERT_TRUE(wait_state(PlayerState::Error));
    EXPECT_EQ(player->status().error, "This address can't be played.");
    fs::remove(g_folder / "download-link.mkv");
}

// A download's file whose bytes are a playlist, an edit list or anything but a media container
// plays nothing: neither a private file elsewhere on the machine nor another download beside it
// is opened, and the player says so. Real containers play, with their external subtitles.
TEST_F(DownloadPlaybackTest, ADownloadsFilePlaysOnlyAsTheMediaContainerItIs) {
    const fs::path folder = g_folder / "download-bodies";
    const fs::path elsewhere = g_folder / "private";
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    const fs::path clip = fs::canonical(g_folder / "clip.mkv");
    // What the household keeps elsewhere, and another download beside the one that plays.
    const fs::path private_file = fs::canonical(elsewhere) / "home-video.mkv";
    fs::copy_file(clip, private_file, fs::copy_options::overwrite_existing);
    const fs::path beside = fs::canonical(folder) / "Another Film.mkv";
    fs::copy_file(clip, beside, fs::copy_options::overwrite_existing);
    const fs::path beside_segment = fs::canonical(folder) / "Another Film.ts";
    const auto transport_stream = [&](const fs::path& made) {
        return run(std::string(NORTAVINE_FFMPEG) + " -hide_banner -loglevel error -y -i " + clip.string() +
                   " -map 0:v -map 0:a:0 -c:v mpeg4 -c:a aac -f mpegts '" + made.string() + "'");
    };
    ASSERT_EQ(transport_stream(beside_segment), 0);
    const std::string hidden = private_file.string();

    struct Body {
        const char* name;
        std::string bytes;
    };
    const Body bodies[] = {
        {"M3U naming a local path", "#EXTM3U\n#EXTINF:-1,Film\n" + hidden + "\n"},
        {"M3U naming a file: address", "#EXTM3U\nfile://" + hidden + "\n"},
        {"plain list of paths", hidden + "\n"},
        {"PLS", "[playlist]\nNumberOfEntries=1\nFile1=" + hidden + "\nTitle1=Film\n"},
        {"edit list", "# mpv EDL v0\n" + hidden + ",0,3\n"},
        {"M3U naming an edl: address", "#EXTM3U\nedl://" + hidden + "\n"},
        {"HLS naming a segment beside it",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:5\n#EXTINF:4.0,\nAnother Film.ts\n#EXT-X-ENDLIST\n"},
        {"HLS naming a local segment",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:5\n#EXTINF:4.0,\n" + beside_segment.string() +
             "\n#EXT-X-ENDLIST\n"},
        {"ffconcat naming a file beside it", "ffconcat version 1.0\nfile 'Another Film.mkv'\n"},
        {"a subtitle file", "1\n00:00:00,000 --> 00:00:04,000\nHello\n"},
        {"an empty file", ""},
    };
    testing_support::OpenedFiles watch({private_file, beside, beside_segment});
    int number = 0;
    for (const Body& body : bodies) {
        SCOPED_TRACE(body.name);
        const fs::path file = fs::canonical(folder) / ("Film " + std::to_string(++number) + ".mkv");
        write_file(file, body.bytes);
        files->set(kDownload, {file.string()});
        ASSERT_TRUE(player->play(kViewer, request_for(kDownload, "The Lantern Keeper")));
        EXPECT_TRUE(wait_state(PlayerState::Error)) << "state " << static_cast<int>(player->status().state);
        EXPECT_EQ(player->status().error, "This downloaded file can't be played.");
        EXPECT_FALSE(watch.any()) << "another file was opened";
    }
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(progressed.empty()) << "nothing played, so no progress is kept";
    }

    // Real containers play, with the title's subtitle from the network beside the one inside;
    // a subtitle file beside the download, named like it, is not taken for one of its own.
    MediaServer server;
    const fs::path mp4 = fs::canonical(folder) / "Film mp4.mp4";
    ASSERT_EQ(run(std::string(NORTAVINE_FFMPEG) + " -hide_banner -loglevel error -y -i " + clip.string() +
                  " -map 0:v -map 0:a:0 -c copy '" + mp4.string() + "'"),
              0);
    const fs::path ts = fs::canonical(folder) / "Film ts.ts";
    ASSERT_EQ(transport_stream(ts), 0);
    const fs::path mkv = fs::canonical(folder) / "Film mkv.mkv";
    fs::copy_file(clip, mkv, fs::copy_options::overwrite_existing);
    const fs::path named_like_it = fs::canonical(folder) / "Film mkv.srt";
    write_file(named_like_it, "1\n00:00:00,000 --> 00:00:04,000\nBeside\n");
    testing_support::OpenedFiles beside_watch({named_like_it});
    struct Clip {
        fs::path file;
        std::size_t subtitles; // inside the file and from the network
    };
    for (const Clip& played : {Clip{mkv, 2}, Clip{mp4, 1}, Clip{ts, 1}}) {
        SCOPED_TRACE(played.file.filename().string());
        files->set(kDownload, {played.file.string()});
        auto request = request_for(kDownload, "The Lantern Keeper");
        request.subtitles.push_back({server.url("/media/outside.srt"), "deu", "Deutsch"});
        ASSERT_TRUE(player->play(kViewer, request));
        ASSERT_TRUE(wait_state(PlayerState::Playing)) << player->status().error;
        const auto tracks_in = [&] { return player->subtitle_tracks().size() == played.subtitles; };
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!tracks_in() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(tracks_in()) << player->subtitle_tracks().size() << " subtitle tracks";
        EXPECT_EQ(player->subtitle_tracks().back().label, "Deutsch");
    }
    EXPECT_FALSE(beside_watch.any()) << "the subtitle file beside the download was opened";
    EXPECT_FALSE(watch.any()) << "another file was opened";
    player->command(player_command::Stop{});
    ASSERT_TRUE(wait_state(PlayerState::Idle));
    fs::remove_all(folder);
    fs::remove_all(elsewhere);
}

// External subtitles come from the network, for a download as for any stream: a subtitle whose
// body is a playlist or an edit list naming a file on this machine opens nothing here, and the
// good subtitle after it is added as usual (each is added in turn, so once it is there the ones
// before it have been tried).
TEST_F(DownloadPlaybackTest, ExternalSubtitlesNamingLocalFilesOpenNothing) {
    const fs::path elsewhere = g_folder / "private-subtitles";
    fs::create_directories(elsewhere);
    const fs::path private_file = fs::canonical(elsewhere) / "diary.srt";
    write_file(private_file, "1\n00:00:00,000 --> 00:00:04,000\nPrivate\n");
    const std::string hidden = private_file.string();
    const std::map<std::string, std::string> bodies = {
        {"/subs/list.srt", "#EXTM3U\n" + hidden + "\n"},
        {"/subs/address.srt", "#EXTM3U\nfile://" + hidden + "\n"},
        {"/subs/edit.srt", "# mpv EDL v0\n" + hidden + "\n"},
        {"/subs/stream.srt", "#EXTM3U\n#EXT-X-TARGETDURATION:5\n#EXTINF:4.0,\n" + hidden + "\n#EXT-X-ENDLIST\n"},
        {"/subs/pls.srt", "[playlist]\nFile1=" + hidden + "\n"},
    };
    MediaServer server([&](httplib::Server& http) {
        for (const auto& [path, body] : bodies)
            http.Get(path, [body](const httplib::Request&, httplib::Response& response) {
                response.set_content(body, "application/x-subrip");
            });
    });
    testing_support::OpenedFiles watch({private_file});
    const std::string clip = fs::canonical(g_folder / "clip.mkv").string();
    files->set(kDownload, {clip});
    for (const std::string& address : {std::string(kDownload), server.url("/media/clip.mkv")}) {
        SCOPED_TRACE(address);
        auto request = request_for(address, "With subtitles", address == kDownload ? PlayOrigin::Household : PlayOrigin::Outside);
        for (const auto& [path, body] : bodies) request.subtitles.push_back({server.url(path), "eng", path});
        request.subtitles.push_back({server.url("/media/outside.srt"), "deu", "Good"});
        ASSERT_TRUE(player->play(kViewer, request));
        ASSERT_TRUE(wait_state(PlayerState::Playing)) << player->status().error;
        const auto good_added = [&] {
            const auto tracks = player->subtitle_tracks();
            return std::ranges::any_of(tracks, [](const TrackEntry& track) { return track.label == "Good"; });
        };
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!good_added() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(good_added());
        EXPECT_FALSE(watch.any()) << "a local file was opened";
    }
    player->command(player_command::Stop{});
    ASSERT_TRUE(wait_state(PlayerState::Idle));
    fs::remove_all(elsewhere);
}

} // namespace
} // namespace nortavine
