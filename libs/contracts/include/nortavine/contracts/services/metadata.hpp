// MetadataEnrichment@1 and EpisodeIds@1: what a metadata provider adds to a title that the
// catalogue add-ons lack (its IMDb id, cast, trailers, recommendations, images, rating), and
// the IMDb ids of a season's episodes.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nortavine {

// One performer of a title's cast.
struct CastCredit {
    std::string name;
    std::string character;            // may be empty
    std::optional<std::string> photo; // portrait address
    friend bool operator==(const CastCredit&, const CastCredit&) = default;
};

// A trailer: its name (may be empty) and the address of its watch page.
struct TrailerLink {
    std::string name;
    std::string url;
    friend bool operator==(const TrailerLink&, const TrailerLink&) = default;
};

// What the provider adds to a title.
struct TitleExtras {
    std::vector<CastCredit> cast;          // at most 20, in the provider's order
    std::vector<TrailerLink> trailers;     // at most 3, the best first
    std::vector<MediaRef> recommendations; // at most 20
    std::optional<std::string> backdrop;   // landscape image address
    std::optional<std::string> overview;   // never empty
    std::optional<std::string> rating;     // the average vote with one decimal, "7.9"
    std::optional<std::string> logo;       // title logo address
    friend bool operator==(const TitleExtras&, const TitleExtras&) = default;
};

class MetadataEnrichmentService {
public:
    virtual ~MetadataEnrichmentService() = default;
    // The title's IMDb id (scheme imdb). An IMDb id answers itself at once. Empty when the
    // provider knows none (or has no key); Failed when the provider could not be asked.
    virtual Task<ServiceOutcome<MediaId>> imdb_id_of(IdentityState identity, MediaId id, MediaKind kind) = 0;
    // Cast, trailers, recommendations, images, overview and rating. Empty without a key or
    // for a title the provider does not know; Failed when the provider could not be asked.
    virtual Task<ServiceOutcome<TitleExtras>> title_extras(IdentityState identity, MediaId id, MediaKind kind) = 0;
};

// One episode of a season with its IMDb id.
struct EpisodeImdbId {
    std::uint32_t episode = 0; // the episode number within its season
    MediaId id;                // scheme imdb
    friend bool operator==(const EpisodeImdbId&, const EpisodeImdbId&) = default;
};

class EpisodeIdsService {
public:
    virtual ~EpisodeIdsService() = default;
    // The season's episodes that have an IMDb id, by ascending episode number. Empty when
    // there are none (or no key, or the series is unknown); Failed when the season could not
    // be fetched.
    virtual Task<ServiceOutcome<std::vector<EpisodeImdbId>>> episode_imdb_ids(IdentityState identity, MediaId series,
                                                                              std::uint32_t season) = 0;
};

} // namespace nortavine
