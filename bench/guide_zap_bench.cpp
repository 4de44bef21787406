// A Live TV zap, from the request to play the next channel to the first picture of that channel,
// with Mesa's software OpenGL under Xvfb:
//
//   app        the app's player: the real media-player module (Player@1 over libmpv) drawing
//              through VideoSurface@1 into the app's VideoView filling a window
//              (guide_zap_window.qml), one channel playing; measured from Player@1's play of the
//              next channel's stream (what the app asks of the player once a zap settles) to the
//              first frame the window swaps after the surface drew that channel's picture;
//   guide      the whole road: the real root window and controller, the guide's channel watched
//              full screen, then stepped in the player as Up and Down do (the root's
//              liveStepChannel): from the channel's play request (its stream asked for once the
//              450 ms after the step are over) to the first frame the window swaps showing the
//              next channel (`zap_ms`), and from the step itself (`zap_from_step_ms`);
//   baseline   libmpv alone, opened as the media-player module opens it, with the same options,
//              drawing through its render API into an offscreen framebuffer, one channel
//              playing: from `loadfile` of the next channel's stream to the first frame it
//              rendered that shows that channel's picture.
//
// The two channels are two clips that ffmpeg makes once (30 s of red, 30 s of green, 320 x 180),
// served over HTTP on 127.0.0.1 with range requests; both sides play the same streams from the
// same kind of server and step between them the same way: one channel watched for a second, then
// the other, and so on, NORTAVINE_BENCH_RUNS measured zaps (default 8) after one unmeasured one.
// A frame "shows the picture" when the middle pixel of what the video drew is the new channel's
// colour (read back right after libmpv drew it, in both). Each side runs in a process of its own
// (this program started again with --variant NAME) and prints the median and best of its zaps;
// the sides take turns, NORTAVINE_BENCH_ROUNDS rounds of both (default 2), medians over them;
// the app's figures also say where its time goes (`first_draw_ms`: the first draw after the play
// request, before the new picture; `picture_drawn_ms`: the draw showing it) and `stale_draws`, the
// draws after the play requests that still showed the old channel's picture (all zaps; must be 0).
// The target: the app's zap_ms (app and guide) at most 1.5 × the baseline's (`x_baseline`).
//
// The 450 ms the guide's player waits after the last Up or Down before it asks for the channel
// (so that a run of presses plays only the last) comes before the compared figure: it is a wait
// by design, the same for any player; `zap_from_step_ms` includes it.
//
// Run (a Release build without the sanitizers, as for player_bench; only this target is built):
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNORTAVINE_BUILD_TESTS=ON -DNORTAVINE_BUILD_BENCH=ON -DCMAKE_CXX_FLAGS=-Wno-error=shadow
//   ninja -C build-bench guide_zap_bench
//   env -u QT_QUICK_BACKEND -u QT_QPA_PLATFORM QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 13,14 build-bench/bench/guide_zap_bench
// A single side: guide_zap_bench --variant app (or baseline, guide); it prints one line of name=value
// figures.
#include "app/controller.hpp"
#include "app/core/startup.hpp"
#include "app/screens.hpp"
#include "bench_window.hpp"
#include "clip_server.hpp"
#include "frame/video_view.hpp"
#include "function_module.hpp"
#include "mpv_library.hpp"
#include "mpv_offscreen.hpp"
#include "test_clips.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/sources.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/media_player.hpp"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <span>
#include <sstream>
#include <string_view>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace {

using namespace nortavine;
using namespace nortavine::desktop;
using namespace nortavine::bench;
using namespace std::chrono_literals;

int measured_runs() {
    const char* text = std::getenv("NORTAVINE_BENCH_RUNS");
    const int runs = text ? std::atoi(text) : 0;
    return runs >= 1 && runs <= 100 ? runs : 8;
}
const int kMeasuredRuns = measured_runs();
constexpr auto kWatched = 1000ms; // how long a channel plays before the next zap
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
const IdentityState kHousehold = IdentityState::account(AccountId{0xBE7D, 0x0});

// The two channels' colours, as libmpv draws them through YUV.
enum class Colour { Red, Green };
bool shows(Colour colour, const std::array<unsigned char, 4>& rgba) {
    if (colour == Colour::Red) return rgba[0] > 150 && rgba[1] < 90 && rgba[2] < 90;
    return rgba[1] > 150 && rgba[0] < 90 && rgba[2] < 90;
}

// The two channels' streams, made once in the build folder, and their server.
struct Channels {
    std::filesystem::path red, green;
    std::unique_ptr<testing_support::ClipServer> server;
    std::string url(Colour colour) const { return server->url((colour == Colour::Red ? red : green).filename().string()); }
};
Channels serve_channels() {
    auto red = testing_support::cached_clip(NORTAVINE_BENCH_CLIP_DIR, testing_support::episode_clip("channel-red", "0xff0000"));
    if (!red) throw std::runtime_error(red.error());
    auto green = testing_support::cached_clip(NORTAVINE_BENCH_CLIP_DIR, testing_support::episode_clip("channel-green", "0x00ff00"));
    if (!green) throw std::runtime_error(green.error());
    return Channels{*red, *green, std::make_unique<testing_support::ClipServer>(red->parent_path())};
}

// Zap i (0 the unmeasured one) goes to green when i is even, to red when odd; red plays first.
Colour zap_target(int i) { return i % 2 == 0 ? Colour::Green : Colour::Red; }
Colour other(Colour colour) { return colour == Colour::Red ? Colour::Green : Colour::Red; }

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values.empty() ? 0 : values[values.size() / 2];
}

using Figures = std::map<std::string, double>;

void print(const Figures& figures) {
    std::string line;
    for (const auto& [name, value] : figures) line += fmt::format("{}={:.3f} ", name, value);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::optional<Figures> parse(const std::string& text) {
    Figures figures;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const auto equals = word.find('=');
        if (equals == std::string::npos) return std::nullopt;
        figures[word.substr(0, equals)] = std::atof(word.c_str() + equals + 1);
    }
    if (!figures.contains("zap_ms")) return std::nullopt;
    return figures;
}

// ---------------------------------------------------------------- the baseline

int run_baseline() {
    Channels channels = serve_channels();
    MpvOffscreen offscreen(kWidth, kHeight);
    const media_player::MpvLibrary& mpv = offscreen.mpv();
    mpv_handle* handle = offscreen.handle();
    // Draws; answers the middle pixel of what it drew.
    auto draw = [&] { return offscreen.draw(); };
    // Plays `colour`'s channel; answers when its picture was first drawn, or nothing in 20 s.
    auto play = [&](Colour colour) -> std::optional<Clock::time_point> {
        const std::string url = channels.url(colour);
        const auto asked = Clock::now();
        const char* load[] = {"loadfile", url.c_str(), "replace", nullptr};
        if (mpv.mpv_command(handle, load) < 0) throw std::runtime_error("loadfile was refused");
        while (Clock::now() - asked < 20s) {
            for (mpv_event* event = mpv.mpv_wait_event(handle, 0.05); event->event_id != MPV_EVENT_NONE;
                 event = mpv.mpv_wait_event(handle, 0)) {
            }
            if (offscreen.due() && shows(colour, draw())) return Clock::now();
        }
        return std::nullopt;
    };
    // Keeps drawing what plays for `time`, as a window showing the channel would.
    auto watch = [&](std::chrono::milliseconds time) {
        for (auto until = Clock::now() + time; Clock::now() < until;) {
            mpv.mpv_wait_event(handle, 0.02);
            if (offscreen.due()) draw();
        }
    };

    if (!play(Colour::Red)) throw std::runtime_error("libmpv drew no picture of the first channel in 20 s");
    std::vector<double> zaps;
    for (int i = 0; i <= kMeasuredRuns; ++i) {
        watch(kWatched);
        const auto asked = Clock::now();
        const auto shown = play(zap_target(i));
        if (!shown) throw std::runtime_error("libmpv drew no picture of the next channel in 20 s");
        if (i > 0) zaps.push_back(ms_between(asked, *shown));
    }
    const char* stop[] = {"stop", nullptr};
    mpv.mpv_command(handle, stop);
    print({{"zap_ms", median(zaps)}, {"best_ms", *std::ranges::min_element(zaps)}, {"picture_drawn_ms", median(zaps)}});
    return 0;
}

// ---------------------------------------------------------------- the app

// The player's surface as the window's video item draws it, noting its first draw after a play
// request and the first draw that showed the new channel's colour.
class TimedSurface final : public VideoSurfaceService {
public:
    explicit TimedSurface(std::shared_ptr<VideoSurfaceService> real) : real_(std::move(real)) {}

    std::expected<void, std::string> attach(GlProcLookup lookup, void* context, std::function<void()> redraw) override {
        bind_ = reinterpret_cast<BindFramebuffer>(lookup(context, "glBindFramebuffer"));
        read_ = reinterpret_cast<ReadPixels>(lookup(context, "glReadPixels"));
        return real_->attach(lookup, context, std::move(redraw));
    }
    void render(int framebuffer, int width, int height) override {
        const auto begun = Clock::now();
        real_->render(framebuffer, width, height);
        std::lock_guard lock(mutex_);
        if (!first_draw_) first_draw_ = Clock::now();
        draws_.push_back(Clock::now());
        if (picture_ || !bind_ || !read_) return;
        std::array<unsigned char, 4> rgba{};
        bind_(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        read_(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        if (shows(target_, rgba)) picture_ = Clock::now();
        else if (shows(other(target_), rgba)) stale_.push_back(begun);
    }
    void wait_for_picture(std::chrono::milliseconds limit) override { real_->wait_for_picture(limit); }
    void detach() override { real_->detach(); }

    // From now on, looks for `colour`.
    void expect(Colour colour) {
        std::lock_guard lock(mutex_);
        target_ = colour;
        stale_.clear();
        draws_.clear();
        first_draw_.reset();
        picture_.reset();
    }
    std::optional<Clock::time_point> first_draw() const {
        std::lock_guard lock(mutex_);
        return first_draw_;
    }
    std::optional<Clock::time_point> picture() const {
        std::lock_guard lock(mutex_);
        return picture_;
    }
    // The draws begun since `from` (and since `expect`) that still showed the other channel's picture.
    int stale_draws(Clock::time_point from) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::ranges::count_if(stale_, [&](Clock::time_point at) { return at >= from; }));
    }
    // For a look by hand (NORTAVINE_BENCH_PHASES=1): the draws since `from`, in ms after it.
    void print_draws(Clock::time_point from) const {
        if (!std::getenv("NORTAVINE_BENCH_PHASES")) return;
        std::lock_guard lock(mutex_);
        std::fprintf(stderr, "zap draws:");
        for (const auto& at : draws_) std::fprintf(stderr, " %.1f%s", ms_between(from, at), picture_ && at >= *picture_ ? "*" : "");
        for (const auto& at : stale_) std::fprintf(stderr, " stale(begun %.1f)", ms_between(from, at));
        std::fprintf(stderr, "\n");
    }

private:
    using BindFramebuffer = void (*)(GLenum, GLuint);
    using ReadPixels = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);

    std::shared_ptr<VideoSurfaceService> real_;
    BindFramebuffer bind_ = nullptr;
    ReadPixels read_ = nullptr;
    mutable std::mutex mutex_;
    Colour target_ = Colour::Red;
    std::optional<Clock::time_point> first_draw_, picture_;
    std::vector<Clock::time_point> draws_;
    std::vector<Clock::time_point> stale_;
};

int run_app() {
    Channels channels = serve_channels();
    const std::filesystem::path data = std::filesystem::temp_directory_path() / fmt::format("nortavine-zap-bench-{}", ::getpid());
    std::filesystem::create_directories(data);
    MediaPlayerOptions player_options;
    player_options.audio_output = "null";
    player_options.hardware_decoding = "no";
    player_options.load_delay = 0ms;
    LinkedModules modules;
    modules.emplace_back("media-player", new_media_player_module(player_options));
    auto started = ModuleHost::start(composition(), std::move(modules), data);
    if (!started) throw std::runtime_error("the host did not start: " + started.error());
    std::unique_ptr<ModuleHost> host = std::move(*started);
    const auto capabilities = host->capabilities();
    auto real_surface = require_service(*capabilities, capability_video_surface());
    auto player = require_service(*capabilities, capability_player());
    if (!real_surface || !player) throw std::runtime_error("the media player did not start");
    auto surface = std::make_shared<TimedSurface>(*real_surface);
    VideoView::set_surface(surface);

    Figures out;
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.load(QUrl::fromLocalFile(QStringLiteral(NORTAVINE_BENCH_DIR "/guide_zap_window.qml")));
        auto* root = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (!root) throw std::runtime_error("the window did not load");
        if (!run_until([&] { return root->isExposed(); }, 10s)) throw std::runtime_error("the window was not shown");
        FrameClock clock(root);

        // Plays `colour`'s channel as the app asks for a channel's stream; answers when the window
        // first showed its picture (the swap after the draw showing it), or nothing in 20 s.
        auto play = [&](Colour colour) -> std::optional<Clock::time_point> {
            surface->expect(colour);
            PlayRequest request;
            request.title.id = MediaId{MediaIdKind::Channel, colour == Colour::Red ? "bench-red" : "bench-green"};
            request.title.title = colour == Colour::Red ? "Bench Red" : "Bench Green";
            request.url = channels.url(colour);
            request.origin = PlayOrigin::Outside;
            if (auto played = (*player)->play(kHousehold, std::move(request)); !played)
                throw std::runtime_error("the player refused the stream: " + played.error());
            root->update();
            if (!run_until([&] {
                    const auto drawn = surface->picture();
                    return drawn && clock.first_after(*drawn).has_value();
                }, 20s))
                return std::nullopt;
            return clock.first_after(*surface->picture());
        };

        if (!play(Colour::Red)) throw std::runtime_error("no picture of the first channel in the window in 20 s");
        std::vector<double> zaps, first_draws, pictures;
        int stale = 0;
        for (int i = 0; i <= kMeasuredRuns; ++i) {
            run_for(kWatched);
            const auto asked = Clock::now();
            const auto shown = play(zap_target(i));
            if (!shown) throw std::runtime_error(fmt::format("no picture of the next channel in 20 s (player state {})",
                                                             static_cast<int>((*player)->status().state)));
            surface->print_draws(asked);
            if (i == 0) continue;
            stale += surface->stale_draws(asked);
            zaps.push_back(ms_between(asked, *shown));
            first_draws.push_back(surface->first_draw() ? ms_between(asked, *surface->first_draw()) : 0);
            pictures.push_back(ms_between(asked, *surface->picture()));
        }
        out["zap_ms"] = median(zaps);
        out["best_ms"] = *std::ranges::min_element(zaps);
        out["first_draw_ms"] = median(first_draws);
        out["picture_drawn_ms"] = median(pictures);
        out["stale_draws"] = stale;
        (*player)->command(player_command::Stop{});
        run_for(300ms);
    }
    VideoView::set_surface(nullptr);
    host.reset();
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    print(out);
    return 0;
}

// ---------------------------------------------------------------- the app, through the guide

// The Live TV page: a guide of the two channels, each with a programme on now.
class TwoChannelGuide final : public PageService {
public:
    Task<ServiceOutcome<PageContent>> page_content(PageRequest) override {
        const auto now = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
        const std::uint64_t anchor = now - now % 1800;
        GuideRegion guide;
        guide.window_start_unix = anchor - 1800;
        guide.window_end_unix = anchor + 12600;
        guide.now_unix = now;
        guide.categories = {GuideCategory{"", "All channels", 2}};
        for (const auto& [id, name] : {std::pair{"bench-red", "Bench Red"}, std::pair{"bench-green", "Bench Green"}}) {
            GuideChannel channel;
            channel.channel.id = MediaId{MediaIdKind::Channel, id};
            channel.channel.title = name;
            channel.channel.kind = MediaKind::Other;
            GuideProgramme on_now;
            on_now.title = std::string("Colours on ") + name;
            on_now.start_unix = now - 600;
            on_now.stop_unix = now + 1800;
            channel.programmes = {on_now};
            guide.channels.push_back(std::move(channel));
        }
        PageContent page;
        page.title = "Live TV";
        page.regions.emplace_back(std::move(guide));
        co_return page;
    }
    Task<ServiceResult<void>> page_action(PageRequest, std::string) override { co_return ServiceResult<void>{}; }
};

// The channels' streams, as the sources module answers a live channel; notes when it was asked
// (the guide's play request for a channel).
class ChannelStreams final : public SourcesService {
public:
    explicit ChannelStreams(std::map<std::string, std::string> urls) : urls_(std::move(urls)) {}
    Task<ServiceOutcome<std::vector<SourceEntry>>> find_streams(IdentityState, MediaRef, std::optional<EpisodeRef>) override {
        co_return ServiceOutcome<std::vector<SourceEntry>>::empty();
    }
    Task<ServiceOutcome<RankedSources>> rank_streams(IdentityState, MediaRef title, std::optional<EpisodeRef>) override {
        {
            std::lock_guard lock(mutex_);
            if (!asked_) asked_ = Clock::now();
        }
        RankedSources ranked;
        const auto found = urls_.find(title.id.value);
        if (found != urls_.end()) ranked.entries = {SourceEntry{title.id.value, "Live TV", title.title, "", found->second, {}}};
        co_return ServiceOutcome<RankedSources>(std::move(ranked));
    }
    Task<void> remember_stream_choice(IdentityState, MediaRef, SourceEntry) override { co_return; }

    void forget() {
        std::lock_guard lock(mutex_);
        asked_.reset();
    }
    std::optional<Clock::time_point> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    const std::map<std::string, std::string> urls_;
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> asked_;
};

std::span<const CompositionEntry> guide_table() {
    static const std::vector<CompositionEntry> entries{
        {"live-tv", "Live TV", "1.0.0", {"LiveTvPage@1"}, {}, {"live-tv"}, {}},
        {"media-player", "Media player", "0.1.0", {"Player@1", "VideoSurface@1"}, {}, {"media-player"}, {}},
        {"sources", "Sources", "1.0.0", {"Sources@1"}, {}, {}, {}},
    };
    return entries;
}

// The whole road: the real root window and controller with the real media-player module, the
// Live TV page a fake of two channels, their streams from a fake sources service. The first
// channel is watched full screen (Watch twice: the preview, then the player), then the player
// steps channel by channel as Up and Down do (the root's liveStepChannel, +1 and -1 in turns).
// Measured from the step to the window's first frame showing the next channel: `zap_ms` from the
// play request (the channel's stream asked for once the 450 ms after the step are over; what is
// compared), `zap_from_step_ms` from the step itself.
int run_controller() {
    Channels channels = serve_channels();
    auto streams = std::make_shared<ChannelStreams>(
        std::map<std::string, std::string>{{"bench-red", channels.url(Colour::Red)}, {"bench-green", channels.url(Colour::Green)}});
    const std::filesystem::path data = std::filesystem::temp_directory_path() / fmt::format("nortavine-zap-bench-{}", ::getpid());
    std::filesystem::create_directories(data);
    MediaPlayerOptions player_options;
    player_options.audio_output = "null";
    player_options.hardware_decoding = "no";
    player_options.load_delay = 0ms;
    LinkedModules modules;
    modules.emplace_back("live-tv", std::make_unique<testing_support::FunctionModule>([](ModuleContext& context) {
        return context.provide(capability_live_tv_page(), std::make_shared<TwoChannelGuide>());
    }));
    modules.emplace_back("media-player", new_media_player_module(player_options));
    modules.emplace_back("sources", testing_support::module_of(capability_sources(), streams));
    auto started = ModuleHost::start(guide_table(), std::move(modules), data);
    if (!started) throw std::runtime_error("the host did not start: " + started.error());
    std::unique_ptr<ModuleHost> host = std::move(*started);
    host->identity()->set_identity(kHousehold);
    const auto capabilities = host->capabilities();
    auto real_surface = require_service(*capabilities, capability_video_surface());
    auto player = require_service(*capabilities, capability_player());
    if (!real_surface || !player) throw std::runtime_error("the media player did not start");
    auto surface = std::make_shared<TimedSurface>(*real_surface);
    VideoView::set_surface(surface);

    Figures out;
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Nortavine/Shell.qml")));
        auto* root = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (!root) throw std::runtime_error("the root window did not load");
        root->resize(kWidth, kHeight);
        auto controller = std::make_unique<Controller>(root, &engine, std::move(host));
        add_screens(*controller);
        controller->bind_root_signals();
        root->show();
        if (!run_until([&] { return root->isExposed(); }, 10s)) throw std::runtime_error("the window was not shown");
        FrameClock clock(root);
        auto shown = [&] { return surface->picture() && clock.first_after(*surface->picture()).has_value(); };

        QMetaObject::invokeMethod(root, "openPage", Q_ARG(QString, QStringLiteral("live-tv")));
        if (!run_until([&] { return !root->property("pageLoading").toBool() && root->property("pageTitle").toString() == "Live TV"; }, 20s))
            throw std::runtime_error("the Live TV guide was not shown");
        run_for(500ms);
        // The preview plays in its box, away from the middle of the window: its start is the
        // player's state; full screen, the picture fills the window.
        QMetaObject::invokeMethod(root, "liveCatchUp", Q_ARG(int, 0), Q_ARG(int, 0)); // the preview
        if (!run_until([&] { return (*player)->status().state == PlayerState::Playing; }, 20s))
            throw std::runtime_error("the first channel did not play in the preview");
        run_for(500ms);
        surface->expect(Colour::Red);
        QMetaObject::invokeMethod(root, "liveCatchUp", Q_ARG(int, 0), Q_ARG(int, 0)); // full screen
        if (!run_until([&] { return root->property("view").toString() == QStringLiteral("player") && shown(); }, 20s))
            throw std::runtime_error("the player did not open on the first channel");

        std::vector<double> zaps, from_steps, pictures;
        int stale = 0;
        for (int i = 0; i <= kMeasuredRuns; ++i) {
            run_for(kWatched);
            const Colour target = zap_target(i);
            surface->expect(target);
            streams->forget();
            const auto stepped = Clock::now();
            QMetaObject::invokeMethod(root, "liveStepChannel", Q_ARG(int, target == Colour::Green ? 1 : -1));
            if (!run_until(shown, 20s))
                throw std::runtime_error(fmt::format("no picture of the next channel in 20 s (player state {}, view {})",
                                                     static_cast<int>((*player)->status().state),
                                                     root->property("view").toString().toStdString()));
            const auto frame = *clock.first_after(*surface->picture());
            const auto asked = streams->asked();
            if (!asked) throw std::runtime_error("the channel step asked for no stream");
            surface->print_draws(*asked);
            if (i == 0) continue;
            stale += surface->stale_draws(*asked);
            zaps.push_back(ms_between(*asked, frame));
            from_steps.push_back(ms_between(stepped, frame));
            pictures.push_back(ms_between(*asked, *surface->picture()));
        }
        out["zap_ms"] = median(zaps);
        out["best_ms"] = *std::ranges::min_element(zaps);
        out["zap_from_step_ms"] = median(from_steps);
        out["picture_drawn_ms"] = median(pictures);
        out["stale_draws"] = stale;
        (*player)->command(player_command::Stop{});
        run_for(300ms);
        controller.reset();
    }
    VideoView::set_surface(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    print(out);
    return 0;
}

int run_variant(const std::string& variant) {
    return with_window_app("guide_zap_bench", [&] {
        try {
            if (variant == "baseline") return run_baseline();
            if (variant == "app") return run_app();
            if (variant == "guide") return run_controller();
            std::fprintf(stderr, "unknown variant %s\n", variant.c_str());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "guide_zap_bench %s: %s\n", variant.c_str(), error.what());
        }
        return 1;
    });
}

// ---------------------------------------------------------------- the benchmarks

// Both sides, measured in turns (baseline, app, baseline, app, ...: NORTAVINE_BENCH_ROUNDS rounds,
// default 2), so that a machine busier at one moment than another weighs on both alike; each
// figure is the median over its side's rounds. Measured once, for both benchmarks.
int rounds() {
    const char* text = std::getenv("NORTAVINE_BENCH_ROUNDS");
    const int n = text ? std::atoi(text) : 0;
    return n >= 1 && n <= 20 ? n : 2;
}

struct Sides {
    std::map<std::string, Figures> figures; // by variant
    std::string problem;
};

constexpr const char* kVariants[] = {"baseline", "app", "guide"};

const Sides& sides() {
    static const Sides measured = [] {
        Sides out;
        std::map<std::string, std::map<std::string, std::vector<double>>> values; // side, figure, rounds
        for (int round = 0; round < rounds() && out.problem.empty(); ++round) {
            for (const char* variant : kVariants) {
                const std::optional<std::string> text = run_variant_process(variant);
                const std::optional<Figures> figures = text ? parse(*text) : std::nullopt;
                if (!figures) {
                    out.problem = fmt::format("the {} run failed (its error output says why)", variant);
                    break;
                }
                for (const auto& [name, value] : *figures) values[variant][name].push_back(value);
            }
        }
        if (!out.problem.empty()) return out;
        for (auto& [side, lists] : values)
            for (auto& [name, list] : lists) out.figures[side][name] = median(list);
        return out;
    }();
    return measured;
}

const Figures* measured(benchmark::State& state, const char* variant) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run (see the head of guide_zap_bench.cpp)");
        return nullptr;
    }
    const Sides& both = sides();
    if (!both.problem.empty()) {
        state.SkipWithError(both.problem.c_str());
        return nullptr;
    }
    const Figures& figures = both.figures.at(variant);
    for (auto _ : state) state.SetIterationTime(figures.at("zap_ms") / 1000);
    for (const auto& [name, value] : figures) state.counters[name] = value;
    const double base = both.figures.at("baseline").at("zap_ms");
    if (std::string_view(variant) != "baseline" && base > 0) state.counters["x_baseline"] = figures.at("zap_ms") / base;
    return &figures;
}

void BM_ZapLibmpvAlone(benchmark::State& state) { measured(state, "baseline"); }
void BM_ZapAppPlayer(benchmark::State& state) { measured(state, "app"); }
void BM_ZapThroughGuide(benchmark::State& state) { measured(state, "guide"); }

BENCHMARK(BM_ZapLibmpvAlone)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZapAppPlayer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZapThroughGuide)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Each measured process is set up as the app's is (the baseline's too, alike).
    nortavine::desktop::limit_allocator_pools();
    if (auto variant = variant_argument(argc, argv)) return run_variant(*variant);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
