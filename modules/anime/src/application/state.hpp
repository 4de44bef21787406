// What the anime module's two services share for the life of the process: the anime id index
// and the registry reader (the page finds TmdbDiscover@1 through it).
#pragma once

#include "index/anime_index.hpp"

#include "nortavine/host/registry.hpp"

#include <memory>

namespace nortavine::anime {

struct AnimeModuleState {
    std::shared_ptr<AnimeIndexState> index;
    std::shared_ptr<CapabilityReader> capabilities;
};

using State = std::shared_ptr<const AnimeModuleState>;

} // namespace nortavine::anime
