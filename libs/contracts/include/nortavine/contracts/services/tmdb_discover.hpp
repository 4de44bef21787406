// TmdbDiscover@1: TMDB's discovery with filters of the caller's choosing, and keyword ids.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nortavine {

// Query parameters as (name, value) pairs, sent in this order.
using DiscoverFilters = std::vector<std::pair<std::string, std::string>>;

class TmdbDiscoverService {
public:
    virtual ~TmdbDiscoverService() = default;
    // One page of movies (kind Movie) or series (any other kind) matching the filters; page 0
    // counts as 1 and pages above 500 as 500. Empty for a page without titles; Failed without
    // a stored key ("Add a TMDB API key in Settings to see this list.") or when TMDB fails.
    virtual Task<ServiceOutcome<std::vector<MediaRef>>> discover_page(IdentityState identity, MediaKind kind,
                                                                      DiscoverFilters filters, std::uint32_t page) = 0;
    // The id of the keyword whose name equals the query, ignoring ASCII case; none when no
    // keyword matches. Answers are remembered, so a repeated query sends no request.
    virtual Task<ServiceOutcome<std::optional<std::uint64_t>>> keyword_id(IdentityState identity,
                                                                          std::string query) = 0;
};

} // namespace nortavine
