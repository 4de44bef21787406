// Subtitles@1: external subtitle files that the account's source add-ons offer for a title.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"

#include <optional>
#include <vector>

namespace nortavine {

class SubtitlesService {
public:
    virtual ~SubtitlesService() = default;
    // At most three files per language and sixty in all, in add-on order. Ready or Empty;
    // Failed only when the account's add-on list cannot be read.
    virtual Task<ServiceOutcome<std::vector<SubtitleEntry>>> find_subtitles(IdentityState identity, MediaRef title,
                                                                            std::optional<EpisodeRef> episode) = 0;
};

} // namespace nortavine
