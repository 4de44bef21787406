// The app idle on For you: a fresh process with a fresh data folder, its built-in catalogue add-on
// served by this program on 127.0.0.1 (six catalogues of 20 titles with posters and backdrops),
// left alone until the page has settled, then the CPU it uses over a quiet window (60 s):
//
//   cpu_pct      the process's utime+stime (/proc/PID/stat) over the window, in % of one core;
//   run_pct      the same from the scheduler's nanosecond counts (/proc/PID/task/*/schedstat),
//                for the threads alive at both ends: finer than the stat's 10 ms ticks;
//   wakes_per_s  the voluntary context switches of all threads over the window, per second;
//   and for every thread its name, its run time and its wakes, so that the report names who wakes.
//
// "Settled": the add-on has been asked for its manifest and catalogues, nothing has been asked of
// it for 5 s and the process used less than 5 % of a core over the last second (at most 90 s).
// Every outside service the app asks is pointed at the same local server (anything but the add-on
// gets 404), so nothing leaves the machine.
//
// Several builds are compared in one run, alternated in fresh processes (A B, then B A, ...):
//   NORTAVINE_IDLE_APPS="before=/path/to/old/nortavine,after=build-rel/bin/nortavine"
// (default: this build's app, as "app"). NORTAVINE_BENCH_ROUNDS (default 3) rounds per app,
// NORTAVINE_IDLE_SECONDS (default 60) the window. Each app's median, minimum and maximum are
// counters; the per-thread table of each app's median run is printed.
// Run under a display with software OpenGL, on cores of its own:
//   Xvfb :74 -screen 0 1920x1080x24 &
//   env -u QT_QUICK_BACKEND -u QT_QPA_PLATFORM QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 DISPLAY=:74
//     taskset -c 12-13 build-rel/bench/idle_bench   (one command line)
#include "bench_figures.hpp"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Measures how much CPU an idle app uses and which of its threads wake. The benchmark body starts
// one local HTTP server, then runs each app in turn as a child process whose environment points at
// that server. For each run it waits until the server's request counters and the child's CPU use
// fall quiet, then takes two /proc samples a window apart and subtracts them. The server's atomic
// counters are the state shared between its worker threads and the measuring thread, and they are
// reset before each child starts. Results are grouped by app name and reduced to medians after the
// last round.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kCatalogues = 6;
constexpr int kTitles = 20;

// ---------------------------------------------------------------- the add-on and the stand-ins

std::string picture(int hue, int width, int height) {
    // The QBuffer writes the PNG bytes straight into out, so out has to be declared first and
    // outlive it. The hue is wrapped to 0-359, the range fromHsl accepts.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsl(hue % 360, 140, 100));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out.toStdString();
}

// Answers the app's requests and counts them, so that measure can tell when the page has gone
// quiet. The counters are written on the server's worker threads and read from the measuring
// thread, hence the atomics.
class AddonServer {
public:
    AddonServer() : poster_(picture(200, 300, 450)), backdrop_(picture(20, 1280, 720)) {
        // Eight workers let several picture and catalogue requests be answered side by side.
        server_.new_task_queue = [] { return new httplib::ThreadPool(8); };
        // The pattern matches every path, so requests that end in a 404 are counted too and also
        // put off the quiet period. Counting comes after the answer has been filled in.
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
            asked_.fetch_add(1);
            last_asked_.store(Clock::now().time_since_epoch().count());
        });
        // The system picks a free port. It must be known before origin() is used, because the
        // catalogue replies and the child's environment are built from it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the add-on server could not bind");
        // The thread starts in the constructor's body, when all members it touches are
        // initialised. The wait below makes sure the server is running before a child can be
        // started or the destructor can call stop().
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~AddonServer() {
        // stop() makes listen_after_bind return, which lets join() finish. Destroying a
        // std::thread that is still joinable would end the program.
        server_.stop();
        thread_.join();
    }
    AddonServer(const AddonServer&) = delete;
    AddonServer& operator=(const AddonServer&) = delete;

    std::string origin() const { return fmt::format("http://127.0.0.1:{}", port_); }
    int asked() const { return asked_.load(); }
    int catalogues_asked() const { return catalogues_.load(); }
    // The time is kept as a raw steady-clock count so that it fits in an atomic, and is turned
    // back into a time point here. Before the first request it is the clock's epoch.
    Clock::time_point last_asked() const { return Clock::time_point(Clock::duration(last_asked_.load())); }
    // Called between children, so that the counts belong to one process. The time of the last
    // request is left alone; the settling test looks at it only once a catalogue has been counted
    // again.
    void reset() {
        asked_.store(0);
        catalogues_.store(0);
    }

private:
    void answer(const httplib::Request& request, httplib::Response& response) {
        // The optional group accepts extra path parts after the catalogue number, such as
        // c2/skip=20.json. They are ignored, so the same titles come back. Both patterns are
        // static, so they are compiled once, and regex_match requires the whole path to fit.
        static const std::regex catalog(R"(/addon/catalog/movie/c(\d+)(/.*)?\.json)");
        static const std::regex title(R"(/addon/meta/movie/(tt\d+)\.json)");
        std::smatch match;
        if (request.path == "/addon/manifest.json") {
            std::string catalogs;
            for (int i = 0; i < kCatalogues; ++i)
                catalogs += fmt::format(R"({}{{"type": "movie", "id": "c{}", "name": "Catalogue {}"}})", i ? "," : "", i, i);
            // In a fmt format string a doubled brace gives one literal brace, while a single pair
            // is a placeholder. A lone brace added to this JSON would break the format.
            response.set_content(fmt::format(R"({{"id": "org.bench.idle", "version": "1.0.0", "name": "Bench",
                "resources": ["catalog", {{"name": "meta", "types": ["movie"], "idPrefixes": ["tt"]}}],
                "types": ["movie"], "catalogs": [{}]}})",
                                             catalogs),
                                 "application/json");
        } else if (std::regex_match(request.path, match, catalog)) {
            catalogues_.fetch_add(1);
            const int c = std::stoi(match[1]);
            std::string metas;
            // Ids are spaced 100 apart per catalogue: catalogue 2, title 5 gives 1000 + 200 + 5,
            // tt1205. They stay distinct across catalogues while kTitles is at most 100. Picture
            // addresses use k alone, so all catalogues share the same 20 posters and 20 backdrops.
            for (int k = 0; k < kTitles; ++k)
                metas += fmt::format(R"({}{{"id": "tt{}", "type": "movie", "name": "Title {} {}", "poster": "{}/poster/{}.png",
                    "background": "{}/backdrop/{}.png", "description": "A title.", "releaseInfo": "2024"}})",
                                     k ? "," : "", 1000 + c * 100 + k, c, k, origin(), k, origin(), k);
            response.set_content(R"({"metas": [)" + metas + "]}", "application/json");
        } else if (std::regex_match(request.path, match, title)) {
            response.set_content(fmt::format(R"({{"meta": {{"id": "{}", "type": "movie", "name": "Title",
                "genres": ["Drama"], "description": "A title.", "background": "{}/backdrop/1.png",
                "poster": "{}/poster/1.png", "imdbRating": "7.5"}}}})",
                                             match[1].str(), origin(), origin()),
                                 "application/json");
        } else if (request.path.starts_with("/poster/")) {
            // The number in the path is not looked at: each poster address gets the same bytes,
            // encoded once in the constructor, so no encoding work happens while an app is being
            // measured.
            response.set_content(poster_, "image/png");
        } else if (request.path.starts_with("/backdrop/")) {
            response.set_content(backdrop_, "image/png");
        } else {
            response.status = 404;
        }
    }

    std::string poster_;
    std::string backdrop_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> asked_{0};
    std::atomic<int> catalogues_{0};
    std::atomic<Clock::rep> last_asked_{0};
};

// ---------------------------------------------------------------- reading /proc

struct ThreadSample {
    std::string name;
    double run_ns = 0;     // schedstat: time on a CPU
    long long woken = 0;   // voluntary context switches
    long long preempted = 0;
};

// One reading of the process's counters. They grow from the start of the process, so a figure for
// a window comes from subtracting two samples.
struct ProcessSample {
    double cpu_ticks = 0; // utime + stime of the whole process, dead threads included
    std::map<int, ThreadSample> threads;
};

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Finds the first "name:" in the text and reads the number after it; atoll skips the tab between
// them. A missing field gives 0. "voluntary_ctxt_switches:" is also the tail of the nonvoluntary
// line, so the right value depends on the kernel listing the voluntary line first.
long long status_field(const std::string& status, const std::string& name) {
    const auto at = status.find(name + ":");
    if (at == std::string::npos) return 0;
    return std::atoll(status.c_str() + at + name.size() + 1);
}

// Reads the process totals first, then walks its threads. A file that can't be read gives empty
// text, which turns into zeros, so a thread that ends during the walk may leave an entry with an
// empty name or zero counts.
ProcessSample sample(pid_t pid) {
    ProcessSample out;
    const std::filesystem::path proc = fmt::format("/proc/{}", pid);
    const std::string stat = read_text(proc / "stat");
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    if (const auto close = stat.rfind(')'); close != std::string::npos) {
        // The command name may itself contain spaces or parentheses, so splitting starts after the
        // last ')' and the space behind it. words[0] is then field 3, which puts utime (14) at
        // index 11 and stime (15) at index 12.
        std::istringstream fields(stat.substr(close + 2));
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        if (words.size() > 12) out.cpu_ticks = std::atof(words[11].c_str()) + std::atof(words[12].c_str());
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(proc / "task", error)) {
        const int tid = std::atoi(entry.path().filename().c_str());
        ThreadSample thread;
        thread.name = read_text(entry.path() / "comm");
        while (!thread.name.empty() && thread.name.back() == '\n') thread.name.pop_back();
        // schedstat holds several numbers on one line; atof stops at the first space and so takes
        // just the run time in nanoseconds.
        thread.run_ns = std::atof(read_text(entry.path() / "schedstat").c_str());
        const std::string status = read_text(entry.path() / "status");
        thread.woken = status_field(status, "voluntary_ctxt_switches");
        thread.preempted = status_field(status, "nonvoluntary_ctxt_switches");
        out.threads[tid] = thread;
    }
    return out;
}

// Turns clock ticks into a share of one core, so a process busy on two cores reads 200. With 100
// ticks a second, 30 ticks over 60 s are 100 * 30 / 100 / 60 = 0.5 %.
double cpu_percent_of(double ticks, double seconds) {
    return 100.0 * ticks / static_cast<double>(::sysconf(_SC_CLK_TCK)) / seconds;
}

// ---------------------------------------------------------------- one measured process

struct ThreadFigure {
    std::string name;
    int tid = 0;
    double run_ms = 0;
    double wakes_per_s = 0;
};

// The outcome of one child process. The figures from window_requests down are meaningful only when
// ok is true; otherwise problem says what went wrong.
struct Run {
    bool ok = false;
    std::string problem;
    double settle_s = 0;
    int requests = 0; // what the app asked of the local server before settling
    int catalogues = 0;
    int window_requests = 0; // asked of it while measured (a refresh or a keep-alive would show)
    double cpu_pct = 0;
    double run_pct = 0;
    double wakes_per_s = 0;
    std::vector<ThreadFigure> threads;
};

// The name is more than a label: it keys the collected runs, prefixes the counters and names the
// log file. Two apps given the same name would have their runs pooled.
struct App {
    std::string name;
    std::string path;
};

// Builds the child's environment as NAME=value strings: the caller's variables without the
// NORTAVINE_ ones, then the bench's own. Dropping the caller's first also means that no name set
// below appears twice.
std::vector<std::string> app_environment(const AddonServer& server, const std::filesystem::path& data) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::string_view(*e).starts_with("NORTAVINE_")) continue; // nothing of the caller's set-up
        env.emplace_back(*e);
    }
    const std::string outside = server.origin();
    env.push_back("NORTAVINE_DATA_DIR=" + data.string());
    env.push_back("NORTAVINE_CREDENTIALS=memory");
    env.push_back("NORTAVINE_BUILTIN_CATALOG_ADDON=" + outside + "/addon/manifest.json");
    env.push_back("NORTAVINE_IMDB_METADATA_URL=" + outside + "/addon");
    for (const char* name : {"NORTAVINE_UPDATE_URL", "NORTAVINE_WEBSITE_URL", "NORTAVINE_TMDB_API", "NORTAVINE_TMDB_IMAGES",
                             "NORTAVINE_IMDB_RATINGS_URL", "NORTAVINE_MDBLIST_URL", "NORTAVINE_MDBLIST_API_URL",
                             "NORTAVINE_TRAKT_API", "NORTAVINE_POSTER_IMAGES", "NORTAVINE_SIMKL_API",
                             "NORTAVINE_PLEX_ACCOUNT_API", "NORTAVINE_STREMIO_API", "NORTAVINE_INTRODB_URL",
                             "NORTAVINE_ANISKIP_URL", "NORTAVINE_ANIME_MAPPING_URL", "NORTAVINE_NHL_SCHEDULE_URL",
                             "NORTAVINE_ESPN_URL", "NORTAVINE_SPORTSDB_URL"})
        env.push_back(std::string(name) + "=" + outside);
    env.push_back("NORTAVINE_ANIME_TABLE_URL=" + outside + "/animeapi.tsv");
    env.push_back("NORTAVINE_ANIME_DUBS_URL=" + outside + "/dubbed_english.json");
    return env;
}

// Runs one app from a clean data folder to its end and returns its figures. Failures to start, to
// settle or to stay alive are reported through problem, with ok left false.
Run measure(const App& app, AddonServer& server, double seconds, const std::filesystem::path& folder) {
    Run run;
    const auto data = folder / "data";
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    std::filesystem::create_directories(data);
    // The previous child has been waited for by now and the next has not started, so no request
    // falls between two counts.
    server.reset();
    auto env_text = app_environment(server, data);
    std::vector<char*> env;
    // env holds pointers into the strings of env_text, so env_text must not be changed or
    // destroyed before posix_spawn has returned. The list ends with a null pointer, as argv does.
    for (auto& text : env_text) env.push_back(text.data());
    env.push_back(nullptr);
    const std::string log = (folder / (app.name + ".log")).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Standard error goes to a log named after the app. O_TRUNC empties it on each run, so it
    // holds the latest run of that app.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = app.path;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const auto start = Clock::now();
    // The path is used as given, with no search through PATH. Failure comes back as the return
    // value, not through errno.
    const int spawned = ::posix_spawn(&pid, app.path.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.problem = "could not start " + app.path;
        return run;
    }
    // waitpid with WNOHANG returns 0 while the child runs. Once the child has ended, the first
    // call reaps it and returns its pid, and later calls return -1, so the answer stays false from
    // then on.
    const auto alive = [pid] {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) == 0;
    };

    // Settling: the page's data asked for, then quiet on the wire and on the CPU.
    bool settled = false;
    ProcessSample previous = sample(pid);
    // The limit counts from before the spawn and is checked before each one-second sleep, so the
    // loop can overrun it by about a second.
    while (Clock::now() - start < 90s && alive()) {
        std::this_thread::sleep_for(1s);
        const ProcessSample now = sample(pid);
        const double recent = cpu_percent_of(now.cpu_ticks - previous.cpu_ticks, 1.0);
        previous = now;
        // One counted catalogue is enough to pass the first test; the five quiet seconds cover the
        // rest of the page's loading. With 100 ticks a second, the CPU test passes at four ticks
        // or fewer in the last second.
        if (server.catalogues_asked() >= 1 && Clock::now() - server.last_asked() >= 5s && recent < 5.0) {
            settled = true;
            break;
        }
    }
    run.settle_s = std::chrono::duration<double>(Clock::now() - start).count();
    run.requests = server.asked();
    run.catalogues = server.catalogues_asked();
    if (settled) {
        const int asked_before = server.asked();
        const ProcessSample before = sample(pid);
        const auto from = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        // The end time is read after this sample, so the window includes any oversleep and the
        // rates are divided by the time that really passed, not by the seconds asked for.
        const ProcessSample after = sample(pid);
        const double window = std::chrono::duration<double>(Clock::now() - from).count();
        run.window_requests = server.asked() - asked_before;
        // Checked after the second sample: a child still alive now was alive for both, so the
        // differences cover the whole window.
        if (alive()) {
            run.ok = true;
            run.cpu_pct = cpu_percent_of(after.cpu_ticks - before.cpu_ticks, window);
            double run_ns = 0;
            long long woken = 0;
            for (const auto& [tid, thread] : after.threads) {
                // Threads are matched by id. One that ended during the window is absent from the
                // second sample and so from the table and both sums, though its time still counts
                // in cpu_pct.
                const auto was = before.threads.find(tid);
                ThreadFigure figure{thread.name, tid, 0, 0};
                if (was != before.threads.end()) {
                    figure.run_ms = (thread.run_ns - was->second.run_ns) / 1e6;
                    figure.wakes_per_s = static_cast<double>(thread.woken - was->second.woken) / window;
                    run_ns += thread.run_ns - was->second.run_ns;
                    woken += thread.woken - was->second.woken;
                } else {
                    // A thread born during the window is listed with its whole life's figures but
                    // left out of run_pct and wakes_per_s.
                    figure.name += " (new)";
                    figure.run_ms = thread.run_ns / 1e6;
                    figure.wakes_per_s = static_cast<double>(thread.woken) / window;
                }
                run.threads.push_back(figure);
            }
            // Nanoseconds to seconds, then to a share of one core: 300,000,000 ns over 60 s are
            // 0.3 / 60, or 0.5 %.
            run.run_pct = 100.0 * run_ns / 1e9 / window;
            run.wakes_per_s = static_cast<double>(woken) / window;
            std::ranges::sort(run.threads, [](const auto& a, const auto& b) { return a.run_ms > b.run_ms; });
        } else {
            run.problem = "the app ended while measured (see " + log + ")";
        }
    } else {
        run.problem = alive() ? "For you never settled" : "the app ended before settling (see " + log + ")";
    }
    // Signals are sent only right after alive() has said the child still runs; once it is reaped,
    // its pid may belong to another process.
    if (alive()) {
        ::kill(pid, SIGTERM);
        // Allows up to 100 * 50 ms = 5 s for an orderly exit before the kill.
        for (int i = 0; i < 100 && alive(); ++i) std::this_thread::sleep_for(50ms);
        if (alive()) ::kill(pid, SIGKILL);
    }
    // Collects a child that had to be killed. If alive() has already reaped it, this returns at
    // once with an error that doesn't matter. The data folder is removed after this, when the app
    // can no longer write to it.
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::filesystem::remove_all(data, ignored);
    return run;
}

// ---------------------------------------------------------------- the run

std::vector<App> apps_to_compare() {
    std::vector<App> apps;
    const char* text = std::getenv("NORTAVINE_IDLE_APPS");
    if (!text || !*text) return {{"app", NORTAVINE_APP_PATH}};
    std::istringstream list(text);
    for (std::string item; std::getline(list, item, ',');) {
        // The split is at the first '=', so a path may contain that sign but not a comma. An item
        // without '=', including an empty one between two commas, is refused.
        const auto equals = item.find('=');
        if (equals == std::string::npos) throw std::runtime_error("NORTAVINE_IDLE_APPS: NAME=PATH,NAME=PATH");
        apps.push_back({item.substr(0, equals), item.substr(equals + 1)});
    }
    return apps;
}

// An unset variable, text that is not a number, zero and negative values all give the fallback.
double number_from(const char* name, double fallback) {
    const char* text = std::getenv(name);
    const double value = text ? std::atof(text) : 0;
    return value > 0 ? value : fallback;
}

void print_threads(const App& app, const Run& run) {
    std::printf("\n%s, the median run: %.3f %% of a core (stat), %.3f %% (schedstat), %.1f wakes/s\n", app.name.c_str(),
                run.cpu_pct, run.run_pct, run.wakes_per_s);
    std::printf("  %-22s %8s %10s %9s\n", "thread", "tid", "run ms", "wakes/s");
    for (const auto& thread : run.threads) {
        // A thread is hidden only if it is low on both counts. In a 60 s window a single wake is
        // about 0.017 a second, so a thread that woke once is still shown.
        if (thread.run_ms < 0.05 && thread.wakes_per_s < 0.01) continue;
        std::printf("  %-22s %8d %10.2f %9.2f\n", thread.name.c_str(), thread.tid, thread.run_ms, thread.wakes_per_s);
    }
    std::fflush(stdout);
}

void BM_IdleOnForYou(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    const auto apps = apps_to_compare();
    const int rounds = static_cast<int>(number_from("NORTAVINE_BENCH_ROUNDS", 3));
    const double seconds = number_from("NORTAVINE_IDLE_SECONDS", 60);
    // The process id in the name keeps two benches running at the same time out of each other's
    // folders.
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("nortavine-idle-{}", ::getpid());
    std::filesystem::create_directories(folder);
    // One server lasts through all rounds, so each app is given the same port and the same
    // pictures.
    AddonServer server;
    std::map<std::string, std::vector<Run>> runs;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t k = 0; k < apps.size(); ++k) {
                // A B, B A, A B, ...: neither always goes first.
                const App& app = apps[round % 2 == 0 ? k : apps.size() - 1 - k];
                Run run = measure(app, server, seconds, folder);
                if (!run.ok) {
                    // Returning here skips the removal of the folder at the end, so the log that
                    // the message may name is still there to read.
                    state.SkipWithError((app.name + ": " + run.problem).c_str());
                    return;
                }
                std::printf("round %d %-8s settled after %5.1f s (%d requests, %d catalogues): %.3f %% of a core (stat), "
                            "%.3f %% (schedstat), %.2f wakes/s, %d requests while measured\n",
                            round + 1, app.name.c_str(), run.settle_s, run.requests, run.catalogues, run.cpu_pct, run.run_pct,
                            run.wakes_per_s, run.window_requests);
                std::fflush(stdout);
                runs[app.name].push_back(std::move(run));
            }
        }
        // Reports the length of the window as the iteration's time, in place of the much longer
        // time that all rounds took. The useful results are the counters.
        state.SetIterationTime(seconds);
    }
    for (const App& app : apps) {
        auto& mine = runs[app.name];
        std::vector<double> cpu, run_pct, wakes;
        for (const auto& run : mine) {
            cpu.push_back(run.cpu_pct);
            run_pct.push_back(run.run_pct);
            wakes.push_back(run.wakes_per_s);
        }
        const double median = nortavine::bench::median_of(run_pct);
        state.counters[app.name + "_cpu_pct"] = nortavine::bench::median_of(cpu);
        state.counters[app.name + "_run_pct"] = median;
        state.counters[app.name + "_run_pct_min"] = *std::ranges::min_element(run_pct);
        state.counters[app.name + "_run_pct_max"] = *std::ranges::max_element(run_pct);
        state.counters[app.name + "_wakes_per_s"] = nortavine::bench::median_of(wakes);
        // Prints the first run whose figure equals the median exactly; if the median is not one of
        // the measured values, no table is printed.
        for (const auto& run : mine)
            if (run.run_pct == median) {
                print_threads(app, run);
                break;
            }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

// A single iteration already holds all rounds; without the fixed count the library could repeat
// the whole comparison. Manual time makes it use the value given to SetIterationTime.
BENCHMARK(BM_IdleOnForYou)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
