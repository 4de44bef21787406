// The browse screens in a real window with Mesa's software OpenGL, the app's page against the
// same geometry drawn with plain rectangles (browse_rectangles.qml; For you's hero banner there
// as high as the page behind the rows, as the app's is):
//
//   grid    one grid of 2,000 titles (posters from a local server on 127.0.0.1), scrolled from
//           end to end at a fixed speed: mean and 95th-percentile frame time (between
//           QQuickWindow::frameSwapped), and peak memory (VmHWM) with its growth over the
//           process's size just before the window was loaded;
//   home    For you's first paint, a hero and 10 rows of 30 cards: from the page data's arrival
//           (the controller signals the content reaching the UI thread; for the rectangles,
//           the model set on the UI thread) to the first frame swapped after the page is
//           applied. `first_paint_ms` is the page shown again (opened anew from another page:
//           every delegate made again), the median of seven showings; `cold_paint_ms` the
//           process's very first page, which also pays for Mesa's software renderer compiling
//           each shader it meets.
// NORTAVINE_BENCH_PHASES=1 prints, for each showing, when the frames around it began, synchronised,
// rendered and swapped, and what a still frame of the page costs.
//
// The app's side is the real root window (Shell.qml from the app's QML module) with the
// controller over a module host whose For you and Discover pages are fixed fakes; what it
// measures is whatever the root's page slot shows. Each measurement runs in a process of its
// own (this program started again with --variant), so peak memory is its own. The posters come
// from a server in a process of its own too (this program with --serve-posters), as they would
// from a server on the network: its pictures, threads and buffers are not the app's memory.
//
// Run (a Release or RelWithDebInfo build without the sanitizers; the tests option brings the
// local HTTP server library, only this target is built; the C++ that Qt writes for the QML files
// it compiles ahead of time shadows its own lambda parameters, hence -Wno-error=shadow):
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNORTAVINE_BUILD_TESTS=ON -DNORTAVINE_BUILD_BENCH=ON -DCMAKE_CXX_FLAGS=-Wno-error=shadow
//   ninja -C build-bench browse_bench
//   env -u QT_QUICK_BACKEND -u QT_QPA_PLATFORM QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 4-7 build-bench/bench/browse_bench
// A single measurement: browse_bench --variant grid-app (grid-rectangles, home-app, home-rectangles);
// it prints one line: mean_ms p95_ms frames peak_kib growth_kib items cold_ms.
// NORTAVINE_BENCH_SCROLL_SPEED sets the scroll speed in pixels per second (default 4000);
// NORTAVINE_BENCH_HERO_BACKDROP=1 gives For you's hero a backdrop (by default it has none and
// shows its glow).
#include "app/controller.hpp"
#include "app/screens.hpp"
#include "app/core/startup.hpp"
#include "bench_window.hpp"
#include "fixed_page.hpp"
#include "function_module.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/host/host.hpp"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

extern char** environ;

namespace {

using namespace nortavine;
using namespace nortavine::desktop;
using namespace std::chrono_literals;
using bench::Clock;
using bench::count_items;
using bench::FrameClock;
using bench::run_until;
using bench::status_kib;

constexpr int kGridTitles = 2000;
constexpr int kHomeRows = 10;
constexpr int kCardsPerRow = 30;
// For you is shown again this many times a process (from Discover, every delegate made anew); its
// figure is the median.
constexpr int kPaintRepeats = 7;

double median_of(std::vector<double> values) {
    if (values.empty()) return 0;
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// ---------------------------------------------------------------- measuring

struct Figures {
    double mean_ms = 0;
    double p95_ms = 0;
    std::size_t frames = 0;
    std::size_t peak_kib = 0;
    std::size_t growth_kib = 0;
    std::size_t items = 0; // items under the measured page (0: nothing was shown)
    double cold_ms = 0;    // first paint: the page's very first paint in the process
};

void frame_times(const std::vector<Clock::time_point>& swaps, Figures& out) {
    const bench::Spread gaps = bench::frame_gaps(swaps);
    out.frames = gaps.count;
    out.mean_ms = gaps.mean_ms;
    out.p95_ms = gaps.p95_ms;
}

// The vertical flickable with the most to scroll under `item` (the page's list), or null.
QQuickItem* page_flickable(QQuickItem* item) {
    QQuickItem* best = nullptr;
    double most = 0;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        for (QQuickItem* child : at->childItems()) {
            if (child->inherits("QQuickFlickable") && child->isVisible()) {
                const double range = child->property("contentHeight").toDouble() - child->height();
                if (range > most) {
                    most = range;
                    best = child;
                }
            }
            walk(child);
        }
    };
    if (item) walk(item);
    return best;
}

// Scrolls `list` from its top to its end at `speed` px/s, a step each frame; answers whether it
// reached the end in time.
bool scroll_to_end(QQuickWindow* window, QQuickItem* list, double speed) {
    const double top = list->property("originY").toDouble();
    list->setProperty("contentY", top);
    const auto start = Clock::now();
    bool reached = false;
    auto step = QObject::connect(window, &QQuickWindow::afterAnimating, list, [&] {
        const double end = list->property("originY").toDouble() + list->property("contentHeight").toDouble() -
                           list->height();
        const double travelled = speed * std::chrono::duration<double>(Clock::now() - start).count();
        const double y = std::min(top + travelled, end);
        list->setProperty("contentY", y);
        if (y >= end) reached = true;
        window->update();
    });
    window->update();
    const bool done = run_until([&] { return reached; }, 600s);
    QObject::disconnect(step);
    return done;
}

double scroll_speed() {
    const char* text = std::getenv("NORTAVINE_BENCH_SCROLL_SPEED");
    const double speed = text ? std::atof(text) : 0;
    return speed > 0 ? speed : 4000;
}

// ---------------------------------------------------------------- the poster server

// The poster server's process: answers its port on stdout, then serves until its stdin closes
// (the measured process ended or let it go).
int serve_posters() {
    static int argc = 1;
    static char name[] = "browse_bench";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv); // the JPEG writer is a plugin
    bench::PictureServer server(300, 450);
    std::printf("%d\n", server.port());
    std::fflush(stdout);
    char ignored[64];
    while (::read(STDIN_FILENO, ignored, sizeof ignored) > 0) {
    }
    return 0;
}

// The measured process's handle on the poster server's process.
class PosterProcess {
public:
    PosterProcess() {
        int to_child[2];
        int from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("no pipe for the poster server");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string flag = "--serve-posters";
        char* argv[] = {self.data(), flag.data(), nullptr};
        const int spawned = ::posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(to_child[0]);
        ::close(from_child[1]);
        stdin_ = to_child[1];
        std::string line;
        char c = 0;
        while (spawned == 0 && ::read(from_child[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(from_child[0]);
        port_ = line.empty() ? 0 : std::atoi(line.c_str());
        if (spawned != 0 || port_ <= 0) {
            stop();
            throw std::runtime_error("the poster server did not start");
        }
    }
    ~PosterProcess() { stop(); }
    PosterProcess(const PosterProcess&) = delete;
    PosterProcess& operator=(const PosterProcess&) = delete;

    std::string address(int i) const { return fmt::format("http://127.0.0.1:{}/picture/{}.jpg", port_, i); }

private:
    void stop() {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    pid_t pid_ = 0;
    int stdin_ = -1;
    int port_ = 0;
};

// ---------------------------------------------------------------- the app's side

PageItem card(const PosterProcess& posters, int i) {
    PageItem item;
    item.title.id = MediaId{MediaIdKind::Imdb, fmt::format("tt{}", 5000000 + i)};
    item.title.title = fmt::format("Title {}", i + 1);
    item.title.year = std::to_string(1970 + i % 55);
    item.title.poster = posters.address(i);
    item.title.kind = i % 3 == 0 ? MediaKind::Series : MediaKind::Movie;
    return item;
}

PageContent grid_page(const PosterProcess& posters) {
    TitlesRegion grid;
    for (int i = 0; i < kGridTitles; ++i) grid.items.push_back(card(posters, i));
    PageContent page{"Discover", {}, std::nullopt};
    page.regions.emplace_back(std::move(grid));
    return page;
}

PageContent home_page(const PosterProcess& posters) {
    PageContent page{"For you", {}, std::nullopt};
    HeroRegion hero;
    hero.title = card(posters, 0).title;
    hero.description = "A title in the banner.";
    // The banner as most catalogues send it, a backdrop behind it: then the glow lies under the
    // picture and the scrims over it.
    if (const char* backdrop = std::getenv("NORTAVINE_BENCH_HERO_BACKDROP"); backdrop && std::string_view(backdrop) == "1")
        hero.image = posters.address(kHomeRows * kCardsPerRow);
    page.regions.emplace_back(std::move(hero));
    for (int r = 0; r < kHomeRows; ++r) {
        RowRegion row;
        row.title = fmt::format("Row {}", r + 1);
        row.row_id = fmt::format("row-{}", r);
        for (int c = 0; c < kCardsPerRow; ++c) row.items.push_back(card(posters, r * kCardsPerRow + c));
        page.regions.emplace_back(std::move(row));
    }
    return page;
}

using bench::FixedPage;
using bench::page_module;
using bench::pages_table;

Figures run_app(bool grid) {
    PosterProcess posters;
    // For the grid, an empty For you: what is measured is the grid alone.
    auto for_you = std::make_shared<FixedPage>(grid ? PageContent{"For you", {}, std::nullopt} : home_page(posters), 200ms);
    auto discover = std::make_shared<FixedPage>(grid_page(posters), 0ms);
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("nortavine-browse-bench-{}", ::getpid());
    std::filesystem::create_directories(folder);
    Figures out;
    {
        LinkedModules modules;
        modules.emplace_back("for-you", page_module("ForYouPage@1", for_you));
        modules.emplace_back("discover", page_module("DiscoverPage@1", discover));
        auto host = ModuleHost::start(pages_table(), std::move(modules), folder);
        if (!host) throw std::runtime_error(host.error());
        const std::size_t before = status_kib("VmRSS:");
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Nortavine/Shell.qml")));
        auto* root = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (!root) throw std::runtime_error("the root window did not load");
        // The layout the rectangles mirror: the top bar over the page (a skin's choice; the
        // fallback skin's is the sidebar).
        root->setProperty("navLayout", QStringLiteral("top-bar"));
        root->resize(1920, 1080);
        root->show();
        FrameClock clock(root);
        auto controller = std::make_unique<Controller>(root, &engine, std::move(*host));
        add_screens(*controller);
        controller->bind_root_signals();
        auto* slot = root->findChild<QQuickItem*>(QStringLiteral("pageSlot"));
        auto shows = [&](const char* title) {
            return !root->property("pageLoading").toBool() && root->property("pageTitle").toString() == title;
        };
        if (!run_until([&] { return !clock.swaps().empty(); }, 30s)) throw std::runtime_error("no frame");

        if (!grid) {
            std::optional<Clock::time_point> arrived;
            bench::FramePhases phases(root);
            QObject::connect(controller.get(), &Controller::pageContentArrived, [&arrived, &phases] {
                if (arrived) return;
                arrived = Clock::now();
                QTimer::singleShot(0, [&phases] { phases.mark("applied"); });
            });
            // The first page of the process pays for Mesa compiling each shader it meets; the page
            // shown again (a fresh model, every delegate made anew) is the page's own cost.
            const auto paint = [&](bool first) {
                arrived.reset();
                if (first) controller->navigate();
                else QMetaObject::invokeMethod(root, "openPage", Q_ARG(QString, QStringLiteral("for-you")));
                if (!run_until([&] { return shows("For you") && arrived.has_value(); }, 60s))
                    throw std::runtime_error("For you was not shown");
                // The page is applied in the same turn of the event loop as its arrival, so the
                // first frame synchronised after the arrival is the first that shows it (a frame
                // being drawn when the data came swaps after it without it; counting from the
                // moment the page's title is seen here could take a later one).
                root->update();
                if (!run_until([&] { return clock.first_synced_after(*arrived).has_value(); }, 30s))
                    throw std::runtime_error("no frame after For you");
                phases.print("For you", *arrived, 1s);
                return std::chrono::duration<double, std::milli>(*clock.first_synced_after(*arrived) - *arrived).count();
            };
            out.cold_ms = paint(true);
            run_until([] { return false; }, 1s);
            std::vector<double> paints;
            for (int i = 0; i < kPaintRepeats; ++i) {
                QMetaObject::invokeMethod(root, "openPage", Q_ARG(QString, QStringLiteral("discover")));
                if (!run_until([&] { return shows("Discover"); }, 60s)) throw std::runtime_error("Discover was not shown");
                run_until([] { return false; }, 700ms);
                paints.push_back(paint(false));
                run_until([] { return false; }, 300ms);
            }
            out.mean_ms = median_of(paints);
            run_until([] { return false; }, 1s);
            bench::print_still_frame_cost(root, "For you");
            out.frames = 1;
            out.items = count_items(slot);
        } else {
            controller->navigate();
            run_until([&] { return shows("For you"); }, 60s);
            QMetaObject::invokeMethod(root, "openPage", Q_ARG(QString, QStringLiteral("discover")));
            if (!run_until([&] { return shows("Discover"); }, 60s)) throw std::runtime_error("Discover was not shown");
            run_until([] { return false; }, 1s); // the page lays out and asks for its first pictures
            QQuickItem* list = page_flickable(slot);
            out.items = count_items(slot);
            if (list) {
                clock.clear();
                if (!scroll_to_end(root, list, scroll_speed())) throw std::runtime_error("the grid did not reach its end");
                frame_times(clock.swaps(), out);
            } else {
                out.items = 0;
            }
        }
        out.peak_kib = status_kib("VmHWM:");
        out.growth_kib = out.peak_kib > before ? out.peak_kib - before : 0;
        controller.reset();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return out;
}

// ---------------------------------------------------------------- the rectangles

Figures run_rectangles(bool grid) {
    Figures out;
    const std::size_t before = status_kib("VmRSS:");
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("scene"), grid ? QStringLiteral("grid") : QStringLiteral("home")},
                                 {QStringLiteral("titles"), kGridTitles},
                                 {QStringLiteral("rows"), kHomeRows},
                                 {QStringLiteral("cardsPerRow"), kCardsPerRow}});
    engine.load(QUrl::fromLocalFile(QStringLiteral(NORTAVINE_BENCH_DIR "/browse_rectangles.qml")));
    auto* root = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!root) throw std::runtime_error("browse_rectangles.qml did not load");
    FrameClock clock(root);
    if (!run_until([&] { return !clock.swaps().empty(); }, 30s)) throw std::runtime_error("no frame");
    run_until([] { return false; }, 300ms);
    auto* list = root->findChild<QQuickItem*>(QStringLiteral("page"));
    bench::FramePhases phases(root);
    const auto show = [&] {
        const auto arrived = Clock::now();
        root->setProperty("ready", true);
        phases.mark("applied");
        if (!run_until([&] { return clock.first_synced_after(arrived).has_value(); }, 30s)) throw std::runtime_error("no frame");
        phases.print("rectangles", arrived, 1s);
        return std::chrono::duration<double, std::milli>(*clock.first_synced_after(arrived) - arrived).count();
    };
    const double cold = show();
    if (!grid) {
        // Shown again, as the app's page is measured.
        out.cold_ms = cold;
        std::vector<double> paints;
        for (int i = 0; i < kPaintRepeats; ++i) {
            run_until([] { return false; }, 300ms);
            root->setProperty("ready", false);
            run_until([] { return false; }, 700ms);
            paints.push_back(show());
        }
        out.mean_ms = median_of(paints);
        out.frames = 1;
        run_until([] { return false; }, 1s);
        bench::print_still_frame_cost(root, "rectangles");
    } else {
        run_until([] { return false; }, 1s);
        clock.clear();
        if (!scroll_to_end(root, list, scroll_speed())) throw std::runtime_error("the grid did not reach its end");
        frame_times(clock.swaps(), out);
    }
    out.items = count_items(list);
    out.peak_kib = status_kib("VmHWM:");
    out.growth_kib = out.peak_kib > before ? out.peak_kib - before : 0;
    return out;
}

int run_variant(const std::string& variant) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    static int argc = 1;
    static char name[] = "browse_bench";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    Figures figures;
    if (variant == "grid-app") figures = run_app(true);
    else if (variant == "home-app") figures = run_app(false);
    else if (variant == "grid-rectangles") figures = run_rectangles(true);
    else if (variant == "home-rectangles") figures = run_rectangles(false);
    else {
        std::fprintf(stderr, "unknown variant %s\n", variant.c_str());
        return 2;
    }
    std::printf("%.3f %.3f %zu %zu %zu %zu %.3f\n", figures.mean_ms, figures.p95_ms, figures.frames, figures.peak_kib,
                figures.growth_kib, figures.items, figures.cold_ms);
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------- the benchmarks

std::optional<Figures> measure(const std::string& variant, std::string& problem) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string flag = "--variant";
    std::string which = variant;
    char* argv[] = {self.data(), flag.data(), which.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    Figures out;
    std::istringstream line(text);
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        !(line >> out.mean_ms >> out.p95_ms >> out.frames >> out.peak_kib >> out.growth_kib >> out.items >> out.cold_ms)) {
        problem = "the " + variant + " run failed (its error output says why)";
        return std::nullopt;
    }
    return out;
}

void report(benchmark::State& state, const char* variant, bool scrolling) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run (see the head of browse_bench.cpp)");
        return;
    }
    std::optional<Figures> figures;
    Figures sum;
    std::string problem;
    for (auto _ : state) {
        figures = measure(variant, problem);
        if (!figures) break;
        state.SetIterationTime(figures->mean_ms / 1000);
        sum.mean_ms += figures->mean_ms;
        sum.p95_ms += figures->p95_ms;
        sum.frames += figures->frames;
        sum.peak_kib += figures->peak_kib;
        sum.growth_kib += figures->growth_kib;
        sum.cold_ms += figures->cold_ms;
    }
    if (!figures) {
        state.SkipWithError(problem.c_str());
        return;
    }
    if (figures->items == 0) {
        state.SkipWithError("the page slot shows nothing yet (no page host): nothing was measured");
        return;
    }
    // The averages over the runs.
    const double runs = static_cast<double>(state.iterations());
    figures->mean_ms = sum.mean_ms / runs;
    figures->p95_ms = sum.p95_ms / runs;
    figures->frames = static_cast<std::size_t>(static_cast<double>(sum.frames) / runs);
    figures->peak_kib = static_cast<std::size_t>(static_cast<double>(sum.peak_kib) / runs);
    figures->growth_kib = static_cast<std::size_t>(static_cast<double>(sum.growth_kib) / runs);
    if (scrolling) {
        state.counters["mean_ms"] = figures->mean_ms;
        state.counters["p95_ms"] = figures->p95_ms;
        state.counters["frames"] = static_cast<double>(figures->frames);
    } else {
        state.counters["first_paint_ms"] = figures->mean_ms;
        state.counters["cold_paint_ms"] = sum.cold_ms / runs;
    }
    state.counters["peak_mib"] = static_cast<double>(figures->peak_kib) / 1024;
    state.counters["growth_mib"] = static_cast<double>(figures->growth_kib) / 1024;
    state.counters["items"] = static_cast<double>(figures->items);
}

void BM_GridScrollRectangles(benchmark::State& state) { report(state, "grid-rectangles", true); }
void BM_GridScrollApp(benchmark::State& state) { report(state, "grid-app", true); }
void BM_ForYouFirstPaintRectangles(benchmark::State& state) { report(state, "home-rectangles", false); }
void BM_ForYouFirstPaintApp(benchmark::State& state) { report(state, "home-app", false); }

BENCHMARK(BM_GridScrollRectangles)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridScrollApp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForYouFirstPaintRectangles)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForYouFirstPaintApp)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Each measured process is set up as the app's is (the baseline's too, alike).
    nortavine::desktop::limit_allocator_pools();
    if (argc == 3 && std::string_view(argv[1]) == "--variant") return run_variant(argv[2]);
    if (argc == 2 && std::string_view(argv[1]) == "--serve-posters") return serve_posters();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
