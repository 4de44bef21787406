// SkipSegments@1: where an episode's intro, recap and closing credits lie.
#pragma once

#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/service.hpp"

#include <chrono>
#include <cstdint>
#include <vector>

namespace nortavine {

enum class SegmentKind : std::uint8_t { Intro = 0, Recap = 1, Outro = 2 }; // outro: the closing credits

// A stretch of the video that can be skipped; end is always after start.
struct SkipSegment {
    std::chrono::milliseconds start{0};
    std::chrono::milliseconds end{0};
    SegmentKind kind = SegmentKind::Intro;
    friend bool operator==(const SkipSegment&, const SkipSegment&) = default;
};

class SkipSegmentsService {
public:
    virtual ~SkipSegmentsService() = default;
    // Ready with the segments ordered by start, or Empty when nothing is known. Never fails.
    virtual Task<ServiceOutcome<std::vector<SkipSegment>>> find_skip_segments(MediaId title, std::uint32_t season,
                                                                              std::uint32_t episode) = 0;
};

} // namespace nortavine
