// What a Play asks for, handed whole to the playback path: a title, maybe one of its episodes,
// where to start, whether the user picks the source, or a trailer's address; and the order of a
// series' episodes, by which the episode after another is found.
//
// Pure functions: no state, no service, no Qt.
#pragma once

#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/services/details_page.hpp"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace nortavine::desktop {

struct PlaybackRequest {
    MediaRef title;
    std::optional<EpisodeRef> episode;
    std::optional<std::chrono::milliseconds> start; // resume from here; none: from the beginning
    bool manual = false;                            // the source picker, not the best source
    std::string trailer;                            // a trailer's address: played as it is
    friend bool operator==(const PlaybackRequest&, const PlaybackRequest&) = default;
};

// Episodes are ordered by season, then episode number.
EpisodeRef episode_ref(const EpisodeInfo& episode);

// The episode after `current` of the same series (`series`): the smallest (season, episode)
// above the current one, specials following only specials and regular seasons only regular
// ones. On equal pairs the earlier entry wins. An index into `episodes`; none when nothing
// follows.
std::optional<std::size_t> next_episode_after(const std::vector<EpisodeInfo>& episodes, const MediaId& series,
                                              const EpisodeRef& current);

} // namespace nortavine::desktop
