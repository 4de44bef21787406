// Process start to the first rendered frame: the app against a bare Qt Quick window, each
// started as a fresh process that writes one byte to a pipe when its first frame is on screen.
// The two are started in turn (bare, app, bare, app ...) so that whatever else the machine does
// falls on both alike; the figures are the medians, the spread (min-max and the quartiles) and
// the ratio of the medians.
// Run under a display: `Xvfb :90 & DISPLAY=:90 startup_bench`.
// NORTAVINE_STARTUP_OTHER_APP names a second build of the app, started in the same turns, to
// compare two builds in one run (its figures are "other_*").
#include "bench_figures.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Starts `path`, waits for its first-frame byte and its exit; answers the seconds to the byte,
// or a negative value when it never came.
double time_to_first_frame(const char* path, const std::filesystem::path& data) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    env_text.push_back(fmt::format("NORTAVINE_FIRST_FRAME_FD={}", fds[1]));
    env_text.push_back(fmt::format("NORTAVINE_DATA_DIR={}", data.string()));
    env_text.push_back("NORTAVINE_CREDENTIALS=memory");
    env_text.push_back("NORTAVINE_BUILTIN_CATALOG_ADDON=http://127.0.0.1:9/manifest.json");
    std::vector<char*> env;
    for (auto& text : env_text) env.push_back(text.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(path), nullptr};
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = ::posix_spawn(&pid, path, &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    double seconds = -1;
    if (spawned == 0) {
        pollfd wait_for{fds[0], POLLIN, 0};
        char byte = 0;
        if (::poll(&wait_for, 1, 30'000) == 1 && ::read(fds[0], &byte, 1) == 1)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(fds[0]);
    return seconds;
}

// The value at fraction `at` (0..1) of the sorted `values`, taken as the nearest rank.
double quantile(std::vector<double> values, double at) {
    if (values.empty()) return 0;
    std::ranges::sort(values);
    const auto rank = static_cast<std::size_t>(at * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

struct Contender {
    std::string name;
    std::string path;
    std::filesystem::path data;
    std::vector<double> milliseconds;
};

void add_figures(nortavine::bench::Figures& figures, benchmark::State& state, const Contender& contender) {
    const auto& times = contender.milliseconds;
    const double median = nortavine::bench::median_of(times);
    figures[contender.name + "_median_ms"] = median;
    figures[contender.name + "_min_ms"] = quantile(times, 0);
    figures[contender.name + "_q1_ms"] = quantile(times, 0.25);
    figures[contender.name + "_q3_ms"] = quantile(times, 0.75);
    figures[contender.name + "_max_ms"] = quantile(times, 1);
    state.counters[contender.name + "_ms"] = median;
}

// `state.range(0)` turns, each starting every contender once in a fresh process, after one turn
// that is not counted (it fills the page cache).
void BM_FirstFrameAlternated(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    const auto base = std::filesystem::temp_directory_path() / ("nortavine-startup-" + std::to_string(::getpid()));
    std::vector<Contender> contenders;
    contenders.push_back({"bare", NORTAVINE_BARE_PATH, base / "bare", {}});
    contenders.push_back({"app", NORTAVINE_APP_PATH, base / "app", {}});
    if (const char* other = std::getenv("NORTAVINE_STARTUP_OTHER_APP"); other && *other)
        contenders.push_back({"other", other, base / "other", {}});
    const auto turns = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int turn = -1; turn < turns; ++turn) {
            // The order inside a turn changes too, so that neither always follows the other.
            for (std::size_t i = 0; i < contenders.size(); ++i) {
                auto& contender = contenders[(i + static_cast<std::size_t>(turn + 1)) % contenders.size()];
                const double seconds = time_to_first_frame(contender.path.c_str(), contender.data);
                if (seconds < 0) {
                    state.SkipWithError(("no first frame from " + contender.name).c_str());
                    return;
                }
                if (turn >= 0) contender.milliseconds.push_back(seconds * 1000);
            }
        }
    }
    nortavine::bench::Figures figures;
    for (const auto& contender : contenders) add_figures(figures, state, contender);
    const double bare = figures["bare_median_ms"];
    if (bare > 0) {
        for (const auto& contender : contenders) {
            if (contender.name == "bare") continue;
            figures[contender.name + "_ratio"] = figures[contender.name + "_median_ms"] / bare;
            state.counters[contender.name + "_ratio"] = figures[contender.name + "_ratio"];
        }
    }
    std::fprintf(stderr, "%s\n", nortavine::bench::print(figures).c_str());
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
}

} // namespace

BENCHMARK(BM_FirstFrameAlternated)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
