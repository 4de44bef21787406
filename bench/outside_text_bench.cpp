// What the texts of a hostile add-on cost, from the reply to the source picker's rows. One
// case per run (its name as the argument), so that `/usr/bin/time -v` gives each its own peak:
//
//   long-name     a manifest whose name is 15 MiB, read; then 10 streams of a reply made into
//                 source entries with their prepared texts (what gathering does per reply) and
//                 60 subtitle labels (what the subtitles list does)
//   many-options  a 16 MiB manifest of 500 catalogues × 32 extras × 254 one-letter options
//   empty-options the same with 339 empty options per extra
//   word-name     a reply of one stream whose name is 16 MiB of one-letter words: the worker
//                 reads it and makes its entry, the UI thread makes the picker's row of it
//   line-text     the same with a description of 8 million lines
//   title         the picker's heading of a 1 MiB title
//
// Each prints the time of its steps and the heap held once they are done, counted through the
// replaced operator new of this program (counted_heap.hpp: the bytes asked for, so the figures do
// not depend on how malloc rounds).
#include "adapters/addon_replies.hpp"
#include "application/entries.hpp"
#include "content/core/convert.hpp"
#include "counted_heap.hpp"
#include "nortavine/addons/records.hpp"
#include "screens/play/core/source_list.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using nortavine::bench::mib;

// Times `step` and prints it with the heap it left held and the most it held at once.
template <class Step>
void measure(const char* what, Step&& step) {
    const nortavine::bench::HeapStep heap;
    const auto start = std::chrono::steady_clock::now();
    step();
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-34s %9.1f ms   held +%9.2f MiB   peak +%9.2f MiB\n", what, took, mib(heap.held()), mib(heap.peak()));
}

std::string manifest_with_options(std::size_t options, std::string_view option) {
    std::string json = R"({"id":"org.example.hostile","name":"Hostile","types":["movie"],"catalogs":[)";
    for (std::size_t c = 0; c < 500; ++c) {
        if (c > 0) json += ',';
        json += R"({"type":"movie","id":"c)" + std::to_string(c) + R"(","extra":[)";
        for (std::size_t e = 0; e < 32; ++e) {
            if (e > 0) json += ',';
            json += R"({"name":"e)" + std::to_string(e) + R"(","options":[)";
            for (std::size_t o = 0; o < options; ++o) {
                if (o > 0) json += ',';
                json += '"';
                json += option;
                json += '"';
            }
            json += "]}";
        }
        json += "]}";
    }
    json += "]}";
    return json;
}

void read_manifest_case(const std::string& json) {
    std::printf("manifest of %.2f MiB\n", mib(static_cast<std::int64_t>(json.size())));
    std::optional<nortavine::Manifest> kept;
    measure("read_manifest", [&] {
        auto manifest = nortavine::read_manifest(json);
        if (manifest) kept = std::move(*manifest);
    });
    std::size_t texts = 0;
    if (kept)
        for (const auto& catalog : kept->catalogs)
            for (const auto& extra : catalog.extra) texts += extra.options.size() + 1;
    std::printf("kept %zu catalogues, %zu extra names and options\n", kept ? kept->catalogs.size() : 0, texts);
}

void long_name() {
    const std::string json = R"({"id":"org.example.hostile","name":")" + std::string(15u << 20, 'n') +
                             R"(","resources":["stream","subtitles"],"types":["movie"]})";
    std::optional<nortavine::Manifest> manifest;
    measure("read_manifest", [&] {
        auto read = nortavine::read_manifest(json);
        if (read) manifest = std::move(*read);
    });
    if (!manifest) return;
    std::vector<nortavine::SourceEntry> entries;
    std::vector<nortavine::sources::StreamText> texts;
    measure("10 source entries", [&] {
        for (std::size_t i = 0; i < 10; ++i) {
            nortavine::Stream stream;
            stream.name = "1080p";
            stream.title = "Film.2024.1080p.WEB-DL.x264-GROUP";
            stream.url = "https://example.org/" + std::to_string(i);
            auto entry = nortavine::sources::source_entry_from_stream("https://example.org/manifest.json",
                                                                      manifest->name, stream, i, &texts);
            if (entry) entries.push_back(std::move(*entry));
        }
    });
    std::vector<nortavine::SubtitleEntry> subtitles;
    measure("60 subtitle labels", [&] {
        for (std::size_t i = 0; i < 60; ++i) {
            nortavine::Subtitle subtitle;
            subtitle.url = "https://example.org/s" + std::to_string(i);
            subtitle.lang = "eng";
            subtitles.push_back(nortavine::sources::subtitle_entry(subtitle, manifest->name));
        }
    });
}

void picker_row(const std::string& reply) {
    std::vector<nortavine::sources::StreamText> texts;
    std::optional<nortavine::SourceEntry> entry;
    measure("reply read, entry made (worker)", [&] {
        auto streams = nortavine::sources::read_stream_reply(reply, nortavine::sources::kMaxStreamsPerReply);
        if (streams && !streams->empty())
            entry = nortavine::sources::source_entry_from_stream("https://example.org/manifest.json", "Add-on",
                                                                 streams->front(), 0, &texts);
    });
    if (!entry) return;
    std::printf("entry name %zu bytes, title %zu bytes\n", entry->name.size(), entry->title.size());
    nortavine::desktop::SourceRowData row;
    measure("picker row (UI thread)", [&] { row = nortavine::desktop::source_entry_to_ui(*entry); });
    std::printf("row name %zu bytes, description %zu bytes\n", row.name.size(), row.description.size());
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view which = argc > 1 ? argv[1] : "";
    if (which == "long-name") {
        long_name();
    } else if (which == "many-options") {
        read_manifest_case(manifest_with_options(254, "o"));
    } else if (which == "empty-options") {
        read_manifest_case(manifest_with_options(339, ""));
    } else if (which == "word-name") {
        std::string name = "a ";
        while (name.size() < (16u << 20)) name += name;
        picker_row(R"({"streams":[{"name":")" + name +
                   R"(","title":"Film.2024.1080p.WEB-DL.x264-GROUP","url":"https://example.org/film"}]})");
    } else if (which == "line-text") {
        std::string lines = "\\n";
        while (lines.size() < 16'000'000) lines += lines;
        picker_row(R"({"streams":[{"name":"1080p","description":")" + lines + R"(","url":"https://example.org/film"}]})");
    } else if (which == "title") {
        std::string heading;
        measure("source_picker_title", [&] {
            heading = nortavine::desktop::source_picker_title(std::string(1u << 20, 't'), std::nullopt);
        });
        std::printf("heading %zu bytes\n", heading.size());
    } else {
        std::fprintf(stderr, "usage: outside_text_bench long-name|many-options|empty-options|word-name|line-text|title\n");
        return 2;
    }
    return 0;
}
