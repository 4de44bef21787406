// What a stream's two free texts say: resolution, size, languages, seeders, release group,
// codec, audio, source, camera copies, HDR and the debrid cache state; the tags of a pick, the
// dub tier and the language label. Pure functions that never fail.
//
// Every rule reads the same prepared texts: the combined text (name, a space, title), its
// lower-cased form, its word tokens (the lowered text cut at every character that is neither
// a letter or number nor '+') and its white-space separated words. A StreamText prepares a
// stream once, in one pass that lowers as it reads, and keeps only what the rules ask of it: the
// word lists its tokens fall in, which pairs and runs of tokens occur, the marks the rules look
// for inside the text, the first size, the flags. Ranking hundreds of streams then looks at
// each text as few times as it can.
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
    // Prepares other texts in place, keeping the memory already held.
    void assign(std::string_view name, std::string_view title);

    std::string_view combined() const { return text_; }
    std::string_view name() const { return combined().substr(0, title_at_ - 1); }
    std::string_view title() const { return combined().substr(title_at_); }

    // Whether any token is in one of the word lists (bits of the word lists, stream_text.cpp).
    bool has_word(std::uint64_t words) const { return (words_ & words) != 0; }
    // Whether the lowered text holds one of the marks (bits of the marks, stream_text.cpp).
    bool has_mark(std::uint32_t marks) const { return (marks_ & marks) != 0; }
    // Which token sequences occur (bits of the sequences, stream_text.cpp).
    bool has_sequence(std::uint32_t sequences) const { return (sequences_ & sequences) != 0; }
    // The regional indicator letters of the text, one bit each from U+1F1E6.
    std::uint32_t regional_letters() const { return regional_letters_; }
    // A British or American flag somewhere in the text.
    bool english_flag() const { return english_flag_; }
    const std::optional<double>& size_gb() const { return size_gb_; }
    // The release group at the end of the title's file name, if it names one.
    std::optional<std::string_view> release_group() const {
        if (group_length_ == 0) return std::nullopt;
        return std::string_view(text_).substr(group_at_, group_length_);
    }
    const std::optional<std::uint32_t>& seeders() const { return seeders_; }

private:
    bool scan(const std::string& text, bool check_lowering);

    std::string text_; // the combined text
    std::size_t title_at_ = 0;
    std::uint64_t words_ = 0;
    std::uint32_t marks_ = 0;
    std::uint32_t sequences_ = 0;
    std::uint32_t regional_letters_ = 0;
    bool english_flag_ = false;
    std::optional<double> size_gb_;
    std::optional<std::uint32_t> seeders_;
    std::size_t group_at_ = 0;
    std::size_t group_length_ = 0;
};

// The languages found, in order, each at most once: "multi", the table codes, "other".
class LanguageList {
public:
    // One of "multi", "en", "fr", "es", "de", "it", "pt", "ja", "ko", "hi", "other".
    void add(std::string_view code);
    bool has(std::string_view code) const;
    bool has_english() const { return (present_ & 2u) != 0; }
    bool has_multi() const { return (present_ & 1u) != 0; }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    std::vector<std::string_view> list() const;
    friend bool operator==(const LanguageList& a, const LanguageList& b) {
        return a.count_ == b.count_ && a.codes_ == b.codes_;
    }

private:
    std::array<std::uint8_t, 11> codes_{}; // indices into the code table, in order found
    std::uint8_t count_ = 0;
    std::uint16_t present_ = 0; // one bit per code
};

struct StreamFeatures {
    std::uint32_t resolution = 0; // 2160, 1080, 720, 480, or 0
    std::optional<double> size_gb;
    LanguageList languages; // "multi", "en", "fr", ... or "other", in the order found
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

    bool has_language(std::string_view code) const { return languages.has(code); }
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
