// The search page in a real window with Mesa's software OpenGL: a ten-letter query typed on the
// page's on-screen keys (the root's `searchKey`, one key every 150 ms, as a remote is pressed)
// against a catalogue of 5,000 titles that answers at once, through the real search module in
// a module host and the controller over the real root window (Shell.qml):
//
//   key      each key to the first frame that shows its letter in the search field: the frame
//            synchronised after the key (`key_ms`, mean and 95th percentile over every key of
//            every run), and how many frames were swapped before it (`late_frames`: 0 is the aim,
//            the key shown in the first frame drawn after it);
//   results  the last key to the first frame that shows the results (`results_ms`: the 260 ms
//            typing delay, the search, the page applied and drawn), and the results' arrival on
//            the UI thread to that frame (`results_paint_ms`);
//   frame    what one still frame of the search page costs (`frame_ms`: from asking for a frame
//            to its swap, the median of 15), the yardstick for "one frame";
//   browse   the same result grid (the same titles, the same count) as a browse page shows it:
//            from the page data's arrival to its first frame, the page loaded again in place
//            (`browse_reload_ms`, as the search results are) and opened anew (`browse_open_ms`).
// Each figure is the median (or mean, as named) over `kRuns` typings of the query, after a first
// typing that warms the renderer up. All of it runs in one process of its own (this program
// started again with --variant search), so that nothing of the parent's Qt is in it.
//
// Run (a Release build without the sanitizers; the tests option brings the test support, only
// this target is built; the C++ that Qt writes for the QML files it compiles ahead of time
// shadows its own lambda parameters, hence -Wno-error=shadow):
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNORTAVINE_BUILD_TESTS=ON -DNORTAVINE_BUILD_BENCH=ON -DCMAKE_CXX_FLAGS=-Wno-error=shadow
//   ninja -C build-bench search_bench
//   env -u QT_QUICK_BACKEND -u QT_QPA_PLATFORM QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 8,9 build-bench/bench/search_bench
// A single measurement: search_bench --variant search; it prints one line of the figures above.
// NORTAVINE_BENCH_GRAB=<file.png> saves the window as it shows the results.
#include "app/controller.hpp"
#include "app/core/startup.hpp"
#include "app/screens.hpp"
#include "bench_figures.hpp"
#include "bench_window.hpp"
#include "content/page_models.hpp"
#include "function_module.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/search.hpp"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace nortavine::desktop {
namespace {

using namespace std::chrono_literals;
using bench::Clock;
using bench::FrameClock;
using bench::ms_between;
using bench::run_for;
using bench::run_until;

constexpr int kTitles = 5000;
constexpr int kRuns = 5;
constexpr std::string_view kQuery = "starfields"; // ten letters
constexpr auto kKeyGap = 150ms;                    // under the 260 ms typing delay

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// 5,000 titles of two words and a number; every 25th is a "Starfields" title, so each prefix of
// the query matches a few hundred titles down to 200, of which the search module shows 40.
std::vector<MediaRef> catalogue() {
    static constexpr std::array<std::string_view, 10> kFirst{"Silent", "Broken", "Golden", "Last", "Hidden",
                                                             "Winter", "Crimson", "Stolen", "Distant", "Savage"};
    static constexpr std::array<std::string_view, 10> kSecond{"Harbour", "Empire", "Garden", "Signal", "River",
                                                              "Stars", "Kingdom", "Frontier", "Stations", "Tide"};
    std::vector<MediaRef> titles;
    titles.reserve(kTitles);
    for (int i = 0; i < kTitles; ++i) {
        MediaRef title;
        title.id = MediaId{MediaIdKind::Imdb, fmt::format("tt{}", 6000000 + i)};
        title.title = i % 25 == 0 ? fmt::format("Starfields {}", i)
                                  : fmt::format("{} {} {}", kFirst[static_cast<std::size_t>(i % 10)],
                                                kSecond[static_cast<std::size_t>(i / 10 % 10)], i);
        title.year = std::to_string(1970 + i % 55);
        title.kind = i % 3 == 0 ? MediaKind::Series : MediaKind::Movie;
        titles.push_back(std::move(title));
    }
    return titles;
}

// The catalogue behind the search module: answers at once, searching every title's name.
class Catalogue final : public CatalogService {
public:
    explicit Catalogue(std::vector<MediaRef> titles) : titles_(std::move(titles)) {
        for (const MediaRef& title : titles_) names_.push_back(lower(title.title));
    }
    Task<ServiceResult<std::vector<CatalogInfo>>> list_catalogs(IdentityState) override {
        co_return std::vector<CatalogInfo>{CatalogInfo{"top", "Top", {}, MediaKind::Movie}};
    }
    Task<ServiceOutcome<CatalogPage>> catalog_page(IdentityState, CatalogPageRequest) override {
        co_return CatalogPage{std::vector<MediaRef>(titles_.begin(), titles_.begin() + 100), true};
    }
    Task<ServiceOutcome<std::vector<MediaRef>>> search_catalogs(IdentityState, std::string query) override {
        const std::string wanted = lower(query);
        std::vector<MediaRef> found;
        for (std::size_t i = 0; i < titles_.size(); ++i)
            if (names_[i].find(wanted) != std::string::npos) found.push_back(titles_[i]);
        co_return found;
    }
    Task<ServiceOutcome<TitleDetail>> fetch_addon_meta(IdentityState, MediaId, MediaKind) override {
        co_return ServiceOutcome<TitleDetail>::empty();
    }
    // The titles the search module shows for `query`: its first 40 matches.
    std::vector<MediaRef> shown_for(std::string_view query) const {
        std::vector<MediaRef> found;
        for (std::size_t i = 0; i < titles_.size() && found.size() < 40; ++i)
            if (names_[i].find(lower(std::string(query))) != std::string::npos) found.push_back(titles_[i]);
        return found;
    }

private:
    std::vector<MediaRef> titles_;
    std::vector<std::string> names_;
};

// The browse page of the comparison: one grid of the given titles, answered at once; the titles
// can be swapped between loads (a reload in place then changes every card, as a new query does).
class GridPage final : public PageService {
public:
    explicit GridPage(std::vector<std::vector<MediaRef>> sets) : sets_(std::move(sets)) {}
    Task<ServiceOutcome<PageContent>> page_content(PageRequest) override {
        const auto& titles = sets_[next_++ % sets_.size()];
        TitlesRegion grid;
        for (const MediaRef& title : titles) {
            PageItem item;
            item.title = title;
            grid.items.push_back(std::move(item));
        }
        PageContent page{"Discover", {}, std::nullopt};
        page.regions.emplace_back(std::move(grid));
        co_return page;
    }
    Task<ServiceResult<void>> page_action(PageRequest, std::string) override { co_return ServiceResult<void>{}; }

private:
    std::vector<std::vector<MediaRef>> sets_;
    std::size_t next_ = 0;
};

std::span<const CompositionEntry> composition() {
    static const std::vector<CompositionEntry> entries{
        {"catalogs", "Catalogs", "1.0.0", {"Catalog@1"}, {}, {}, {}},
        {"search", "Search", "1.0.0", {"SearchPage@1"}, {"Catalog@1"}, {"search"}, {}},
        {"discover", "Discover", "1.0.0", {"DiscoverPage@1"}, {}, {"discover"}, {}},
    };
    return entries;
}

using bench::median_of;

struct Figures {
    double key_mean_ms = 0;
    double key_p95_ms = 0;
    double late_frames = 0; // mean frames swapped between a key and the frame that shows it
    double results_ms = 0;
    double results_paint_ms = 0;
    double browse_reload_ms = 0;
    double browse_open_ms = 0;
    double frame_ms = 0;
    std::size_t result_cards = 0;
};

// The median time from asking `window` for a frame to its swap, over `frames` still frames.
double still_frame_ms(QQuickWindow* window, int frames = 15) {
    std::vector<double> costs;
    for (int i = 0; i < frames; ++i) {
        bool swapped = false;
        auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; },
                                           Qt::QueuedConnection);
        const auto asked = Clock::now();
        window->update();
        run_until([&swapped] { return swapped; }, 5s);
        QObject::disconnect(connection);
        costs.push_back(ms_between(asked, Clock::now()));
    }
    return median_of(costs);
}

// The text the search field shows: the field's own text item when the page has one (the
// objectName "searchField" on its TextInput), else the query the page host hands the page.
QString field_text(QQuickWindow* root, PageRegionModel* regions) {
    if (auto* field = root->findChild<QQuickItem*>(QStringLiteral("searchField")))
        return field->property("text").toString();
    return regions && regions->count() > 0 ? QString::fromStdString(regions->record(0).query) : QString();
}

std::size_t result_cards(PageRegionModel* regions) {
    std::size_t n = 0;
    for (int row = 1; regions && row < regions->count(); ++row)
        if (const TitleCardModel* cards = regions->cards(static_cast<std::size_t>(row))) n += cards->rows().size();
    return n;
}

Figures run_search() {
    auto shared_catalogue = std::make_shared<Catalogue>(catalogue());
    const std::vector<MediaRef> final_results = shared_catalogue->shown_for(kQuery);
    const std::vector<MediaRef> other_results = shared_catalogue->shown_for(kQuery.substr(0, 4));
    auto discover = std::make_shared<GridPage>(std::vector<std::vector<MediaRef>>{final_results, other_results});
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("nortavine-search-bench-{}", ::getpid());
    std::filesystem::create_directories(folder);
    Figures out;
    {
        LinkedModules modules;
        modules.emplace_back("catalogs", std::make_unique<testing_support::FunctionModule>([shared_catalogue](ModuleContext& context) {
            return context.provide(capability_catalog(), std::shared_ptr<CatalogService>(shared_catalogue));
        }));
        modules.emplace_back("search", new_search_module());
        modules.emplace_back("discover", std::make_unique<testing_support::FunctionModule>([discover](ModuleContext& context) {
            return context.provide(typed_capability<PageService>(*parse_capability_key("DiscoverPage@1")),
                                   std::shared_ptr<PageService>(discover));
        }));
        auto host = ModuleHost::start(composition(), std::move(modules), folder);
        if (!host) throw std::runtime_error(host.error());
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Nortavine/Shell.qml")));
        auto* root = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (!root) throw std::runtime_error("the root window did not load");
        root->resize(1920, 1080);
        root->show();
        FrameClock clock(root);
        auto controller = std::make_unique<Controller>(root, &engine, std::move(*host));
        add_screens(*controller);
        controller->bind_root_signals();
        if (!run_until([&] { return clock.any(); }, 30s)) throw std::runtime_error("no frame");

        std::optional<Clock::time_point> arrived;
        QObject::connect(controller.get(), &Controller::pageContentArrived, [&arrived] {
            if (!arrived) arrived = Clock::now();
        });
        const auto regions = [&] {
            return qobject_cast<PageRegionModel*>(root->property("pageRegions").value<QObject*>());
        };
        const auto shows = [&](const char* title) {
            return !root->property("pageLoading").toBool() && root->property("pageTitle").toString() == title;
        };
        const auto open = [&](const char* page, const char* title) {
            arrived.reset();
            QMetaObject::invokeMethod(root, "openPage", Q_ARG(QString, QString::fromUtf8(page)));
            if (!run_until([&] { return shows(title) && arrived.has_value(); }, 60s))
                throw std::runtime_error(fmt::format("{} was not shown", page));
        };
        // The first frame that shows what the UI thread had when `since` passed.
        const auto frame_after = [&](Clock::time_point since) {
            root->update();
            if (!run_until([&] { return clock.first_synced_after(since).has_value(); }, 30s))
                throw std::runtime_error("no frame came");
            return *clock.first_synced_after(since);
        };
        const auto key = [&](const QString& id) { QMetaObject::invokeMethod(root, "searchKey", Q_ARG(QString, id)); };

        std::vector<double> key_ms;
        std::vector<double> late;
        std::vector<double> results_ms;
        std::vector<double> results_paint_ms;
        open("search", "Search");
        run_for(1s);
        for (int run = 0; run <= kRuns; ++run) {
            // Back to an empty query, its page shown and still.
            arrived.reset();
            key(QStringLiteral("clear"));
            run_until([&] { return arrived.has_value() && !root->property("pageLoading").toBool(); }, 30s);
            run_for(600ms);
            Clock::time_point last_key;
            for (std::size_t i = 0; i < kQuery.size(); ++i) {
                const QString typed = QString::fromUtf8(kQuery.substr(0, i + 1));
                last_key = Clock::now();
                key(QString(QChar(kQuery[i])));
                if (field_text(root, regions()) != typed) throw std::runtime_error("the field did not take the key");
                const Clock::time_point shown = frame_after(last_key);
                const auto swaps = clock.swaps();
                const auto drawn_before = std::count_if(swaps.begin(), swaps.end(), [&](Clock::time_point t) {
                    return t >= last_key && t < shown;
                });
                if (run > 0) {
                    key_ms.push_back(ms_between(last_key, shown));
                    late.push_back(static_cast<double>(drawn_before));
                }
                if (i + 1 < kQuery.size()) run_until([&] { return Clock::now() - last_key >= kKeyGap; }, 5s);
            }
            arrived.reset();
            if (!run_until([&] { return arrived.has_value() && !root->property("pageLoading").toBool(); }, 30s))
                throw std::runtime_error("the results did not come");
            const Clock::time_point results = frame_after(*arrived);
            out.result_cards = result_cards(regions());
            if (run > 0) {
                results_ms.push_back(ms_between(last_key, results));
                results_paint_ms.push_back(ms_between(*arrived, results));
            }
        }
        const bench::Spread keys = bench::spread_of(key_ms);
        out.key_mean_ms = keys.mean_ms;
        out.key_p95_ms = keys.p95_ms;
        out.late_frames = bench::spread_of(late).mean_ms;
        out.results_ms = median_of(results_ms);
        out.results_paint_ms = median_of(results_paint_ms);
        run_for(400ms);
        out.frame_ms = still_frame_ms(root);
        // NORTAVINE_BENCH_GRAB=<file.png> keeps a picture of the window with the results, for a look.
        if (const char* grab = std::getenv("NORTAVINE_BENCH_GRAB")) root->grabWindow().save(QString::fromUtf8(grab));

        // The same grid on a browse page: loaded again in place (every card changed), and opened
        // anew from the search page.
        open("discover", "Discover");
        run_for(600ms);
        std::vector<double> reloads;
        std::vector<double> opens;
        for (int run = 0; run <= kRuns; ++run) {
            arrived.reset();
            controller->reload_page_keeping_focus();
            if (!run_until([&] { return arrived.has_value() && shows("Discover"); }, 30s))
                throw std::runtime_error("Discover did not load again");
            const Clock::time_point reloaded = frame_after(*arrived);
            if (run > 0) reloads.push_back(ms_between(*arrived, reloaded));
            run_for(400ms);
        }
        for (int run = 0; run <= kRuns; ++run) {
            open("search", "Search");
            run_for(400ms);
            open("discover", "Discover");
            const Clock::time_point opened = frame_after(*arrived);
            if (run > 0) opens.push_back(ms_between(*arrived, opened));
            run_for(400ms);
        }
        out.browse_reload_ms = median_of(reloads);
        out.browse_open_ms = median_of(opens);
        controller.reset();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return out;
}

int run_variant(const std::string& variant) {
    if (variant != "search") {
        std::fprintf(stderr, "unknown variant %s\n", variant.c_str());
        return 2;
    }
    return bench::with_window_app("search_bench", [] {
        const Figures f = run_search();
        std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %zu\n", f.key_mean_ms, f.key_p95_ms, f.late_frames,
                    f.results_ms, f.results_paint_ms, f.browse_reload_ms, f.browse_open_ms, f.frame_ms, f.result_cards);
        std::fflush(stdout);
        return 0;
    });
}

void BM_SearchTyping(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run (see the head of search_bench.cpp)");
        return;
    }
    Figures f;
    for (auto _ : state) {
        const std::optional<std::string> line = bench::run_variant_process("search");
        std::istringstream in(line.value_or(""));
        if (!line || !(in >> f.key_mean_ms >> f.key_p95_ms >> f.late_frames >> f.results_ms >> f.results_paint_ms >>
                       f.browse_reload_ms >> f.browse_open_ms >> f.frame_ms >> f.result_cards)) {
            state.SkipWithError("the measuring run failed (its error output says why)");
            return;
        }
        state.SetIterationTime(f.results_ms / 1000);
    }
    state.counters["key_ms"] = f.key_mean_ms;
    state.counters["key_p95_ms"] = f.key_p95_ms;
    state.counters["late_frames"] = f.late_frames;
    state.counters["results_ms"] = f.results_ms;
    state.counters["results_paint_ms"] = f.results_paint_ms;
    state.counters["browse_reload_ms"] = f.browse_reload_ms;
    state.counters["browse_open_ms"] = f.browse_open_ms;
    state.counters["frame_ms"] = f.frame_ms;
    state.counters["result_cards"] = static_cast<double>(f.result_cards);
}

BENCHMARK(BM_SearchTyping)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace nortavine::desktop

int main(int argc, char** argv) {
    nortavine::desktop::limit_allocator_pools();
    if (auto variant = nortavine::bench::variant_argument(argc, argv)) return nortavine::desktop::run_variant(*variant);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
