// Importing a large Trakt watched history end to end: 5,000 series with 50,000 watched
// episodes (and no films) served by a local 127.0.0.1 server in Trakt's reply shape, imported
// through the Trakt card's import action of a running host, every title marked watched event
// published on the bus to a counting subscriber. Prints the time of each run and the peak
// resident memory (VmHWM) of this process before the first import and after it.
//   trakt_import_bench [runs]
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/trakt.hpp"
#include "nortavine/network/request.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/system/credential_store.hpp"

#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace nortavine;

constexpr int kSeries = 5'000;
constexpr int kSeasons = 2;
constexpr int kEpisodesPerSeason = 5; // 5,000 x 2 x 5 = 50,000 episodes

std::string watched_shows() {
    std::string out = "[";
    for (int s = 0; s < kSeries; ++s) {
        if (s > 0) out += ',';
        out += fmt::format(R"({{"plays":{},"last_watched_at":"2024-03-{:02}T20:15:00.000Z","last_updated_at":)"
                           R"("2024-03-{:02}T20:15:00.000Z","reset_at":null,"show":{{"title":"Series {}","year":{},)"
                           R"("ids":{{"trakt":{},"slug":"series-{}","tvdb":{},"imdb":"tt{}","tmdb":{},"tvrage":null}}}},)"
                           R"("seasons":[)",
                           kSeasons * kEpisodesPerSeason, s % 28 + 1, s % 28 + 1, s, 1990 + s % 35, 1000 + s, s,
                           70000 + s, 2000000 + s, 90000 + s);
        for (int season = 1; season <= kSeasons; ++season) {
            if (season > 1) out += ',';
            out += fmt::format(R"({{"number":{},"episodes":[)", season);
            for (int e = 1; e <= kEpisodesPerSeason; ++e) {
                if (e > 1) out += ',';
                out += fmt::format(R"({{"number":{},"plays":1,"last_watched_at":"2024-03-01T20:15:00.000Z"}})", e);
            }
            out += "]}";
        }
        out += "]}";
    }
    out += ']';
    return out;
}

long vm_hwm_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

const std::vector<CompositionEntry>& table() {
    static const std::vector<CompositionEntry> entries{
        {"trakt", "Trakt", "0.1.0", {"CatalogSourceTrakt@1", "ConnectionTrakt@1", "CollectionResolverTrakt@1"}, {}, {}, {}},
        {"counter", "Counter", "0.1.0", {}, {}, {}, {}},
    };
    return entries;
}

class Counter final : public Module {
public:
    explicit Counter(std::atomic<std::uint64_t>& count) : count_(count) {}
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto* count = &count_;
        auto subscriber = [count](const HostEvent& event) {
            if (std::holds_alternative<MarkedWatched>(event)) count->fetch_add(1, std::memory_order_relaxed);
        };
        context.event_bus()->subscribe(std::move(subscriber));
        return {};
    }

private:
    std::atomic<std::uint64_t>& count_;
};

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const std::string shows = watched_shows();
    httplib::Server server;
    server.Get("/sync/watched/movies", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("[]", "application/json");
    });
    server.Get("/sync/watched/shows", [&shows](const httplib::Request&, httplib::Response& response) {
        // Sent uncompressed: the server's own compression would be most of what is measured.
        // Sent straight from the one string: a copy per reply would count in the peak memory.
        auto provide = [&shows](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(shows.data() + offset, std::min(length, shows.size() - offset));
        };
        response.set_content_provider(shows.size(), "application/octet-stream", std::move(provide));
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    auto credentials = std::make_shared<MemoryCredentialStore>();
    const auto account = AccountId{0x1234, 0x5678};
    const auto identity = IdentityState::account(account);
    (void)credentials->write("trakt-client", R"({"id":"bench-client","secret":"bench-secret"})");
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    (void)credentials->write("trakt-token:" + fmt_account_id(account) + ":default",
                             fmt::format(R"({{"access":"a","refresh":"r","expires_at":{},"username":"bench","lifetime":86400}})",
                                         now.count() + 80'000));

    const auto folder = std::filesystem::temp_directory_path() / fmt::format("nortavine-trakt-bench-{}", ::getpid());
    std::atomic<std::uint64_t> published{0};
    int status = 0;
    {
        TraktOptions options;
        options.api_address = fmt::format("http://127.0.0.1:{}", port);
        LinkedModules modules;
        modules.emplace_back("trakt", new_trakt_module(credentials, std::move(options)));
        modules.emplace_back("counter", std::make_unique<Counter>(published));
        auto host = ModuleHost::start(table(), std::move(modules), folder);
        if (!host) {
            std::fprintf(stderr, "the host did not start: %s\n", host.error().c_str());
            return 1;
        }
        auto card = require_service<ConnectionService>(*(*host)->capabilities(), CapabilityKey{"ConnectionTrakt", 1});
        if (!card) return 1;
        std::shared_ptr<ConnectionService> connection = *card;

        std::printf("history: %d series, %d episodes, %.1f MB of JSON\n", kSeries,
                    kSeries * kSeasons * kEpisodesPerSeason, static_cast<double>(shows.size()) / 1e6);
        const long before = vm_hwm_kib();
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            published = 0;
            const auto start = std::chrono::steady_clock::now();
            auto answer = wait_for_task((*host)->runtime(), connection->action(identity, "import"),
                                        std::chrono::minutes(5));
            const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (!answer) {
                std::fprintf(stderr, "import failed: %s\n", answer.error().message.c_str());
                status = 1;
                break;
            }
            times.push_back(took);
            std::printf("run %d: %.1f ms, %llu events, \"%s\"\n", run + 1, took,
                        static_cast<unsigned long long>(published.load()), answer->c_str());
            if (run == 0) {
                const long after = vm_hwm_kib();
                std::printf("peak memory (VmHWM): %ld KiB before the first import, %ld KiB after (+%ld KiB)\n", before,
                            after, after - before);
            }
        }
        if (!times.empty()) {
            std::ranges::sort(times);
            std::printf("import: best %.1f ms, median %.1f ms over %zu runs\n", times.front(), times[times.size() / 2],
                        times.size());
        }
    }
    shutdown_shared_http_client();
    server.stop();
    serving.join();
    std::filesystem::remove_all(folder);
    return status;
}
