// From choosing a source to the first picture, with Mesa's software OpenGL under Xvfb:
//
//   app        the real root window (Shell.qml) and controller over a module host with the real
//              sources, settings, skip-intro, watch-progress and media-player modules (libmpv):
//              the picker of a movie is open with its three sources (autoplay off), Return is
//              pressed on its row; measured until the first frame the window swaps after the
//              player's surface drew the clip's picture into it;
//   baseline   libmpv alone, opened as the media-player module opens it, with the same options,
//              drawing through its render API into an offscreen framebuffer: from `loadfile` to
//              the first frame it rendered that shows the picture.
//
// Both play the same file (a 90 s 320 × 180 clip that ffmpeg makes once, red for its first 40 s)
// from the same local HTTP server with range requests, and both are warm: each process plays the
// file once before the five measured runs (libmpv loaded and started, the server's file in the
// page cache, the shaders compiled). Each play starts after a pause with nothing playing, the same
// in both: the app's runs close the player and open the picker between plays, so the baseline
// waits as long after each stop. A frame "shows the picture" when the middle pixel of what the
// video drew is the clip's red (read back right after libmpv drew it, in both). Each variant runs
// in a process of its own (this program started again with --variant NAME) and prints the medians
// of its runs; the app's figures also say where its time goes:
//   picker_closed_ms   the press to the picker gone from the root
//   player_view_ms     the press to `view` "player"
//   surface_ms         the press to the video item attaching the player's surface
//   first_draw_ms      the press to the surface's first draw (a frame without the picture yet)
//   picture_drawn_ms   the press to the first draw showing the picture
//   first_frame_ms     the press to the window's swap after that draw (the figure compared)
// The target: the app's first_frame_ms at most 1.5 × the baseline's.
//
// Run (a Release build without the sanitizers, as for browse_bench; only this target is built):
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNORTAVINE_BUILD_TESTS=ON -DNORTAVINE_BUILD_BENCH=ON
//   ninja -C build-bench player_bench
//   env -u QT_QUICK_BACKEND -u QT_QPA_PLATFORM QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 4-7 build-bench/bench/player_bench
// NORTAVINE_BENCH_RUNS sets the measured runs a process (default 5).
// A single variant: player_bench --variant app (or baseline); it prints one line of figures, in
// the order of `Figures` below.
#include "app/controller.hpp"
#include "app/screens.hpp"
#include "app/core/startup.hpp"
#include "bench_window.hpp"
#include "clip_server.hpp"
#include "content/page_models.hpp"
#include "fake_addon.hpp"
#include "frame/video_view.hpp"
#include "mpv_library.hpp"
#include "mpv_offscreen.hpp"
#include "test_clips.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/media_player.hpp"
#include "nortavine/modules/profiles.hpp"
#include "nortavine/modules/settings.hpp"
#include "nortavine/modules/skip_intro.hpp"
#include "nortavine/modules/sources.hpp"
#include "nortavine/modules/watch_progress.hpp"
#include "nortavine/runtime/wait.hpp"

#include <QKeyEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace {

using namespace nortavine;
using namespace nortavine::desktop;
using namespace nortavine::bench;
using namespace std::chrono_literals;

// Five measured runs a process, or NORTAVINE_BENCH_RUNS (1 to 100) for steadier medians on a
// busy machine.
int measured_runs() {
    const char* text = std::getenv("NORTAVINE_BENCH_RUNS");
    const int runs = text ? std::atoi(text) : 0;
    return runs >= 1 && runs <= 100 ? runs : 5;
}
const int kMeasuredRuns = measured_runs();
// What the app's runs wait, at the least, between closing the player and pressing the next row:
// the baseline pauses as long between its plays.
constexpr auto kClosedWait = 300ms;
constexpr auto kPickerWait = 400ms;
constexpr auto kPauseBetweenPlays = kClosedWait + kPickerWait;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
const IdentityState kHousehold = IdentityState::account(AccountId{0xBE7C, 0x0});

// The clip, made once in the build folder, and its server.
struct Clip {
    std::filesystem::path file;
    std::unique_ptr<testing_support::ClipServer> server;
    std::string url() const { return server->url(file.filename().string()); }
};
Clip serve_clip() {
    auto clip = testing_support::cached_clip(NORTAVINE_BENCH_CLIP_DIR, testing_support::red_then_blue_movie());
    if (!clip) throw std::runtime_error(clip.error());
    return Clip{*clip, std::make_unique<testing_support::ClipServer>(clip->parent_path())};
}

// The clip's red, as libmpv draws it through YUV.
bool is_picture(const std::array<unsigned char, 4>& rgba) { return rgba[0] > 150 && rgba[1] < 90 && rgba[2] < 90; }

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures {
    double first_frame_ms = 0;
    double picker_closed_ms = 0;
    double player_view_ms = 0;
    double surface_ms = 0;
    double first_draw_ms = 0;
    double picture_drawn_ms = 0;
    double best_ms = 0; // the fastest run's first_frame_ms
    double by_key = 1;  // 1: the row was chosen with Return on the picker; 0: through its signal
};

void print(const Figures& f) {
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.0f\n", f.first_frame_ms, f.picker_closed_ms, f.player_view_ms, f.surface_ms,
                f.first_draw_ms, f.picture_drawn_ms, f.best_ms, f.by_key);
}

std::optional<Figures> parse(const std::string& text) {
    Figures f;
    std::istringstream line(text);
    if (!(line >> f.first_frame_ms >> f.picker_closed_ms >> f.player_view_ms >> f.surface_ms >> f.first_draw_ms >>
          f.picture_drawn_ms >> f.best_ms >> f.by_key))
        return std::nullopt;
    return f;
}

// ---------------------------------------------------------------- the baseline

int run_baseline() {
    Clip clip = serve_clip();
    MpvOffscreen offscreen(kWidth, kHeight);
    const media_player::MpvLibrary& mpv = offscreen.mpv();
    mpv_handle* handle = offscreen.handle();
    // Draws; answers whether what it drew shows the picture.
    auto draw = [&] { return is_picture(offscreen.draw()); };
    const std::string url = clip.url();
    std::vector<double> first_frames;
    for (int run = 0; run <= kMeasuredRuns; ++run) {
        const auto pressed = Clock::now();
        const char* load[] = {"loadfile", url.c_str(), "replace", nullptr};
        if (mpv.mpv_command(handle, load) < 0) throw std::runtime_error("loadfile was refused");
        std::optional<Clock::time_point> shown;
        while (!shown && Clock::now() - pressed < 20s) {
            for (mpv_event* event = mpv.mpv_wait_event(handle, 0.05); event->event_id != MPV_EVENT_NONE;
                 event = mpv.mpv_wait_event(handle, 0)) {
            }
            if (offscreen.due()) {
                const auto drawing = Clock::now();
                const bool picture = draw();
                if (std::getenv("NORTAVINE_BENCH_PHASES"))
                    std::fprintf(stderr, " draw %.1f-%.1f%s", ms_between(pressed, drawing), ms_between(pressed, Clock::now()),
                                 picture ? " (picture)" : "");
                if (picture) shown = Clock::now();
            }
        }
        if (std::getenv("NORTAVINE_BENCH_PHASES")) std::fprintf(stderr, "\n");
        if (!shown) throw std::runtime_error("libmpv drew no picture in 20 s");
        if (run > 0) first_frames.push_back(ms_between(pressed, *shown));
        const char* stop[] = {"stop", nullptr};
        mpv.mpv_command(handle, stop);
        for (auto until = Clock::now() + 5s; Clock::now() < until;) {
            if (mpv.mpv_wait_event(handle, 0.05)->event_id == MPV_EVENT_IDLE) break;
            if (offscreen.due()) draw();
        }
        // The next play starts after the pause the app's runs have between plays (the picker
        // opened and looked at), with nothing playing: a file started straight after the last one
        // finds libmpv and the machine warmer than any household's second play does.
        for (auto until = Clock::now() + kPauseBetweenPlays; Clock::now() < until;) {
            mpv.mpv_wait_event(handle, 0.05);
            if (offscreen.due()) draw();
        }
    }

    Figures f;
    f.first_frame_ms = median(first_frames);
    f.picture_drawn_ms = f.first_frame_ms;
    f.best_ms = *std::ranges::min_element(first_frames);
    print(f);
    return 0;
}

// ---------------------------------------------------------------- the app

// The player's surface as the window's video item draws it, noting when it was attached and when
// it drew: the first time, and the first time what it drew showed the picture.
class TimedSurface final : public VideoSurfaceService {
public:
    explicit TimedSurface(std::shared_ptr<VideoSurfaceService> real) : real_(std::move(real)) {}

    std::expected<void, std::string> attach(GlProcLookup lookup, void* context, std::function<void()> redraw) override {
        bind_ = reinterpret_cast<BindFramebuffer>(lookup(context, "glBindFramebuffer"));
        read_ = reinterpret_cast<ReadPixels>(lookup(context, "glReadPixels"));
        note(attached_);
        return real_->attach(lookup, context, [this, redraw = std::move(redraw)] {
            if (phases_) phases_->mark("mpv-update");
            redraw();
        });
    }
    void render(int framebuffer, int width, int height) override {
        if (phases_) phases_->mark("mpv-start");
        real_->render(framebuffer, width, height);
        if (phases_) phases_->mark("mpv-drawn");
        note(first_draw_);
        std::lock_guard lock(mutex_);
        if (picture_ || !bind_ || !read_) return;
        std::array<unsigned char, 4> rgba{};
        bind_(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        read_(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        if (is_picture(rgba)) picture_ = Clock::now();
    }
    void wait_for_picture(std::chrono::milliseconds limit) override {
        real_->wait_for_picture(limit);
        if (phases_) phases_->mark("mpv-waited");
    }
    void detach() override {
        real_->detach();
        std::lock_guard lock(mutex_);
        detached_ = true;
    }

    // Where the surface notes its updates and draws, for a look by hand.
    void set_phases(bench::FramePhases* phases) { phases_ = phases; }

    void reset() {
        std::lock_guard lock(mutex_);
        attached_.reset();
        first_draw_.reset();
        picture_.reset();
        detached_ = false;
    }
    std::optional<Clock::time_point> attached() const { return locked(attached_); }
    std::optional<Clock::time_point> first_draw() const { return locked(first_draw_); }
    std::optional<Clock::time_point> picture() const { return locked(picture_); }
    bool detached() const { return locked(detached_); }

private:
    using BindFramebuffer = void (*)(GLenum, GLuint);
    using ReadPixels = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    void note(std::optional<Clock::time_point>& mark) {
        std::lock_guard lock(mutex_);
        if (!mark) mark = Clock::now();
    }
    template <class T>
    T locked(const T& value) const {
        std::lock_guard lock(mutex_);
        return value;
    }

    std::shared_ptr<VideoSurfaceService> real_;
    bench::FramePhases* phases_ = nullptr;
    BindFramebuffer bind_ = nullptr;
    ReadPixels read_ = nullptr;
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> attached_, first_draw_, picture_;
    bool detached_ = false;
};

// The movie's three sources, as a source add-on answers them; each is the clip.
std::string stream_reply(const std::string& url) {
    auto stream = [&](const char* name, const char* title) {
        return std::string(R"({"name":")") + name + R"(","title":")" + title + R"(","url":")" + url + R"("})";
    };
    return R"({"streams":[)" + stream("Bench\\n4k", "Red.Before.Blue.2160p.REMUX\\n58.3 GB") + "," +
           stream("Bench\\n1080p", "Red.Before.Blue.1080p.WEB-DL\\n1.8 GB") + "," +
           stream("Bench\\n720p", "Red.Before.Blue.720p.WEB-DL\\n900 MB") + "]}";
}

int run_app() {
    Clip clip = serve_clip();
    testing_support::FakeAddon addon;
    addon.serve("/manifest.json", R"({"id":"org.nortavine.player-bench","version":"1.0.0","name":"Bench Sources",)"
                                  R"("description":"The clip.","resources":["stream"],"types":["movie","series"],)"
                                  R"("idPrefixes":["tt"],"catalogs":[]})");
    addon.serve("/stream/movie/tt7100001.json", stream_reply(clip.url()));
    testing_support::FakeAddon segments; // IntroDB and the anime services: nothing anywhere

    const std::filesystem::path data = std::filesystem::temp_directory_path() / fmt::format("nortavine-player-bench-{}", ::getpid());
    std::filesystem::create_directories(data);
    MediaPlayerOptions player_options;
    player_options.audio_output = "null";
    player_options.hardware_decoding = "no";
    player_options.load_delay = 0ms;
    SkipIntroOptions skip{segments.base(), segments.base(), segments.base()};
    LinkedModules modules;
    modules.emplace_back("media-player", new_media_player_module(player_options));
    modules.emplace_back("profiles", new_profiles_module());
    modules.emplace_back("settings", new_settings_module());
    modules.emplace_back("skip-intro", new_skip_intro_module(skip));
    modules.emplace_back("sources", new_sources_module());
    modules.emplace_back("watch-progress", new_watch_progress_module());
    auto started = ModuleHost::start(composition(), std::move(modules), data);
    if (!started) throw std::runtime_error("the host did not start: " + started.error());
    std::unique_ptr<ModuleHost> host = std::move(*started);
    host->identity()->set_identity(kHousehold);
    const auto capabilities = host->capabilities();
    auto addons = require_service(*capabilities, capability_source_addons());
    auto preferences = require_service(*capabilities, capability_preferences());
    auto real_surface = require_service(*capabilities, capability_video_surface());
    auto player = require_service(*capabilities, capability_player());
    if (!addons || !preferences || !real_surface || !player) throw std::runtime_error("a module is missing");
    if (!wait_for_task(host->runtime(), (*addons)->add_source_addon(kHousehold, addon.url())))
        throw std::runtime_error("the source add-on was refused");
    if (!wait_for_task(host->runtime(), (*preferences)->set_preference(kHousehold, "playback.autoplay", "off")))
        throw std::runtime_error("autoplay could not be turned off");
    auto surface = std::make_shared<TimedSurface>(*real_surface);
    VideoView::set_surface(surface);

    Figures f;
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
        root->requestActivate();
        if (!run_until([&] { return root->isExposed(); }, 10s)) throw std::runtime_error("the window was not shown");
        FrameClock clock(root);
        bench::FramePhases phases(root);
        surface->set_phases(&phases);

        MediaRef movie;
        movie.id = MediaId{MediaIdKind::Imdb, "tt7100001"};
        movie.title = "Red Before Blue";
        movie.kind = MediaKind::Movie;
        auto rows = [&] { return qobject_cast<RecordListModel*>(root->property("sourceRows").value<QObject*>()); };
        auto picker_item = [&]() -> QQuickItem* {
            auto* slot = root->findChild<QObject*>(QStringLiteral("sourcePickerSlot"));
            return slot ? qobject_cast<QQuickItem*>(slot->property("item").value<QObject*>()) : nullptr;
        };
        std::vector<double> first_frame, picker_closed, player_view, surface_at, first_draw, picture;
        for (int run = 0; run <= kMeasuredRuns; ++run) {
            controller->start_playback(PlaybackRequest{movie, std::nullopt, std::nullopt, true, {}});
            if (!run_until([&] { return root->property("sourcePickerOpen").toBool() && !root->property("sourcesLoading").toBool() &&
                                        rows() && rows()->count() == 3; },
                           20s))
                throw std::runtime_error("the picker did not list the three sources");
            // A household on the remote: keys in use, so the picker's first row has the focus.
            if (QObject* focus = controller->global("FocusState")) focus->setProperty("keyboardActive", true);
            run_for(kPickerWait); // the picker placed its focus and drew
            surface->reset();
            std::optional<Clock::time_point> closed_at, view_at;
            const bool by_key = picker_item() && !picker_item()->childItems().isEmpty();
            if (!by_key) f.by_key = 0;
            const auto pressed = Clock::now();
            if (by_key) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QCoreApplication::sendEvent(root, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QCoreApplication::sendEvent(root, &release);
            } else {
                QMetaObject::invokeMethod(root, "playSource", Q_ARG(int, 0));
            }
            const bool shown = run_until([&] {
                if (!closed_at && !root->property("sourcePickerOpen").toBool()) closed_at = Clock::now();
                if (!view_at && root->property("view").toString() == QStringLiteral("player")) view_at = Clock::now();
                const auto drawn = surface->picture();
                return drawn && clock.first_after(*drawn).has_value();
            }, 20s);
            if (!shown) throw std::runtime_error(fmt::format("no picture in the window in 20 s (player state {})",
                                                             static_cast<int>((*player)->status().state)));
            run_for(100ms);
            phases.print("played", pressed, 400ms);
            if (run > 0) {
                first_frame.push_back(ms_between(pressed, *clock.first_after(*surface->picture())));
                picker_closed.push_back(closed_at ? ms_between(pressed, *closed_at) : 0);
                player_view.push_back(view_at ? ms_between(pressed, *view_at) : 0);
                surface_at.push_back(surface->attached() ? ms_between(pressed, *surface->attached()) : 0);
                first_draw.push_back(surface->first_draw() ? ms_between(pressed, *surface->first_draw()) : 0);
                picture.push_back(ms_between(pressed, *surface->picture()));
            }
            QMetaObject::invokeMethod(root, "closePlayer");
            if (!run_until([&] { return root->property("view").toString() != QStringLiteral("player"); }, 10s))
                throw std::runtime_error("the player did not close");
            run_for(kClosedWait);
        }
        f.first_frame_ms = median(first_frame);
        f.picker_closed_ms = median(picker_closed);
        f.player_view_ms = median(player_view);
        f.surface_ms = median(surface_at);
        f.first_draw_ms = median(first_draw);
        f.picture_drawn_ms = median(picture);
        f.best_ms = *std::ranges::min_element(first_frame);
        (*player)->command(player_command::Stop{});
        controller.reset();
    }
    VideoView::set_surface(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    print(f);
    return 0;
}

int run_variant(const std::string& variant) {
    return with_window_app("player_bench", [&] {
        try {
            if (variant == "baseline") return run_baseline();
            if (variant == "app") return run_app();
            std::fprintf(stderr, "unknown variant %s\n", variant.c_str());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "player_bench %s: %s\n", variant.c_str(), error.what());
        }
        return 1;
    });
}

// ---------------------------------------------------------------- the benchmarks

std::optional<Figures> measured(benchmark::State& state, const char* variant) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run (see the head of player_bench.cpp)");
        return std::nullopt;
    }
    std::optional<Figures> figures;
    for (auto _ : state) {
        const std::optional<std::string> text = run_variant_process(variant);
        figures = text ? parse(*text) : std::nullopt;
        if (!figures) {
            state.SkipWithError(fmt::format("the {} run failed (its error output says why)", variant).c_str());
            return std::nullopt;
        }
        state.SetIterationTime(figures->first_frame_ms / 1000);
    }
    if (figures) {
        state.counters["first_frame_ms"] = figures->first_frame_ms;
        state.counters["best_ms"] = figures->best_ms;
    }
    return figures;
}

std::optional<double> g_baseline_ms;

void BM_PlayerBaseline(benchmark::State& state) {
    if (auto figures = measured(state, "baseline")) g_baseline_ms = figures->first_frame_ms;
}

void BM_PlayerApp(benchmark::State& state) {
    auto figures = measured(state, "app");
    if (!figures) return;
    state.counters["picker_closed_ms"] = figures->picker_closed_ms;
    state.counters["player_view_ms"] = figures->player_view_ms;
    state.counters["surface_ms"] = figures->surface_ms;
    state.counters["first_draw_ms"] = figures->first_draw_ms;
    state.counters["picture_drawn_ms"] = figures->picture_drawn_ms;
    state.counters["by_key"] = figures->by_key;
    if (g_baseline_ms && *g_baseline_ms > 0) state.counters["x_baseline"] = figures->first_frame_ms / *g_baseline_ms;
}

BENCHMARK(BM_PlayerBaseline)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerApp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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
