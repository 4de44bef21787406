// The strict reader against simdjson On-Demand and nlohmann::json on one full catalogue page.
//
//   StrictCatalog    read_catalog_response: the whole reply decoded into MetaPreview records
//   SimdjsonCatalog  simdjson On-Demand reading the same reply into the same records, at its
//                    best: one parser and one padded copy of the reply kept across reads
//                    (built in optimised builds when simdjson is installed)
//   StrictWalk       every value of the reply read and checked, nothing kept
//   NlohmannParse    nlohmann::json::parse into its tree
//
// Each reports `peak_heap_bytes`: the most heap that one read held at once, counted by the
// program's heap count (counted_heap.hpp), measured on a cold read (a fresh parser and, for
// simdjson, its own padded copy of the reply: what a one-off read of a reply costs). The
// simdjson read also reports `kept_heap_bytes`, what its reused parser and padded copy hold
// between reads.
#include "counted_heap.hpp"
#include "nortavine/addons/records.hpp"
#include "nortavine/json/strict.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#if defined(NORTAVINE_BENCH_SIMDJSON)
#include <simdjson.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// The most heap `read` held at once beyond what was live before it.
template <class F>
double peak_heap_of(F&& read) {
    const nortavine::bench::HeapStep step;
    std::forward<F>(read)();
    return static_cast<double>(step.peak());
}

// A full page: the strict reader keeps no more previews of one reply, so every reader reads
// and keeps all of them.
constexpr std::size_t kPreviews = nortavine::kCatalogPageMaxPreviews;

// A deterministic catalogue reply of about 350 KB: a page of previews shaped like a real
// add-on's, with the fields the reader keeps and the many it skips.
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
    state.counters["peak_heap_bytes"] =
        peak_heap_of([&] { benchmark::DoNotOptimize(nortavine::read_catalog_response(reply)); });
}

#if defined(NORTAVINE_BENCH_SIMDJSON)

using nortavine::JsonKind;
using nortavine::MetaPreview;

std::optional<JsonKind> kind_of(simdjson::ondemand::json_type type) {
    switch (type) {
    case simdjson::ondemand::json_type::array: return JsonKind::Array;
    case simdjson::ondemand::json_type::object: return JsonKind::Object;
    case simdjson::ondemand::json_type::number: return JsonKind::Number;
    case simdjson::ondemand::json_type::string: return JsonKind::String;
    case simdjson::ondemand::json_type::boolean: return JsonKind::Boolean;
    case simdjson::ondemand::json_type::null: return JsonKind::Null;
    }
    return std::nullopt;
}

// The lenient text of a value, as the strict reader's records keep it: a string itself, a
// number or a boolean its text, anything else none.
simdjson::error_code lenient_text(simdjson::ondemand::value value, std::optional<std::string>& out) {
    simdjson::ondemand::json_type type{};
    if (auto error = value.type().get(type)) return error;
    switch (type) {
    case simdjson::ondemand::json_type::string: {
        std::string_view text;
        if (auto error = value.get_string().get(text)) return error;
        out.emplace(text);
        return simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::number:
    case simdjson::ondemand::json_type::boolean: out.emplace(value.raw_json_token()); return simdjson::SUCCESS;
    default: out.reset(); return simdjson::SUCCESS;
    }
}

simdjson::error_code read_preview(simdjson::ondemand::object object, MetaPreview& out) {
    bool has_id = false;
    for (auto field : object) {
        simdjson::ondemand::raw_json_string key;
        if (auto error = field.key().get(key)) return error;
        simdjson::ondemand::value value = field.value();
        std::optional<std::string> text;
        if (key == "id") {
            std::string_view id;
            if (auto error = value.get_string().get(id)) return error;
            out.id.assign(id);
            has_id = true;
        } else if (key == "type") {
            if (auto error = lenient_text(value, text)) return error;
            out.type = text.value_or(std::string());
        } else if (key == "name") {
            if (auto error = lenient_text(value, text)) return error;
            out.name = text.value_or(std::string());
        } else if (key == "poster") {
            if (auto error = lenient_text(value, out.poster)) return error;
        } else if (key == "releaseInfo") {
            if (auto error = lenient_text(value, out.release_info)) return error;
        } else if (key == "year") {
            simdjson::ondemand::json_type type{};
            if (auto error = value.type().get(type)) return error;
            if (type == simdjson::ondemand::json_type::null) {
                out.year.reset();
            } else {
                std::string_view raw;
                const bool scalar =
                    type != simdjson::ondemand::json_type::array && type != simdjson::ondemand::json_type::object;
                if (scalar) {
                    raw = value.raw_json_token();
                    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\n' || raw.back() == '\r' ||
                                            raw.back() == '\t'))
                        raw.remove_suffix(1);
                } else if (type == simdjson::ondemand::json_type::array) {
                    simdjson::ondemand::array list;
                    if (auto error = value.get_array().get(list)) return error;
                    if (auto error = list.raw_json().get(raw)) return error;
                } else {
                    simdjson::ondemand::object inner;
                    if (auto error = value.get_object().get(inner)) return error;
                    if (auto error = inner.raw_json().get(raw)) return error;
                }
                out.year = nortavine::JsonRawValue{*kind_of(type), std::string(raw)};
            }
        }
    }
    return has_id ? simdjson::SUCCESS : simdjson::TAPE_ERROR;
}

simdjson::error_code read_catalog(simdjson::ondemand::parser& parser, const simdjson::padded_string& reply,
                                  std::vector<MetaPreview>& metas) {
    simdjson::ondemand::document doc;
    if (auto error = parser.iterate(reply).get(doc)) return error;
    simdjson::ondemand::object top;
    if (auto error = doc.get_object().get(top)) return error;
    for (auto field : top) {
        simdjson::ondemand::raw_json_string key;
        if (auto error = field.key().get(key)) return error;
        if (!(key == "metas")) continue;
        simdjson::ondemand::array list;
        if (auto error = field.value().get_array().get(list)) return error;
        metas.clear();
        for (auto element : list) {
            simdjson::ondemand::object object;
            if (auto error = element.get_object().get(object)) return error;
            MetaPreview preview;
            if (auto error = read_preview(object, preview)) return error;
            metas.push_back(std::move(preview));
        }
    }
    return simdjson::SUCCESS;
}

void SimdjsonCatalog(benchmark::State& state) {
    const std::string& text = catalogue_reply();
    simdjson::ondemand::parser parser;
    simdjson::padded_string reply(text);
    {
        // The same records as the strict reader's, or the comparison means nothing.
        std::vector<MetaPreview> metas;
        const auto strict = nortavine::read_catalog_response(text);
        if (read_catalog(parser, reply, metas) != simdjson::SUCCESS || !strict || metas != *strict) {
            state.SkipWithError("simdjson's records differ from the strict reader's");
            return;
        }
    }
    for (auto _ : state) {
        std::vector<MetaPreview> metas;
        if (read_catalog(parser, reply, metas) != simdjson::SUCCESS || metas.size() != kPreviews)
            state.SkipWithError("the reply did not read");
        benchmark::DoNotOptimize(metas);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetLabel(SIMDJSON_STRINGIFY(SIMDJSON_BUILTIN_IMPLEMENTATION));
    state.counters["peak_heap_bytes"] = peak_heap_of([&] {
        simdjson::ondemand::parser cold;
        simdjson::padded_string padded(text);
        std::vector<MetaPreview> metas;
        benchmark::DoNotOptimize(read_catalog(cold, padded, metas));
    });
    // What the reused parser and padded copy hold between reads.
    const std::int64_t before = nortavine::bench::heap_held();
    {
        auto kept = std::make_unique<simdjson::ondemand::parser>();
        auto padded = std::make_unique<simdjson::padded_string>(text);
        std::vector<MetaPreview> metas;
        benchmark::DoNotOptimize(read_catalog(*kept, *padded, metas));
        metas = {};
        state.counters["kept_heap_bytes"] = static_cast<double>(nortavine::bench::heap_held() - before);
    }
}

#endif

void StrictWalk(benchmark::State& state) {
    const std::string& reply = catalogue_reply();
    const auto walk = [&] {
        return nortavine::read_json_document(reply, [](nortavine::JsonReader& reader) {
            reader.skip();
            return true;
        });
    };
    for (auto _ : state) {
        auto done = walk();
        if (!done) state.SkipWithError("the reply did not read");
        benchmark::DoNotOptimize(done);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
    state.counters["peak_heap_bytes"] = peak_heap_of([&] { benchmark::DoNotOptimize(walk()); });
}

void NlohmannParse(benchmark::State& state) {
    const std::string& reply = catalogue_reply();
    for (auto _ : state) {
        auto tree = nlohmann::json::parse(reply);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
    state.counters["peak_heap_bytes"] = peak_heap_of([&] { benchmark::DoNotOptimize(nlohmann::json::parse(reply)); });
}

BENCHMARK(StrictCatalog)->Unit(benchmark::kMillisecond);
#if defined(NORTAVINE_BENCH_SIMDJSON)
BENCHMARK(SimdjsonCatalog)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(StrictWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
