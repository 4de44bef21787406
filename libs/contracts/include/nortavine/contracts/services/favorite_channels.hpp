// FavoriteChannels@1: the person's favourite live channels as home-row cards.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/pages.hpp"
#include "nortavine/contracts/service.hpp"

#include <vector>

namespace nortavine {

class FavoriteChannelsService {
public:
    virtual ~FavoriteChannelsService() = default;
    // Each card's title is the channel (kind Other); its subtitle, when present, says what is on now.
    virtual Task<ServiceOutcome<std::vector<PageItem>>> favorite_channels(IdentityState identity) = 0;
};

} // namespace nortavine
