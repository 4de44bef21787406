/*
 * Turns raw add-on replies into lists of bounded size. Each reader hands the body to
 * read_json_document and filters the records in a callback as they are read, so surplus ones are
 * never collected. Filtering skips a record without ending the read.
 */
#include "adapters/addon_replies.hpp"

#include "application/entries.hpp"
#include "nortavine/text/shown_text.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace nortavine::sources {

namespace {

void cut(std::optional<std::string>& text, std::size_t limit) {
    // An absent text stays absent; only a present one is cut.
    if (text) *text = shown_text(*text, limit);
}

} // namespace

std::expected<std::vector<Stream>, JsonError> read_stream_reply(std::string_view body, std::size_t keep) {
    return read_json_document(body, [keep](JsonReader& reader) {
        std::vector<Stream> streams;
        for_each_stream(reader, [&](Stream&& stream) {
            // Returns from the callback only; the records after the limit are still read, then
            // dropped.
            if (streams.size() >= keep) return;
            cut(stream.name, kShownTitleLength);
            cut(stream.title, kShownOverviewLength);
            cut(stream.description, kShownOverviewLength);
            streams.push_back(std::move(stream));
        });
        return streams;
    });
}

std::expected<std::vector<Subtitle>, JsonError> read_subtitle_reply(std::string_view body) {
    return read_json_document(body, [](JsonReader& reader) {
        std::vector<Subtitle> kept;
        std::map<std::string, std::size_t, std::less<>> per_language;
        for_each_subtitle(reader, [&](Subtitle&& subtitle) {
            if (kept.size() == kMaxSubtitles || !is_http_url(subtitle.url)) return;
            auto& count = per_language[subtitle.lang];
            // The count goes up even for a dropped subtitle, but not for one already refused
            // above. With a limit of three, the fourth in a language makes it 4 and is left out.
            if (++count <= kSubtitlesPerLanguage) kept.push_back(std::move(subtitle));
        });
        return kept;
    });
}

} // namespace nortavine::sources
