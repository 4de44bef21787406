// The Live TV guide in a real window with Mesa's software OpenGL, the app's GuidePage against the
// same geometry drawn with plain rectangles (guide_rectangles.qml), in one run:
//
//   a guide of 2,000 channels with 24 hours of half-hour programmes, 24 categories, shown as the
//   page host shows it: the live-tv page's region (the GuideRegion record) converted with
//   guide_region_record, applied to a PageRegionModel, read through PageSections by a page made
//   when the first region's kind becomes "guide" (guide_page_window.qml; the rectangles' file the
//   same way). Each window holds the programmes that overlap it, as the live-tv page reads them;
//   "now" lies 40 minutes into the day, so the first window has finished programmes, one on now
//   with its progress and programmes to come, and the now line.
//
//   open     the region applied to the first frame swapped after it: `open_cold_ms` is the
//            process's first page (which also pays for Mesa compiling each shader it meets);
//            `open_ms` the median of five openings again (the region cleared, the page dropped,
//            then the region applied anew: the page and every delegate made again);
//   later    "Later" across the 24 hours: ten steps of two hours, each a new region of the next
//            four-hour window applied over the one shown (in place, as a reloaded page is), to
//            the first frame after it: `later_mean_ms`, `later_max_ms`;
//   apply    of those, the time inside the model's apply alone (the page's bindings and
//            delegates are made in it): `apply_open_ms`, `apply_later_ms`; `convert_ms` is
//            guide_region_record for one window (the same for both, not part of the above);
//   scroll   the channel list scrolled from the first row to the last at a fixed speed (contentY
//            set before each frame): mean and 95th-percentile frame time (between
//            QQuickWindow::frameSwapped) and peak memory (VmHWM) with its growth over the
//            process's size before the window was loaded.
// The page's figures carry their ratios to the rectangles' (`x_*`); the target is at most 1.5.
// NORTAVINE_BENCH_PHASES=1 prints, for each showing, when the frames around it began, synchronised,
// rendered and swapped, and what a still frame of the first window costs (what scrolling costs
// beyond it is the rows made and dropped as they come and go). NORTAVINE_BENCH_GRAB=FOLDER saves
// a picture of each side's first window there (guide-page.png, guide-rectangles.png).
//
// Each side runs in a process of its own (this program started again with --variant page or
// --variant rectangles), so peak memory is its own; the sides take turns, NORTAVINE_BENCH_ROUNDS
// rounds of both (default 2), and each figure is its side's median over the rounds.
//
// Run (a Release build without the sanitizers; the tests option brings the local HTTP server
// library the window benchmarks' header uses; only this target is built):
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNORTAVINE_BUILD_TESTS=ON -DNORTAVINE_BUILD_BENCH=ON -DCMAKE_CXX_FLAGS=-Wno-error=shadow
//   ninja -C build-bench guide_bench
//   env -u QT_QUICK_BACKEND -u QT_QPA_PLATFORM QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 13,14 build-bench/bench/guide_bench
// A single side: guide_bench --variant page (or rectangles); it prints one line of name=value
// figures. NORTAVINE_BENCH_SCROLL_SPEED sets the scroll speed in pixels per second (default 4000).
#include "app/core/startup.hpp"
#include "bench_figures.hpp"
#include "bench_window.hpp"
#include "content/core/convert.hpp"
#include "content/page_models.hpp"

#include "nortavine/contracts/pages.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace {

using namespace nortavine;
using namespace nortavine::desktop;
using namespace std::chrono_literals;
using bench::Clock;
using bench::FrameClock;
using bench::ms_between;
using bench::run_for;
using bench::run_until;
using bench::status_kib;

constexpr int kChannels = 2000;
constexpr int kCategories = 24;
constexpr std::uint64_t kHalfHour = 1800;
constexpr std::uint64_t kDay = 86400;
constexpr std::uint64_t kWindow = 4 * 3600;
constexpr std::uint64_t kLaterStep = 2 * 3600; // what the live-tv page's "Later" moves the window by
constexpr int kWindows = static_cast<int>((kDay - kWindow) / kLaterStep) + 1; // 0 h to 20 h: 11 windows
constexpr std::uint64_t kDayStart = 1798416000; // 2026-12-27 00:00 UTC
constexpr std::uint64_t kNow = kDayStart + 40 * 60;
constexpr int kOpenRepeats = 5;

// ---------------------------------------------------------------- the guide

// Window `k` of the day: its channels with the programmes that overlap it, the categories, and
// the Earlier / Later steps the live-tv page would offer.
GuideRegion day_window(int k) {
    GuideRegion region;
    region.window_start_unix = kDayStart + static_cast<std::uint64_t>(k) * kLaterStep;
    region.window_end_unix = region.window_start_unix + kWindow;
    region.now_unix = kNow;
    region.selected = "";
    region.categories.push_back(GuideCategory{"", "All channels", kChannels});
    for (int c = 1; c < kCategories; ++c)
        region.categories.push_back(GuideCategory{fmt::format("group-{}", c), fmt::format("Group {}", c),
                                                  static_cast<std::uint32_t>(kChannels / (kCategories - 1))});
    if (k > 0) region.earlier = std::to_string(2 * (k - 1));
    if (k + 1 < kWindows) region.later = std::to_string(2 * (k + 1));
    region.channels.reserve(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        GuideChannel channel;
        channel.channel.id = MediaId{MediaIdKind::Channel, fmt::format("bench-{}", i)};
        channel.channel.title = fmt::format("Bench Channel {} HD", i + 1);
        channel.number = static_cast<std::uint32_t>(i + 1);
        channel.favourite = i % 17 == 0;
        channel.catch_up_days = i % 3 == 0 ? 7 : 0;
        for (std::uint64_t start = region.window_start_unix; start < region.window_end_unix; start += kHalfHour) {
            GuideProgramme programme;
            const std::uint64_t slot = (start - kDayStart) / kHalfHour;
            programme.title = fmt::format("Programme {} on channel {}", slot + 1, i + 1);
            programme.start_unix = start;
            programme.stop_unix = start + kHalfHour;
            programme.description = "An evening of television as a provider's guide describes it, in a sentence or two.";
            programme.category = (slot + static_cast<std::uint64_t>(i)) % 4 == 0 ? std::optional<std::string>("News") : std::nullopt;
            programme.catchup = channel.catch_up_days > 0 && programme.stop_unix <= kNow;
            channel.programmes.push_back(std::move(programme));
        }
        region.channels.push_back(std::move(channel));
    }
    return region;
}

// ---------------------------------------------------------------- measuring

using bench::Figures;
using bench::median_of;
using bench::parse;
using bench::print;

double mean_of(const std::vector<double>& values) {
    if (values.empty()) return 0;
    double sum = 0;
    for (double value : values) sum += value;
    return sum / static_cast<double>(values.size());
}

// The vertical flickable with the most to scroll under `item` (the channel list), or null.
QQuickItem* channel_flickable(QQuickItem* item) {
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

// Scrolls `list` from its top to its end at `speed` px/s, its contentY set before each frame.
bool scroll_to_end(QQuickWindow* window, QQuickItem* list, double speed) {
    const double top = list->property("originY").toDouble();
    list->setProperty("contentY", top);
    const auto start = Clock::now();
    bool reached = false;
    auto step = QObject::connect(window, &QQuickWindow::afterAnimating, list, [&] {
        const double end = list->property("originY").toDouble() + list->property("contentHeight").toDouble() - list->height();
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

// With NORTAVINE_BENCH_PHASES, the peak and the present memory after a stage (which stage sets the peak).
void print_peak(bool page, const char* stage) {
    if (!std::getenv("NORTAVINE_BENCH_PHASES")) return;
    std::fprintf(stderr, "%s memory %s: peak %.1f MiB, now %.1f MiB\n", page ? "page" : "rectangles", stage,
                 static_cast<double>(status_kib("VmHWM:")) / 1024, static_cast<double>(status_kib("VmRSS:")) / 1024);
}

// One side: the app's page (guide_page_window.qml) or the rectangles (guide_rectangles.qml).
Figures run_side(bool page) {
    Figures out;
    // Every window's record, converted before anything is measured (the same for both sides).
    std::vector<PageRegionData> records;
    std::vector<double> converts;
    for (int k = 0; k < kWindows; ++k) {
        const GuideRegion region = day_window(k);
        const auto from = Clock::now();
        records.push_back(guide_region_record(region));
        converts.push_back(ms_between(from, Clock::now()));
    }
    out["convert_ms"] = median_of(converts);

    const std::size_t before = status_kib("VmRSS:");
    print_peak(page, "before the window");
    PageRegionModel model;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({{QStringLiteral("regions"), QVariant::fromValue<QObject*>(&model)}});
    engine.load(QUrl::fromLocalFile(page ? QStringLiteral(NORTAVINE_BENCH_DIR "/guide_page_window.qml")
                                         : QStringLiteral(NORTAVINE_BENCH_DIR "/guide_rectangles.qml")));
    auto* root = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!root) throw std::runtime_error("the window did not load");
    FrameClock clock(root);
    bench::FramePhases phases(root);
    if (!run_until([&] { return clock.any(); }, 30s)) throw std::runtime_error("no frame");
    run_for(300ms);
    auto* slot = root->findChild<QQuickItem*>(QStringLiteral("guideSlot"));
    if (!slot) throw std::runtime_error("no guide slot");

    // Applies window `k`'s record; answers the ms to the first frame synchronised after, and adds
    // the time spent inside apply to `applied`.
    const auto show = [&](int k, std::vector<double>& applied) {
        std::vector<PageRegionData> regions{records[static_cast<std::size_t>(k)]};
        const auto arrived = Clock::now();
        model.apply(std::move(regions));
        applied.push_back(ms_between(arrived, Clock::now()));
        phases.mark("applied");
        root->update();
        if (!run_until([&] { return clock.first_synced_after(arrived).has_value(); }, 60s))
            throw std::runtime_error("no frame after the region");
        phases.print(page ? "page" : "rectangles", arrived, 1s);
        return ms_between(arrived, *clock.first_synced_after(arrived));
    };

    std::vector<double> open_applies, later_applies;
    out["open_cold_ms"] = show(0, open_applies);
    run_for(1s);
    std::vector<double> opens;
    for (int i = 0; i < kOpenRepeats; ++i) {
        model.clear();
        run_for(700ms);
        opens.push_back(show(0, open_applies));
        run_for(300ms);
    }
    out["open_ms"] = median_of(opens);
    print_peak(page, "after the openings");
    out["apply_open_ms"] = median_of(std::vector<double>(open_applies.begin() + 1, open_applies.end()));

    std::vector<double> laters;
    for (int k = 1; k < kWindows; ++k) {
        run_for(500ms);
        laters.push_back(show(k, later_applies));
    }
    out["later_mean_ms"] = mean_of(laters);
    out["later_max_ms"] = *std::ranges::max_element(laters);
    out["apply_later_ms"] = mean_of(later_applies);
    print_peak(page, "after the Later steps");

    // Back to the first window, then the whole list from top to end.
    std::vector<double> ignored;
    show(0, ignored);
    run_for(1s);
    bench::print_still_frame_cost(root, page ? "page" : "rectangles");
    // A look at what is measured: NORTAVINE_BENCH_GRAB=FOLDER saves the first window as shown.
    if (const char* folder = std::getenv("NORTAVINE_BENCH_GRAB"))
        root->grabWindow().save(QString::fromUtf8(folder) + (page ? "/guide-page.png" : "/guide-rectangles.png"));
    out["items"] = static_cast<double>(bench::count_items(slot));
    QQuickItem* list = channel_flickable(slot);
    if (list) {
        clock.clear();
        if (!scroll_to_end(root, list, scroll_speed())) throw std::runtime_error("the channel list did not reach its end");
        const bench::Spread gaps = bench::frame_gaps(clock.swaps());
        out["scroll_mean_ms"] = gaps.mean_ms;
        out["scroll_p95_ms"] = gaps.p95_ms;
        out["frames"] = static_cast<double>(gaps.count);
        out["list_height_px"] = list->property("contentHeight").toDouble();
    } else {
        out["frames"] = 0; // nothing scrolls yet: the page has no channel list
    }
    print_peak(page, "after the scroll");
    const std::size_t peak = status_kib("VmHWM:");
    out["peak_mib"] = static_cast<double>(peak) / 1024;
    out["growth_mib"] = static_cast<double>(peak > before ? peak - before : 0) / 1024;
    return out;
}

int run_variant(const std::string& variant) {
    return bench::with_window_app("guide_bench", [&] {
        try {
            if (variant != "page" && variant != "rectangles") {
                std::fprintf(stderr, "unknown variant %s\n", variant.c_str());
                return 2;
            }
            std::printf("%s\n", print(run_side(variant == "page")).c_str());
            std::fflush(stdout);
            return 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "guide_bench %s: %s\n", variant.c_str(), error.what());
            return 1;
        }
    });
}

// ---------------------------------------------------------------- the benchmarks

// Both sides, measured in turns (rectangles, page, rectangles, page, ...: NORTAVINE_BENCH_ROUNDS
// rounds, default 2), so that a machine busier at one moment than another weighs on both alike;
// each figure is the median over its side's rounds. Measured once, for both benchmarks.
int rounds() {
    const char* text = std::getenv("NORTAVINE_BENCH_ROUNDS");
    const int n = text ? std::atoi(text) : 0;
    return n >= 1 && n <= 20 ? n : 2;
}

struct Sides {
    std::optional<Figures> rectangles, page;
    std::string problem;
};

Figures medians(const std::vector<Figures>& runs) {
    std::map<std::string, std::vector<double>> values;
    for (const Figures& run : runs)
        for (const auto& [name, value] : run) values[name].push_back(value);
    Figures out;
    for (auto& [name, list] : values) out[name] = median_of(std::move(list));
    return out;
}

const Sides& sides() {
    static const Sides measured = [] {
        Sides out;
        std::vector<Figures> rectangles, page;
        for (int round = 0; round < rounds() && out.problem.empty(); ++round) {
            for (const char* variant : {"rectangles", "page"}) {
                const std::optional<std::string> text = bench::run_variant_process(variant);
                const std::optional<Figures> figures = text ? parse(*text) : std::nullopt;
                if (!figures) {
                    out.problem = fmt::format("the {} run failed (its error output says why)", variant);
                    break;
                }
                (std::string_view(variant) == "page" ? page : rectangles).push_back(*figures);
            }
        }
        if (out.problem.empty()) {
            out.rectangles = medians(rectangles);
            out.page = medians(page);
        }
        return out;
    }();
    return measured;
}

const Figures* measured(benchmark::State& state, bool page) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run (see the head of guide_bench.cpp)");
        return nullptr;
    }
    const Sides& both = sides();
    if (!both.problem.empty()) {
        state.SkipWithError(both.problem.c_str());
        return nullptr;
    }
    const Figures& figures = page ? *both.page : *both.rectangles;
    for (auto _ : state) {
        const auto mean = figures.find("scroll_mean_ms");
        state.SetIterationTime(mean == figures.end() ? 0 : mean->second / 1000);
    }
    for (const auto& [name, value] : figures) state.counters[name] = value;
    return &figures;
}

void BM_GuideRectangles(benchmark::State& state) { measured(state, false); }

void BM_GuidePage(benchmark::State& state) {
    const Figures* figures = measured(state, true);
    if (!figures) return;
    // A page without a channel list yet (its placeholder) still opens and steps: those figures
    // stand, the scrolling ones are missing.
    if (figures->at("frames") == 0) std::fprintf(stderr, "guide_bench: the guide page shows no channel list: nothing was scrolled\n");
    const Figures& rectangles = *sides().rectangles;
    for (const char* name : {"scroll_mean_ms", "scroll_p95_ms", "peak_mib", "growth_mib", "open_cold_ms", "open_ms",
                             "later_mean_ms", "later_max_ms"}) {
        if (!figures->contains(name) || !rectangles.contains(name)) continue;
        const double base = rectangles.at(name);
        if (base > 0) state.counters[fmt::format("x_{}", name)] = figures->at(name) / base;
    }
}

BENCHMARK(BM_GuideRectangles)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuidePage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Each measured process is set up as the app's is (the baseline's too, alike).
    nortavine::desktop::limit_allocator_pools();
    if (auto variant = bench::variant_argument(argc, argv)) return run_variant(*variant);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
