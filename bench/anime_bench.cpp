// The anime id index at the size of the real lists: 30,000 mapped anime (IMDb ids for half of
// them, TMDB numbers for seven in ten) and an English-dub list of 6,000 ids, merged and saved
// the way a refresh saves them. Reported:
//   load      reading the saved file into the index on first use (what every start costs once)
//   lookups   100,000 lookups (half known, half not) through the index, against the same
//             lookups in a std::unordered_map built from the same saved data
// It fails (exit 1) when the index's lookups take more than 1.5 times the map's.
// Run: build-rel/bench/anime_bench (an optimised build; sanitizers distort the ratio).
#include "index/anime_index.hpp"
#include "index/anime_lists.hpp"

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
using Clock = std::chrono::steady_clock;

constexpr std::size_t kRows = 30'000;
constexpr std::size_t kDubbed = 6'000;
constexpr std::size_t kLookups = 100'000;
constexpr int kRounds = 15;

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

template <class F>
double best_seconds(F&& run) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / fmt::format("nortavine-anime-bench-{}", ::getpid());
    std::filesystem::create_directories(folder / "global");
    const std::filesystem::path cache = folder / "global" / "anime-english-dubs.json";

    const Lists lists = real_sized_lists();
    auto keys = parse_anime_lists(lists.table, lists.dubs);
    if (!keys) {
        std::fprintf(stderr, "the generated lists do not parse: %s\n", keys.error().c_str());
        return 2;
    }
    SavedLists saved;
    saved.updated_unix = static_cast<std::uint64_t>(system_unix_now());
    saved.keys = std::move(*keys);
    const std::string saved_text = write_saved_lists(saved);
    std::ofstream(cache, std::ios::binary) << saved_text;

    // Half the lookups hit a known key, half miss.
    std::vector<std::string> known;
    saved.keys.each([&known](std::string_view key, AnimeInfo) { known.emplace_back(key); });
    std::mt19937_64 random(7);
    std::vector<std::string> asked;
    asked.reserve(kLookups);
    for (std::size_t i = 0; i < kLookups; ++i) {
        if (i % 2 == 0) asked.push_back(known[random() % known.size()]);
        else asked.push_back(fmt::format("imdb:tt{:07}", 9000000 + random() % 1000000));
    }

    // The index, loading its saved file on first use.
    std::vector<double> loads;
    std::shared_ptr<AnimeIndexState> index;
    for (int round = 0; round < 5; ++round) {
        auto fresh = std::make_shared<AnimeIndexState>(cache, ListAddresses{}, nullptr);
        const auto start = Clock::now();
        (void)fresh->lookup_now(asked.front());
        loads.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        index = std::move(fresh);
    }
    std::sort(loads.begin(), loads.end());

    // The same data in a plain map.
    auto reread = read_saved_lists(saved_text);
    std::unordered_map<std::string, AnimeInfo> map;
    reread->keys.each([&map](std::string_view key, AnimeInfo info) { map.emplace(std::string(key), info); });

    std::size_t index_hits = 0;
    std::size_t map_hits = 0;
    const double index_time = best_seconds([&] {
        std::size_t hits = 0;
        for (const auto& key : asked) {
            const AnimeInfo info = index->lookup_now(key);
            hits += info.english_dub ? 2 : info.is_anime;
        }
        index_hits = hits;
    });
    const double map_time = best_seconds([&] {
        std::size_t hits = 0;
        for (const auto& key : asked) {
            const auto found = map.find(key);
            hits += found == map.end() ? 0 : found->second.english_dub ? 2 : found->second.is_anime;
        }
        map_hits = hits;
    });
    std::filesystem::remove_all(folder);
    if (index_hits != map_hits) {
        std::fprintf(stderr, "the index and the map disagree: %zu against %zu\n", index_hits, map_hits);
        return 2;
    }

    const double ratio = index_time / map_time;
    std::printf("saved file: %zu keys (%zu dubbed), %.1f KiB\n", saved.keys.anime_count(), saved.keys.dubbed_count(),
                static_cast<double>(saved_text.size()) / 1024.0);
    std::printf("load from file: median %.2f ms (best %.2f ms)\n", loads[loads.size() / 2] * 1e3, loads.front() * 1e3);
    std::printf("%zu lookups: index %.2f ms, unordered_map %.2f ms, ratio %.2f (limit 1.50)\n", kLookups,
                index_time * 1e3, map_time * 1e3, ratio);
    return ratio <= 1.5 ? 0 : 1;
}
