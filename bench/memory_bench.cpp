// The idle app's memory: the app on For you, settled, for the seeded household of
// scripts/try-browse (its local add-on's catalogue and posters on 127.0.0.1, accounts and a
// library made by seed_library), against a bare Qt Quick window that loads the same fonts and
// QML modules (memory_bare_window). Each is a fresh process, the two alternated round by round;
// once it has settled (NORTAVINE_BENCH_SETTLE_S seconds after it started, default 20) its
// VmRSS and VmHWM (/proc/PID/status) and its PSS with the anonymous and file parts of it
// (/proc/PID/smaps_rollup) are read, then it is asked to quit (SIGTERM).
//
// Several builds of the app may be measured in the same run (a before and an after):
// NORTAVINE_BENCH_APP_BUILDS lists build folders separated by ':' (each with bin/nortavine and
// bin/seed_library), by default this build's. NORTAVINE_BENCH_ROUNDS sets the rounds (default 5).
// NORTAVINE_BENCH_SMAPS=1 prints, for each process, where its resident memory lies (the heap and
// other anonymous memory, the libraries and other files, the GPU driver's buffers).
//
// Run under a display with Mesa's software OpenGL, pinned to a few cores:
//   Xvfb :73 -screen 0 1920x1080x24 &
//   env -u QT_QUICK_BACKEND -u QT_QPA_PLATFORM QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 DISPLAY=:73
//     taskset -c 10-11 build-rel/bench/memory_bench
#include "test_clips.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------- reading /proc

// A "Name:   123 kB" field of a /proc file, in KiB, or nothing.
std::optional<std::size_t> proc_kib(const std::string& file, std::string_view field) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10);
    return std::nullopt;
}

struct Sample {
    double rss_mib = 0;
    double hwm_mib = 0;
    double pss_mib = 0;
    double pss_anon_mib = 0;
    double pss_file_mib = 0;
};

std::optional<Sample> sample(pid_t pid) {
    const std::string base = fmt::format("/proc/{}/", pid);
    const auto rss = proc_kib(base + "status", "VmRSS");
    const auto hwm = proc_kib(base + "status", "VmHWM");
    const auto pss = proc_kib(base + "smaps_rollup", "Pss");
    if (!rss || !hwm || !pss) return std::nullopt;
    Sample out;
    out.rss_mib = static_cast<double>(*rss) / 1024;
    out.hwm_mib = static_cast<double>(*hwm) / 1024;
    out.pss_mib = static_cast<double>(*pss) / 1024;
    out.pss_anon_mib = static_cast<double>(proc_kib(base + "smaps_rollup", "Pss_Anon").value_or(0)) / 1024;
    out.pss_file_mib = static_cast<double>(proc_kib(base + "smaps_rollup", "Pss_File").value_or(0)) / 1024;
    return out;
}

// Where a process's resident memory lies, by kind of mapping, printed to the error output.
void print_mappings(pid_t pid, const std::string& name) {
    std::ifstream in(fmt::format("/proc/{}/smaps", pid));
    std::map<std::string, std::size_t> kib;
    std::map<std::string, std::size_t> by_file;
    std::string line;
    std::string kind = "other";
    std::string file;
    while (std::getline(in, line)) {
        const std::string first = line.substr(0, line.find(' '));
        const bool header = first.find('-') != std::string::npos && first.find(':') == std::string::npos;
        if (header) {
            std::istringstream fields(line);
            std::string range, perms, offset, device, inode;
            fields >> range >> perms >> offset >> device >> inode;
            file.clear();
            std::getline(fields >> std::ws, file);
            if (file.empty()) kind = "anonymous (malloc arenas, thread stacks, JS heap)";
            else if (file == "[heap]") kind = "[heap] (the main arena)";
            else if (file == "[stack]") kind = "[stack]";
            else if (file.starts_with("/dev/dri") || file.starts_with("/memfd") || file.starts_with("/dev/shm"))
                kind = "GPU and shared buffers";
            else if (file.find(".so") != std::string::npos) kind = "libraries";
            else if (file.starts_with("[")) kind = file;
            else kind = "other files";
            continue;
        }
        if (line.starts_with("Rss:")) {
            const std::size_t value = std::strtoull(line.c_str() + 4, nullptr, 10);
            kib[kind] += value;
            if (kind == "libraries") by_file[std::filesystem::path(file).filename().string()] += value;
        }
    }
    std::fprintf(stderr, "%s (pid %d), resident memory by mapping:\n", name.c_str(), pid);
    for (const auto& [what, value] : kib) std::fprintf(stderr, "  %8.1f MiB  %s\n", static_cast<double>(value) / 1024, what.c_str());
    std::vector<std::pair<std::size_t, std::string>> files;
    for (const auto& [what, value] : by_file) files.emplace_back(value, what);
    std::ranges::sort(files, std::greater{});
    for (std::size_t i = 0; i < std::min<std::size_t>(files.size(), 12); ++i)
        std::fprintf(stderr, "      %6.1f MiB  %s\n", static_cast<double>(files[i].first) / 1024, files[i].second.c_str());
}

// The child of `parent` whose command name is `name`, or 0.
pid_t child_named(pid_t parent, std::string_view name) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid_text = entry.path().filename().string();
        if (pid_text.empty() || !std::isdigit(static_cast<unsigned char>(pid_text[0]))) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        const auto open = text.find('(');
        const auto close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > text.size()) continue;
        const std::string_view comm(text.data() + open + 1, close - open - 1);
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && comm == name) return static_cast<pid_t>(std::stoi(pid_text));
    }
    return 0;
}

// ---------------------------------------------------------------- one process

double settle_seconds() {
    const char* text = std::getenv("NORTAVINE_BENCH_SETTLE_S");
    const double seconds = text ? std::atof(text) : 0;
    return seconds > 0 ? seconds : 20;
}

struct Variant {
    std::string name;
    std::string build; // empty: the bare window
};

// Runs one fresh process of `variant` until it has settled and answers its figures; the problem
// otherwise.
std::optional<Sample> measure(const Variant& variant, std::string& problem) {
    const auto log = std::filesystem::temp_directory_path() / fmt::format("nortavine-memory-{}-{}.log", ::getpid(), variant.name);
    const bool bare = variant.build.empty();
    const pid_t started = bare ? nortavine::testing_support::clip_detail::start_program({NORTAVINE_BARE_MEMORY_PATH}, log)
                               : nortavine::testing_support::clip_detail::start_program({"bash", NORTAVINE_SOURCE_DIR "/scripts/try-browse", "--no-build"}, log,
                                              {"NORTAVINE_RUN_BUILD_DIR=" + variant.build});
    if (started == 0) {
        problem = variant.name + " could not be started";
        return std::nullopt;
    }
    const auto start = Clock::now();
    pid_t measured = bare ? started : 0;
    // The seeding and the servers come first: the app is the script's child once they answer.
    while (measured == 0 && Clock::now() - start < 60s) {
        if (::waitpid(started, nullptr, WNOHANG) == started) {
            problem = variant.name + " ended before the app started (see " + log.string() + ")";
            return std::nullopt;
        }
        std::this_thread::sleep_for(50ms);
        measured = child_named(started, "nortavine");
    }
    std::optional<Sample> out;
    if (measured != 0) {
        const auto app_start = Clock::now();
        const auto settle = std::chrono::duration<double>(settle_seconds());
        while (Clock::now() - app_start < settle && ::kill(measured, 0) == 0) std::this_thread::sleep_for(100ms);
        out = sample(measured);
        if (out && std::getenv("NORTAVINE_BENCH_SMAPS")) print_mappings(measured, variant.name);
        ::kill(measured, SIGTERM);
    }
    int status = 0;
    const auto stop = Clock::now();
    while (::waitpid(started, &status, WNOHANG) == 0) {
        if (Clock::now() - stop > 20s) {
            ::kill(started, SIGKILL);
            ::waitpid(started, &status, 0);
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    if (!out) problem = variant.name + " gave no figures (see " + log.string() + ")";
    else std::filesystem::remove(log);
    return out;
}

// ---------------------------------------------------------------- the figures

struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

Spread spread_of(std::vector<double> values) {
    if (values.empty()) return {};
    std::ranges::sort(values);
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

std::vector<Variant> variants() {
    std::vector<Variant> out{{"bare", {}}};
    const char* builds = std::getenv("NORTAVINE_BENCH_APP_BUILDS");
    std::string list = builds && *builds ? builds : NORTAVINE_BUILD_DIR;
    std::size_t at = 0;
    int n = 0;
    while (at <= list.size()) {
        const std::size_t colon = std::min(list.find(':', at), list.size());
        if (colon > at) {
            const std::string build = list.substr(at, colon - at);
            out.push_back({n == 0 && list.find(':') == std::string::npos ? std::string("app") : fmt::format("app{}", n),
                           std::filesystem::absolute(build).string()});
            ++n;
        }
        at = colon + 1;
    }
    return out;
}

int rounds() {
    const char* text = std::getenv("NORTAVINE_BENCH_ROUNDS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 5;
}

void BM_IdleMemory(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under Xvfb (see the head of memory_bench.cpp)");
        return;
    }
    const std::vector<Variant> all = variants();
    std::map<std::string, std::vector<Sample>> samples;
    std::string problem;
    for (auto _ : state) {
        for (int round = 0; round < rounds() && problem.empty(); ++round) {
            // Alternated: each round starts with the next variant.
            for (std::size_t i = 0; i < all.size() && problem.empty(); ++i) {
                const Variant& variant = all[(i + static_cast<std::size_t>(round)) % all.size()];
                if (auto figures = measure(variant, problem)) {
                    samples[variant.name].push_back(*figures);
                    std::fprintf(stderr, "round %d %-6s rss %7.1f hwm %7.1f pss %7.1f (anon %7.1f file %6.1f) MiB\n", round,
                                 variant.name.c_str(), figures->rss_mib, figures->hwm_mib, figures->pss_mib,
                                 figures->pss_anon_mib, figures->pss_file_mib);
                }
            }
        }
        state.SetIterationTime(1);
    }
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const auto field = [](const std::vector<Sample>& list, double Sample::*member) {
        std::vector<double> values;
        for (const Sample& s : list) values.push_back(s.*member);
        return spread_of(values);
    };
    const Spread bare_rss = field(samples["bare"], &Sample::rss_mib);
    const Spread bare_pss = field(samples["bare"], &Sample::pss_mib);
    std::printf("%-6s %28s %28s %28s %10s\n", "", "VmRSS MiB median [min-max]", "VmHWM MiB median [min-max]",
                "PSS MiB median [min-max]", "RSS/bare");
    for (const Variant& variant : all) {
        const auto& list = samples[variant.name];
        const Spread rss = field(list, &Sample::rss_mib);
        const Spread hwm = field(list, &Sample::hwm_mib);
        const Spread pss = field(list, &Sample::pss_mib);
        const Spread anon = field(list, &Sample::pss_anon_mib);
        std::printf("%-6s %10.1f [%6.1f-%6.1f]   %10.1f [%6.1f-%6.1f]   %10.1f [%6.1f-%6.1f]   %8.2fx  (PSS anon %.1f)\n",
                    variant.name.c_str(), rss.median, rss.min, rss.max, hwm.median, hwm.min, hwm.max, pss.median, pss.min,
                    pss.max, bare_rss.median > 0 ? rss.median / bare_rss.median : 0, anon.median);
        state.counters[variant.name + "_rss_mib"] = rss.median;
        state.counters[variant.name + "_hwm_mib"] = hwm.median;
        state.counters[variant.name + "_pss_mib"] = pss.median;
        if (!variant.build.empty()) {
            state.counters[variant.name + "_rss_x"] = bare_rss.median > 0 ? rss.median / bare_rss.median : 0;
            state.counters[variant.name + "_pss_x"] = bare_pss.median > 0 ? pss.median / bare_pss.median : 0;
        }
    }
    for (const Variant& variant : all)
        if (!variant.build.empty()) std::printf("%s is %s\n", variant.name.c_str(), variant.build.c_str());
    std::fflush(stdout);
}

} // namespace

BENCHMARK(BM_IdleMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
