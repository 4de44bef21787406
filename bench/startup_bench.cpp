// Process start to the first rendered frame: the app against a bare Qt Quick window, each
// started as a fresh process that writes one byte to a pipe when its first frame is on screen.
// Run under a display: `Xvfb :90 & DISPLAY=:90 startup_bench`.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <poll.h>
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
    env_text.push_back("NORTAVINE_FIRST_FRAME_FD=" + std::to_string(fds[1]));
    env_text.push_back("NORTAVINE_DATA_DIR=" + data.string());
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

void run(benchmark::State& state, const char* path) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    const auto data = std::filesystem::temp_directory_path() / ("nortavine-startup-" + std::to_string(::getpid()));
    for (auto _ : state) {
        const double seconds = time_to_first_frame(path, data);
        if (seconds < 0) {
            state.SkipWithError("no first frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
}

void BM_BareWindowFirstFrame(benchmark::State& state) { run(state, NORTAVINE_BARE_PATH); }
void BM_AppFirstFrame(benchmark::State& state) { run(state, NORTAVINE_APP_PATH); }

} // namespace

BENCHMARK(BM_BareWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AppFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
