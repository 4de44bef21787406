// Title records that travel between modules and the application.
#pragma once

#include "nortavine/contracts/ids.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nortavine {

// Movie and series are titles; Other covers live channels, catch-up programmes and trailers,
// which are played at once rather than opened.
enum class MediaKind : std::uint8_t { Movie = 0, Series = 1, Other = 4 };

struct MediaRef {
    MediaId id;
    std::string title;
    std::optional<std::string> year;
    std::optional<std::string> poster; // image address
    MediaKind kind = MediaKind::Movie;
    friend bool operator==(const MediaRef&, const MediaRef&) = default;
};

// One episode of a series; season 0 holds specials.
struct EpisodeRef {
    MediaId series;
    std::uint32_t season = 0;
    std::uint32_t episode = 0;
    friend bool operator==(const EpisodeRef&, const EpisodeRef&) = default;
};

// An episode's numbers as every screen and notice shows them: "S1 E5" (season 0: "S0 E1").
inline std::string episode_numbers(std::uint32_t season, std::uint32_t episode) {
    return "S" + std::to_string(season) + " E" + std::to_string(episode);
}

// One stored watch-progress row as other modules receive it.
struct ProgressEntry {
    MediaRef title;
    std::optional<EpisodeRef> episode;
    std::chrono::nanoseconds position{0};
    std::optional<std::chrono::nanoseconds> duration;
    std::int64_t updated_unix = 0; // Unix seconds of the last change
    bool finished = false;         // the title or episode counts as watched
    friend bool operator==(const ProgressEntry&, const ProgressEntry&) = default;
};

// The watched fraction of a progress entry, capped at 1; absent without a positive duration.
std::optional<float> watched_fraction(const ProgressEntry& entry);

// One rating of a title from a ratings provider: its source ("IMDb") and the value as shown.
struct TitleRating {
    std::string source;
    std::string value;
    friend bool operator==(const TitleRating&, const TitleRating&) = default;
};

// One playable stream offered for a title.
struct SourceEntry {
    std::string key;      // identifier of the source
    std::string provider; // provider name
    std::string name;     // stream name
    std::string title;    // stream description
    std::string url;      // address to play
    std::vector<std::string> labels;
    // Who offered it, written by the sources service whatever the provider put there: the
    // capability name of the source provider ("SourceProviderDownloads"), or empty for a stream
    // of an add-on. The texts above are the offerer's own and decide nothing.
    std::string offered_by;
    friend bool operator==(const SourceEntry&, const SourceEntry&) = default;
};

// One external subtitle file offered beside the tracks inside the video.
struct SubtitleEntry {
    std::string url;   // http(s) address of the file
    std::string lang;  // the language text as the offering add-on gave it
    std::string label; // what the track menu shows
    std::optional<std::string> id; // the offering add-on's own id of the file, when it gave one
    friend bool operator==(const SubtitleEntry&, const SubtitleEntry&) = default;
};

} // namespace nortavine
