// The imdb module: the IMDb rating of a movie or series (RatingsImdb@1) and of the episodes of
// one season (EpisodeRatingsImdb@1), without any account or key. Answers are kept in memory
// for six hours.
#pragma once

#include "nortavine/host/module.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace nortavine {

// Where ratings come from: each a scheme and host, optionally a port and a path prefix; a bare
// host name means https. Each one not given here comes from its environment variable when that
// is set and not empty (NORTAVINE_IMDB_METADATA_URL, NORTAVINE_IMDB_RATINGS_URL), else from the
// public default.
struct ImdbOptions {
    // The built-in catalogue add-on, whose metadata carries the IMDb rating:
    // <metadata_url>/meta/<movie|series>/<imdb id>.json. Default: the built-in catalogue add-on's
    // address (NORTAVINE_BUILTIN_CATALOG_ADDON without its "/manifest.json" when that is set),
    // else https://v3-cinemeta.strem.io
    std::optional<std::string> metadata_url;
    // The batch ratings API: <ratings_url>/api/ratings?id=<imdb id>&id=...
    // Default https://imdb-ratings.nortavine.app
    std::optional<std::string> ratings_url;
    // The clock the caches age by; the monotonic clock when absent.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

std::unique_ptr<Module> new_imdb_module(ImdbOptions options = {});

} // namespace nortavine
