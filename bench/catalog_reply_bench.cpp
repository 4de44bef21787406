// What a hostile catalogue add-on's replies cost, from the reply's bytes to the records the UI
// thread makes of them. One case per run (--benchmark_filter=<name>), so that `/usr/bin/time -v`
// gives each its own peak:
//
//   CataloguePages  two catalogue replies of 16 MiB of `{"id":"tt0000001"}` (the first page of
//                   Discover and its "Load more"): each read and stored in the page cache and made
//                   into a catalogue page as the catalogs module does, then the grid of both made
//                   into the page's records (convert_page_content) as the UI thread does
//   SeriesMeta      a meta reply of 16 MiB holding a series whose episodes are each in a season of
//                   its own: read and made into the title's details as the catalogs module does,
//                   then the details record made twice (the page and its first season) and the
//                   season chips, as the details screen does on the UI thread
//   CastNames       a meta reply of 16 MiB of empty cast names, the same road
//   Genres          a meta reply of 16 MiB of empty genres, the same road
//
// Each reports the time of the worker's part and of the UI thread's part, the heap each held at
// most and the heap held once all is done, counted through the replaced operator new of this
// program (counted_heap.hpp: the bytes asked for, so the figures do not depend on how malloc
// rounds), and how many titles, episodes, chips and cards were kept. Run an optimised build, one
// case a process:
//   /usr/bin/time -v build/bench/catalog_reply_bench --benchmark_filter=CataloguePages
#include "application/merged_catalog.hpp"
#include "application/search_meta.hpp"
#include "content/core/convert.hpp"
#include "nortavine/addons/client.hpp"
#include "nortavine/addons/records.hpp"
#include "screens/details/core/details_convert.hpp"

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

using nortavine::bench::heap_held;
using nortavine::bench::mib;

// A step's time and the most heap it held at once, above what was held when it began.
struct Step {
    double ms = 0;
    std::int64_t peak = 0;
};

template <class F>
Step measure(F&& step) {
    const nortavine::bench::HeapStep heap;
    const auto start = std::chrono::steady_clock::now();
    step();
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return Step{took, heap.peak()};
}

// A JSON array of `element(i)` filling `bytes`.
std::string array_of(std::size_t bytes, const std::function<std::string(std::size_t)>& element) {
    std::string out = "[";
    for (std::size_t i = 0; out.size() < bytes; ++i) {
        if (i > 0) out += ',';
        out += element(i);
    }
    return out + "]";
}

constexpr std::size_t kReplyBytes = std::size_t{16} << 20;

std::string bare_id(std::size_t i) {
    std::string digits = std::to_string(i + 1);
    return R"({"id":"tt)" + std::string(7 - std::min<std::size_t>(7, digits.size()), '0') + digits + R"("})";
}

void report(benchmark::State& state, const Step& worker, const Step& ui, std::int64_t start,
            const std::vector<std::pair<const char*, double>>& counts) {
    state.counters["worker_ms"] = worker.ms;
    state.counters["worker_peak_MiB"] = mib(worker.peak);
    state.counters["ui_ms"] = ui.ms;
    state.counters["ui_peak_MiB"] = mib(ui.peak);
    state.counters["held_MiB"] = mib(heap_held() - start);
    for (const auto& [name, value] : counts) state.counters[name] = value;
}

void CataloguePages(benchmark::State& state) {
    const std::string reply = R"({"metas":)" + array_of(kReplyBytes, bare_id) + "}";
    for (auto _ : state) {
        const std::int64_t start = heap_held();
        auto cache = std::make_shared<nortavine::CatalogPageCache>();
        nortavine::PageContent content;
        std::size_t kept = 0;
        const Step worker = measure([&] {
            nortavine::TitlesRegion grid;
            for (int page = 0; page < 2; ++page) {
                auto metas = nortavine::read_catalog_response(reply);
                if (!metas) std::abort();
                cache->store("https://addon.example/catalog/movie/top/skip=" + std::to_string(grid.items.size()) +
                                 ".json",
                             *metas);
                auto read = nortavine::catalogs::previews_to_page(*metas, nortavine::MediaKind::Movie);
                kept += metas->size();
                for (auto& title : read.items) {
                    nortavine::PageItem item;
                    item.title = std::move(title);
                    grid.items.push_back(std::move(item));
                }
                grid.has_more = read.has_more;
            }
            content.title = "Discover";
            content.regions.emplace_back(std::move(grid));
        });
        nortavine::desktop::ConvertedPage page;
        const Step ui = measure([&] { page = nortavine::desktop::convert_page_content(content); });
        // What the cache holds: what letting it go gives back.
        const std::int64_t with_cache = heap_held();
        const std::size_t cached_pages = cache->size();
        cache.reset();
        const std::int64_t cache_bytes = with_cache - heap_held();
        report(state, worker, ui, start,
               {{"titles_kept", static_cast<double>(kept)},
                {"cached_pages", static_cast<double>(cached_pages)},
                {"cache_MiB", mib(cache_bytes)},
                {"cards", static_cast<double>(page.regions.at(0).cards.size())}});
        state.counters["held_MiB"] = mib(with_cache - start);
        benchmark::DoNotOptimize(page);
    }
}

// The catalogs module's road of a meta reply, then the details screen's records of it.
void meta_road(benchmark::State& state, const std::string& reply) {
    for (auto _ : state) {
        const std::int64_t start = heap_held();
        nortavine::DetailsPageContent content;
        const Step worker = measure([&] {
            auto meta = nortavine::read_meta_response(reply);
            if (!meta || !*meta) std::abort();
            auto title = nortavine::catalogs::detail_to_title(**meta, nortavine::MediaKind::Series);
            if (!title) std::abort();
            content.meta = std::move(*title);
        });
        std::size_t chips = 0;
        std::size_t rows = 0;
        const Step ui = measure([&] {
            // The details screen makes the whole record, its season chips, then the first season's.
            auto whole = nortavine::desktop::details_to_ui(content, 0);
            chips = nortavine::desktop::season_chips(nortavine::desktop::season_numbers(content.meta.episodes)).size();
            auto season = nortavine::desktop::details_to_ui(content, 0);
            rows = season.episodes.size();
            benchmark::DoNotOptimize(whole);
            benchmark::DoNotOptimize(season);
        });
        report(state, worker, ui, start,
               {{"episodes", static_cast<double>(content.meta.episodes.size())},
                {"chips", static_cast<double>(chips)},
                {"rows", static_cast<double>(rows)},
                {"cast", static_cast<double>(content.meta.cast.size())},
                {"genres", static_cast<double>(content.meta.genres.size())}});
    }
}

std::string meta_reply(std::string_view key, const std::function<std::string(std::size_t)>& element) {
    return R"({"meta":{"id":"tt0944947","name":"Hostile","type":"series",")" + std::string(key) +
           R"(":)" + array_of(kReplyBytes, element) + "}}";
}

void SeriesMeta(benchmark::State& state) {
    meta_road(state, meta_reply("videos", [](std::size_t i) {
                  return R"({"id":"tt0944947:)" + std::to_string(i + 1) + R"(:1","season":)" + std::to_string(i + 1) +
                         R"(,"episode":1})";
              }));
}

void CastNames(benchmark::State& state) {
    meta_road(state, meta_reply("cast", [](std::size_t) { return std::string(R"("")"); }));
}

void Genres(benchmark::State& state) {
    meta_road(state, meta_reply("genres", [](std::size_t) { return std::string(R"("")"); }));
}

} // namespace

BENCHMARK(CataloguePages)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SeriesMeta)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CastNames)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Genres)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
