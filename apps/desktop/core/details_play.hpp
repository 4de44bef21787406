// What a Play asks for, handed whole to the playback path: a title, maybe one of its episodes,
// where to start, whether the user picks the source, or a trailer's address.
#pragma once

#include "nortavine/contracts/media.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace nortavine::desktop {

struct PlaybackRequest {
    MediaRef title;
    std::optional<EpisodeRef> episode;
    std::optional<std::chrono::milliseconds> start; // resume from here; none: from the beginning
    bool manual = false;                            // the source picker, not the best source
    std::string trailer;                            // a trailer's address: played as it is
    friend bool operator==(const PlaybackRequest&, const PlaybackRequest&) = default;
};

} // namespace nortavine::desktop
