// The strict reader against nlohmann::json::parse on one 5 MB catalogue reply.
//
//   StrictCatalog  read_catalog_response: the whole reply decoded into MetaPreview records
//   StrictWalk     every value of the reply read and checked, nothing kept
//   NlohmannParse  nlohmann::json::parse into its tree
#include "nortavine/addons/records.hpp"
#include "nortavine/json/strict.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace {

constexpr std::size_t kPreviews = 7'300;

// A deterministic catalogue reply of about 5 MB: 7,300 previews shaped like a real add-on's,
// with the fields the reader keeps and the many it skips.
const std::string& catalogue_reply() {
    static const std::string reply = [] {
        std::uint32_t state = 12345;
        const auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return (state >> 8) & 0xFFFF;
        };
        static const char* const kGenres[] = {"Action", "Drama", "Comedy", "Science Fiction", "Animation",
                                              "Family", "Horror", "Romance", "Thriller", "Documentary"};
        static const char* const kWords[] = {"the", "crew", "of", "a", "ship", "finds", "caf\xC3\xA9", "an",
                                             "old", "map", "and", "sets", "out", "to", "sea", "\\\"quoted\\\"",
                                             "across", "dark", "waters", "\xE2\x80\x94", "with", "friends"};
        std::string out = "{\"metas\":[";
        for (std::size_t i = 0; i < kPreviews; ++i) {
            if (i > 0) out += ',';
            const std::string id = "tt" + std::to_string(1'000'000 + i * 7);
            const int year = 1950 + static_cast<int>(next() % 75);
            out += "{\"id\":\"" + id + "\",\"imdb_id\":\"" + id + "\",\"type\":\"" +
                   (i % 3 == 0 ? "series" : "movie") + "\",\"name\":\"Title number " + std::to_string(i) +
                   "\",\"poster\":\"https://images.example.org/poster/" + id +
                   "/img\",\"background\":\"https://images.example.org/background/" + id +
                   "/img\",\"logo\":\"https://images.example.org/logo/" + id + "/img\",\"releaseInfo\":\"" +
                   std::to_string(year) + "\",\"year\":" + std::to_string(year) + ",\"imdbRating\":\"" +
                   std::to_string(next() % 10) + "." + std::to_string(next() % 10) + "\",\"popularity\":" +
                   std::to_string(next()) + "." + std::to_string(next() % 1000) + ",\"genres\":[";
            const int genres = 1 + static_cast<int>(next() % 3);
            for (int g = 0; g < genres; ++g) {
                if (g > 0) out += ',';
                out += std::string("\"") + kGenres[next() % 10] + "\"";
            }
            out += "],\"description\":\"";
            const int words = 8 + static_cast<int>(next() % 12);
            for (int w = 0; w < words; ++w) {
                if (w > 0) out += ' ';
                out += kWords[next() % (sizeof kWords / sizeof *kWords)];
            }
            out += ".\",\"links\":[{\"name\":\"" + std::string(kGenres[next() % 10]) +
                   "\",\"category\":\"Genres\",\"url\":\"stremio:///discover/top\"},{\"name\":\"" + std::to_string(year) +
                   "\",\"category\":\"imdb\",\"url\":\"https://imdb.example.org/title/" + id +
                   "\"}],\"behaviorHints\":{\"defaultVideoId\":null,\"hasScheduledVideos\":" +
                   (i % 3 == 0 ? "true" : "false") + "}}";
        }
        out += "]}";
        return out;
    }();
    return reply;
}

void StrictCatalog(benchmark::State& state) {
    const std::string& reply = catalogue_reply();
    for (auto _ : state) {
        auto metas = nortavine::read_catalog_response(reply);
        if (!metas || metas->size() != kPreviews) state.SkipWithError("the reply did not read");
        benchmark::DoNotOptimize(metas);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
}

void StrictWalk(benchmark::State& state) {
    const std::string& reply = catalogue_reply();
    for (auto _ : state) {
        auto done = nortavine::read_json_document(reply, [](nortavine::JsonReader& reader) {
            reader.skip();
            return true;
        });
        if (!done) state.SkipWithError("the reply did not read");
        benchmark::DoNotOptimize(done);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}

void NlohmannParse(benchmark::State& state) {
    const std::string& reply = catalogue_reply();
    for (auto _ : state) {
        auto tree = nlohmann::json::parse(reply);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}

BENCHMARK(StrictCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK(StrictWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
