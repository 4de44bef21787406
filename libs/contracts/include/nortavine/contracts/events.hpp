// What the host's event bus carries.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"

#include <chrono>
#include <optional>
#include <variant>

namespace nortavine {

struct IdentityChanged {
    IdentityState identity;
};

// Published by the library after every successful save and remove.
struct LibraryChanged {
    IdentityState identity;
    MediaId title;
};

struct PlaybackProgress {
    IdentityState identity;
    MediaRef title;
    std::chrono::nanoseconds position{0};
    std::optional<std::chrono::nanoseconds> duration;
    std::optional<EpisodeRef> episode;
};

struct PlaybackFinished {
    IdentityState identity;
    MediaRef title;
    std::optional<EpisodeRef> episode;
};

struct MarkedWatched {
    IdentityState identity;
    MediaRef title;
    std::optional<EpisodeRef> episode;
};

// Published by the watch progress once it has stored a position or a watched state of `title`
// (after a PlaybackProgress, PlaybackFinished or MarkedWatched): what reads progress may read it
// again.
struct ProgressRecorded {
    IdentityState identity;
    MediaId title;
    std::optional<EpisodeRef> episode;
};

// An account's data were just restored from the website account.
struct DataRestored {
    IdentityState identity;
};

using HostEvent = std::variant<IdentityChanged, LibraryChanged, PlaybackProgress, PlaybackFinished, MarkedWatched,
                               DataRestored, ProgressRecorded>;

} // namespace nortavine
