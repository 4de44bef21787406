// The ratings providers: every capability whose name starts with "Ratings" (RatingsImdb@1,
// RatingsMdblist@1, ...) rates one title.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"

#include <vector>

namespace nortavine {

class RatingsService {
public:
    virtual ~RatingsService() = default;
    virtual Task<ServiceOutcome<std::vector<TitleRating>>> title_ratings(IdentityState identity, MediaId title,
                                                                         MediaKind kind) = 0;
};

} // namespace nortavine
