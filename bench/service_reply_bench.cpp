// What a hostile or broken service's replies cost, from the reply's bytes to what the module keeps
// of them. One case per run (--benchmark_filter=<name>), so that `/usr/bin/time -v` gives each its
// own peak:
//
//   EmptyObjects   16 MiB of `[{},{},...]` read as a JSON reply (parse_json_reply, the reader of
//                  every service's reply through the shared client), with its default bounds
//   EmptyTexts     16 MiB of `["","",...]`, the same
//   TraktList      a Trakt list reply of 16 MiB of titles (`{"movie":{"title":..,"ids":{..}}}`) read
//                  element by element as the Trakt module reads a row's list, every element handed
//                  on kept
//   TmdbPage       a TMDB page of 8 MiB of `{"id":1}` read into its records
//   AnimeLists     the anime index's first refresh: a mapping table and an English-dub list of 8 MiB
//                  each (two keys a row, every row's id dubbed) merged into the index's keys, and
//                  the saved copy written (to nowhere)
//
// Each reports the time, the heap held at most above what was held before (the reply's own bytes
// are made before and not counted) and the heap held once done, counted through the replaced
// operator new of this program (counted_heap.hpp: the bytes asked for, so the figures do not
// depend on how malloc rounds), and what was kept. Run an optimised build, one case a process:
//   /usr/bin/time -v build/bench/service_reply_bench --benchmark_filter=EmptyObjects
#include "adapters/tmdb_records.hpp"
#include "adapters/trakt_client.hpp"
#include "index/anime_lists.hpp"
#include "nortavine/network/http.hpp"

#include "counted_heap.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using nortavine::bench::mib;

// Times `step` and reports it with the most heap it held at once and what it left held, both above
// what was held when it began.
template <class F>
void measure(benchmark::State& state, F&& step) {
    const nortavine::bench::HeapStep heap;
    const auto start = std::chrono::steady_clock::now();
    step();
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["ms"] = took;
    state.counters["peak_MiB"] = mib(heap.peak());
    state.counters["held_MiB"] = mib(heap.held());
}

// `head`, then as many `element(i)` as fit in `bytes` (separated by commas), then `tail`.
std::string filled(std::string head, std::size_t bytes, const std::function<std::string(std::size_t)>& element,
                   std::string_view tail, std::size_t& count) {
    for (count = 0; head.size() < bytes; ++count) {
        if (count > 0) head += ',';
        head += element(count);
    }
    return head + std::string(tail);
}

constexpr std::size_t kReplyBytes = std::size_t{16} << 20;

void json_reply(benchmark::State& state, std::string_view element) {
    std::size_t count = 0;
    const std::string reply = filled("[", kReplyBytes, [&](std::size_t) { return std::string(element); }, "]", count);
    for (auto _ : state) {
        std::size_t kept = 0;
        std::optional<nlohmann::json> value;
        measure(state, [&] {
            auto read = nortavine::parse_json_reply(reply);
            if (!read) std::abort();
            kept = read->size();
            value = std::move(*read);
        });
        state.counters["elements"] = static_cast<double>(count);
        state.counters["kept"] = static_cast<double>(kept);
        benchmark::DoNotOptimize(value);
    }
}

void EmptyObjects(benchmark::State& state) { json_reply(state, "{}"); }
void EmptyTexts(benchmark::State& state) { json_reply(state, "\"\""); }

// A row's list read within the bounds of a list reply, where the reader takes them.
template <class Limits>
bool read_list(const std::string& reply, const nortavine::trakt::ElementSink& keep, const Limits& limits) {
    if constexpr (requires { nortavine::trakt::read_json_array(reply, keep, limits); })
        return nortavine::trakt::read_json_array(reply, keep, limits).has_value();
    else
        return nortavine::trakt::read_json_array(reply, keep).has_value();
}

void TraktList(benchmark::State& state) {
    std::size_t count = 0;
    const std::string reply = filled("[", kReplyBytes - 4096, [](std::size_t i) {
        return R"({"movie":{"title":"T)" + std::to_string(i) + R"(","ids":{"imdb":"tt)" + std::to_string(1'000'001 + i) +
               R"("}}})";
    }, "]", count);
    for (auto _ : state) {
        std::vector<nlohmann::json> elements;
        measure(state, [&] {
            const nortavine::trakt::ElementSink keep = [&elements](nlohmann::json& element) {
                elements.push_back(std::move(element));
            };
            if (!read_list(reply, keep, nortavine::trakt::kListReply)) std::abort();
        });
        state.counters["elements"] = static_cast<double>(count);
        state.counters["kept"] = static_cast<double>(elements.size());
        benchmark::DoNotOptimize(elements);
    }
}

void TmdbPage(benchmark::State& state) {
    std::size_t count = 0;
    const std::string reply = filled(R"({"page":1,"total_pages":2,"results":[)", kReplyBytes / 2,
                                     [](std::size_t) { return std::string(R"({"id":1})"); }, "]}", count);
    for (auto _ : state) {
        nortavine::tmdb::Paged<nortavine::tmdb::ListItem> page;
        measure(state, [&] {
            if (!nortavine::tmdb::read_answer(reply, page)) std::abort();
        });
        state.counters["elements"] = static_cast<double>(count);
        state.counters["kept"] = static_cast<double>(page.results.size());
        benchmark::DoNotOptimize(page);
    }
}

// Writes the saved copy as the refresh writes it, piece by piece where it can be; its length.
template <class Saved>
std::size_t write_copy(const Saved& saved) {
    std::size_t written = 0;
    const auto count = [&written](std::string_view piece) {
        written += piece.size();
        return true;
    };
    if constexpr (requires { nortavine::anime::write_saved_lists(saved, count); })
        nortavine::anime::write_saved_lists(saved, count);
    else
        written = nortavine::anime::write_saved_lists(saved).size();
    return written;
}

void AnimeLists(benchmark::State& state) {
    constexpr std::size_t kListBytes = std::size_t{8} << 20;
    std::size_t rows = 0;
    std::string table = "title\tmyanimelist\timdb\tthemoviedb\tthemoviedb_type\n";
    for (; table.size() < kListBytes - 64; ++rows) {
        const std::string n = std::to_string(rows + 1);
        table += "T\t" + n + "\ttt" + n + "\t" + n + "\ttv\n";
    }
    std::size_t ids = 0;
    const std::string dubs =
        filled(R"({"dubbed":[)", kListBytes - 16, [](std::size_t i) { return std::to_string(i + 1); }, "]}", ids);
    for (auto _ : state) {
        nortavine::anime::SavedLists saved;
        std::size_t written = 0;
        measure(state, [&] {
            auto keys = nortavine::anime::parse_anime_lists(table, dubs);
            if (!keys) std::abort();
            saved.updated_unix = 1;
            saved.keys = std::move(*keys);
            written = write_copy(saved);
        });
        state.counters["rows"] = static_cast<double>(rows);
        state.counters["dub_ids"] = static_cast<double>(ids);
        state.counters["keys"] = static_cast<double>(saved.keys.anime_count());
        state.counters["saved_MiB"] = mib(static_cast<std::int64_t>(written));
        benchmark::DoNotOptimize(saved);
    }
}

} // namespace

BENCHMARK(EmptyObjects)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyTexts)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TraktList)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TmdbPage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(AnimeLists)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
