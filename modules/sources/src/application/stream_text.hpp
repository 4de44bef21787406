// What a stream's two free texts say: resolution, size, languages, seeders, release group,
// codec, audio, source, camera copies, HDR and the debrid cache state; the tags of a pick, the
// dub tier and the language label. Pure functions that never fail.
//
// Every rule reads the same prepared texts: the combined text (name, a space, title), its
// lower-cased form, and its word tokens (the lowered text cut at every character that is
// neither a letter or number nor '+'). A StreamText prepares them once, so that the many rules
// of ranking a stream look at each text only as often as they must.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::sources {

class StreamText {
public:
    StreamText(std::string_view name, std::string_view title);

    std::string_view combined() const { return combined_; }
    std::string_view name() const { return std::string_view(combined_).substr(0, title_at_ - 1); }
    std::string_view title() const { return std::string_view(combined_).substr(title_at_); }
    std::string_view lowered() const { return lowered_; }

    std::size_t token_count() const { return tokens_.size(); }
    std::string_view token(std::size_t i) const {
        return std::string_view(lowered_).substr(tokens_[i].begin, tokens_[i].length);
    }
    // The word lists (bits of `Word`) the token belongs to.
    std::uint64_t token_words(std::size_t i) const { return tokens_[i].words; }
    // Whether any token belongs to the word list.
    bool has_word(std::uint64_t words) const { return (all_words_ & words) != 0; }
    bool contains(std::string_view needle) const { return lowered().find(needle) != std::string_view::npos; }

private:
    struct Token {
        std::uint32_t begin = 0;
        std::uint32_t length = 0;
        std::uint64_t words = 0;
    };
    std::string combined_;
    std::string lowered_;
    std::size_t title_at_ = 0;
    std::vector<Token> tokens_;
    std::uint64_t all_words_ = 0;
};

struct StreamFeatures {
    std::uint32_t resolution = 0; // 2160, 1080, 720, 480, or 0
    std::optional<double> size_gb;
    std::vector<std::string_view> languages; // "multi", "en", "fr", ... or "other", in the order found
    std::optional<std::uint32_t> seeders;
    std::optional<std::string> release_group;
    std::string_view codec;  // "av1", "hevc", "avc" or empty
    std::string_view audio;  // "atmos", "truehd", "dts", "ddp", "aac" or empty
    std::string_view source; // "remux", "bluray", "webdl", "webrip", "hdtv" or empty
    bool cam = false;
    bool cached = false;
    bool uncached = false;
    bool hdr = false;
    bool dolby_vision = false;

    bool has_language(std::string_view code) const;
    friend bool operator==(const StreamFeatures&, const StreamFeatures&) = default;
};

StreamFeatures parse_stream_features(const StreamText& text);
StreamFeatures parse_stream_features(std::string_view name, std::string_view title);

// The kinds of stream the choice memory counts, in tag order.
enum class StreamTag : std::uint8_t {
    Uhd, P1080, P720, P480, DolbyVision, Hdr, Av1, Hevc, Avc, Atmos, TrueHd, Dts, Ddp, Aac, Remux, Cached,
};
inline constexpr std::size_t kStreamTagCount = 16;
// "4K", "1080p", "720p", "480p", "DV", "HDR", "AV1", "HEVC", "AVC", "ATMOS", "TRUEHD", "DTS",
// "DDP", "AAC", "REMUX", "CACHED".
std::string_view stream_tag_text(StreamTag tag);
// The tag a text names exactly, if any.
std::optional<StreamTag> stream_tag_from_text(std::string_view text);

// At most one tag of each kind: resolution, DV, HDR, codec, audio, REMUX, CACHED.
struct StreamTags {
    std::array<StreamTag, 7> list{};
    std::size_t count = 0;
    const StreamTag* begin() const { return list.data(); }
    const StreamTag* end() const { return list.data() + count; }
};
StreamTags stream_tag_ids(const StreamFeatures& features);
std::vector<std::string> stream_tags(const StreamFeatures& features);

enum class DubTier : std::uint8_t { EnglishDub = 0, MultiAudio = 1, Subtitled = 2, Unmarked = 3 };

DubTier stream_dub_tier(const StreamText& text);
DubTier stream_dub_tier(std::string_view name, std::string_view title);

// "English dub", "Multi audio", "English subs" or "Subs"; none for an unmarked stream.
std::optional<std::string_view> stream_labels(const StreamText& text);
std::optional<std::string_view> stream_labels(std::string_view name, std::string_view title);

} // namespace nortavine::sources
