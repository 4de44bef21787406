// The anime id index at the size of the real lists: 30,000 mapped anime (IMDb ids for half of
// them, TMDB numbers for seven in ten) and an English-dub list of 6,000 ids, merged and saved
// the way a refresh saves them. Reported:
//   load      reading the saved file into the index on first use (what every start costs once)
//   lookups   100,000 lookups (half known, half not) through the index, against the same
//             lookups in a std::unordered_map built from the same saved data (the target: the
//             index's time at most 1.5 times the map's, both lines of the same run)
// Run: build-bench/bench/anime_bench (an optimised build; sanitizers distort the ratio).
#include "index/anime_index.hpp"
#include "index/anime_lists.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

using namespace nortavine;
using namespace nortavine::anime;

constexpr std::size_t kRows = 30'000;
constexpr std::size_t kDubbed = 6'000;
constexpr std::size_t kLookups = 100'000;

struct Lists {
    std::string table;
    std::string dubs;
};

Lists real_sized_lists() {
    std::mt19937_64 random(25);
    Lists lists;
    lists.table = "title\tanidb\tanilist\tanimeplanet\tkitsu\tmyanimelist\timdb\tthemoviedb\tthemoviedb_type\ttrakt\n";
    std::vector<std::uint64_t> mal_ids;
    for (std::size_t row = 0; row < kRows; ++row) {
        const std::uint64_t mal = 1 + row * 2;
        mal_ids.push_back(mal);
        const bool imdb = random() % 2 == 0;
        const bool tmdb = random() % 10 < 7;
        lists.table += fmt::format("Anime title number {}\t{}\t{}\tanime-{}\t{}\t{}\t{}\t{}\t{}\t{}\n", row, row + 7, row + 11,
                                   row, row + 13, mal, imdb ? fmt::format("tt{:07}", 100000 + row) : "",
                                   tmdb ? std::to_string(200000 + row) : "", tmdb ? (row % 5 == 0 ? "movie" : "tv") : "",
                                   row + 17);
    }
    std::shuffle(mal_ids.begin(), mal_ids.end(), random);
    lists.dubs = "{\"dubbed\":[";
    for (std::size_t i = 0; i < kDubbed; ++i) lists.dubs += (i > 0 ? "," : "") + std::to_string(mal_ids[i]);
    lists.dubs += "]}";
    return lists;
}

// The saved file, the lookups and the plain map, made once for every benchmark of the run.
struct Fixture {
    std::filesystem::path folder;
    std::filesystem::path cache;
    std::string saved_text;
    std::size_t keys = 0;
    std::size_t dubbed = 0;
    std::vector<std::string> asked;
    std::unordered_map<std::string, AnimeInfo> map;
    std::size_t map_hits = 0;

    Fixture() {
        folder = std::filesystem::temp_directory_path() / fmt::format("nortavine-anime-bench-{}", ::getpid());
        std::filesystem::create_directories(folder / "global");
        cache = folder / "global" / "anime-english-dubs.json";
        const Lists lists = real_sized_lists();
        auto parsed = parse_anime_lists(lists.table, lists.dubs);
        if (!parsed) throw std::runtime_error("the generated lists do not parse: " + parsed.error());
        SavedLists saved;
        saved.updated_unix = static_cast<std::uint64_t>(system_unix_now());
        saved.keys = std::move(*parsed);
        keys = saved.keys.anime_count();
        dubbed = saved.keys.dubbed_count();
        saved_text = write_saved_lists(saved);
        std::ofstream(cache, std::ios::binary) << saved_text;

        // Half the lookups hit a known key, half miss.
        std::vector<std::string> known;
        saved.keys.each([&known](std::string_view key, AnimeInfo) { known.emplace_back(key); });
        std::mt19937_64 random(7);
        asked.reserve(kLookups);
        for (std::size_t i = 0; i < kLookups; ++i) {
            if (i % 2 == 0) asked.push_back(known[random() % known.size()]);
            else asked.push_back(fmt::format("imdb:tt{:07}", 9000000 + random() % 1000000));
        }
        auto reread = read_saved_lists(saved_text);
        reread->keys.each([this](std::string_view key, AnimeInfo info) { map.emplace(std::string(key), info); });
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    std::shared_ptr<AnimeIndexState> loaded_index() const {
        auto index = std::make_shared<AnimeIndexState>(cache, ListAddresses{}, nullptr);
        (void)index->lookup_now(asked.front());
        return index;
    }
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

void BM_AnimeIndexLoadFromFile(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(f.loaded_index());
    state.counters["keys"] = static_cast<double>(f.keys);
    state.counters["dubbed"] = static_cast<double>(f.dubbed);
    state.counters["file_kib"] = static_cast<double>(f.saved_text.size()) / 1024.0;
}

void BM_AnimeLookupsUnorderedMap(benchmark::State& state) {
    Fixture& f = fixture();
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& key : f.asked) {
            const auto found = f.map.find(key);
            hits += found == f.map.end() ? 0 : found->second.english_dub ? 2 : found->second.is_anime;
        }
        benchmark::DoNotOptimize(hits);
    }
    f.map_hits = hits;
}

void BM_AnimeLookupsIndex(benchmark::State& state) {
    Fixture& f = fixture();
    const auto index = f.loaded_index();
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& key : f.asked) {
            const AnimeInfo info = index->lookup_now(key);
            hits += info.english_dub ? 2 : info.is_anime;
        }
        benchmark::DoNotOptimize(hits);
    }
    if (f.map_hits != 0 && hits != f.map_hits) state.SkipWithError("the index and the map disagree");
}

} // namespace

BENCHMARK(BM_AnimeIndexLoadFromFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AnimeLookupsUnorderedMap)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AnimeLookupsIndex)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
