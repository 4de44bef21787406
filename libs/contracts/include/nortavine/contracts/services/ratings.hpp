// The ratings providers: every capability whose name starts with "Ratings" (RatingsImdb@1,
// RatingsMdblist@1, ...) rates one title; every capability whose name starts with
// "EpisodeRatings" (EpisodeRatingsImdb@1, ...) rates the episodes of one season of a series.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace nortavine {

class RatingsService {
public:
    virtual ~RatingsService() = default;
    virtual Task<ServiceOutcome<std::vector<TitleRating>>> title_ratings(IdentityState identity, MediaId title,
                                                                         MediaKind kind) = 0;
};

// One episode's rating from an episode-ratings provider.
struct EpisodeRating {
    std::string source;        // "IMDb"
    std::string value;         // the rating as shown, "8.4"
    std::uint32_t episode = 0; // the episode number within the season asked for
    friend bool operator==(const EpisodeRating&, const EpisodeRating&) = default;
};

class EpisodeRatingsService {
public:
    virtual ~EpisodeRatingsService() = default;
    // The ratings of the season's episodes the provider knows, in its own order.
    virtual Task<ServiceResult<std::vector<EpisodeRating>>> episode_ratings(IdentityState identity, MediaId series,
                                                                           std::uint32_t season) = 0;
};

} // namespace nortavine
