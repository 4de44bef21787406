// find_skip_segments: IntroDB first, then for anime the id mapping and AniSkip; every answer,
// empty ones too, kept in memory for the rest of the process.
#pragma once

#include "nortavine/contracts/services/skip_segments.hpp"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace nortavine::skip_intro {

// Base addresses, without a trailing '/'.
struct Endpoints {
    std::string introdb;
    std::string anime_mapping;
    std::string aniskip;
};

// Segments by cache key (id:season:episode), behind one mutex held only for a lookup or a store.
class SegmentCache {
public:
    std::optional<std::vector<SkipSegment>> lookup(const std::string& key) const;
    void store(std::string key, std::vector<SkipSegment> segments);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<SkipSegment>, std::less<>> entries_;
};

struct SkipIntroState {
    Endpoints endpoints;
    SegmentCache cache;
};

Task<ServiceOutcome<std::vector<SkipSegment>>> find_skip_segments(std::shared_ptr<SkipIntroState> state, MediaId title,
                                                                  std::uint32_t season, std::uint32_t episode);

} // namespace nortavine::skip_intro
