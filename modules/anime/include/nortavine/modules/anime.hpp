// The anime module: the Anime page (AnimePage@1), Japanese animation from TMDB with English
// dubs first, and the anime id index (AnimeIndex@1), which tells whether a title is anime and
// whether an English dub of it exists.
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>
#include <optional>
#include <string>

namespace nortavine {

// Where the index's two lists are downloaded from: whole addresses. Each one not given here
// comes from its environment variable when that is set and not empty
// (NORTAVINE_ANIME_TABLE_URL, NORTAVINE_ANIME_DUBS_URL), else from the public default.
struct AnimeOptions {
    std::optional<std::string> mapping_table_url; // the AnimeAPI id mapping table (TSV)
    std::optional<std::string> dub_list_url;      // MyDubList's English, normal-confidence list (JSON)
};

std::unique_ptr<Module> new_anime_module(AnimeOptions options = {});

} // namespace nortavine
