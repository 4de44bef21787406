// A change of look applied to a shown page, in a real window with Mesa's software OpenGL: the
// app's root window (Shell.qml) with the controller over a module host whose For you page is a
// fixed fake (a hero and 10 rows of 30 cards, posters from a local server on 127.0.0.1), shown at
// 1920 x 1080:
//
//   open   For you opened anew from another page (a fresh model, every delegate made again): from
//          the page data's arrival to the first frame synchronised after it (`open_ms`, the median
//          of seven openings, after a first one that also pays for Mesa compiling its shaders);
//   skin   a skin change while For you shows, applied as the app applies a chosen skin (the
//          controller's appearance: `choose_skin`, which writes the window's navigation layout,
//          its entries and the Theme colours): the starter skin's top bar and the default skin's
//          sidebar in turns, so the page's width changes with the colours; from the call to the
//          first frame synchronised after it (`skin_ms`, the median of eight changes, four each
//          way; `skin_max_ms` the slowest);
//   card   a card-size change the same way (`set_card_size`, which writes `Theme.cardScale`):
//          "large" and "medium" in turns (`card_ms`, `card_max_ms`);
//   parts  where the time goes: the ms inside the controller's call (`skin_call_ms`,
//          `card_call_ms`), a skin's colours alone and its navigation layout alone to the first
//          frame (`skin_colours_ms`, `skin_layout_ms`), and a frame asked for with nothing
//          changed (`still_ms`: what any change costs at the least).
// `x_skin` and `x_card` are the changes' ratios to the opening; the aim is at most 0.5. Between
// two measurements the window stands still for a moment (the pictures of the new look loaded).
// NORTAVINE_BENCH_PHASES=1 prints, for each showing and change, when the frames around it began,
// synchronised, rendered and swapped, and what a still frame of the page costs in each look.
// NORTAVINE_BENCH_GRAB=FOLDER saves a picture of each look (settings-look-*.png).
//
// The measurement runs in a process of its own (this program started again with --variant look);
// NORTAVINE_BENCH_ROUNDS runs it that many times (default 1) and each figure is the median.
//
// Run (a Release build without the sanitizers; the tests option brings the local HTTP server
// library; only this target is built):
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNORTAVINE_BUILD_TESTS=ON -DNORTAVINE_BUILD_BENCH=ON
//   ninja -C build-bench settings_look_bench
//   env -u QT_QUICK_BACKEND -u QT_QPA_PLATFORM QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 2,3 build-bench/bench/settings_look_bench
#include "app/controller.hpp"
#include "app/core/startup.hpp"
#include "app/screens.hpp"
#include "bench_figures.hpp"
#include "bench_window.hpp"
#include "fixed_page.hpp"
#include "frame/appearance.hpp"
#include "frame/globals.hpp"
#include "frame/skin_apply.hpp"
#include "function_module.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/host/host.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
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

constexpr int kRows = 10;
constexpr int kCardsPerRow = 30;
constexpr int kOpenRepeats = 7;
constexpr int kChangesEachWay = 4;

using bench::Figures;
using bench::median_of;
using bench::parse;
using bench::print;

// ---------------------------------------------------------------- the page

PageItem card(const bench::PictureServer& posters, int i) {
    PageItem item;
    item.title.id = MediaId{MediaIdKind::Imdb, fmt::format("tt{}", 5000000 + i)};
    item.title.title = fmt::format("Title {}", i + 1);
    item.title.year = std::to_string(1970 + i % 55);
    item.title.poster = fmt::format("http://127.0.0.1:{}/picture/{}.jpg", posters.port(), i);
    item.title.kind = i % 3 == 0 ? MediaKind::Series : MediaKind::Movie;
    return item;
}

PageContent for_you_page(const bench::PictureServer& posters) {
    PageContent page{"For you", {}, std::nullopt};
    HeroRegion hero;
    hero.title = card(posters, 0).title;
    hero.description = "A title in the banner.";
    page.regions.emplace_back(std::move(hero));
    for (int r = 0; r < kRows; ++r) {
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

// ---------------------------------------------------------------- measuring

Figures run_look() {
    bench::PictureServer posters(300, 450);
    auto for_you = std::make_shared<FixedPage>(for_you_page(posters), 200ms);
    auto discover = std::make_shared<FixedPage>(PageContent{"Discover", {}, std::nullopt}, 0ms);
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("nortavine-look-bench-{}", ::getpid());
    std::filesystem::create_directories(folder);
    Figures out;
    {
        LinkedModules modules;
        modules.emplace_back("for-you", page_module("ForYouPage@1", for_you));
        modules.emplace_back("discover", page_module("DiscoverPage@1", discover));
        auto host = ModuleHost::start(pages_table(), std::move(modules), folder);
        if (!host) throw std::runtime_error(host.error());
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Nortavine/Shell.qml")));
        auto* root = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (!root) throw std::runtime_error("the root window did not load");
        root->resize(1920, 1080);
        root->show();
        // The pointer over the hero's empty right end in both layouts, so that no card under it
        // grows into its hover preview while the page is measured.
        QCursor::setPos(root->screen(), QPoint(1900, 200));
        FrameClock clock(root);
        bench::FramePhases phases(root);
        auto controller = std::make_unique<Controller>(root, &engine, std::move(*host));
        add_screens(*controller);
        controller->bind_root_signals();
        Appearance& appearance = controller->appearance();
        if (!run_until([&] { return clock.any(); }, 30s)) throw std::runtime_error("no frame");

        const auto shows = [&](const char* title) {
            return !root->property("pageLoading").toBool() && root->property("pageTitle").toString() == title;
        };
        std::optional<Clock::time_point> arrived;
        QObject::connect(controller.get(), &Controller::pageContentArrived, [&arrived, &phases] {
            if (arrived) return;
            arrived = Clock::now();
            QTimer::singleShot(0, [&phases] { phases.mark("applied"); });
        });
        // For you opened (from Discover, or first of all): the ms from its data's arrival to the
        // first frame synchronised after it.
        const auto open = [&](bool first) {
            arrived.reset();
            if (first) controller->navigate();
            else QMetaObject::invokeMethod(root, "openPage", Q_ARG(QString, QStringLiteral("for-you")));
            if (!run_until([&] { return shows("For you") && arrived.has_value(); }, 60s))
                throw std::runtime_error("For you was not shown");
            root->update();
            if (!run_until([&] { return clock.first_synced_after(*arrived).has_value(); }, 30s))
                throw std::runtime_error("no frame after For you");
            phases.print("open", *arrived, 1s);
            return ms_between(*arrived, *clock.first_synced_after(*arrived));
        };
        // A change of look made by `apply` while the page stands still: the ms from the call to
        // the first frame synchronised after it; `calls` gets the ms spent inside the call.
        std::vector<double> ignored;
        const auto change = [&](const char* what, const std::function<void()>& apply, std::vector<double>& calls) {
            run_for(1500ms); // the pictures of the last look loaded, the window still
            const auto asked = Clock::now();
            apply();
            calls.push_back(ms_between(asked, Clock::now()));
            phases.mark("changed");
            root->update();
            if (!run_until([&] { return clock.first_synced_after(asked).has_value(); }, 30s))
                throw std::runtime_error(fmt::format("no frame after the {} change", what));
            phases.print(what, asked, 1s);
            return ms_between(asked, *clock.first_synced_after(asked));
        };
        const auto grab = [&](const char* name) {
            if (const char* grabs = std::getenv("NORTAVINE_BENCH_GRAB"))
                root->grabWindow().save(QString::fromUtf8(grabs) + "/settings-look-" + name + ".png");
        };

        // The skin the controller starts with (the starter skin: the top bar), applied as a
        // stored choice would be: without a preferences service nothing else applies it.
        appearance.refresh_navigation();
        out["open_cold_ms"] = open(true);
        run_for(1s);
        std::vector<double> opens;
        for (int i = 0; i < kOpenRepeats; ++i) {
            QMetaObject::invokeMethod(root, "openPage", Q_ARG(QString, QStringLiteral("discover")));
            if (!run_until([&] { return shows("Discover"); }, 60s)) throw std::runtime_error("Discover was not shown");
            run_for(700ms);
            opens.push_back(open(false));
            run_for(300ms);
        }
        out["open_ms"] = median_of(opens);
        run_for(1s);
        bench::print_still_frame_cost(root, "For you, starter skin");
        grab("starter");

        // The first change to each look also makes what that look shows for the first time (the
        // other navigation, Mesa's shaders for it): not counted, the window set back after it.
        const auto skin_to = [&](const char* id) { return [&appearance, id] { appearance.choose_skin(std::string(id)); }; };
        change("skin (first)", skin_to("default"), ignored);
        grab("default");
        change("skin (first back)", skin_to("starter"), ignored);
        std::vector<double> skins, skin_calls;
        for (int i = 0; i < kChangesEachWay; ++i) {
            skins.push_back(change("skin to the sidebar", skin_to("default"), skin_calls));
            skins.push_back(change("skin to the top bar", skin_to("starter"), skin_calls));
        }
        out["skin_ms"] = median_of(skins);
        out["skin_max_ms"] = *std::ranges::max_element(skins);
        out["skin_call_ms"] = median_of(skin_calls);

        // Where a skin change's time goes: its two halves apart, the eight Theme colours of the
        // other skin alone (the layout kept), and the navigation layout alone (the colours kept).
        const auto colours_of = [&](std::string_view id) {
            for (const Skin& skin : appearance.skins())
                if (skin.id == id) return applied_skin(skin, PageAvailability{});
            throw std::runtime_error(fmt::format("no skin {}", id));
        };
        const AppliedSkin starter = colours_of("starter"), fallback = colours_of("default");
        std::vector<double> colours, layouts, part_calls;
        for (int i = 0; i < kChangesEachWay; ++i) {
            colours.push_back(change("colours only", [&] { write_theme_colours(Theme::instance(), fallback); }, part_calls));
            colours.push_back(change("colours only back", [&] { write_theme_colours(Theme::instance(), starter); }, part_calls));
        }
        for (int i = 0; i < kChangesEachWay; ++i) {
            layouts.push_back(change("layout only", [&] { root->setProperty("navLayout", QStringLiteral("sidebar")); }, part_calls));
            layouts.push_back(change("layout only back", [&] { root->setProperty("navLayout", QStringLiteral("top-bar")); }, part_calls));
        }
        out["skin_colours_ms"] = median_of(colours);
        out["skin_layout_ms"] = median_of(layouts);

        change("card (first)", [&] { appearance.set_card_size("large"); }, ignored);
        grab("large");
        change("card (first back)", [&] { appearance.set_card_size("medium"); }, ignored);
        std::vector<double> cards, card_calls;
        for (int i = 0; i < kChangesEachWay; ++i) {
            cards.push_back(change("card to large", [&] { appearance.set_card_size("large"); }, card_calls));
            cards.push_back(change("card to medium", [&] { appearance.set_card_size("medium"); }, card_calls));
        }
        out["card_ms"] = median_of(cards);
        out["card_max_ms"] = *std::ranges::max_element(cards);
        out["card_call_ms"] = median_of(card_calls);
        // What any change costs at the least: one frame of the page drawn again, nothing changed.
        std::vector<double> stills;
        for (int i = 0; i < 2 * kChangesEachWay; ++i) stills.push_back(change("nothing", [] {}, ignored));
        out["still_ms"] = median_of(stills);
        if (root->property("pageTitle").toString() != QStringLiteral("For you"))
            throw std::runtime_error("the changes left For you");
        controller.reset();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return out;
}

int run_variant(const std::string& variant) {
    return bench::with_window_app("settings_look_bench", [&] {
        try {
            if (variant != "look") {
                std::fprintf(stderr, "unknown variant %s\n", variant.c_str());
                return 2;
            }
            std::printf("%s\n", print(run_look()).c_str());
            std::fflush(stdout);
            return 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "settings_look_bench: %s\n", error.what());
            return 1;
        }
    });
}

// ---------------------------------------------------------------- the benchmark

int rounds() {
    const char* text = std::getenv("NORTAVINE_BENCH_ROUNDS");
    const int n = text ? std::atoi(text) : 0;
    return n >= 1 && n <= 20 ? n : 1;
}

void BM_LookChangeOnForYou(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run (see the head of settings_look_bench.cpp)");
        return;
    }
    std::map<std::string, std::vector<double>> values;
    for (int round = 0; round < rounds(); ++round) {
        const std::optional<std::string> text = bench::run_variant_process("look");
        const std::optional<Figures> figures = text ? parse(*text) : std::nullopt;
        if (!figures) {
            state.SkipWithError("the measuring run failed (its error output says why)");
            return;
        }
        for (const auto& [name, value] : *figures) values[name].push_back(value);
    }
    Figures figures;
    for (auto& [name, list] : values) figures[name] = median_of(std::move(list));
    for (auto _ : state) state.SetIterationTime(figures["skin_ms"] / 1000);
    for (const auto& [name, value] : figures) state.counters[name] = value;
    if (figures["open_ms"] > 0) {
        state.counters["x_skin"] = figures["skin_ms"] / figures["open_ms"];
        state.counters["x_card"] = figures["card_ms"] / figures["open_ms"];
    }
}

BENCHMARK(BM_LookChangeOnForYou)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The measured process is set up as the app's is.
    nortavine::desktop::limit_allocator_pools();
    if (auto variant = bench::variant_argument(argc, argv)) return run_variant(*variant);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
