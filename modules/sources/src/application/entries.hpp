// How add-on replies become the module's records: the request of a title, source entries
// from streams, subtitle entries, and the thinning of subtitles by language. Pure functions.
#pragma once

#include "application/stream_text.hpp"
#include "nortavine/addons/records.hpp"
#include "nortavine/contracts/media.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::sources {

// Streams taken from one add-on reply; the rest of the reply is still checked but not kept.
inline constexpr std::size_t kMaxStreamsPerReply = 1000;
// Subtitles kept per language, and in all.
inline constexpr std::size_t kSubtitlesPerLanguage = 3;
inline constexpr std::size_t kMaxSubtitles = 60;

// The text begins with "http://" or "https://", letters in any case.
bool is_http_url(std::string_view text);

// The add-on request of a title: type "movie" or "series", and the title's id, or for an
// episode the series id, ":", season, ":", episode.
struct AddonRequest {
    std::string type;
    std::string id;
    friend bool operator==(const AddonRequest&, const AddonRequest&) = default;
};
AddonRequest addon_request(const MediaRef& title, const std::optional<EpisodeRef>& episode);

// The entry of the stream at `position` of an add-on's reply; none for a stream without a web
// address. When `texts` is given, the entry's prepared texts are appended to it, for ranking.
std::optional<SourceEntry> source_entry_from_stream(std::string_view addon_url, std::string_view manifest_name,
                                                    const Stream& stream, std::size_t position,
                                                    std::vector<StreamText>* texts = nullptr);

SubtitleEntry subtitle_entry(const Subtitle& subtitle, std::string_view manifest_name);

// Where a source provider's entries stand among the providers' (lower first; equal ranks keep
// the name order): the household's finished downloads come first, since they play offline and
// autoplay takes the first row; every other provider after them. `provider` is the capability
// name ("SourceProviderDownloads").
int provider_rank(std::string_view provider);

// A provider's entry with its texts cut as an add-on's are (shown_text): provider, name and each
// label to kShownTitleLength characters, the title to kShownOverviewLength. A provider reads
// another device's or service's answers; its entries reach the picker through this.
void cut_source_texts(SourceEntry& entry);

// Keeps, in order, the first three entries of each language (compared byte for byte), and of
// those the first sixty.
void thin_subtitles(std::vector<SubtitleEntry>& entries);

} // namespace nortavine::sources
