/*
 * Turns add-on replies into the records the pickers show, and titles into the ids add-ons are
 * asked for. A stream's entry is built together with the text used to rank it, so both come from
 * the same name and title. The helpers keep no state and do no input or output, so their results
 * depend only on their arguments.
 */
#include "application/entries.hpp"

#include "nortavine/contracts/services/downloads.hpp"
#include "nortavine/text/ascii.hpp"
#include "nortavine/text/shown_text.hpp"

#include <map>
#include <utility>

namespace nortavine::sources {

bool is_http_url(std::string_view text) {
    const auto starts = [&](std::string_view scheme) {
        return text.size() >= scheme.size() && equals_ascii_nocase(text.substr(0, scheme.size()), scheme);
    };
    return starts("http://") || starts("https://");
}

// The episode decides alone when present: season 1, episode 2 of series tt5 gives "series" and
// "tt5:1:2", and `title` is not read. Without one, every kind but Movie is asked for as "series".
AddonRequest addon_request(const MediaRef& title, const std::optional<EpisodeRef>& episode) {
    if (episode)
        return AddonRequest{"series", episode->series.value + ":" + std::to_string(episode->season) + ":" +
                                          std::to_string(episode->episode)};
    return AddonRequest{title.kind == MediaKind::Movie ? "movie" : "series", title.id.value};
}

namespace {

std::string replace_line_feeds(std::string_view text, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') out.append(with);
        else out.push_back(c);
    }
    return out;
}

} // namespace

std::optional<SourceEntry> source_entry_from_stream(std::string_view addon_url, std::string_view manifest_name,
                                                    const Stream& stream, std::size_t position,
                                                    std::vector<StreamText>* texts) {
    // Returning before `texts` is touched keeps that list in step with the entries: a skipped
    // stream adds to neither.
    if (!stream.url || !is_http_url(*stream.url)) return std::nullopt;
    SourceEntry entry;
    // The key starts with the add-on's address, which is how later code tells add-on entries from
    // those of most providers; the position keeps streams of one reply apart.
    entry.key = std::string(addon_url) + "#" + std::to_string(position);
    entry.provider = std::string(manifest_name);
    const std::string stream_name = replace_line_feeds(stream.name.value_or(std::string()), " ");
    entry.name = std::string(manifest_name);
    if (!stream_name.empty()) entry.name += " \xC2\xB7 " + stream_name;
    // The description stands in only when the title is absent; a title that is present but empty
    // stays empty.
    const std::string& title = stream.title ? *stream.title : stream.description ? *stream.description : std::string();
    entry.title = replace_line_feeds(title, " \xC2\xB7 ");
    entry.url = *stream.url;
    // Built after name and title have their final form. The label is read from it before it is
    // moved into `texts`.
    StreamText text(entry.name, entry.title);
    if (auto label = stream_labels(text)) entry.labels.emplace_back(*label);
    if (texts != nullptr) texts->push_back(std::move(text));
    return entry;
}

SubtitleEntry subtitle_entry(const Subtitle& subtitle, std::string_view manifest_name) {
    SubtitleEntry entry;
    entry.url = subtitle.url;
    entry.lang = subtitle.lang;
    entry.label = subtitle.lang + " (" + std::string(manifest_name) + ")";
    entry.id = subtitle.id;
    return entry;
}

int provider_rank(std::string_view provider) { return provider == kDownloadsSourceProvider ? 0 : 1; }

// Only displayed texts are shortened; `key` and `url` stay whole because they identify and play
// the entry.
void cut_source_texts(SourceEntry& entry) {
    entry.provider = shown_text(entry.provider, kShownTitleLength);
    entry.name = shown_text(entry.name, kShownTitleLength);
    entry.title = shown_text(entry.title, kShownOverviewLength);
    for (std::string& label : entry.labels) label = shown_text(label, kShownTitleLength);
}

void thin_subtitles(std::vector<SubtitleEntry>& entries) {
    std::map<std::string, std::size_t, std::less<>> per_language;
    std::vector<SubtitleEntry> kept;
    for (auto& entry : entries) {
        if (kept.size() == kMaxSubtitles) break;
        // Entries past a language's limit are dropped without using up the total: four "en" then
        // one "fr" keeps three "en" and the "fr".
        if (++per_language[entry.lang] <= kSubtitlesPerLanguage) kept.push_back(std::move(entry));
    }
    entries = std::move(kept);
}

} // namespace nortavine::sources
