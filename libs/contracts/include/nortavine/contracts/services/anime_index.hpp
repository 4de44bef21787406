// AnimeIndex@1: whether a title is an anime, and whether it has an English dub.
#pragma once

#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/service.hpp"

namespace nortavine {

struct AnimeInfo {
    bool is_anime = false;    // the title is in the anime id index
    bool english_dub = false; // the title is on the English-dub list
    friend bool operator==(const AnimeInfo&, const AnimeInfo&) = default;
};

class AnimeIndexService {
public:
    virtual ~AnimeIndexService() = default;
    // Takes no identity: the index is the same for everyone. Never fails.
    virtual Task<AnimeInfo> lookup(MediaId title) = 0;
};

} // namespace nortavine
