/*
 * Ranks streams by reducing each one to a small sort key and sorting the keys, so the streams
 * themselves are never moved and none is dropped. Both order_streams overloads compute the size
 * limit in GB and the tag affinity once, since these depend only on the options and history, then
 * call rank_stream per stream and pass the keys to sorted_positions. score_stream runs the same
 * scoring for a single stream and rebuilds the affinity on each call. No state is kept between
 * calls.
 */
#include "application/stream_ranking.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <limits>

namespace nortavine::sources {

namespace {

// Points of each tag for this history: count × 6 / W for the first row naming the tag.
struct TagAffinity {
    // An empty slot means no row named the tag, while 0.0 means a row named it with count 0.
    std::array<std::optional<double>, kStreamTagCount> points{};
    bool any = false;
};

TagAffinity tag_affinity(const ChoiceHistory& history) {
    TagAffinity affinity;
    std::uint32_t total = 0;
    // The sum saturates instead of wrapping, as a wrapped total would be too small and inflate the
    // points of every tag.
    for (const auto& pick : history.tag_picks)
        total = pick.count > std::numeric_limits<std::uint32_t>::max() - total ? std::numeric_limits<std::uint32_t>::max()
                                                                              : total + pick.count;
    // No picks at all: leaving here avoids a division by zero below.
    if (total == 0) return affinity;
    for (const auto& pick : history.tag_picks) {
        auto tag = stream_tag_from_text(pick.tag);
        // An unknown tag earns no points, but its count is already in the total and so dilutes the
        // others.
        if (!tag) continue;
        auto& slot = affinity.points[static_cast<std::size_t>(*tag)];
        if (slot) continue;
        // Counts 3 and 1 give a total of 4, so the tags get 4.5 and 1.5 points.
        slot = static_cast<double>(pick.count) * 6.0 / static_cast<double>(total);
        affinity.any = true;
    }
    return affinity;
}

double resolution_points(std::uint32_t resolution) {
    switch (resolution) {
    case 2160: return 100;
    case 1080: return 70;
    case 720: return 35;
    case 480: return 10;
    // An unrecognised resolution lands between 720 and 1080 rather than last.
    default: return 40;
    }
}

double source_points(std::string_view source) {
    if (source == "remux") return 12;
    if (source == "bluray") return 8;
    if (source == "webdl") return 5;
    if (source == "webrip") return 2;
    if (source == "hdtv") return 0;
    return 3;
}

double audio_points(std::string_view audio) {
    if (audio == "atmos") return 6;
    if (audio == "truehd") return 5;
    if (audio == "dts" || audio == "ddp") return 4;
    if (audio == "aac") return 1;
    return 0;
}

double seeder_points(std::uint32_t seeders) {
    // Zero must leave before the subtraction below, which would wrap to the largest value and earn
    // the full 20 points.
    if (seeders == 0) return -20;
    // The ceiling of log2(n), plus 2, at most 20.
    const int ceil_log2 = static_cast<int>(std::bit_width(seeders - 1));
    // 1 seeder gives 0 + 2 = 2, 5 give 3 + 2 = 5 and 1000 give 10 + 2 = 12.
    return static_cast<double>(std::min(ceil_log2 + 2, 20));
}

double score_with(std::string_view name, const StreamFeatures& f, const ChoiceHistory& history,
                  const TagAffinity& affinity, double limit_gb, bool prefer_english) {
    double score = 0;
    score += resolution_points(f.resolution);
    score += source_points(f.source);
    score += f.dolby_vision ? 8 : f.hdr ? 6 : 0;
    score += audio_points(f.audio);
    score += (f.codec == "av1" || f.codec == "hevc") ? 2 : 0;
    if (f.cached) score += 15;
    // Outweighs the best resolution: an uncached 2160 stream has 100 - 120 = -20 from these two,
    // below the 10 of a plain 480 one.
    if (f.uncached) score -= 120;
    if (f.seeders) score += seeder_points(*f.seeders);
    if (f.cam) score -= 60;
    // Only a known size strictly above the limit is penalised; with the default 5120 MB the limit
    // is 5.0 GB, and a stream of exactly 5.0 GB keeps its points.
    if (f.size_gb && *f.size_gb > limit_gb) score -= 200;
    if (prefer_english && !f.languages.empty()) {
        if (f.languages.has_english()) score += 8;
        else if (f.languages.has_multi()) score += 8;
        else score -= 15;
    }
    if (history.last_source) {
        const LastPick& last = *history.last_source;
        if (name == last.name) score += 12;
        // Both sides must have a group, so two missing groups do not count as a match.
        if (f.release_group && last.release_group && *f.release_group == *last.release_group) score += 15;
        if (f.resolution == last.resolution) score += 6;
    }
    if (affinity.any) {
        for (StreamTag tag : stream_tag_ids(f))
            if (const auto& points = affinity.points[static_cast<std::size_t>(tag)]) score += *points;
    }
    return score;
}

// A key whose signed order is the IEEE total order of the double.
std::int64_t total_order_key(double value) {
    auto bits = std::bit_cast<std::int64_t>(value);
    // For a negative value the shift yields a mask of every bit but the sign, which reverses the
    // order of the magnitudes; other values pass unchanged. Integer keys also keep the sort's
    // comparison consistent if a score were NaN.
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

struct StreamRank {
    std::size_t index = 0;
    bool language_ok = true;
    std::uint8_t tier = 2;
    std::int64_t score_key = 0;
};

} // namespace

std::uint32_t parse_size_limit_mb(const std::optional<std::string>& stored) {
    if (!stored) return kDefaultSizeLimitMb;
    std::string_view text = *stored;
    // std::from_chars does not accept a leading plus sign. Just one is removed, so "++500" fails
    // the digit check and gives the default.
    if (text.starts_with('+')) text.remove_prefix(1);
    // Checked up front because std::from_chars stops at the first non-digit and would read
    // "500abc" as 500.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return kDefaultSizeLimitMb;
    std::uint32_t value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec != std::errc() || value < 100 || value > 1'048'576) return kDefaultSizeLimitMb;
    return value;
}

double score_stream(std::string_view name, const StreamFeatures& features, const ChoiceHistory& history,
                    double limit_gb, bool prefer_english) {
    return score_with(name, features, history, tag_affinity(history), limit_gb, prefer_english);
}

namespace {

// The rank of one stream; `affinity` and `limit_gb` come from the history and options.
StreamRank rank_stream(const StreamText& text, std::size_t index, const ChoiceHistory& history,
                       const TagAffinity& affinity, double limit_gb, const RankOptions& options) {
    const StreamFeatures features = parse_stream_features(text);
    StreamRank rank;
    rank.index = index;
    // Without dub_first every stream stays in the default tier, so tiers do not affect the order.
    const DubTier tier = options.dub_first ? stream_dub_tier(text) : DubTier::Unmarked;
    if (tier == DubTier::EnglishDub || tier == DubTier::MultiAudio) {
        // language_ok stays true here, so a dubbed stream is not moved back for its languages,
        // though its score can still lose the 15 points.
        rank.tier = static_cast<std::uint8_t>(tier);
    } else {
        // A stream that names no language passes; one naming only others, such as French, fails
        // when English is preferred.
        rank.language_ok = !(options.prefer_english && !features.languages.empty() &&
                             !features.languages.has_english() && !features.languages.has_multi());
    }
    rank.score_key =
        total_order_key(score_with(text.name(), features, history, affinity, limit_gb, options.prefer_english));
    return rank;
}

std::vector<std::size_t> sorted_positions(std::vector<StreamRank>& ranks) {
    std::sort(ranks.begin(), ranks.end(), [](const StreamRank& a, const StreamRank& b) {
        if (a.tier != b.tier) return a.tier < b.tier;
        if (a.language_ok != b.language_ok) return a.language_ok;
        if (a.score_key != b.score_key) return a.score_key > b.score_key;
        // Positions are unique, so equal streams keep their incoming order although std::sort is
        // not stable.
        return a.index < b.index;
    });
    std::vector<std::size_t> order;
    order.reserve(ranks.size());
    for (const auto& rank : ranks) order.push_back(rank.index);
    return order;
}

} // namespace

std::vector<std::size_t> order_streams(std::span<const StreamText> streams, const ChoiceHistory& history,
                                       const RankOptions& options) {
    const double limit_gb = static_cast<double>(options.size_limit_mb) / 1024.0;
    const TagAffinity affinity = tag_affinity(history);
    std::vector<StreamRank> ranks;
    ranks.reserve(streams.size());
    for (std::size_t i = 0; i < streams.size(); ++i)
        ranks.push_back(rank_stream(streams[i], i, history, affinity, limit_gb, options));
    return sorted_positions(ranks);
}

std::vector<std::size_t> order_streams(std::span<const std::pair<std::string, std::string>> streams,
                                       const ChoiceHistory& history, const RankOptions& options) {
    const double limit_gb = static_cast<double>(options.size_limit_mb) / 1024.0;
    const TagAffinity affinity = tag_affinity(history);
    std::vector<StreamRank> ranks;
    ranks.reserve(streams.size());
    // Each stream's texts are prepared once, in one reused buffer, and ranked at once.
    StreamText text("", "");
    for (std::size_t i = 0; i < streams.size(); ++i) {
        // Overwrites the previous stream's text, which is fine because a StreamRank holds only
        // plain values and no view into it.
        text.assign(streams[i].first, streams[i].second);
        ranks.push_back(rank_stream(text, i, history, affinity, limit_gb, options));
    }
    return sorted_positions(ranks);
}

} // namespace nortavine::sources
