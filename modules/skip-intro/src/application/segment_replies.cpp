/*
 * Turns parsed JSON from three services into skip segments, and supplies the id check and cache
 * key used around the lookups. Both segment readers pass their times in milliseconds through one
 * filter, so the same rules on range and order hold whichever service answered. Members of the
 * wrong type are treated as absent, and a bad entry is skipped without losing the others.
 */
#include "application/segment_replies.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace nortavine::skip_intro {

namespace {

// A member of an object that is a number, or none.
std::optional<double> number_member(const nlohmann::json& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return std::nullopt;
    return found->get<double>();
}

// Kept when it starts at or after 0 and ends after it starts, in whole milliseconds too.
void add_segment(std::vector<SkipSegment>& out, double start, double end, SegmentKind kind) {
    // Written as negations so that NaN, for which every comparison is false, is dropped as well.
    if (!(start >= 0) || !(end > start)) return;
    const auto first = whole_milliseconds(start);
    const auto last = whole_milliseconds(end);
    // Truncation can close a short gap: 1000.2 to 1000.9 becomes 1000 to 1000 and is dropped.
    if (last <= first) return;
    out.push_back(SkipSegment{first, last, kind});
}

} // namespace

bool is_imdb_title_id(const MediaId& id) {
    if (id.kind != MediaIdKind::Imdb) return false;
    const std::string_view text = id.value;
    // The size check guarantees at least one character after the prefix; without it all_of would
    // accept a bare "tt", being true for an empty range.
    if (text.size() < 3 || !text.starts_with("tt")) return false;
    return std::all_of(text.begin() + 2, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string segment_cache_key(const MediaId& id, std::uint32_t season, std::uint32_t episode) {
    return id.value + ":" + std::to_string(season) + ":" + std::to_string(episode);
}

std::chrono::milliseconds whole_milliseconds(double value) {
    using Rep = std::chrono::milliseconds::rep;
    // NaN passes neither limit check below, and converting it to an integer would be undefined.
    if (std::isnan(value)) return std::chrono::milliseconds(0);
    // 2^63 is exact as a double; anything at or past it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::chrono::milliseconds(std::numeric_limits<Rep>::max());
    if (value <= -kLimit) return std::chrono::milliseconds(std::numeric_limits<Rep>::min());
    // The value is now strictly within the range of the type, so the cast is defined. 1999.9 gives
    // 1999 and -1.5 gives -1.
    return std::chrono::milliseconds(static_cast<Rep>(std::trunc(value)));
}

std::vector<SkipSegment> read_introdb_reply(const nlohmann::json& reply) {
    std::vector<SkipSegment> out;
    if (!reply.is_object()) return out;
    constexpr std::pair<std::string_view, SegmentKind> kMembers[] = {
        {"recap", SegmentKind::Recap}, {"intro", SegmentKind::Intro}, {"outro", SegmentKind::Outro}};
    for (const auto& [key, kind] : kMembers) {
        const auto member = reply.find(key);
        if (member == reply.end() || !member->is_object()) continue;
        const auto start_ms = number_member(*member, "start_ms");
        const auto end_ms = number_member(*member, "end_ms");
        const auto start_sec = number_member(*member, "start_sec");
        const auto end_sec = number_member(*member, "end_sec");
        // A millisecond member counts only when above 0; otherwise the seconds are used. A
        // start_ms of 0 with a start_sec of 85.5 gives 85500, and with neither the start is 0.
        const double start = start_ms && *start_ms > 0 ? *start_ms : start_sec ? *start_sec * 1000 : 0;
        const double end = end_ms && *end_ms > 0 ? *end_ms : end_sec ? *end_sec * 1000 : 0;
        add_segment(out, start, end, kind);
    }
    return out;
}

std::optional<std::uint64_t> read_mapping_reply(const nlohmann::json& reply) {
    if (!reply.is_array() || reply.empty() || !reply.front().is_object()) return std::nullopt;
    const auto& first = reply.front();
    const auto found = first.find("myanimelist");
    if (found == first.end()) return std::nullopt;
    // Both signed and unsigned storage are accepted, provided the value is not negative. A string,
    // fraction or null gives no id.
    if (found->is_number_unsigned()) return found->get<std::uint64_t>();
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(found->get<std::int64_t>());
    return std::nullopt;
}

std::vector<SkipSegment> read_aniskip_reply(const nlohmann::json& reply) {
    std::vector<SkipSegment> out;
    if (!reply.is_object()) return out;
    const auto found = reply.find("found");
    if (found == reply.end() || !found->is_boolean() || !found->get<bool>()) return out;
    const auto results = reply.find("results");
    if (results == reply.end() || !results->is_array()) return out;
    for (const auto& result : *results) {
        if (!result.is_object()) continue;
        const auto type = result.find("skipType");
        if (type == result.end() || !type->is_string()) continue;
        const std::string& text = type->get_ref<const std::string&>();
        // Set on each path that goes on, since an unknown type moves to the next result.
        SegmentKind kind;
        if (text == "op" || text == "mixed-op") kind = SegmentKind::Intro;
        else if (text == "recap") kind = SegmentKind::Recap;
        else if (text == "ed" || text == "mixed-ed") kind = SegmentKind::Outro;
        else continue;
        const auto interval = result.find("interval");
        if (interval == result.end()) continue;
        // A missing startTime means the beginning of the episode, while a missing endTime leaves
        // an end of 0, which add_segment drops.
        double start = 0;
        double end = 0;
        if (interval->is_object()) {
            start = number_member(*interval, "startTime").value_or(0) * 1000;
            end = number_member(*interval, "endTime").value_or(0) * 1000;
        }
        add_segment(out, start, end, kind);
    }
    return out;
}

void order_segments(std::vector<SkipSegment>& segments) {
    std::stable_sort(segments.begin(), segments.end(),
                     [](const SkipSegment& a, const SkipSegment& b) { return a.start < b.start; });
}

} // namespace nortavine::skip_intro
