// The replies of IntroDB, the anime id mapping service and AniSkip, read into skip segments.
// Pure functions: a reply of unexpected shape gives fewer segments or none, never an error.
#pragma once

#include "nortavine/contracts/services/skip_segments.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nortavine::skip_intro {

// "tt" followed by at least one ASCII digit, and nothing else.
bool is_imdb_title_id(const MediaId& id);

// id, ":", season, ":", episode, in decimal.
std::string segment_cache_key(const MediaId& id, std::uint32_t season, std::uint32_t episode);

// Milliseconds from a floating-point count: truncated toward zero, saturated at the ends.
std::chrono::milliseconds whole_milliseconds(double value);

// The members "recap", "intro" and "outro" of an IntroDB reply, in that order.
std::vector<SkipSegment> read_introdb_reply(const nlohmann::json& reply);

// The MyAnimeList id of the first element of an id mapping reply.
std::optional<std::uint64_t> read_mapping_reply(const nlohmann::json& reply);

// The results of an AniSkip reply, in their order.
std::vector<SkipSegment> read_aniskip_reply(const nlohmann::json& reply);

// Sorted by start; segments with equal starts keep their order.
void order_segments(std::vector<SkipSegment>& segments);

} // namespace nortavine::skip_intro
