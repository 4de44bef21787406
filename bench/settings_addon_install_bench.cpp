// Installing a catalogue add-on from the settings until For you shows its row. A local add-on
// server on 127.0.0.1 serves the built-in catalogue and a second add-on with the catalogue
// "Fresh Picks"; the real catalogs, for-you, library, settings and watch-progress modules serve
// the page, as in the app. Each iteration installs the second add-on by its address (what the
// add-ons page's Install runs: CatalogAddons@1 add, which fetches and checks the manifest), then
// loads For you until a row of the new catalogue is there, and removes the add-on again
// untimed. "reloads" counts the page loads that took (1: the first reload after the install
// shows the row); the time is from the install's start to the page holding the row.
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/catalogs.hpp"
#include "nortavine/modules/for_you.hpp"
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

const IdentityState kWho = IdentityState::account(AccountId{0xB, 8});
constexpr int kMostReloads = 5;

std::string manifest(const char* id, const char* name, const char* catalog_id, const char* catalog_name) {
    return fmt::format(R"({{"id": "org.bench.{}", "version": "1.0.0", "name": "{}", "description": "{} for the bench",
        "resources": ["catalog"], "types": ["movie"],
        "catalogs": [{{"type": "movie", "id": "{}", "name": "{}"}}]}})",
                       id, name, name, catalog_id, catalog_name);
}

std::string previews(int first) {
    std::string metas;
    for (int k = 0; k < 20; ++k)
        metas += fmt::format(R"({}{{"id": "tt{}", "type": "movie", "name": "Title {}", "poster": "https://img.test/{}.jpg"}})",
                             k ? "," : "", first + k, k, k);
    return R"({"metas": [)" + metas + "]}";
}

// The built-in catalogue at /manifest.json, the one to install at /fresh/manifest.json.
class LocalAddons {
public:
    LocalAddons() {
        server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
        server_.Get(".*", [](const httplib::Request& request, httplib::Response& response) {
            static const std::regex catalog(R"((/fresh)?/catalog/movie/(\w+)\.json)");
            std::smatch match;
            if (request.path == "/manifest.json")
                response.set_content(manifest("home", "Home", "top", "Top Movies"), "application/json");
            else if (request.path == "/fresh/manifest.json")
                response.set_content(manifest("fresh", "Fresh", "fresh", "Fresh Picks"), "application/json");
            else if (std::regex_match(request.path, match, catalog))
                response.set_content(previews(match[1].matched ? 5000 : 1000), "application/json");
            else response.status = 404;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the bench add-on could not bind");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~LocalAddons() {
        server_.stop();
        thread_.join();
    }
    std::string url(const char* path) const { return fmt::format("http://127.0.0.1:{}{}", port_, path); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

bool shows_fresh_row(const PageContent& content) {
    for (const PageRegion& region : content.regions)
        if (const auto* row = std::get_if<RowRegion>(&region); row && row->title.find("Fresh Picks") != std::string::npos &&
                                                               !row->items.empty())
            return true;
    return false;
}

void BM_InstallToForYouRow(benchmark::State& state) {
    LocalAddons addons;
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("nortavine-install-bench-{}", ::getpid());
    std::filesystem::remove_all(folder);
    LinkedModules modules;
    modules.emplace_back("catalogs", new_catalogs_module(addons.url("/manifest.json")));
    modules.emplace_back("for-you", new_for_you_module());
    modules.emplace_back("library", new_library_module());
    modules.emplace_back("settings", new_settings_module());
    modules.emplace_back("watch-progress", new_watch_progress_module());
    auto started = ModuleHost::start(composition(), std::move(modules), folder);
    if (!started) throw std::runtime_error(started.error());
    ModuleHost& host = **started;
    auto reader = host.capabilities();
    auto installs = *require_service(*reader, capability_catalog_addons());
    auto page = *require_service(*reader, capability_for_you_page());
    const std::string address = addons.url("/fresh/manifest.json");

    // For you once without the add-on: its row is not there.
    auto before = wait_for_task(host.runtime(), page->page_content(PageRequest{kWho, {}, {}, 0}));
    if (!before.is_ready() || shows_fresh_row(before.value())) throw std::runtime_error("the page before is wrong");

    double reloads = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto installed = wait_for_task(host.runtime(), installs->add_catalog_addon(kWho, address));
        if (!installed) throw std::runtime_error("the install failed: " + installed.error().message);
        int loads = 0;
        bool shown = false;
        while (!shown && loads < kMostReloads) {
            auto content = wait_for_task(host.runtime(), page->page_content(PageRequest{kWho, {}, {}, 0}));
            ++loads;
            shown = content.is_ready() && shows_fresh_row(content.value());
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!shown) throw std::runtime_error("For you never showed the installed add-on's row");
        state.SetIterationTime(took.count());
        reloads += loads;
        // Untimed: the add-on goes again, so the next iteration installs it anew.
        if (!wait_for_task(host.runtime(), installs->remove_catalog_addon(kWho, installed->url)))
            throw std::runtime_error("the remove failed");
    }
    state.counters["reloads"] = reloads / static_cast<double>(state.iterations());
    started->reset();
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_InstallToForYouRow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
