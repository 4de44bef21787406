// Ranking a title's streams against reading the reply that carried them, on one stream reply
// of 2,000 streams with the titles real source add-ons give:
//   ParseReply      the sources module's reader of a stream reply (every stream kept)
//   EntriesFromReply the same, then each stream turned into a source entry with its label,
//                   the texts prepared once for ranking (what gathering does per reply)
//   RankStreams     order_streams over the 2,000 (name, title) pairs: texts prepared, features
//                   read, dub tier, score against a history with tag counts, and the sort
//   PrepareTexts    the texts of the 2,000 streams prepared (StreamText), nothing else
//   RankPrepared    order_streams over texts gathering has prepared already (what rank_streams does)
#include "adapters/addon_replies.hpp"
#include "application/entries.hpp"
#include "application/stream_ranking.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Both the number of streams written into the reply and the second argument to read_stream_reply,
// so the benchmarks can check that none went missing by comparing counts with it.
constexpr std::size_t kStreams = 2'000;

// Escapes only the newline and the double quote. A backslash or another control character would go
// through as it is and break the JSON, so the tables below must not hold one. UTF-8 bytes need no
// escaping.
void append_json_text(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '"') out += "\\\"";
        else out += c;
    }
    out += '"';
}

// A deterministic reply shaped like a real torrent add-on's with a debrid service: a cache mark
// and resolution in the name, the release file name, seeders, size, tracker and languages in
// the title, a long resolve address, and the members the reader skips.
const std::string& stream_reply() {
    // Built on the first call and shared after that; callers get a reference that stays valid
    // until the program ends.
    static const std::string reply = [] {
        // The fixed start value gives the same text in every run, so figures from different runs
        // can be compared. One draw more or fewer anywhere below changes all the text after it.
        std::uint32_t state = 2024;
        const auto next = [&state] {
            state = state * 1103515245u + 12345u;
            // The low bits of such a generator repeat after very few steps, and the small
            // remainders taken below would show it, so the lowest eight are dropped. The answer
            // lies in 0..65535.
            return (state >> 8) & 0xFFFF;
        };
        // Each table's length is repeated by hand as the divisor where it is drawn from, so the
        // two must change together. An entry listed twice is drawn twice as often: 1080p comes up
        // in about one stream in three.
        const char* const resolutions[] = {"2160p", "1080p", "720p", "480p", "4k", "1080p"};
        const char* const sources[] = {"BluRay.REMUX", "BluRay", "WEB-DL", "WEBRip", "HDTV", "BDRip", "HDCAM"};
        const char* const videos[] = {"x265", "HEVC", "x264", "H.264", "AV1", "10bit.x265"};
        const char* const audios[] = {"TrueHD.Atmos.7.1", "DTS-HD.MA.5.1", "DDP5.1", "AAC2.0", "E-AC-3", "AC3"};
        // The filled entries bring their own dot, so an empty one leaves no double dot in the file
        // name.
        const char* const hdr[] = {"", "HDR.", "DV.HDR10.", "HDR10+.", "", ""};
        const char* const groups[] = {"FGT", "SWTYBLZ", "RARBG", "YTS", "ETRG", "FLUX", "NTb", "QxR", "TEPES", "playWEB"};
        const char* const marks[] = {"[RD+] ", "[RD download] ", "[AD+] ", "", "\xE2\x9A\xA1 ", "[PM\xE2\xAC\x87] "};
        const char* const trackers[] = {"ThePirateBay", "1337x", "RARBG", "YTS", "TorrentGalaxy", "Cpasbien", "EZTV"};
        const char* const languages[] = {"", "Multi Audio / \xF0\x9F\x87\xAC\xF0\x9F\x87\xA7 / \xF0\x9F\x87\xAE\xF0\x9F\x87\xB9",
                                         "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "ENG / ITA", "Dual Audio", "MULTi VFF", "",
                                         "\xF0\x9F\x87\xAA\xF0\x9F\x87\xB8 / \xF0\x9F\x87\xB2\xF0\x9F\x87\xBD"};
        std::string out = "{\"streams\":[";
        // Declared outside the loop and refilled with assign, so that their buffers are reused
        // from stream to stream.
        std::string name, file, title;
        for (std::size_t i = 0; i < kStreams; ++i) {
            if (i > 0) out += ',';
            // Drawn once and used in the name, the file name and the binge group, so the three
            // agree.
            const std::string_view resolution = resolutions[next() % 6];
            name.assign(marks[next() % 6]);
            name += "Torrentio\n";
            name += resolution;
            // Drawn apart from the file name's HDR part, so the name and the file name can
            // disagree about it.
            if (next() % 3 == 0) name += " HDR";
            file.assign("The.Movie.Title.Part.");
            file += std::to_string(i % 7);
            file += ".2021.";
            file += resolution;
            file += '.';
            file += hdr[next() % 6];
            file += sources[next() % 7];
            file += '.';
            file += audios[next() % 6];
            file += '.';
            file += videos[next() % 6];
            file += '-';
            file += groups[next() % 10];
            if (next() % 2) file += ".mkv";
            title.assign(file);
            title += "\n\xF0\x9F\x91\xA4 ";
            title += std::to_string(next() % 5000);
            title += " \xF0\x9F\x92\xBE ";
            title += std::to_string(next() % 80);
            title += '.';
            // The fraction is not padded: draws of 12 and 5 give "12.5", not "12.05".
            title += std::to_string(next() % 100);
            title += " GB \xE2\x9A\x99\xEF\xB8\x8F ";
            title += trackers[next() % 7];
            if (const std::string_view language = languages[next() % 8]; !language.empty()) {
                title += '\n';
                title += language;
            }
            // Always ten digits, since the largest draw adds only 65535 * 7919 = 518,971,665.
            // Because i stays below 7919, two streams never get the same number, even when next()
            // repeats a value.
            const std::string hash = std::to_string(1'000'000'000ull + next() * 7919ull + i);
            out += "{\"name\":";
            append_json_text(out, name);
            out += ",\"title\":";
            append_json_text(out, title);
            out += ",\"url\":\"https://torrentio.example.org/resolve/realdebrid/AB12CD34EF56GH78IJ90KL12MN34OP56QR78/";
            out += hash;
            out += "/null/";
            out += std::to_string(i % 4);
            out += '/';
            // Goes in without append_json_text, which holds only while file names are made of
            // letters, digits, dots, hyphens and plus signs.
            out += file;
            out += "\",\"infoHash\":\"";
            out += hash;
            out += "c9e15763f722f23e98a29d\",\"fileIdx\":";
            out += std::to_string(i % 4);
            out += ",\"behaviorHints\":{\"bingeGroup\":\"torrentio|";
            out += resolution;
            out += '|';
            // Cycles with i instead of being drawn, so it need not match the group in the file
            // name.
            out += groups[i % 10];
            out += "\",\"filename\":";
            append_json_text(out, file);
            out += ",\"videoSize\":";
            out += std::to_string(1'000'000'000ull + next() * 131ull);
            out += "}}";
        }
        out += "]}";
        return out;
    }();
    return reply;
}

constexpr std::string_view kAddon = "https://torrentio.example.org/providers=yts,eztv|debridoptions=nodownloadlinks/manifest.json";

// RankStreams and PrepareTexts take names and titles from the entries, while RankPrepared ranks
// the texts directly.
struct Gathered {
    std::vector<nortavine::SourceEntry> entries;
    std::vector<nortavine::sources::StreamText> texts;
};

Gathered gathered() {
    Gathered out;
    auto streams = nortavine::sources::read_stream_reply(stream_reply(), kStreams);
    // n is the stream's position in the reply. A stream that gives no entry is left out, which
    // EntriesFromReply notices as a count below kStreams.
    for (std::size_t n = 0; n < streams->size(); ++n)
        if (auto entry = nortavine::sources::source_entry_from_stream(kAddon, "Torrentio", (*streams)[n], n, &out.texts))
            out.entries.push_back(std::move(*entry));
    return out;
}

nortavine::sources::ChoiceHistory history() {
    nortavine::sources::ChoiceHistory h;
    // Label, group and resolution are all values the reply can draw, so the history resembles some
    // of its streams.
    h.last_source = nortavine::sources::LastPick{"Torrentio \xC2\xB7 [RD+] Torrentio 1080p", "FLUX", 1080};
    h.tag_picks = {{"1080p", 12}, {"HEVC", 7}, {"CACHED", 15}, {"4K", 3}, {"HDR", 4}, {"DDP", 6}, {"ATMOS", 1}};
    return h;
}

nortavine::sources::RankOptions options() {
    nortavine::sources::RankOptions o;
    o.dub_first = true; // the most work: every stream's dub tier too
    return o;
}

void ParseReply(benchmark::State& state) {
    const std::string& reply = stream_reply();
    for (auto _ : state) {
        auto streams = nortavine::sources::read_stream_reply(reply, kStreams);
        // A reply read short would otherwise pass for a faster reader.
        if (!streams || streams->size() != kStreams) state.SkipWithError("the reply did not read");
        benchmark::DoNotOptimize(streams);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
}

// Times all of gathered(), reading included, so the cost of making entries and texts is this
// figure less that of ParseReply.
void EntriesFromReply(benchmark::State& state) {
    for (auto _ : state) {
        auto out = gathered();
        if (out.entries.size() != kStreams) state.SkipWithError("streams were lost");
        benchmark::DoNotOptimize(out);
    }
}

void RankStreams(benchmark::State& state) {
    const Gathered source = gathered();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& entry : source.entries) pairs.emplace_back(entry.name, entry.title);
    const auto h = history();
    for (auto _ : state) {
        // options() is built inside the timed loop here and in RankPrepared alike, so it does not
        // tilt the comparison.
        auto order = nortavine::sources::order_streams(pairs, h, options());
        benchmark::DoNotOptimize(order);
    }
    state.counters["streams"] = static_cast<double>(pairs.size());
}

void PrepareTexts(benchmark::State& state) {
    const Gathered source = gathered();
    std::size_t bytes = 0;
    // Counts one byte more than the two texts together: a name of 20 bytes and a title of 100 add
    // 121.
    for (const auto& entry : source.entries) bytes += entry.name.size() + 1 + entry.title.size();
    for (auto _ : state) {
        std::vector<nortavine::sources::StreamText> texts;
        // Keeps regrowth of the vector out of the figure; its one allocation per pass still
        // counts.
        texts.reserve(source.entries.size());
        for (const auto& entry : source.entries) texts.emplace_back(entry.name, entry.title);
        benchmark::DoNotOptimize(texts);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void RankPrepared(benchmark::State& state) {
    const Gathered source = gathered();
    const auto h = history();
    for (auto _ : state) {
        // Passing the texts instead of pairs picks the other overload; history and options are the
        // same as in RankStreams.
        auto order = nortavine::sources::order_streams(source.texts, h, options());
        benchmark::DoNotOptimize(order);
    }
}

// One unit for all five, so that their figures can be read against each other directly.
BENCHMARK(ParseReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(EntriesFromReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(RankStreams)->Unit(benchmark::kMicrosecond);
BENCHMARK(PrepareTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK(RankPrepared)->Unit(benchmark::kMicrosecond);

} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
