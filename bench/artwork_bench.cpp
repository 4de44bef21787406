// 1,000 distinct 600 x 900 JPEG posters from a local server: through the artwork loader (its
// tables, bound on loads in flight, byte-bounded cache and the round trip to the UI thread),
// against the same fetches and decodes in a plain loop on the same runtime pools with the same
// number of loads at once. Each iteration asks for addresses never asked before, so nothing
// comes from a cache. The summary after the runs gives the ratio of the two and the loader's
// peak memory (the process's resident high-water mark over its size before the first run)
// against the cache bound plus 64 MiB.
// The runtime's headers before Qt's: Qt defines `slots` as a keyword.
#include "nortavine/network/request.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"

#include "artwork/artwork_loader.hpp"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace nortavine;
using namespace nortavine::desktop;
using namespace std::chrono_literals;

constexpr int kPosters = 1000;
const std::size_t kInFlight = ArtworkLoaderOptions{}.max_in_flight;
const std::size_t kCacheBytes = ArtworkLoaderOptions{}.cache_bytes;

// One poster with some detail in it, so that decoding costs what a real one does.
std::string poster_bytes() {
    QImage image(600, 900, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 255) / 600, (y * 255) / 900, static_cast<int>(random() % 64) + 96);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 85)) throw std::runtime_error("the poster could not be made");
    return bytes.toStdString();
}

class PosterServer {
public:
    PosterServer() : body_(poster_bytes()) {
        server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
        server_.Get(R"(/poster/\d+/\d+\.jpg)", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(body_, "image/jpeg");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the poster server could not bind");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~PosterServer() {
        server_.stop();
        thread_.join();
    }
    // Addresses no run has asked for before.
    std::vector<std::string> fresh_addresses() {
        const int round = round_++;
        std::vector<std::string> addresses;
        addresses.reserve(kPosters);
        for (int i = 0; i < kPosters; ++i)
            addresses.push_back(fmt::format("http://127.0.0.1:{}/poster/{}/{}.jpg", port_, round, i));
        return addresses;
    }
    std::size_t poster_size() const { return body_.size(); }

private:
    std::string body_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    int round_ = 0;
};

std::size_t status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::string(field).size()));
    return 0;
}

// Sets the resident high-water mark back to the present size.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Shared {
    QGuiApplication* app = nullptr;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<PosterServer> server;
    double loader_seconds = 0;
    double plain_seconds = 0;
    std::size_t rss_before_kib = 0;
    std::size_t peak_kib = 0;
    std::size_t most_cached_bytes = 0;
};

Shared& shared() {
    static Shared* state = [] {
        auto* s = new Shared;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "artwork_bench";
        static char* argv[] = {name, nullptr};
        s->app = new QGuiApplication(argc, argv);
        auto runtime = Runtime::start();
        if (!runtime) throw std::runtime_error(runtime.error());
        s->runtime = std::move(*runtime);
        s->server = std::make_unique<PosterServer>();
        return s;
    }();
    return *state;
}

void BM_Loader(benchmark::State& state) {
    auto& s = shared();
    bool first = s.peak_kib == 0;
    for (auto _ : state) {
        auto addresses = s.server->fresh_addresses();
        if (first) {
            reset_peak();
            s.rss_before_kib = status_kib("VmRSS:");
        }
        const auto start = std::chrono::steady_clock::now();
        int answered = 0;
        int failed = 0;
        {
            // The UI thread waits in its event loop, as the app's does, until the last answer.
            QEventLoop loop;
            ArtworkLoader loader(s.runtime->handle(), ArtworkLoaderOptions{});
            const bool measure = first;
            auto answer = [&](bool ok) {
                ++(ok ? answered : failed);
                if (measure) s.most_cached_bytes = std::max(s.most_cached_bytes, loader.cached_bytes());
                if (answered + failed == kPosters) loop.quit();
            };
            for (auto& address : addresses)
                loader.request_artwork(
                    std::move(address), ArtworkSize::Portrait, 1, [&answer](const ArtworkPicture&) { answer(true); },
                    ArtworkPriority::Visible, [&answer] { answer(false); });
            if (answered + failed < kPosters) loop.exec();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (failed) throw std::runtime_error(fmt::format("{} posters failed", failed));
        if (first) {
            s.peak_kib = status_kib("VmHWM:");
            first = false;
        }
        state.SetIterationTime(took.count());
        s.loader_seconds += took.count();
    }
    s.loader_seconds /= static_cast<double>(state.iterations());
    state.counters["posters/s"] = kPosters / s.loader_seconds;
}

struct PlainRun {
    std::vector<std::string> addresses;
    std::atomic<std::size_t> next{0};
    std::atomic<int> failed{0};
    std::shared_ptr<const ArtworkFetchSettings> settings = std::make_shared<ArtworkFetchSettings>();
};

// One of the loop's lanes: the next address, fetched and decoded exactly as the loader does.
Task<void> plain_lane(RuntimeHandle runtime, std::shared_ptr<PlainRun> run) {
    while (true) {
        const std::size_t index = run->next.fetch_add(1);
        if (index >= run->addresses.size()) co_return;
        auto picture = co_await fetch_artwork(runtime, run->addresses[index], ArtworkSize::Portrait, run->settings);
        if (!picture) run->failed.fetch_add(1);
    }
}

Task<void> plain_loop(RuntimeHandle runtime, std::shared_ptr<PlainRun> run) {
    std::vector<Task<void>> lanes;
    for (std::size_t i = 0; i < kInFlight; ++i) lanes.push_back(plain_lane(runtime, run));
    co_await gather(std::move(lanes));
}

void BM_PlainLoop(benchmark::State& state) {
    auto& s = shared();
    for (auto _ : state) {
        auto run = std::make_shared<PlainRun>();
        run->addresses = s.server->fresh_addresses();
        const auto start = std::chrono::steady_clock::now();
        wait_for_task(s.runtime->handle(), plain_loop(s.runtime->handle(), run), std::chrono::minutes(5));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (run->failed) throw std::runtime_error(fmt::format("{} posters failed", run->failed.load()));
        state.SetIterationTime(took.count());
        s.plain_seconds += took.count();
    }
    s.plain_seconds /= static_cast<double>(state.iterations());
    state.counters["posters/s"] = kPosters / s.plain_seconds;
}

// The loader first: its first run is the one whose memory is measured, in a process that has
// decoded nothing before.
BENCHMARK(BM_Loader)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& s = shared();
    if (s.loader_seconds > 0 && s.plain_seconds > 0)
        std::printf("loader / plain loop: %.3f (aim at most 1.3)\n", s.loader_seconds / s.plain_seconds);
    if (s.peak_kib > 0) {
        const double peak_mib = static_cast<double>(s.peak_kib - std::min(s.peak_kib, s.rss_before_kib)) / 1024.0;
        const double bound_mib = static_cast<double>(kCacheBytes) / (1024.0 * 1024.0) + 64.0;
        std::printf("poster body %zu bytes; cache bound %.0f MiB, most cached %.1f MiB\n", s.server->poster_size(),
                    static_cast<double>(kCacheBytes) / (1024.0 * 1024.0),
                    static_cast<double>(s.most_cached_bytes) / (1024.0 * 1024.0));
        std::printf("loader peak memory over the process before it: %.1f MiB (aim within %.0f MiB); peak resident %.1f MiB\n",
                    peak_mib, bound_mib, static_cast<double>(s.peak_kib) / 1024.0);
    }
    s.runtime->shutdown();
    s.server.reset();
    shutdown_shared_http_client();
    return 0;
}
