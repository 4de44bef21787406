// The For-you page against a local add-on that answers every request after 100 ms: eight
// catalogues, a Continue watching row of five titles (wide, so each card asks for its meta),
// a library row and the hero. The real catalogs, watch-progress, library and settings modules
// serve the page, as in the app. "Concurrent" is the module as shipped; "Sequential" awaits
// every service call before starting the next. Each iteration starts a fresh host (its
// catalogue cache empty), fetches the manifest untimed, then times one page load; the counter
// "latencies" is the page's time in multiples of the add-on's 100 ms.
#include "module_options.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/catalogs.hpp"
#include "nortavine/modules/library.hpp"
#include "nortavine/modules/settings.hpp"
#include "nortavine/modules/watch_progress.hpp"
#include "nortavine/runtime/wait.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <thread>

namespace {

using namespace nortavine;
using namespace std::chrono_literals;

// Used twice: as the sleep before each reply and as the divisor of the "latencies" counter, so the
// counter stays in units of one reply if this changes.
constexpr auto kLatency = 100ms;
constexpr int kCatalogues = 8;
// Seeding, the manifest fetch and the page request share this identity, so the page is asked for
// by the account the titles were stored under.
const IdentityState kWho = IdentityState::account(AccountId{0xB, 7});

// The doubled braces are fmt's escape for literal ones; the comma goes before each entry but the
// first, which keeps the array valid JSON.
std::string manifest() {
    std::string catalogs;
    for (int i = 0; i < kCatalogues; ++i)
        catalogs += fmt::format(R"({}{{"type": "movie", "id": "c{}", "name": "Catalogue {}"}})", i ? "," : "", i, i);
    return fmt::format(R"({{"id": "org.bench.home", "version": "1.0.0", "name": "Bench",
        "resources": ["catalog", {{"name": "meta", "types": ["movie"], "idPrefixes": ["tt"]}}],
        "types": ["movie"], "catalogs": [{}]}})",
                       catalogs);
}

// Ids are 1000 + catalogue * 100 + k, so catalogue 2 holds tt1200 to tt1219: no two catalogues
// share a title, and none meets the seeded tt500s and tt600s.
std::string previews(int catalogue) {
    std::string metas;
    for (int k = 0; k < 20; ++k)
        metas += fmt::format(R"({}{{"id": "tt{}", "type": "movie", "name": "Title {}", "poster": "https://img.test/{}.jpg"}})",
                             k ? "," : "", 1000 + catalogue * 100 + k, k, k);
    // Plain concatenation, not a format string, so the braces are single here.
    return R"({"metas": [)" + metas + "]}";
}

std::string meta(const std::string& id) {
    return fmt::format(R"({{"meta": {{"id": "{}", "type": "movie", "name": "Title", "genres": ["Drama", "Crime"],
        "description": "A title.", "background": "https://img.test/{}-bg.jpg", "imdbRating": "7.5"}}}})",
                       id, id);
}

// The add-on: every reply waits kLatency; many requests are served at once.
class SlowAddon {
public:
    // Returns only once the server is running, so the first request cannot come too early.
    SlowAddon() {
        // A sleeping handler holds its worker for the whole latency. With fewer workers than
        // simultaneous requests, some would queue and the page would seem to need extra round
        // trips.
        server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
        // One handler takes every GET path, so the manifest and the 404 wait as long as the
        // catalogues do.
        server_.Get(".*", [](const httplib::Request& request, httplib::Response& response) {
            std::this_thread::sleep_for(kLatency);
            // Static, so the patterns are compiled once; the handler threads then only read them.
            static const std::regex catalog(R"(/catalog/movie/c(\d+)\.json)");
            static const std::regex title(R"(/meta/movie/(tt\d+)\.json)");
            std::smatch match;
            if (request.path == "/manifest.json") response.set_content(manifest(), "application/json");
            else if (std::regex_match(request.path, match, catalog))
                response.set_content(previews(std::stoi(match[1])), "application/json");
            else if (std::regex_match(request.path, match, title))
                response.set_content(meta(match[1]), "application/json");
            else response.status = 404;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Thrown before the thread starts, so no joinable thread is left to be destroyed.
        if (port_ <= 0) throw std::runtime_error("the bench add-on could not bind");
        // listen_after_bind blocks until stop is called, hence a thread of its own.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~SlowAddon() {
        // Must come before the join, which would otherwise wait forever for the listening thread.
        server_.stop();
        thread_.join();
    }
    std::string manifest_url() const { return fmt::format("http://127.0.0.1:{}/manifest.json", port_); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// Only the for-you module receives `concurrent`; the other four are set up alike in both runs, so
// a difference in time comes from how that module awaits its calls.
std::unique_ptr<ModuleHost> start_host(const std::filesystem::path& folder, const std::string& addon, bool concurrent) {
    LinkedModules modules;
    modules.emplace_back("catalogs", new_catalogs_module(addon));
    modules.emplace_back("for-you", for_you::new_module_with_options(concurrent));
    modules.emplace_back("library", new_library_module());
    modules.emplace_back("settings", new_settings_module());
    modules.emplace_back("watch-progress", new_watch_progress_module());
    auto started = ModuleHost::start(composition(), std::move(modules), folder);
    if (!started) throw std::runtime_error(started.error());
    return std::move(*started);
}

// Five titles in Continue watching and five saved, written once into the data folder.
void seed(ModuleHost& host) {
    auto reader = host.capabilities();
    auto import = *require_service(*reader, capability_progress_import());
    auto library = *require_service(*reader, capability_library());
    for (int i = 0; i < 5; ++i) {
        MediaRef title{MediaId{MediaIdKind::Imdb, fmt::format("tt{}", 500 + i)}, "Seen", {}, {}, MediaKind::Movie};
        ProgressEntry entry{title, std::nullopt, 10min, 100min, 100 + i, false};
        if (!wait_for_task(host.runtime(), import->import_entry(kWho, entry))) throw std::runtime_error("seed failed");
        // The same record under a new id, so the library holds tt600 to tt604 and shares no title
        // with the progress entries.
        title.id.value = fmt::format("tt{}", 600 + i);
        if (!wait_for_task(host.runtime(), library->save(kWho, title))) throw std::runtime_error("seed failed");
    }
}

void BM_ForYouPage(benchmark::State& state) {
    const bool concurrent = state.range(0) != 0;
    SlowAddon addon;
    // The process id keeps simultaneous runs apart; the two variants of one run use the same path
    // in turn, each clearing it first.
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("nortavine-for-you-bench-{}", ::getpid());
    std::filesystem::remove_all(folder);
    // The seeding host is a temporary, destroyed at the end of this statement, before a measured
    // host opens the folder.
    seed(*start_host(folder, addon.manifest_url(), concurrent));
    double total = 0;
    for (auto _ : state) {
        // Declared first, so it is destroyed last, after the services and the reader taken from
        // it.
        auto host = start_host(folder, addon.manifest_url(), concurrent);
        auto reader = host->capabilities();
        auto catalog = *require_service(*reader, capability_catalog());
        auto page = *require_service(*reader, capability_for_you_page());
        // Waited for before the clock starts; otherwise the manifest's own 100 ms would count
        // towards the page.
        if (!wait_for_task(host->runtime(), catalog->list_catalogs(kWho))) throw std::runtime_error("no manifest");
        const auto start = std::chrono::steady_clock::now();
        auto content = wait_for_task(host->runtime(), page->page_content(PageRequest{kWho, {}, {}, 0}));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // With eight catalogues this expects 2 + 1 + 8 = 11 regions. A page that lost a row might
        // finish sooner and pass for a faster one.
        if (!content.is_ready() || content.value().regions.size() != 2 + 1 + kCatalogues)
            throw std::runtime_error("the page is not complete");
        state.SetIterationTime(took.count());
        total += took.count();
    }
    // Mean seconds per page over the latency in seconds: 1.5 s over five iterations is 0.3 s each,
    // and 0.3 / 0.1 gives 3.
    state.counters["latencies"] = total / static_cast<double>(state.iterations()) /
                                  std::chrono::duration<double>(kLatency).count();
    std::filesystem::remove_all(folder);
}

// Manual time makes the library report what SetIterationTime was given, leaving out host start-up
// and the manifest.
BENCHMARK(BM_ForYouPage)->ArgName("concurrent")->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
