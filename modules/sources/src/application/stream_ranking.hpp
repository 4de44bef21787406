// Scoring and ordering of a title's add-on streams: dub tier (for anime when dubs come first),
// language, score and gathered position. Pure functions.
#pragma once

#include "application/stream_text.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::sources {

// What the account picked before: the last pick for the title and how often each tag was picked.
struct LastPick {
    std::string name;
    std::optional<std::string> release_group;
    std::uint32_t resolution = 0;
    friend bool operator==(const LastPick&, const LastPick&) = default;
};

struct TagPick {
    std::string tag;
    std::uint32_t count = 0;
    friend bool operator==(const TagPick&, const TagPick&) = default;
};

struct ChoiceHistory {
    std::optional<LastPick> last_source;
    std::vector<TagPick> tag_picks; // in the order the store returns them
    friend bool operator==(const ChoiceHistory&, const ChoiceHistory&) = default;
};

inline constexpr std::uint32_t kDefaultSizeLimitMb = 5120;

// The stored `playback.best-match-max-mb`: a whole number from 100 to 1048576 (an optional
// leading '+', ASCII digits), else 5120.
std::uint32_t parse_size_limit_mb(const std::optional<std::string>& stored);

double score_stream(std::string_view name, const StreamFeatures& features, const ChoiceHistory& history,
                    double limit_gb, bool prefer_english);

struct RankOptions {
    std::uint32_t size_limit_mb = kDefaultSizeLimitMb;
    bool prefer_english = true;
    bool dub_first = false;
};

// The positions of the streams, best first.
std::vector<std::size_t> order_streams(std::span<const StreamText> streams, const ChoiceHistory& history,
                                       const RankOptions& options);
std::vector<std::size_t> order_streams(std::span<const std::pair<std::string, std::string>> streams,
                                       const ChoiceHistory& history, const RankOptions& options);

} // namespace nortavine::sources
