// A series' details page in a real window with Mesa's software OpenGL, a season of 12 episodes
// against one of 1,200 (variants season-12 and season-1200):
//
//   first_paint_ms  from the details answer's arrival on the UI thread (the controller signals it
//                   as it starts applying it) to the first frame swapped after the page shows it;
//                   the details view has been shown once before in the process (another title),
//                   so Mesa's software renderer has compiled its shaders (`cold_paint_ms` is that
//                   first opening's own figure);
//   step_mean_ms,   with the focus on the first episode card, Right pressed on the window (press
//   step_p95_ms     and release, as the keyboard sends them) once for each card along the whole
//                   strip: from the press to the first frame swapped after the next card has taken
//                   the focus and reported its rectangle (the strip follows it at that moment);
//                   `step_focus_ms` is the mean of the UI thread's part, the press to the report;
//   growth_mib      peak memory (VmHWM) after the walk, over the process's size just before the
//                   window was loaded.
//
// The app's side is the real root window (Shell.qml) with the controller over a module host
// whose For you page, details and episode ratings are fixed fakes; every episode has a still,
// the cast their photos and the related titles their posters, all from a picture server on
// 127.0.0.1. Each measurement runs in a process of its own (this program started again with
// --variant), so peak memory is its own; each benchmark runs three and reports the medians.
//
// Run (a Release build without the sanitizers, as for browse_bench; only this target is built):
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNORTAVINE_BUILD_TESTS=ON -DNORTAVINE_BUILD_BENCH=ON -DCMAKE_CXX_FLAGS=-Wno-error=shadow
//   ninja -C build-bench details_bench
//   env -u QT_QUICK_BACKEND -u QT_QPA_PLATFORM QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 4-7 build-bench/bench/details_bench
// A single measurement: details_bench --variant season-12 (or season-1200); it prints one line:
// first_paint_ms cold_paint_ms step_mean_ms step_p95_ms step_max_ms step_focus_ms steps peak_kib growth_kib
// cards_at_paint cards_made cards_alive (episode cards: made by the time the page settled, made
// at least once by the end of the walk, standing at its end). NORTAVINE_BENCH_STEPS=1 also writes each step's time to the error output.
#include "app/controller.hpp"
#include "app/screens.hpp"
#include "screens/details/details_screen.hpp"
#include "app/core/startup.hpp"
#include "bench_window.hpp"
#include "frame/globals.hpp"
#include "function_module.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/details_page.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/contracts/services/ratings.hpp"
#include "nortavine/host/host.hpp"

#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <sstream>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace {

using namespace nortavine;
using namespace nortavine::desktop;
using namespace nortavine::bench;
using namespace std::chrono_literals;

constexpr int kCast = 15;
constexpr int kRelated = 10;
constexpr int kWarmUpEpisodes = 12;

// ---------------------------------------------------------------- the fakes

MediaRef series_ref(const std::string& id, const std::string& name) {
    MediaRef title;
    title.id = MediaId{MediaIdKind::Imdb, id};
    title.title = name;
    title.kind = MediaKind::Series;
    return title;
}

// A series of one season of `episodes` episodes: every episode with a still, a name, an overview
// and a release date; a backdrop, a poster, cast with photos, a trailer and related titles.
DetailsPageContent series(const MediaRef& ref, int episodes, const PictureServer& stills, const PictureServer& posters) {
    DetailsPageContent details;
    details.meta.id = ref.id;
    details.meta.title = ref.title;
    details.meta.kind = MediaKind::Series;
    details.meta.release = "2011";
    details.meta.genres = {"Drama", "Mystery", "Thriller"};
    details.meta.description = "A town where the same few families keep a secret across three generations.";
    details.meta.poster = posters.address(900);
    details.meta.background = stills.address(9000);
    details.meta.imdb_rating = "8.1";
    details.meta.runtime = "52 min";
    for (int i = 0; i < episodes; ++i) {
        EpisodeInfo episode;
        episode.title = ref.id;
        episode.season = 1;
        episode.episode = static_cast<std::uint32_t>(i + 1);
        episode.name = fmt::format("Episode {}: The hour before the storm", i + 1);
        episode.released = fmt::format("{:04}-{:02}-{:02}", 2011 + i / 365, 1 + i / 31 % 12, 1 + i % 28);
        episode.overview = fmt::format("In the {}th hour the town wakes to find the river running backwards; "
                                       "two brothers argue over what their father left in the cellar.",
                                       i + 1);
        episode.thumbnail = stills.address(i);
        details.meta.episodes.push_back(std::move(episode));
    }
    details.library_status = LibraryStatus::NotSaved;
    TitleExtras extras;
    for (int i = 0; i < kCast; ++i)
        extras.cast.push_back(CastCredit{fmt::format("Actor {}", i + 1), fmt::format("Role {}", i + 1), posters.address(1000 + i)});
    extras.trailers = {TrailerLink{"Official trailer", "https://video.invalid/trailer"}};
    for (int i = 0; i < kRelated; ++i) {
        MediaRef related = series_ref(fmt::format("tt{}", 7100000 + i), fmt::format("Related {}", i + 1));
        related.poster = posters.address(2000 + i);
        extras.recommendations.push_back(std::move(related));
    }
    extras.overview = "A town where the same few families keep a secret across three generations.";
    extras.rating = "8.1";
    details.extras = std::move(extras);
    return details;
}

// Answers each title id with its fixed details.
class FixedDetails final : public DetailsPageService {
public:
    void set(const std::string& id, DetailsPageContent content) { answers_.insert_or_assign(id, std::move(content)); }
    Task<ServiceOutcome<DetailsPageContent>> details_page(IdentityState, MediaRef title) override {
        return answer(this, std::move(title));
    }

private:
    static Task<ServiceOutcome<DetailsPageContent>> answer(FixedDetails* self, MediaRef title) {
        const auto found = self->answers_.find(title.id.value);
        if (found == self->answers_.end()) co_return ServiceOutcome<DetailsPageContent>::empty();
        co_return ServiceOutcome<DetailsPageContent>(found->second);
    }
    std::map<std::string, DetailsPageContent> answers_; // filled before the host starts, then only read
};

// A rating for every episode of every season asked for.
class FixedEpisodeRatings final : public EpisodeRatingsService {
public:
    explicit FixedEpisodeRatings(int episodes) : episodes_(episodes) {}
    Task<ServiceResult<std::vector<EpisodeRating>>> episode_ratings(IdentityState, MediaId, std::uint32_t) override {
        return answer(episodes_);
    }

private:
    static Task<ServiceResult<std::vector<EpisodeRating>>> answer(int episodes) {
        std::vector<EpisodeRating> ratings;
        for (int i = 0; i < episodes; ++i)
            ratings.push_back(EpisodeRating{"IMDb", fmt::format("{:.1f}", 6.0 + (i % 40) / 10.0), static_cast<std::uint32_t>(i + 1)});
        co_return ratings;
    }
    int episodes_;
};

// For you: a row of a few cards, the page the details are opened from.
class FixedPage final : public PageService {
public:
    explicit FixedPage(PageContent content) : content_(std::move(content)) {}
    Task<ServiceOutcome<PageContent>> page_content(PageRequest) override { return answer(content_); }

private:
    static Task<ServiceOutcome<PageContent>> answer(PageContent content) { co_return ServiceOutcome<PageContent>(std::move(content)); }
    PageContent content_;
};

PageContent home_page(const PictureServer& posters) {
    PageContent page{"For you", {}, std::nullopt};
    RowRegion row;
    row.title = "Series";
    row.row_id = "series";
    for (int i = 0; i < 10; ++i) {
        PageItem item;
        item.title = series_ref(fmt::format("tt{}", 7200000 + i), fmt::format("Series {}", i + 1));
        item.title.poster = posters.address(3000 + i);
        row.items.push_back(std::move(item));
    }
    page.regions.emplace_back(std::move(row));
    return page;
}

std::span<const CompositionEntry> composition() {
    static const std::vector<CompositionEntry> entries{
        {"for-you", "For you", "1.0.0", {"ForYouPage@1"}, {}, {"for-you"}, {}},
        {"media-details", "Media details", "1.0.0", {"DetailsPage@1"}, {}, {}, {}},
        {"ratings-imdb", "IMDb ratings", "1.0.0", {"EpisodeRatingsImdb@1"}, {}, {}, {}},
    };
    return entries;
}

template <class Service, class Impl>
std::unique_ptr<Module> module_of(Capability<Service> capability, std::shared_ptr<Impl> service) {
    return std::make_unique<testing_support::FunctionModule>(
        [capability, service](ModuleContext& context) { return context.provide(capability, service); });
}

// ---------------------------------------------------------------- the measurement

struct Figures {
    double first_paint_ms = 0;
    double cold_paint_ms = 0;
    Spread steps;
    double focus_mean_ms = 0; // a step's part on the UI thread: from the press to the card's report
    std::size_t peak_kib = 0;
    std::size_t growth_kib = 0;
    std::size_t cards_at_paint = 0; // episode rows whose card was made once the page was shown
    std::size_t cards_made = 0;  // episode rows whose card was made at least once
    std::size_t cards_alive = 0; // episode cards standing after the walk
};

class DetailsRun {
public:
    explicit DetailsRun(int episodes)
        : episodes_(episodes), stills_(400, 225), posters_(300, 450),
          folder_(std::filesystem::temp_directory_path() / fmt::format("nortavine-details-bench-{}", ::getpid())) {
        std::filesystem::create_directories(folder_);
    }
    ~DetailsRun() {
        controller_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    DetailsRun(const DetailsRun&) = delete;
    DetailsRun& operator=(const DetailsRun&) = delete;

    Figures run() {
        const MediaRef warm_up = series_ref("tt7000001", "The Warm-up");
        const MediaRef measured = series_ref("tt7000002", "The Long River");
        auto details = std::make_shared<FixedDetails>();
        details->set(warm_up.id.value, series(warm_up, kWarmUpEpisodes, stills_, posters_));
        details->set(measured.id.value, series(measured, episodes_, stills_, posters_));
        LinkedModules modules;
        modules.emplace_back("for-you", module_of(typed_capability<PageService>(*parse_capability_key("ForYouPage@1")),
                                                  std::make_shared<FixedPage>(home_page(posters_))));
        modules.emplace_back("media-details", module_of(capability_details_page(), details));
        modules.emplace_back("ratings-imdb",
                             module_of(typed_capability<EpisodeRatingsService>(*parse_capability_key("EpisodeRatingsImdb@1")),
                                       std::make_shared<FixedEpisodeRatings>(std::max(episodes_, kWarmUpEpisodes))));
        auto host = ModuleHost::start(composition(), std::move(modules), folder_);
        if (!host) throw std::runtime_error(host.error());

        Figures out;
        const std::size_t before = status_kib("VmRSS:");
        engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine_.load(QUrl(QStringLiteral("qrc:/qt/qml/Nortavine/Shell.qml")));
        root_ = engine_.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine_.rootObjects().first());
        if (!root_) throw std::runtime_error("the root window did not load");
        focus_ = engine_.singletonInstance<QObject*>(qmlTypeId("Nortavine", 1, 0, "FocusState"));
        if (!focus_) throw std::runtime_error("no FocusState");
        root_->resize(1920, 1080);
        root_->show();
        FrameClock clock(root_);
        controller_ = std::make_unique<Controller>(root_, &engine_, std::move(*host));
        add_screens(*controller_);
        controller_->bind_root_signals();
        QObject::connect(controller_.get(), &Controller::pageContentArrived, [this] {
            if (!arrived_) arrived_ = Clock::now();
        });
        if (!run_until([&] { return clock.any(); }, 30s)) throw std::runtime_error("no frame");

        controller_->navigate();
        if (!run_until([&] { return showing_page("For you"); }, 60s)) throw std::runtime_error("For you was not shown");
        run_for(1s);

        // The details view once, with all it draws: Mesa compiles its shaders here.
        out.cold_paint_ms = open_and_paint(warm_up, clock);
        run_for(1500ms); // its pictures land
        controller_->go_back();
        if (!run_until([&] { return showing_page("For you"); }, 60s)) throw std::runtime_error("Back did not return");
        run_for(1s);

        out.first_paint_ms = open_and_paint(measured, clock);
        run_for(1500ms);
        out.cards_at_paint = controller_->screen<DetailsScreen>()->state().episode_cards_made.size();
        out.steps = walk_the_strip(clock, out.focus_mean_ms);
        out.peak_kib = status_kib("VmHWM:");
        out.growth_kib = out.peak_kib > before ? out.peak_kib - before : 0;
        out.cards_made = controller_->screen<DetailsScreen>()->state().episode_cards_made.size();
        if (QQuickItem* strip = episode_strip())
            if (auto* content = qvariant_cast<QQuickItem*>(strip->property("contentItem")))
                out.cards_alive = static_cast<std::size_t>(content->childItems().size());
        return out;
    }

private:
    bool showing_page(const char* title) const {
        return root_->property("view").toString() == QStringLiteral("page") && !root_->property("pageLoading").toBool() &&
               root_->property("pageTitle").toString() == title;
    }
    bool showing_details(const MediaRef& title) const {
        return root_->property("view").toString() == QStringLiteral("details") &&
               !root_->property("detailsLoading").toBool() &&
               root_->property("detailsData").toMap().value("title").toString() == QString::fromStdString(title.title);
    }
    QQuickItem* episode_strip() const { return find_item(root_->contentItem(), QStringLiteral("episodeStrip")); }

    // Opens the title's details as a card's Return does; answers the time from the answer's
    // arrival to the first frame after the page shows it.
    double open_and_paint(const MediaRef& title, const FrameClock& clock) {
        arrived_.reset();
        controller_->push_route(desktop::Route::details(title), true);
        if (!run_until([&] { return arrived_.has_value() && showing_details(title); }, 60s))
            throw std::runtime_error("the details of " + title.title + " were not shown");
        const auto applied = Clock::now();
        root_->update();
        if (!run_until([&] { return clock.first_synced_after(applied).has_value(); }, 30s))
            throw std::runtime_error("no frame after the details");
        return ms_between(*arrived_, *clock.first_synced_after(applied));
    }

    QQuickItem* card_at(QQuickItem* strip, int index) const {
        QQuickItem* card = nullptr;
        QMetaObject::invokeMethod(strip, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, card), Q_ARG(int, index));
        return card;
    }
    bool card_focused(QQuickItem* strip, int index) const {
        QQuickItem* card = card_at(strip, index);
        return card && card->hasActiveFocus() && focus_->property("focusIndex").toInt() == index &&
               focus_->property("focusGroup").toInt() == 2;
    }

    // The focus on the first episode card, then Right along the whole strip, a key at a time.
    Spread walk_the_strip(const FrameClock& clock, double& focus_mean_ms) {
        QQuickItem* strip = episode_strip();
        if (!strip) throw std::runtime_error("no episode strip");
        // The page has placed the focus on Play; the first card takes it from there.
        run_until([&] { return focus_->property("zone").toString() == QStringLiteral("details"); }, 5s);
        focus_->setProperty("keyboardActive", true);
        focus_->setProperty("zone", QStringLiteral("details"));
        focus_->setProperty("focusGroup", 2);
        focus_->setProperty("focusRow", 0);
        focus_->setProperty("focusIndex", 0);
        if (!run_until([&] { return card_focused(strip, 0); }, 10s)) throw std::runtime_error("the first card took no focus");
        run_for(1500ms);

        // The moment the focused card last reported its rectangle (the strip follows it then).
        std::optional<Clock::time_point> reported;
        auto* state = qobject_cast<FocusState*>(focus_);
        if (!state) throw std::runtime_error("FocusState is not the app's");
        const auto hearing = QObject::connect(state, &FocusState::shownSerialChanged, [&reported] { reported = Clock::now(); });

        std::vector<double> steps;
        double focus_total = 0;
        const int count = strip->property("count").toInt();
        for (int i = 1; i < count; ++i) {
            reported.reset();
            const auto pressed = Clock::now();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QCoreApplication::sendEvent(root_, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
            QCoreApplication::sendEvent(root_, &release);
            if (!run_until([&] { return reported.has_value() && card_focused(strip, i); }, 10s))
                throw std::runtime_error(fmt::format("card {} took no focus", i));
            const Clock::time_point shown = *reported;
            focus_total += ms_between(pressed, shown);
            root_->update(); // nothing else may change on screen
            if (!run_until([&] { return clock.first_synced_after(shown).has_value(); }, 10s))
                throw std::runtime_error("no frame after a step");
            steps.push_back(ms_between(pressed, *clock.first_synced_after(shown)));
        }
        QObject::disconnect(hearing);
        focus_mean_ms = steps.empty() ? 0 : focus_total / static_cast<double>(steps.size());
        if (std::getenv("NORTAVINE_BENCH_STEPS"))
            for (std::size_t i = 0; i < steps.size(); ++i) std::fprintf(stderr, "step %zu %.3f\n", i + 1, steps[i]);
        return spread_of(std::move(steps));
    }

    int episodes_;
    PictureServer stills_;
    PictureServer posters_;
    std::filesystem::path folder_;
    QQmlApplicationEngine engine_;
    QQuickWindow* root_ = nullptr;
    QObject* focus_ = nullptr;
    std::unique_ptr<Controller> controller_;
    std::optional<Clock::time_point> arrived_;
};

int run_variant(const std::string& variant) {
    int episodes = 0;
    if (variant == "season-12") episodes = 12;
    else if (variant == "season-1200") episodes = 1200;
    else {
        std::fprintf(stderr, "unknown variant %s\n", variant.c_str());
        return 2;
    }
    return with_window_app("details_bench", [episodes] {
        Figures f;
        {
            DetailsRun run(episodes);
            f = run.run();
        }
        std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %zu %zu %zu %zu %zu %zu\n", f.first_paint_ms, f.cold_paint_ms,
                    f.steps.mean_ms, f.steps.p95_ms, f.steps.max_ms, f.focus_mean_ms, f.steps.count, f.peak_kib, f.growth_kib, f.cards_at_paint, f.cards_made,
                    f.cards_alive);
        std::fflush(stdout);
        return 0;
    });
}

// ---------------------------------------------------------------- the benchmarks

std::optional<Figures> parse(const std::string& text) {
    Figures f;
    std::istringstream line(text);
    if (!(line >> f.first_paint_ms >> f.cold_paint_ms >> f.steps.mean_ms >> f.steps.p95_ms >> f.steps.max_ms >> f.focus_mean_ms >>
          f.steps.count >> f.peak_kib >> f.growth_kib >> f.cards_at_paint >>
          f.cards_made >> f.cards_alive))
        return std::nullopt;
    return f;
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values.empty() ? 0 : values[values.size() / 2];
}

void report(benchmark::State& state, const char* variant) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run (see the head of details_bench.cpp)");
        return;
    }
    std::vector<Figures> runs;
    for (auto _ : state) {
        const std::optional<std::string> text = run_variant_process(variant);
        std::optional<Figures> figures = text ? parse(*text) : std::nullopt;
        if (!figures) {
            state.SkipWithError(fmt::format("the {} run failed (its error output says why)", variant).c_str());
            return;
        }
        state.SetIterationTime(figures->first_paint_ms / 1000);
        runs.push_back(*figures);
    }
    auto median_of = [&runs](auto field) {
        std::vector<double> values;
        for (const Figures& f : runs) values.push_back(static_cast<double>(field(f)));
        return median(std::move(values));
    };
    state.counters["first_paint_ms"] = median_of([](const Figures& f) { return f.first_paint_ms; });
    state.counters["cold_paint_ms"] = median_of([](const Figures& f) { return f.cold_paint_ms; });
    state.counters["step_mean_ms"] = median_of([](const Figures& f) { return f.steps.mean_ms; });
    state.counters["step_p95_ms"] = median_of([](const Figures& f) { return f.steps.p95_ms; });
    state.counters["step_max_ms"] = median_of([](const Figures& f) { return f.steps.max_ms; });
    state.counters["step_focus_ms"] = median_of([](const Figures& f) { return f.focus_mean_ms; });
    state.counters["steps"] = median_of([](const Figures& f) { return f.steps.count; });
    state.counters["peak_mib"] = median_of([](const Figures& f) { return f.peak_kib; }) / 1024;
    state.counters["growth_mib"] = median_of([](const Figures& f) { return f.growth_kib; }) / 1024;
    state.counters["cards_at_paint"] = median_of([](const Figures& f) { return f.cards_at_paint; });
    state.counters["cards_made"] = median_of([](const Figures& f) { return f.cards_made; });
    state.counters["cards_alive"] = median_of([](const Figures& f) { return f.cards_alive; });
}

void BM_DetailsSeason12(benchmark::State& state) { report(state, "season-12"); }
void BM_DetailsSeason1200(benchmark::State& state) { report(state, "season-1200"); }

BENCHMARK(BM_DetailsSeason12)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailsSeason1200)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
