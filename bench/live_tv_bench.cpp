// Live TV at the sizes of real services, on files this program generates once per run:
//   M3uRead        a 100,000-entry playlist read in pieces into channels (file read included);
//   XmltvRead      a guide of about 50 MB (1,000 channels, 200,000 programmes), streamed;
//   ReplaceStore   200,000 programmes replaced through the store, against
//   ReplaceRaw     the same delete and inserts through the plain sqlite3 API on the same schema;
//   PageContent    the Live TV page of a 50,000-channel lineup over 1,000,000 guide rows, warm.
// Then, when the JavaScript peers are installed (scripts/install-live-tv-peers), each reader
// and its peer (iptv-playlist-parser, epg-parser) read the same file in a process of their own:
// the parse time each reports and the process's peak memory (maximum resident set).
//   live_tv_bench [benchmark flags] [--peers=<folder>]
#include "adapters/m3u.hpp"
#include "adapters/providers.hpp"
#include "adapters/store.hpp"
#include "adapters/xmltv.hpp"
#include "application/page.hpp"
#include "application/pins.hpp"
#include "application/state.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/storage/storage.hpp"
#include "nortavine/system/credential_store.hpp"
#include "nortavine/text/unicode.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

// Fixtures are built once, inside function-local statics, and shared by whatever uses them
// afterwards; main asks for the two input files before the benchmarks run, so making them is not
// part of a measured time. The benchmarks then run in this process, with their databases and files
// under one temporary folder. For the comparison the program starts itself again with --measure,
// and that child returns from main before any fixture is made, prints one JSON line and exits. The
// parent reads that line through a pipe, so the input files have to stay until the comparison is
// over, and the folder is removed last.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace nortavine;
using namespace nortavine::live_tv;

// A fixed time in place of the real clock, so that the generated guides and the reading of them
// come out the same on each run. ReplaceRaw writes the same number inside an SQL string; change
// both together.
constexpr std::int64_t kNow = 1'700'000'000;
constexpr int kPlaylistEntries = 100'000;
constexpr int kGuideChannels = 1'000;
constexpr int kGuideProgrammes = 200'000;
constexpr int kLineupChannels = 50'000;
constexpr int kGuideRows = 1'000'000;

// mkdtemp writes the unique name over the X characters in place, which is why the pattern is a
// mutable string. The static keeps one folder for the whole process, and nothing here can run
// without it, hence the abort.
fs::path work_folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "nortavine-livetv-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

// The fields are zero-padded to fixed widths and run together, so a month of 3 is written 03. The
// offset is a constant because the time is already UTC.
std::string xmltv_time(std::int64_t t) {
    const CivilTime c = civil_from_unix(t);
    return fmt::format("{:04}{:02}{:02}{:02}{:02}{:02} +0000", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

// The stream is a local of the initialising lambda, so it is flushed and closed before the static
// is set and a caller can see the path.
const fs::path& playlist_file() {
    static const fs::path path = [] {
        const fs::path file = work_folder() / "playlist.m3u";
        std::ofstream out(file, std::ios::binary);
        out << "#EXTM3U url-tvg=\"http://guide.example/epg.xml.gz\"\n";
        // The names differ in their separator (a bar, a colon, none) and one is not ASCII, so the
        // entries do not all look alike to the reader.
        const char* groups[] = {"US | News", "US | Sports", "CA | Movies", "FR | Cinéma", "UK: Kids", "Documentary"};
        for (int i = 0; i < kPlaylistEntries; ++i) {
            // Argument 0 is the entry number, used throughout, and argument 2 carries its own
            // leading space so that it can be empty. Entry 10, for example, falls in group 10 % 6
            // = 4, "UK: Kids", and as a multiple of ten also gets the catchup attributes.
            out << fmt::format("#EXTINF:-1 tvg-id=\"channel{0}.us\" tvg-name=\"Channel {0}\" "
                               "tvg-logo=\"http://logos.example/{0}.png\" group-title=\"{1}\" tvg-chno=\"{0}\"{2},"
                               "Channel {0} HD\n"
                               "http://streams.example:8080/live/user/pass/{0}.ts\n",
                               i, groups[i % 6], i % 10 == 0 ? " catchup=\"shift\" catchup-days=\"3\"" : "");
        }
        return file;
    }();
    return path;
}

const fs::path& guide_file() {
    static const fs::path path = [] {
        const fs::path file = work_folder() / "guide.xml";
        std::ofstream out(file, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"bench\">\n";
        for (int c = 0; c < kGuideChannels; ++c)
            out << fmt::format("  <channel id=\"channel{0}.us\">\n    <display-name>Channel {0}</display-name>\n"
                               "    <icon src=\"http://logos.example/{0}.png\"/>\n  </channel>\n",
                               c);
        // 200,000 / 1,000 gives 200 programmes a channel. The first starts 200 / 2 * 1200 =
        // 120,000 seconds before kNow, so 100 programmes lie before that time and 100 start at or
        // after it.
        const int per_channel = kGuideProgrammes / kGuideChannels;
        const std::int64_t first = kNow - per_channel / 2 * 1200;
        for (int c = 0; c < kGuideChannels; ++c)
            for (int p = 0; p < per_channel; ++p) {
                const std::int64_t start = first + p * 1200;
                // Every fifth title holds an entity and each description a non-ASCII letter, so
                // the text cannot be all plain ASCII runs. Programmes come grouped by channel and,
                // within a channel, in order of time, each starting where the one before stops.
                out << fmt::format(
                    "  <programme start=\"{}\" stop=\"{}\" channel=\"channel{}.us\">\n"
                    "    <title lang=\"en\">{} {} of channel {}</title>\n"
                    "    <desc lang=\"en\">An episode that explains what happens, with the people who make it "
                    "and the caf\u00e9s they visit.</desc>\n"
                    "    <category lang=\"en\">{}</category>\n  </programme>\n",
                    xmltv_time(start), xmltv_time(start + 1200), c, p % 5 == 0 ? "Tom &amp; Jerry" : "Programme", p,
                    c, p % 7 == 0 ? "Sports" : "Documentary");
            }
        out << "</tv>\n";
        return file;
    }();
    return path;
}

// These ids have to match the ones guide_file writes. They name all of its channels, so no
// programme falls outside the wanted set.
KeySet guide_channels() {
    KeySet wanted;
    for (int c = 0; c < kGuideChannels; ++c) wanted.insert(fmt::format("channel{}.us", c));
    return wanted;
}

// ---------------------------------------------------------------- readers

void M3uRead(benchmark::State& state) {
    const fs::path& file = playlist_file();
    std::size_t channels = 0;
    for (auto _ : state) {
        auto content = read_m3u_file(file);
        if (!content) state.SkipWithError("the playlist could not be read");
        // The count leaves the loop through DoNotOptimize, which keeps the compiler from dropping
        // the result as unused.
        channels = content ? content->channels.size() : 0;
        benchmark::DoNotOptimize(channels);
    }
    state.counters["channels"] = static_cast<double>(channels);
    // Iterations times file size lets the library print a throughput beside the time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(file)));
}
BENCHMARK(M3uRead)->Unit(benchmark::kMillisecond);

void XmltvRead(benchmark::State& state) {
    const fs::path& file = guide_file();
    const KeySet wanted = guide_channels();
    std::size_t programmes = 0;
    for (auto _ : state) {
        // Opening sits inside the loop, so its cost is part of the measured time.
        auto source = open_guide_file(file);
        // The returned rows are a temporary that dies at the end of this statement, so freeing
        // them is timed as well.
        programmes = read_guide_programmes(**source, wanted, kNow).size();
        benchmark::DoNotOptimize(programmes);
    }
    state.counters["programmes"] = static_cast<double>(programmes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(file)));
}
BENCHMARK(XmltvRead)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the store

std::vector<Programme> store_programmes(int count, int channels, std::int64_t first) {
    std::vector<Programme> out;
    out.reserve(static_cast<std::size_t>(count));
    // Whole division: a remainder would be dropped and fewer than `count` rows returned. Both
    // callers divide evenly, 200,000 / 1,000 = 200 and 1,000,000 / 50,000 = 20.
    const int per_channel = count / channels;
    for (int c = 0; c < channels; ++c)
        for (int p = 0; p < per_channel; ++p)
            out.push_back(Programme{fmt::format("c{}.us", c), first + p * 900, first + p * 900 + 900,
                                    fmt::format("Programme {} of channel {}", p, c),
                                    std::string("What happens in it, in a sentence or two."),
                                    std::string(p % 7 == 0 ? "Sports" : "Documentary")});
    return out;
}

// Both replacement benchmarks take their rows from here, which is what makes their times
// comparable. A channel has 200 slots of 900 seconds, the first starting 90,000 seconds before
// kNow and the last ending 90,000 seconds after it.
const std::vector<Programme>& replaced() {
    static const std::vector<Programme> rows = store_programmes(200'000, 1'000, kNow - 100 * 900);
    return rows;
}

void ReplaceStore(benchmark::State& state) {
    // The file outlives the call. The library may call this function several times while it
    // settles on an iteration count, so the very first replacement meets an empty table and later
    // ones have to delete 200,000 rows first.
    const fs::path path = work_folder() / "store.sqlite";
    auto db = open_module_database(path, live_tv_migrations());
    const std::vector<ProviderGuide> guides{{0, replaced()}};
    for (auto _ : state)
        if (!replace_provider_guide_in(*db, guides, kNow)) state.SkipWithError("the replacement failed");
    state.counters["rows"] = static_cast<double>(replaced().size());
}
BENCHMARK(ReplaceStore)->Unit(benchmark::kMillisecond);

void ReplaceRaw(benchmark::State& state) {
    const fs::path path = work_folder() / "raw.sqlite";
    { auto created = open_module_database(path, live_tv_migrations()); } // the same schema and settings
    sqlite3* db = nullptr;
    // One thread uses this connection, so SQLite's per-connection mutex can be left out.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Enforcement of foreign keys belongs to a connection and is not stored in the file, so it has
    // to be set again on this one.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Prepared once and reused for all rows; parsing the SQL for each row would otherwise be part
    // of the comparison.
    sqlite3_prepare_v2(db,
                       "INSERT INTO programmes (channel, start, stop, title, description, category, sport, provider) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                       -1, &insert, nullptr);
    for (auto _ : state) {
        // The delete, the inserts and the meta row share one transaction. Without it each insert
        // would commit by itself, and the commits would outweigh the work being measured.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The generated channels start with "c", so the LIKE condition spares none of them and the
        // table is emptied before it is filled again.
        sqlite3_exec(db, "DELETE FROM programmes WHERE provider = 0 AND channel NOT LIKE '+%'", nullptr, nullptr, nullptr);
        for (const auto& p : replaced()) {
            // The length is passed, so the text needs no terminator, and SQLITE_TRANSIENT has
            // SQLite take its own copy at once.
            sqlite3_bind_text(insert, 1, p.channel.data(), static_cast<int>(p.channel.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, p.start);
            sqlite3_bind_int64(insert, 3, p.stop);
            sqlite3_bind_text(insert, 4, p.title.data(), static_cast<int>(p.title.size()), SQLITE_TRANSIENT);
            // Description and category are optional; dereferencing them unchecked relies on
            // store_programmes filling both in for each row.
            sqlite3_bind_text(insert, 5, p.description->data(), static_cast<int>(p.description->size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, p.category->data(), static_cast<int>(p.category->size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 7, is_sport(p.category) ? 1 : 0);
            sqlite3_bind_int64(insert, 8, 0);
            sqlite3_step(insert);
            // A statement that has been stepped must be reset before its parameters can be bound
            // again for the next row.
            sqlite3_reset(insert);
        }
        // The fixed id with OR REPLACE keeps this at one row however many iterations run.
        sqlite3_exec(db, "INSERT OR REPLACE INTO guide_meta (id, fetched_unix) VALUES (1, 1700000000)", nullptr,
                     nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.counters["rows"] = static_cast<double>(replaced().size());
}
BENCHMARK(ReplaceRaw)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the page

struct PageSetup {
    // Members are destroyed in reverse order, so the runtime, declared first, outlives the state
    // that was built on its handle.
    std::unique_ptr<Runtime> runtime;
    State state;
    IdentityState identity = IdentityState::account(AccountId{1, 2});
};

// Built at the first call and kept for the process, because a million rows are too costly to
// insert again for each call of the benchmark.
PageSetup& page_setup() {
    static PageSetup setup = [] {
        PageSetup s;
        s.runtime = std::move(*Runtime::start(RuntimeOptions{4, 8}));
        const fs::path data = work_folder() / "data";
        const StorageLocation location{data, "live-tv"};
        LiveTvStore store(ModuleStore(s.runtime->handle(), location, live_tv_migrations()));
        auto credentials = std::make_shared<MemoryCredentialStore>();
        const AccountId account = *s.identity.account_id();
        // Provider id 0 ties three things together: this list, the lineup's guide source and the
        // provider of the guide rows. Change it in all three.
        ProviderList list{{Saved{0, M3uProvider{"http://127.0.0.1:9/list.m3u"}}}, {}};
        (void)credentials->write(provider_entry_name(account), write_provider_list(list));
        // The wall clock stands still at kNow, in the middle of the generated rows, while the
        // steady clock is real, as is the lineup's loaded_at below, which therefore reads as just
        // loaded.
        Clocks clocks{[] { return kNow; }, [] { return std::chrono::steady_clock::now(); }};
        auto registry = std::make_shared<CapabilityRegistry>();
        s.state = std::make_shared<LiveTvState>(std::move(store), std::make_shared<CapabilityReader>(registry),
                                                credentials, std::move(clocks));
        // The lineup, as a build would have left it in the cache.
        auto channels = std::make_shared<std::vector<Channel>>();
        const char* groups[] = {"US | News", "US | Sports", "CA | Movies", "Kids", "Documentary"};
        for (int i = 0; i < kLineupChannels; ++i) {
            Channel channel;
            channel.id = m3u_channel_id(fmt::format("http://streams.example/{}.ts", i));
            channel.name = fmt::format("Channel {} HD", i);
            channel.group = groups[i % 5];
            channel.url = fmt::format("http://streams.example/{}.ts", i);
            // Has to equal the channel name that store_programmes gives its rows, or the page
            // would find no programmes for the channel.
            channel.guide_id = fmt::format("c{}.us", i);
            channel.country = "US";
            if (i % 10 == 0) channel.catch_up = ShiftCatchUp{3};
            channels->push_back(std::move(channel));
        }
        auto lineup = std::make_shared<Lineup>();
        lineup->channels = channels;
        lineup->guide_sources[0] = GuideSource{};
        lineup->loaded_at = std::chrono::steady_clock::now();
        // The lineup goes in through the state's own build calls: joining yields the build and its
        // generation, and finishing hands both back with the result.
        auto [build, generation] = s.state->join_lineup_build(account);
        const LineupResult result = std::shared_ptr<const Lineup>(lineup);
        s.state->finish_lineup_build(account, build, *generation, result);
        // The guide: 20 programmes of 15 minutes around now for each channel.
        auto db = open_module_database(s.state->database(account), live_tv_migrations());
        // 1,000,000 / 50,000 gives 20 rows a channel, from kNow - 9,000 to kNow + 9,000 seconds;
        // the eleventh starts exactly at kNow.
        const std::vector<ProviderGuide> guides{{0, store_programmes(kGuideRows, kLineupChannels, kNow - 10 * 900)}};
        if (!replace_provider_guide_in(*db, guides, kNow)) std::abort();
        return s;
    }();
    return setup;
}

void PageContent(benchmark::State& state) {
    PageSetup& setup = page_setup();
    PageRequest request;
    request.identity = setup.identity;
    std::size_t rows = 0;
    // Runs one whole page build on the runtime and blocks until it ends or two minutes pass. It
    // expects the first region to be the guide; at() and std::get throw if it is absent or of
    // another kind.
    auto once = [&] {
        auto page = wait_for_task(setup.runtime->handle(), build_live_tv_page(setup.state, setup.identity, request),
                                  std::chrono::seconds(120));
        if (!page) return false;
        rows = std::get<GuideRegion>(page->regions.at(0)).channels.size();
        return true;
    };
    if (!once()) state.SkipWithError("the page failed"); // warm: caches, connection, pages in memory
    for (auto _ : state)
        if (!once()) state.SkipWithError("the page failed");
    // Counts the channels in the page's guide region, not the programmes stored behind them.
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(PageContent)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- against the peers

struct Measured {
    double ms = 0;
    std::size_t items = 0;
    long peak_kib = 0;
    long base_kib = 0; // ours only: the peak before reading began
    // Stays false unless the child exited with 0 and its line held the expected number of fields.
    bool ok = false;
};

// Runs a measuring process and reads the JSON line it prints: ours gives four fields (baseKiB
// last), a peer the first three.
Measured run_child(std::vector<std::string> arguments, int fields) {
    // These pointers lead into the strings of `arguments`, taken by value so that they are mutable
    // and live until the child has been spawned. The null entry marks the end of the list.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, so whatever it prints arrives
    // here.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    pid_t pid = 0;
    // The p variant searches PATH, which finds "node"; a name with a slash in it, such as this
    // program's own path, is used as it stands.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        return {};
    }
    std::string output;
    char buffer[512];
    // The output is drained before the child is waited for, so a child that fills the pipe cannot
    // block for good. Reading ends when no write end is left open, which is why the parent has
    // closed its own copy by now.
    ssize_t got = 0;
    while ((got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe_fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Measured measured;
    double ms = 0;
    unsigned long items = 0;
    long peak = 0;
    long base = 0;
    // sscanf returns how many values it converted. On {"ms":12.5,"items":100,"peakKiB":2048} it
    // stops at the brace where it wants a comma and returns 3, leaving base at 0.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
        std::sscanf(output.c_str(), "{\"ms\":%lf,\"items\":%lu,\"peakKiB\":%ld,\"baseKiB\":%ld}", &ms, &items,
                    &peak, &base) == fields) {
        measured.ms = ms;
        measured.items = items;
        measured.peak_kib = peak;
        measured.base_kib = base;
        measured.ok = true;
    }
    return measured;
}

// The high-water mark of this process's own memory since it started its program (VmHWM; the
// rusage figure would also count the parent it was started from).
long peak_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The offset of 6 skips the label; atol then passes over the blanks and stops at the unit, so
    // "VmHWM:   5120 kB" gives 5120. If the line is not found the result is 0.
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
    return 0;
}

// The reader alone in this process (the child side of the comparison).
int measure(std::string_view kind, const fs::path& file) {
    const long base = peak_kib(); // the program and its libraries, before any reading
    const auto started = std::chrono::steady_clock::now();
    std::size_t items = 0;
    // Any kind other than "m3u" is read as a guide. A file that cannot be read gives exit status
    // 1, which run_child reports as a failed measurement.
    if (kind == "m3u") {
        auto content = read_m3u_file(file);
        if (!content) return 1;
        items = content->channels.size();
    } else {
        auto source = open_guide_file(file);
        if (!source) return 1;
        items = read_guide_programmes(**source, guide_channels(), kNow).size();
    }
    // The time is taken before the printing and before the peak is looked up, so neither counts
    // towards it.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // The names, their order and the punctuation have to match the sscanf pattern in run_child
    // character for character.
    std::printf("{\"ms\":%.3f,\"items\":%zu,\"peakKiB\":%ld,\"baseKiB\":%ld}\n", ms, items, peak_kib(), base);
    return 0;
}

// Keeps the shortest time but the highest peak, which may come from different runs: 120 ms with 50
// MiB, 100 ms with 60 and 110 ms with 55 give 100 ms and 60 MiB. The base figure is that of the
// fastest run.
Measured best_of(int runs, const std::vector<std::string>& arguments, int fields) {
    Measured best;
    for (int i = 0; i < runs; ++i) {
        Measured one = run_child(arguments, fields);
        // One failed run ends the series and is returned as it is, so successes before it do not
        // hide it.
        if (!one.ok) return one;
        if (!best.ok || one.ms < best.ms)
            best = Measured{one.ms, one.items, std::max(best.peak_kib, one.peak_kib), one.base_kib, true};
        else best.peak_kib = std::max(best.peak_kib, one.peak_kib);
    }
    return best;
}

void compare_with_peers(const fs::path& peers) {
    const fs::path script = peers / "run.js";
    // A missing script or package folder is no error: the benchmark results stand and the program
    // still ends with 0.
    if (!fs::exists(script) || !fs::exists(peers / "node_modules")) {
        std::cout << "\nPeers not installed in " << peers << " (scripts/install-live-tv-peers): comparison skipped.\n";
        return;
    }
    // The link names the running executable itself, whatever argv[0] or the current folder may be.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::cout << "\nSame files, each reader in a process of its own (best of 3 parse times, file read included; "
                 "peak resident memory of the process, VmHWM):\n";
    std::cout << fmt::format("{:<8} {:<22} {:>10} {:>10} {:>12}\n", "file", "reader", "items", "ms", "peak MiB");
    for (const auto& [kind, file, peer] :
         {std::tuple{std::string("m3u"), playlist_file(), std::string("iptv-playlist-parser")},
          std::tuple{std::string("xmltv"), guide_file(), std::string("epg-parser")}}) {
        // With the program's name these make four arguments, the exact form main tests for.
        const Measured ours = best_of(3, {self, "--measure", kind, file.string()}, 4);
        const Measured theirs = best_of(3, {"node", script.string(), kind, file.string()}, 3);
        for (const auto& [name, m] : {std::pair{std::string("live-tv"), ours}, std::pair{peer, theirs}})
            std::cout << fmt::format("{:<8} {:<22} {:>10} {:>10.1f} {:>12.1f}{}\n", kind, name, m.items, m.ms,
                                     static_cast<double>(m.peak_kib) / 1024.0, m.ok ? "" : "  (failed)");
        // Both have to have succeeded, since a failed measurement holds zeros and the ratios
        // divide by our figures. With 300 ms for the peer and 100 ms for ours, the line says 3.0x
        // faster.
        if (ours.ok && theirs.ok)
            std::cout << fmt::format("{:<8} {:.1f}x faster, {:.1f}x less peak memory (of our peak, {:.1f} MiB were "
                                     "there before reading began)\n",
                                     kind, theirs.ms / ours.ms,
                                     static_cast<double>(theirs.peak_kib) / static_cast<double>(ours.peak_kib),
                                     static_cast<double>(ours.base_kib) / 1024.0);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Comes before everything else, so that the child makes no files and does not set up the
    // benchmark library, and its peak memory belongs to the reader.
    if (argc == 4 && std::string_view(argv[1]) == "--measure") return measure(argv[2], argv[3]);
    // The first source that applies wins: the program's own variable, the user's cache folder, a
    // system folder for root, then the home folder. An empty value in the first two counts as
    // unset, and --peers below overrides them all.
    fs::path peers;
    if (const char* dir = std::getenv("NORTAVINE_LIVE_TV_PEERS_DIR"); dir && *dir) peers = dir;
    else if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) peers = fs::path(cache) / "nortavine/live-tv-peers";
    else if (::getuid() == 0) peers = "/var/cache/nortavine/live-tv-peers";
    else if (const char* home = std::getenv("HOME")) peers = fs::path(home) / ".cache/nortavine/live-tv-peers";
    std::vector<char*> kept;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // 8 is the length of "--peers=". The flag is kept from the benchmark library, which
        // receives the remaining arguments in their original order.
        if (argument.starts_with("--peers=")) peers = std::string(argument.substr(8));
        else kept.push_back(argv[i]);
    }
    // A separate variable because Initialize takes the count by pointer and lowers it as it
    // removes the flags it knows.
    int count = static_cast<int>(kept.size());
    benchmark::Initialize(&count, kept.data());
    // Called for their effect: both files are on disk before the first benchmark starts, even when
    // a filter leaves out the readers.
    playlist_file();
    guide_file();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    compare_with_peers(peers);
    std::error_code ignored;
    // The variable's presence is enough to keep the files, even with an empty value. With the
    // error code passed in, a failed removal does not throw and the exit status stays 0.
    if (!std::getenv("NORTAVINE_LIVE_TV_BENCH_KEEP")) fs::remove_all(work_folder(), ignored);
    else std::cout << "Files kept in " << work_folder() << "\n";
    return 0;
}
