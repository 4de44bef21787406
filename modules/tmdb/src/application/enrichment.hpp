// MetadataEnrichment@1 and EpisodeIds@1: a title's TMDB entry, its IMDb id, what TMDB adds
// to it (cast, trailers, recommendations, images, overview, rating) and the IMDb ids of a
// season's episodes.
#pragma once

#include "application/tmdb_state.hpp"
#include "nortavine/contracts/services/metadata.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nortavine::tmdb {

// A title as TMDB files it: a movie or a series ("tv") and its numeric id.
struct TmdbTarget {
    bool tv = false;
    std::uint64_t id = 0;
    friend bool operator==(const TmdbTarget&, const TmdbTarget&) = default;
};

inline constexpr std::size_t kEpisodeBatchSize = 10;
inline constexpr std::string_view kYoutubeWatchAddress = "https://www.youtube.com/watch?v=";

// TMDB ids read as numbers, IMDb ids looked up with /find/ (series first when prefer_series);
// none for other ids, unknown titles and failed look-ups.
Task<std::optional<TmdbTarget>> resolve_tmdb_target(State state, TmdbSettings settings, MediaId id,
                                                    bool prefer_series);

Task<ServiceOutcome<MediaId>> imdb_id_of(State state, IdentityState identity, MediaId id, MediaKind kind);
Task<ServiceOutcome<TitleExtras>> title_extras(State state, IdentityState identity, MediaId id, MediaKind kind);
Task<ServiceOutcome<std::vector<EpisodeImdbId>>> episode_imdb_ids(State state, IdentityState identity,
                                                                  MediaId series, std::uint32_t season);

// The rules of title_extras that turn a details answer into extras.
TitleExtras extras_from_details(std::string_view image_base, const Details& details, bool tv);
// YouTube trailers and teasers, English first, then trailers, then official ones; at most 3.
std::vector<TrailerLink> choose_trailers(const std::vector<Video>& videos);
// The vote average with one decimal ("8.0"); none unless above 0.
std::optional<std::string> rating_text(std::optional<double> vote_average);

} // namespace nortavine::tmdb
