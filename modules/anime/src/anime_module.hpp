// The anime module with the index's clock given, for the tests, which move it; the application
// uses new_anime_module (nortavine/modules/anime.hpp), whose index reads the system clock.
#pragma once

#include "index/anime_index.hpp"

#include "nortavine/host/module.hpp"
#include "nortavine/modules/anime.hpp"

#include <memory>

namespace nortavine::anime {

std::unique_ptr<Module> new_anime_module_with_clock(AnimeOptions options, UnixClock clock);

} // namespace nortavine::anime
